/*
 * Builds a list of encoded pictures from a TOML manifest whose entries point to SVG templates.
 * ReadManifest checks the file and turns it into TEntry values, ApplyTranslation may then change
 * their parameters for a language, and Render expands and rasterizes the template once per frame
 * and joins the frames side by side. BuildPictureList runs these steps in that order. A list is
 * either named and keeps the manifest's order, or numbered from 0 and sorted.
 */
#include "tools/databuilder/PictureSource.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "platform/core/Cp1250.h"
#include "platform/core/Errors.h"
#include "tools/databuilder/PoTexts.h"
#include "tools/databuilder/SvgRaster.h"
#include "tools/databuilder/Template.h"
#include "tools/databuilder/TextFile.h"
#include "tools/databuilder/TextFit.h"
#include "tools/databuilder/TomlCheck.h"

namespace fs = std::filesystem;

namespace {

using TParams = std::map<std::string, std::string>;
constexpr const char* CzechCode = "cs";
// Per-frame or per-number values: the n-th picture takes element n modulo the length.
using TSeries = std::map<std::string, std::vector<std::string>>;

// One [[picture]] or [[range]] with defaults filled in. First tells the two sorts apart: it is -1
// for a named entry, while a numbered one leaves Name empty.
struct TEntry {
    std::string Where;
    std::string Name;
    int First = -1; // numbered entries: First..Last
    int Last = -1;
    std::string Svg;
    int Width = 0;
    int Height = 0;
    // Zero means not given; Render then takes the size of one frame.
    int PatternWidth = 0;
    int PatternHeight = 0;
    bool Transparent = false;
    TPictureEncoding Encoding = TPictureEncoding::Png;
    int Quality = 90;
    int Frames = 1;
    int Seed = 0;
    TParams Params;
    // The layout a language's edition of the picture takes instead, so that its words have the
    // room they need while the Czech picture stays as it is.
    TParams EditionParams;
    // FrameParams are picked by frame number, VariantParams by the place within the range.
    TSeries FrameParams;
    TSeries VariantParams;
};

std::string ValueText(const toml::node& node, const std::string& where) {
    if (auto s = node.value_exact<std::string>()) return *s;
    if (auto i = node.value_exact<int64_t>()) return std::to_string(*i);
    if (auto d = node.value_exact<double>()) {
        // to_string writes six decimals, so 0.5 comes as 0.500000 and is cut back to 0.5, and 2.0
        // ends as 2. The point stops the cut, so 100.0 keeps the zeros before it.
        std::string t = std::to_string(*d);
        t.erase(t.find_last_not_of('0') + 1);
        if (!t.empty() && t.back() == '.') t.pop_back();
        return t;
    }
    RaiseError(where + ": parameter values are strings or numbers");
}

TParams ReadParams(const toml::table& table, std::string_view key, const std::string& where) {
    TParams params;
    const toml::node* node = table.get(key);
    if (!node) return params;
    const toml::table* t = node->as_table();
    if (!t) RaiseError(where + ": " + std::string(key) + " must be a table");
    for (const auto& [k, v] : *t)
        params[std::string(k.str())] =
            ValueText(v, where + ": " + std::string(key) + "." + std::string(k.str()));
    return params;
}

TSeries ReadSeries(const toml::table& table, std::string_view key, const std::string& where) {
    TSeries series;
    const toml::node* node = table.get(key);
    if (!node) return series;
    const toml::table* t = node->as_table();
    if (!t) RaiseError(where + ": " + std::string(key) + " must be a table of arrays");
    for (const auto& [k, v] : *t) {
        std::string field = where + ": " + std::string(key) + "." + std::string(k.str());
        const toml::array* a = v.as_array();
        // An empty array must be refused here, because Pick takes a remainder by the length.
        if (!a || a->empty()) RaiseError(field + " must be a non-empty array");
        auto& values = series[std::string(k.str())];
        for (const auto& e : *a)
            values.push_back(ValueText(e, field));
    }
    return series;
}

void ReadPair(const toml::table& table, std::string_view key, int& a, int& b,
              const std::string& where) {
    const toml::node* node = table.get(key);
    // The caller's values stay as they were, which for a TEntry means 0 and 0.
    if (!node) return;
    const toml::array* arr = node->as_array();
    if (!arr || arr->size() != 2 || !(*arr)[0].is_integer() || !(*arr)[1].is_integer())
        RaiseError(where + ": " + std::string(key) + " must be [width, height]");
    // Held as 64-bit numbers until the range is checked, so a huge value cannot wrap into it in
    // the casts.
    int64_t x = *(*arr)[0].value<int64_t>(), y = *(*arr)[1].value<int64_t>();
    if (x < 0 || y < 0 || x > 8192 || y > 8192)
        RaiseError(where + ": " + std::string(key) + " out of range");
    a = static_cast<int>(x);
    b = static_cast<int>(y);
}

int ReadCount(const toml::table& t, std::string_view key, int lo, int hi, int fallback,
              const std::string& where) {
    auto v = GetInt(t, key, where);
    // The fallback skips the range test, so a caller can pass -1 for a number that must be given
    // and recognise that it was missing.
    if (!v) return fallback;
    if (*v < lo || *v > hi)
        RaiseError(where + ": " + std::string(key) + " must lie in " + std::to_string(lo) + ".." +
                   std::to_string(hi));
    return static_cast<int>(*v);
}

TEntry ReadEntry(const toml::table& t, const std::string& where, bool range, bool indexed) {
    // The two forms allow different keys: variant_params on a single picture or edition_params on
    // a range is an error and not silently ignored.
    if (range)
        CheckKeys(t,
                  {"first", "last", "svg", "size", "pattern", "transparent", "encoding", "quality",
                   "frames", "seed", "params", "frame_params", "variant_params"},
                  where);
    else
        CheckKeys(t,
                  {"name", "index", "svg", "size", "pattern", "transparent", "encoding", "quality",
                   "frames", "seed", "params", "edition_params", "frame_params"},
                  where);
    TEntry e;
    e.Where = where;
    if (range) {
        e.First = ReadCount(t, "first", 0, 65535, -1, where);
        e.Last = ReadCount(t, "last", 0, 65535, -1, where);
        // Catches a missing number too: it is -1, so either First is negative or Last lies below
        // First.
        if (e.First < 0 || e.Last < e.First) RaiseError(where + ": a range needs first <= last");
    } else if (indexed) {
        if (t.contains("name"))
            RaiseError(where + ": pictures of a numbered list have an index, not a name");
        // A single index is stored as a range of one, so Render and BuildPictureList need no
        // separate case for it.
        e.First = e.Last = ReadCount(t, "index", 0, 65535, -1, where);
        if (e.First < 0) RaiseError(where + ": index missing");
    } else {
        if (t.contains("index"))
            RaiseError(where + ": pictures of a named list have a name, not an index");
        auto name = GetString(t, "name", where);
        if (!name || name->empty()) RaiseError(where + ": name missing");
        if (!Utf8ToCp1250(*name, e.Name) || e.Name.size() > 255)
            RaiseError(where + ": name \"" + *name + "\" is not a short cp1250 text");
    }
    if (range && !indexed) RaiseError(where + ": ranges belong to numbered lists (indexed = true)");
    auto svg = GetString(t, "svg", where);
    if (!svg) RaiseError(where + ": svg missing");
    e.Svg = *svg;
    ReadPair(t, "size", e.Width, e.Height, where);
    ReadPair(t, "pattern", e.PatternWidth, e.PatternHeight, where);
    e.Transparent = GetBool(t, "transparent", where).value_or(false);
    std::string encoding = GetString(t, "encoding", where).value_or("png");
    if (encoding == "jpeg")
        e.Encoding = TPictureEncoding::Jpeg;
    else if (encoding != "png")
        RaiseError(where + ": encoding must be \"png\" or \"jpeg\"");
    // JPEG is lossy, so pixels of the transparent colour could come back slightly changed and no
    // longer match it.
    if (e.Transparent && e.Encoding == TPictureEncoding::Jpeg)
        RaiseError(where + ": a JPEG picture cannot keep an exact transparent colour");
    e.Quality = ReadCount(t, "quality", 1, 100, 90, where);
    e.Frames = ReadCount(t, "frames", 1, 64, 1, where);
    e.Seed = ReadCount(t, "seed", 0, 1 << 30, 0, where);
    e.Params = ReadParams(t, "params", where);
    e.EditionParams = ReadParams(t, "edition_params", where);
    e.FrameParams = ReadSeries(t, "frame_params", where);
    if (range) e.VariantParams = ReadSeries(t, "variant_params", where);
    return e;
}

struct TManifest {
    bool Indexed = false;
    std::vector<TEntry> Entries;
};

TManifest ReadManifest(const std::string& file) {
    toml::table root = ParseTomlFile(file);
    CheckKeys(root, {"indexed", "picture", "range"}, file);
    TManifest m;
    // Needed before the entries, since ReadEntry uses it to decide between a name and an index.
    m.Indexed = GetBool(root, "indexed", file).value_or(false);
    for (std::string_view kind : {"picture", "range"}) {
        const toml::node* node = root.get(kind);
        if (!node) continue;
        const toml::array* list = node->as_array();
        if (!list)
            RaiseError(file + ": " + std::string(kind) + " must be written [[" + std::string(kind) +
                       "]]");
        // Counts from 1 within its kind, so the first range is [[range]] 1 even after several
        // pictures.
        int n = 0;
        for (const auto& item : *list) {
            ++n;
            std::string where = file + ": [[" + std::string(kind) + "]] " + std::to_string(n);
            const toml::table* t = item.as_table();
            if (!t) RaiseError(where + ": must be a table");
            if (auto name = GetString(*t, "name", where)) where += " (" + *name + ")";
            m.Entries.push_back(ReadEntry(*t, where, kind == "range", m.Indexed));
        }
    }
    return m;
}

std::string Pick(const TSeries& series, const std::string& key, int n) {
    const auto& values = series.at(key);
    // Wraps around: with three values, n = 4 takes element 1.
    return values[static_cast<size_t>(n) % values.size()];
}

uint32_t KeySeed(const std::string& key, int seed) {
    uint32_t h = 2166136261u;
    for (unsigned char c : key)
        h = (h ^ c) * 16777619u;
    // The product is formed before the ^. Seed 0 leaves the hash of the key alone, and any other
    // seed gives the same key a different result.
    return h ^ static_cast<uint32_t>(seed) * 2246822519u;
}

TPictureRecord Render(const TEntry& e, const std::string& svgText, const std::string& svgFile,
                      int number) {
    const std::string key = e.First >= 0 ? std::to_string(number) : e.Name;
    // Counted from the start of the range: picture 12 of the range 10..12 is variant 2.
    const int variant = e.First >= 0 ? number - e.First : 0;
    TRgbaImage strip;
    int frameWidth = 0, frameHeight = 0;
    for (int f = 0; f < e.Frames; ++f) {
        // Later steps overwrite earlier ones: the entry's params, then the four built-in values,
        // then the variant's and last the frame's, so a key in frame_params wins over the same key
        // elsewhere.
        TParams params = e.Params;
        params["frame"] = std::to_string(f);
        params["frames"] = std::to_string(e.Frames);
        params["index"] = e.First >= 0 ? std::to_string(number) : "0";
        params["variant"] = std::to_string(variant);
        for (const auto& [k, v] : e.VariantParams)
            params[k] = Pick(e.VariantParams, k, variant);
        for (const auto& [k, v] : e.FrameParams)
            params[k] = Pick(e.FrameParams, k, f);
        // The seed does not depend on f, so the frames of a picture share it. It comes from the
        // picture's own key, so adding other entries leaves it unchanged.
        std::string text = ExpandTemplate(svgText, params, KeySeed(key, e.Seed), svgFile);
        TRgbaImage frame = RasterizeSvg(text, e.Width, e.Height, svgFile);
        // The first frame sets the sizes: four frames of 32 x 16 make a strip of 128 x 16 with
        // four bytes per pixel.
        if (f == 0) {
            frameWidth = frame.Width;
            frameHeight = frame.Height;
            strip.Width = frameWidth * e.Frames;
            strip.Height = frameHeight;
            strip.Rgba.assign(static_cast<size_t>(strip.Width) * strip.Height * 4, 0);
        }
        // Copied row by row, as the strip's rows are longer than a frame's. In that strip, row 1
        // of frame 2 starts at pixel 128 + 64 = 192, which is byte 768.
        for (int y = 0; y < frameHeight; ++y)
            std::copy_n(&frame.Rgba[static_cast<size_t>(y) * frameWidth * 4], frameWidth * 4,
                        &strip.Rgba[(static_cast<size_t>(y) * strip.Width + f * frameWidth) * 4]);
    }
    if (e.Transparent)
        KeyTransparency(strip);
    else
        FlattenOverBlack(strip);

    TPictureRecord r;
    r.Name = key;
    // The default pattern is one frame, not the whole strip.
    r.PatternWidth = e.PatternWidth > 0 ? e.PatternWidth : frameWidth;
    r.PatternHeight = e.PatternHeight > 0 ? e.PatternHeight : frameHeight;
    r.Transparent = e.Transparent;
    r.TransparentColor = 0;
    r.Encoding = e.Encoding;
    r.Data = e.Encoding == TPictureEncoding::Jpeg ? EncodeJpeg(strip, e.Quality) : EncodePng(strip);
    return r;
}

// Only a param that the picture draws as text is a translation's to change.
void ApplyTranslation(TManifest& m, const std::string& list, const fs::path& folder, TPoFile& po) {
    for (TEntry& e : m.Entries) {
        // Numbered pictures are passed over: the PO context below is built from a picture's name,
        // which they do not have.
        if (e.First >= 0 || e.Params.empty()) continue;
        const std::set<std::string> texts =
            TextParams(ReadTextFile((folder / e.Svg).string(), e.Where));
        const std::string name = Cp1250ToUtf8(e.Name);
        // A translation into Czech itself is no edition: it keeps the Czech layout.
        for (const auto& [key, value] : po.Language() == CzechCode ? TParams{} : e.EditionParams) {
            // Keeps one owner for each key: layout values come from the manifest, words from the
            // PO file.
            if (texts.contains(key))
                RaiseError(e.Where + ": edition_params lay the picture out; its words \"" + key +
                           "\" are the translation's");
            e.Params[key] = value;
        }
        for (auto& [key, value] : e.Params) {
            if (!texts.contains(key)) continue;
            // The Czech value is part of the lookup, so it is used before it is replaced. Without
            // an entry it stays.
            if (const TPoEntry* t = po.Find(PictureContext(list, name, key), value)) {
                CheckPictureTextFit(list, name, key, t->Str, po.Where(*t));
                value = t->Str;
            }
        }
    }
    // Must follow the lookups for the whole list; the prefix limits the check to this list's
    // entries.
    po.CheckAllFound("picture " + list + " ");
}

} // namespace

