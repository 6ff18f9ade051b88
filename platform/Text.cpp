#include "platform/Text.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <list>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

#include "platform/ErrorReport.h"
#include "platform/FontFiles.h"
#include "platform/TextRender.h"
#include "platform/core/ByteStream.h"
#include "platform/core/CodePage.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Errors.h"
#include "platform/core/Locations.h"

namespace {

struct TAlias {
    const char* Name;
    const char* Family;
    bool Bold;
};

// Faces the game and its data ask for, mapped onto free metric-compatible families.
constexpr TAlias Aliases[] = {
    {"Arial", "Liberation Sans", false},
    {"Arial CE", "Liberation Sans", false},
    {"Arial Black", "Liberation Sans", true},
    {"Times New Roman", "Liberation Serif", false},
    {"Times New Roman CE", "Liberation Serif", false},
    {"Courier New", "Liberation Mono", false},
    {"Courier New CE", "Liberation Mono", false},
    // A face of the game's own, named by its full name so that it is the bold cut whatever
    // style the canvas has.
    {"PT Sans Narrow Bold", "PT Sans Narrow", true},
};

// The face that the game's own font file carries, under the name the texts ask for.
constexpr const char* GameFontFace = "StarTrekGen HV BT";
constexpr const char* GameFontFile = "Font.ttf";

// A font file is taken only when this text, at this size, leaves ink.
constexpr const char* FontCheckText = "Hra";
constexpr int FontCheckPixels = 24;
// Text faces draw it within about 60 by 32 pixels. A damaged file's metrics can ask for a picture
// of a gigabyte, drawn for seconds: such a file is refused before anything is drawn.
constexpr int FontCheckMaxSide = 16 * FontCheckPixels;
constexpr const char* SFontUnusable = "Font %s is damaged: the texts use another face";

struct TFace {
    std::string File;
    int Index = 0;
    int SyntheticStyle = TTF_STYLE_NORMAL;
};

using TRegisteredFont = FontFiles::TFontFile;

struct TFontKey {
    std::string File;
    int Index;
    int PixelSize;
    int Style;
    // Spelled out: the browser tool chain's library has no three-way comparison of strings.
    bool operator<(const TFontKey& o) const {
        return std::tie(File, Index, PixelSize, Style) <
               std::tie(o.File, o.Index, o.PixelSize, o.Style);
    }
};

struct TOpenFont {
    TTF_Font* Font = nullptr;
    int Id = 0;     // names the font in the text cache's keys
    int Height = 0; // ascent and descent, kept as the screens ask for it with every text
};

// Texts are keyed by the font's number and the text itself; lookups take a view of the text,
// so that a cached text costs no allocation.
struct TTextKey {
    int FontId;
    std::string Text;
};

struct TTextKeyView {
    int FontId;
    std::string_view Text;
};

struct TTextKeyHash {
    using is_transparent = void;
    size_t operator()(const TTextKeyView& k) const {
        return std::hash<std::string_view>{}(k.Text) ^
               (static_cast<size_t>(k.FontId) * 0x9E3779B97F4A7C15ull);
    }
    size_t operator()(const TTextKey& k) const { return (*this)(TTextKeyView{k.FontId, k.Text}); }
};

struct TTextKeyEqual {
    using is_transparent = void;
    static TTextKeyView View(const TTextKey& k) { return {k.FontId, k.Text}; }
    static TTextKeyView View(const TTextKeyView& k) { return k; }
    template <typename A, typename B> bool operator()(const A& a, const B& b) const {
        const TTextKeyView x = View(a), y = View(b);
        return x.FontId == y.FontId && x.Text == y.Text;
    }
};

struct TCachedText {
    TTextKey Key;
    int Width = -1;
    bool Rendered = false;
    TTextMask Mask;
};

// The fonts last asked for, so that the usual few fonts of a screen skip the face and size
// resolution on every call.
struct TRecentFont {
    std::string Name;
    int Size = 0;
    TFontStyles Style = 0;
    TOpenFont Open;
};
constexpr size_t RecentFontCount = 8;

constexpr size_t MaxCachedTexts = 4096;
constexpr size_t MaxCachedBytes = 64u << 20;

struct TTextState {
    bool TtfReady = false;
    std::vector<TRegisteredFont> Registered;
    std::map<std::string, TFace> Faces; // by lower-case name, bold, italic
    std::map<TFontKey, TOpenFont> Fonts;
    int NextFontId = 0;
    std::vector<TRecentFont> RecentFonts; // most recently used first
    std::list<TCachedText> Texts;         // most recently used first
    std::unordered_map<TTextKey, std::list<TCachedText>::iterator, TTextKeyHash, TTextKeyEqual>
        TextIndex;
    size_t TextBytes = 0;
    const TCodePage* TextPage = nullptr; // the page the cached texts were decoded in
    std::set<std::string> NotedFaceFiles;

