/*
 * Answers font questions through fontconfig's current configuration: which file fits a face, what
 * a given file holds, and where a file of a given name lies. Each of those questions first passes
 * through EnsureFontconfig, which collects the result of the background read if one was started
 * and otherwise reads the configuration on the spot. Fonts added by Register join that same
 * configuration, so later matches can choose them. When fontconfig cannot start, every question
 * gets its empty or false answer.
 */
#include <fontconfig/fontconfig.h>

#include <future>
#include <string>
#include <system_error>

#include "platform/FontFiles.h"
#include "platform/core/CodePage.h"

namespace {

// The configuration read by Prepare's thread, while it is not yet asked for.
std::future<bool>& Preparing() {
    static std::future<bool> preparing;
    return preparing;
}
// Set as soon as the configuration is first needed. Collecting the future leaves it invalid, so
// validity alone could not tell Prepare that the read is already done.
bool Asked = false;

bool EnsureFontconfig() {
    // A local static runs its initialiser once, so the future is collected a single time and a
    // failure is remembered rather than retried.
    static const bool ready = [] {
        Asked = true;
        std::future<bool>& preparing = Preparing();
        return preparing.valid() ? preparing.get() : FcInit() == FcTrue;
    }();
    return ready;
}

// Every character of the edition's code page, so that an unknown face falls to one that can
// write its language.
FcCharSet* CodePageCharacters() {
    FcCharSet* set = FcCharSetCreate();
    const TCodePage& page = TextCodePage();
    for (int b = 0x20; b < 0x100; ++b) {
        const FcChar32 c = page.ToUnicode(static_cast<char>(b));
        // Leaves out delete and the control range 0x80 to 0x9F, which fonts need not draw: 0x41
        // and 0xA0 are added, 0x85 is not.
        if (c != 0x7F && (c < 0x7F || c >= 0xA0)) FcCharSetAddChar(set, c);
    }
    return set;
}

// Weight and slant of a pattern, in the font tables' terms.
void Describe(FcPattern* pattern, FontFiles::TFontFile& file) {
    // These defaults stand when the pattern lacks the property. Oblique differs from roman, so it
    // counts as italic too.
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(pattern, FC_SLANT, 0, &slant);
    file.Weight = FcWeightToOpenType(weight);
    file.Italic = slant != FC_SLANT_ROMAN;
}

} // namespace

void FontFiles::Prepare() {
    if (Asked || Preparing().valid()) return;
    try {
        Preparing() = std::async(std::launch::async, [] { return FcInit() == FcTrue; });
    } catch (const std::system_error&) {
        // No thread to be had: the first use reads it.
    }
}

// The description is filled before the final checks, so it may hold data even when the result is
// false. The family string belongs to the query pattern and is copied before that pattern is
// destroyed.
bool FontFiles::Register(const std::string& fileName, TFontFile& described) {
    if (!EnsureFontconfig()) return false;
    const auto* file = reinterpret_cast<const FcChar8*>(fileName.c_str());
    int count = 0;
    FcPattern* query = FcFreeTypeQuery(file, 0, nullptr, &count);
    if (!query) return false;
    described = TFontFile{};
    described.File = fileName;
    FcChar8* family = nullptr;
    if (FcPatternGetString(query, FC_FAMILY, 0, &family) == FcResultMatch && family)
        described.Family = reinterpret_cast<const char*>(family);
    Describe(query, described);
    FcPatternDestroy(query);
    return !described.Family.empty() && FcConfigAppFontAddFile(nullptr, file) == FcTrue;
}

FontFiles::TFontFile FontFiles::Match(const std::string& family, bool bold, bool italic,
                                      bool wantLetters) {
    TFontFile face;
    if (!EnsureFontconfig()) return face;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    if (wantLetters) {
        FcCharSet* letters = CodePageCharacters();
        FcPatternAddCharSet(pattern, FC_CHARSET, letters);
        // The pattern keeps its own reference to the set, so only the local one is dropped here.
        FcCharSetDestroy(letters);
    }
    // Fontconfig expects both substitutions before a match: the first applies the configured
    // aliases, the second fills in what is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return face;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        face.File = reinterpret_cast<const char*>(file);
        int index = 0;
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        face.Index = index & 0xFFFF; // the upper bits name a variation instance
        Describe(match, face);
    }
    FcPatternDestroy(match);
    return face;
}

std::string FontFiles::FindFile(const std::string& fileName) {
    std::string found;
    if (!EnsureFontconfig()) return found;
    FcPattern* any = FcPatternCreate();
    FcObjectSet* files = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, any, files);
    FcObjectSetDestroy(files);
    FcPatternDestroy(any);
    // The empty pattern lists every font known; the search ends at the first path whose part after
    // the last slash equals the name exactly, case included.
    for (int i = 0; fonts && i < fonts->nfont && found.empty(); ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file)
            continue;
        const std::string path = reinterpret_cast<const char*>(file);
        const size_t slash = path.rfind('/');
        if (path.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, fileName) ==
            0)
            found = path;
    }
    if (fonts) FcFontSetDestroy(fonts);
    return found;
}