std::vector<TPictureRecord> BuildPictureList(const std::string& manifestFile,
                                             TPoFile* translation) {
    TManifest m = ReadManifest(manifestFile);
    const fs::path folder = fs::path(manifestFile).parent_path();
    // Must come before rendering, as it changes the params that Render reads. Without a
    // translation the manifest's own texts are drawn.
    if (translation)
        ApplyTranslation(m, fs::path(manifestFile).stem().string(), folder, *translation);
    // Entries and the numbers of a range may share an SVG file, which is then read once here. The
    // reference that svgText returns stays valid while files are added, since a std::map does not
    // move its elements.
    std::map<std::string, std::string> svgCache;
    auto svgText = [&](const TEntry& e) -> const std::string& {
        std::string file = (folder / e.Svg).string();
        auto it = svgCache.find(file);
        if (it == svgCache.end()) it = svgCache.emplace(file, ReadTextFile(file, e.Where)).first;
        return it->second;
    };

    std::vector<TPictureRecord> pictures;
    if (!m.Indexed) {
        std::set<std::string> seen;
        for (const TEntry& e : m.Entries) {
            // Compared in lower case, so Door and DOOR count as the same name.
            if (!seen.insert(AnsiLowerCase(e.Name)).second)
                RaiseError(e.Where + ": a second picture named \"" + Cp1250ToUtf8(e.Name) + "\"");
            pictures.push_back(Render(e, svgText(e), (folder / e.Svg).string(), 0));
        }
        return pictures;
    }

    // Holds pointers into m.Entries, which must not change size from here on. The map sorts by
    // number, so the manifest may list its entries in any order.
    std::map<int, const TEntry*> byNumber;
    for (const TEntry& e : m.Entries)
        for (int n = e.First; n <= e.Last; ++n)
            if (!byNumber.emplace(n, &e).second)
                RaiseError(e.Where + ": picture " + std::to_string(n) + " is given twice");
    int expected = 0;
    for (const auto& [n, e] : byNumber) {
        // Numbers 0, 1, 3 stop at 3 with picture 2 reported missing, and a list that starts at 1
        // reports 0. A picture's place in the result is therefore its number.
        if (n != expected)
            RaiseError(manifestFile + ": picture " + std::to_string(expected) +
                       " is missing; numbered lists leave no gaps");
        pictures.push_back(Render(*e, svgText(*e), (folder / e->Svg).string(), n));
        ++expected;
    }
    return pictures;
}