    ~TTextState() {
        for (auto& [key, font] : Fonts)
            if (font.Font) TTF_CloseFont(font.Font);
        if (TtfReady) TTF_Quit();
    }
};

TTextState& State() {
    static TTextState state;
    return state;
}

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

// The registered file named like the game's font, else the one registered last.
const TRegisteredFont* GameFont() {
    const TTextState& s = State();
    for (const TRegisteredFont& f : s.Registered) {
        const size_t slash = f.File.find_last_of('/');
        const std::string base = slash == std::string::npos ? f.File : f.File.substr(slash + 1);
        if (LowerAscii(base) == LowerAscii(GameFontFile)) return &f;
    }
    return s.Registered.empty() ? nullptr : &s.Registered.back();
}

int SyntheticStyle(bool bold, bool italic, const FontFiles::TFontFile& file) {
    int style = TTF_STYLE_NORMAL;
    // Styles the file itself lacks are made by the renderer.
    if (bold && file.Weight < FontFiles::WeightSemiBold) style |= TTF_STYLE_BOLD;
    if (italic && !file.Italic) style |= TTF_STYLE_ITALIC;
    return style;
}

TFace MatchFace(const std::string& family, bool bold, bool italic, bool wantLetters) {
    const FontFiles::TFontFile file = FontFiles::Match(family, bold, italic, wantLetters);
    if (file.File.empty()) return {};
    return TFace{file.File, file.Index, SyntheticStyle(bold, italic, file)};
}

const TFace& ResolveFace(const std::string& name, bool bold, bool italic) {
    TTextState& s = State();
    const std::string key = LowerAscii(name) + (bold ? "|b" : "|") + (italic ? "i" : "");
    auto found = s.Faces.find(key);
    if (found != s.Faces.end()) return found->second;
    std::string family;
    bool wantLetters = true;
    // The game's face is its registered file itself, as the only face of that name.
    if (LowerAscii(name) == LowerAscii(GameFontFace)) {
        if (const TRegisteredFont* game = GameFont()) {
            TFace face{game->File, 0, SyntheticStyle(bold, italic, *game)};
            return s.Faces.emplace(key, std::move(face)).first->second;
        }
    }
    if (family.empty()) {
        for (const TAlias& alias : Aliases)
            if (LowerAscii(name) == LowerAscii(alias.Name)) {
                family = alias.Family;
                bold = bold || alias.Bold;
                wantLetters = false;
                break;
            }
    }
    if (family.empty()) family = Cp1250ToUtf8(name);
    TFace face = MatchFace(family, bold, italic, wantLetters);
    if (face.File.empty() && family != "Liberation Sans")
        face = MatchFace("Liberation Sans", bold, italic, true);
    return s.Faces.emplace(key, std::move(face)).first->second;
}

// Em height in pixels of a point size on a 96-dpi canvas: MulDiv(size, 96, 72).
int PixelSize(int points) {
    const int64_t size = std::llabs(static_cast<int64_t>(points));
    const int64_t pixels = (size * 96 + 36) / 72;
    return static_cast<int>(std::clamp<int64_t>(pixels, 1, 1000));
}

// A system font draws the pictures as much as the data files do: a watch of the data files (a
// recording) is told of it too, once. The game's own fonts were told of as they were read.
void NoteFaceFile(const std::string& file) {
    TTextState& s = State();
    if (!DataFileReadsWatched() || !s.NotedFaceFiles.insert(file).second) return;
    for (const TRegisteredFont& own : s.Registered)
        if (own.File == file) return;
    std::vector<uint8_t> bytes;
    if (ReadRegularFile(file, MaxDataFileBytes, bytes) == TFileRead::Ok)
        NoteDataFileRead(file, bytes);
}

TOpenFont OpenFontUncached(const TFont& font) {
    TTextState& s = State();
    const TFace& face = ResolveFace(font.Name, font.Style & fsBold, font.Style & fsItalic);
    if (face.File.empty()) return {};
    const TFontKey key{face.File, face.Index, PixelSize(font.Size), face.SyntheticStyle};
    auto found = s.Fonts.find(key);
    if (found != s.Fonts.end()) return found->second;
    if (!s.TtfReady) s.TtfReady = TTF_Init() == 0;
    NoteFaceFile(face.File);
    TTF_Font* opened = nullptr;
    if (s.TtfReady) {
        opened = TTF_OpenFontIndex(face.File.c_str(), key.PixelSize, face.Index);
        if (opened) {
            TTF_SetFontStyle(opened, key.Style);
            TTF_SetFontHinting(opened, TTF_HINTING_NORMAL);
        }
    }
    const TOpenFont result{opened, ++s.NextFontId,
                           opened ? TTF_FontAscent(opened) - TTF_FontDescent(opened) : 0};
    s.Fonts.emplace(key, result);
    return result;
}

TOpenFont OpenFont(const TFont& font) {
    std::vector<TRecentFont>& recent = State().RecentFonts;
    for (size_t i = 0; i < recent.size(); ++i) {
        TRecentFont& r = recent[i];
        if (r.Size == font.Size && r.Style == font.Style && r.Name == font.Name) {
            if (i != 0) std::rotate(recent.begin(), recent.begin() + i, recent.begin() + i + 1);
            return recent.front().Open;
        }
    }
    const TOpenFont open = OpenFontUncached(font);
    if (recent.size() < RecentFontCount) recent.emplace_back();
    std::rotate(recent.begin(), recent.end() - 1, recent.end());
    recent.front() = TRecentFont{font.Name, font.Size, font.Style, open};
    return open;
}

TCachedText* CachedText(const TFont& font, std::string_view text, TTF_Font** ttf) {
    TTextState& s = State();
    const TOpenFont open = OpenFont(font);
    *ttf = open.Font;
    if (!*ttf) return nullptr;
    // The same bytes are other letters in another edition's code page.
    if (s.TextPage != &TextCodePage()) {
        s.Texts.clear();
        s.TextIndex.clear();
        s.TextBytes = 0;
        s.TextPage = &TextCodePage();
    }
    auto found = s.TextIndex.find(TTextKeyView{open.Id, text});
    if (found != s.TextIndex.end()) {
        s.Texts.splice(s.Texts.begin(), s.Texts, found->second);
        return &*found->second;
    }
    while (!s.Texts.empty() && (s.Texts.size() >= MaxCachedTexts || s.TextBytes > MaxCachedBytes)) {
        s.TextBytes -= s.Texts.back().Mask.Coverage.size();
        s.TextIndex.erase(s.Texts.back().Key);
        s.Texts.pop_back();
    }
    s.Texts.push_front(TCachedText{TTextKey{open.Id, std::string(text)}, -1, false, {}});
    s.TextIndex.emplace(s.Texts.front().Key, s.Texts.begin());
    return &s.Texts.front();
}

// The coverage of a UTF-8 text in the font; an empty mask when nothing could be drawn.
void RenderMask(TTF_Font* ttf, const char* utf8, TTextMask& mask) {
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(ttf, utf8, SDL_Color{255, 255, 255, 255});
    if (!rendered) return;
    SDL_Surface* argb = rendered->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? rendered
                            : SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb) {
        mask.Width = argb->w;
        mask.Height = argb->h;
        mask.Coverage.resize(static_cast<size_t>(argb->w) * argb->h);
        SDL_LockSurface(argb);
        mask.Ink.assign(static_cast<size_t>(argb->h), TSpan{});
        for (int y = 0; y < argb->h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(argb->pixels) + static_cast<size_t>(y) * argb->pitch);
            uint8_t* cov = mask.Coverage.data() + static_cast<size_t>(y) * argb->w;
            TSpan& ink = mask.Ink[static_cast<size_t>(y)];
            for (int x = 0; x < argb->w; ++x) {
                cov[x] = static_cast<uint8_t>(row[x] >> 24);
                if (cov[x] == 0) continue;
                if (ink.Right == ink.Left) ink.Left = x;
                ink.Right = x + 1;
            }
        }
        SDL_UnlockSurface(argb);
        if (argb != rendered) SDL_FreeSurface(argb);
    }
    SDL_FreeSurface(rendered);
}

