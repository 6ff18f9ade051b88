// The browser has no installed fonts: the page carries the few files the game's faces need,
// in data/fonts/, and this table finds them by family.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/FontFiles.h"
#include "platform/core/Locations.h"

namespace {

using FontFiles::TFontFile;

// Both write every letter of the code page, so they also serve faces the page lacks.
const TFontFile Shipped[] = {
    {"data/fonts/LiberationSans-Regular.ttf", 0, "Liberation Sans", FontFiles::WeightRegular,
     false},
    {"data/fonts/LiberationSans-Bold.ttf", 0, "Liberation Sans", FontFiles::WeightBold, false},
    {"data/fonts/LiberationSans-BoldItalic.ttf", 0, "Liberation Sans", FontFiles::WeightBold, true},
};

// Match copies this list and Register appends to it. A file registered twice stays in it twice.
std::vector<TFontFile>& Registered() {
    static std::vector<TFontFile> files;
    return files;
}

// Setting bit 0x20 folds ASCII letter case: 'L' (0x4C) and 'l' (0x6C) both give 0x6C. Names of
// different lengths never match.
bool SameFamily(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}

} // namespace

void FontFiles::Prepare() {
    // The table needs no reading.
}

// The FreeType library lives only for this call, so the family name is copied into described
// before the face is released. When the file does not open, described keeps its old contents.
bool FontFiles::Register(const std::string& fileName, TFontFile& described) {
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) return false;
    FT_Face face;
    const bool opened = FT_New_Face(library, fileName.c_str(), 0, &face) == 0;
    if (opened) {
        described = TFontFile{};
        described.File = fileName;
        described.Family = face->family_name ? face->family_name : "";
        // Null when the font has no OS/2 table; the weight then comes from the bold style flag
        // alone.
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        described.Weight =
            os2 ? os2->usWeightClass
                : (face->style_flags & FT_STYLE_FLAG_BOLD ? WeightBold : WeightRegular);
        described.Italic = face->style_flags & FT_STYLE_FLAG_ITALIC;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    if (!opened || described.Family.empty()) return false;
    Registered().push_back(described);
    return true;
}

FontFiles::TFontFile FontFiles::Match(const std::string& family, bool bold, bool italic,
                                      bool wantLetters) {
    // Registered files go first: min_element keeps the first of equals, so they win a tie with a
    // shipped one.
    std::vector<TFontFile> candidates = Registered();
    candidates.insert(candidates.end(), std::begin(Shipped), std::end(Shipped));
    std::erase_if(candidates, [&](const TFontFile& f) { return !SameFamily(f.Family, family); });
    // An unknown family falls to the shipped one that writes Czech, as fontconfig would.
    if (candidates.empty() && wantLetters)
        candidates.assign(std::begin(Shipped), std::end(Shipped));
    if (candidates.empty()) return {};
    const int weight = bold ? WeightBold : WeightRegular;
    // A wrong slant costs more than any weight gap below 1000: "Liberation Sans" in italic but not
    // bold gets the BoldItalic file, as the upright Regular one scores 1000.
    const auto distance = [&](const TFontFile& f) {
        return std::abs(f.Weight - weight) + (f.Italic != italic ? 1000 : 0);
    };
    TFontFile best = *std::min_element(candidates.begin(), candidates.end(),
                                       [&](auto& a, auto& b) { return distance(a) < distance(b); });
    // Resolved only in the returned copy, so the tables keep their "data/" names and a later
    // change of data folder still takes effect.
    best.File = Locations::DataPath(best.File);
    return best;
}

// Looks only through the shipped files, by exact name without folder; "" when none has it.
// Registered files are not searched.
std::string FontFiles::FindFile(const std::string& fileName) {
    for (const TFontFile& shipped : Shipped) {
        const std::string_view path = shipped.File;
        if (path.substr(path.rfind('/') + 1) == fileName) return Locations::DataPath(shipped.File);
    }
    return {};
}