void ClearCaches() {
    TTextState& s = State();
    s.Faces.clear();
    s.Texts.clear();
    s.TextIndex.clear();
    s.TextBytes = 0;
    s.RecentFonts.clear();
    for (auto& [key, font] : s.Fonts)
        if (font.Font) TTF_CloseFont(font.Font);
    s.Fonts.clear();
}

// The game's fonts are TrueType or OpenType files (or a collection of them). Other formats are
// refused before the font library sees them: its reader of PostScript fonts allocates what a
// damaged file's segment lengths say, gigabytes for a few bytes.
bool IsSfntFont(const uint8_t* data, size_t size) {
    constexpr size_t TagBytes = 4;
    if (size < TagBytes) return false;
    const std::string_view tag(reinterpret_cast<const char*>(data), TagBytes);
    return tag == std::string_view("\0\1\0\0", TagBytes) || tag == "true" || tag == "OTTO" ||
           tag == "ttcf";
}

} // namespace

bool FontDataDrawsInk(const uint8_t* data, size_t size) {
    TTextState& s = State();
    if (!s.TtfReady) s.TtfReady = TTF_Init() == 0;
    if (!s.TtfReady || !IsSfntFont(data, size) || size > static_cast<size_t>(INT_MAX)) return false;
    TTF_Font* font =
        TTF_OpenFontRW(SDL_RWFromConstMem(data, static_cast<int>(size)), 1, FontCheckPixels);
    if (!font) return false;
    int width = 0, height = 0;
    const bool plausible = TTF_SizeUTF8(font, FontCheckText, &width, &height) == 0 && width > 0 &&
                           width <= FontCheckMaxSide && height > 0 && height <= FontCheckMaxSide;
    TTextMask mask;
    if (plausible) RenderMask(font, FontCheckText, mask);
    const bool ink = std::any_of(mask.Ink.begin(), mask.Ink.end(),
                                 [](const TSpan& row) { return row.Right > row.Left; });
    TTF_CloseFont(font);
    return ink;
}

bool AddFontResource(const std::string& name) {
    const std::string fileName = Locations::DataPath(name);
    std::vector<uint8_t> bytes;
    const TFileRead read = ReadRegularFile(fileName, MaxDataFileBytes, bytes);
    // No font at all is no fault: the texts take another face.
    if (read == TFileRead::Missing) return false;
    const auto refuse = [&] {
        ReportError(FormatMessage(SFontUnusable, FileNameToCp1250(fileName).c_str()));
        return false;
    };
    // A damaged file may pass the query and then draw nothing: it must draw first.
    if (read != TFileRead::Ok || !FontDataDrawsInk(bytes.data(), bytes.size())) return refuse();
    NoteDataFileRead(name, bytes);
    TRegisteredFont font;
    if (!FontFiles::Register(fileName, font)) return refuse();
    State().Registered.push_back(std::move(font));
    ClearCaches();
    return true;
}

std::string ResolveFontFile(const std::string& faceName, bool bold, bool italic) {
    return ResolveFace(faceName, bold, italic).File;
}

bool FaceHasGlyphs(const std::string& faceName, bool bold, bool italic, std::string_view text) {
    TFont font;
    font.Name = faceName;
    font.Size = 12;
    font.Style = static_cast<TFontStyles>((bold ? fsBold : 0) | (italic ? fsItalic : 0));
    TTF_Font* ttf = OpenFont(font).Font;
    if (!ttf) return false;
    const TCodePage& page = TextCodePage();
    return std::all_of(text.begin(), text.end(),
                       [&](char c) { return TTF_GlyphIsProvided32(ttf, page.ToUnicode(c)); });
}

int MeasureText(const TFont& font, std::string_view text) {
    if (text.empty()) return 0;
    TTF_Font* ttf;
    TCachedText* entry = CachedText(font, text, &ttf);
    if (!entry) return 0;
    if (entry->Width < 0) {
        int w = 0, h = 0;
        if (TTF_SizeUTF8(ttf, TextCodePage().ToUtf8(text).c_str(), &w, &h) != 0) w = 0;
        entry->Width = w;
    }
    return entry->Width;
}

int FontHeight(const TFont& font) {
    return OpenFont(font).Height;
}

const TTextMask* RenderText(const TFont& font, std::string_view text) {
    if (text.empty()) return nullptr;
    TTF_Font* ttf;
    TCachedText* entry = CachedText(font, text, &ttf);
    if (!entry) return nullptr;
    if (!entry->Rendered) {
        entry->Rendered = true;
        RenderMask(ttf, TextCodePage().ToUtf8(text).c_str(), entry->Mask);
        State().TextBytes += entry->Mask.Coverage.size();
    }
    return entry->Mask.Coverage.empty() ? nullptr : &entry->Mask;
}
