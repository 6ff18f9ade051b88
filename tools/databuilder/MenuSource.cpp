/*
 * Reads menu definitions from TOML into TMenuDef and writes them back as TOML. MenuFields and
 * ButtonFields drive the reading: they give the permitted keys and each field's kind and size,
 * ReadField checks and converts a value by them, and Assign puts it into its member. A button
 * takes a field it lacks from ButtonDefaults. ApplyMenuTranslation works on menus already read and
 * replaces their captions from a PO file. Errors go to RaiseError, which the code relies on not to
 * return.
 */
#include "tools/databuilder/MenuSource.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "platform/core/Cp1250.h"
#include "platform/core/Errors.h"
#include "tools/databuilder/PoTexts.h"
#include "tools/databuilder/TextFile.h"
#include "tools/databuilder/TomlCheck.h"

namespace fs = std::filesystem;

namespace {

// Int and Color both end in TValue::Number; they differ in the TOML forms they accept.
enum class TKind { Int, Color, Text };

struct TField {
    const char* Key;
    TKind Kind;
    size_t Size; // bytes of a text field
};

// Each key here needs a branch in Assign and a line in FormatMenuSource as well. Assign passes
// over a key it does not know, so a forgotten branch would lose the value without an error.
constexpr TField MenuFields[] = {
    {"Left", TKind::Int, 0},           {"Top", TKind::Int, 0},
    {"Width", TKind::Int, 0},          {"Height", TKind::Int, 0},
    {"MenuBackName", TKind::Text, 21}, {"MenuCap", TKind::Text, 41},
    {"FntName", TKind::Text, 41},      {"FntSize", TKind::Int, 0},
    {"FntColor", TKind::Color, 0},
};

constexpr TField ButtonFields[] = {
    {"Left", TKind::Int, 0},      {"Top", TKind::Int, 0},        {"Width", TKind::Int, 0},
    {"Height", TKind::Int, 0},    {"DefIm", TKind::Text, 21},    {"MouseIm", TKind::Text, 21},
    {"ClckIm", TKind::Text, 21},  {"MouseSn", TKind::Text, 21},  {"ClcSn", TKind::Text, 21},
    {"Caption", TKind::Text, 41}, {"Name", TKind::Text, 21},     {"FntName", TKind::Text, 41},
    {"FntSize", TKind::Int, 0},   {"FntColor", TKind::Color, 0},
};

// ReadField fills one of the two, chosen by the field's Kind; the other keeps its default.
struct TValue {
    int32_t Number = 0;
    std::string Text;
};

int32_t ReadInt32(const toml::node& node, const std::string& where) {
    // value_exact does not convert, so 3.0 or "3" is refused and not taken as 3.
    auto v = node.value_exact<int64_t>();
    if (!v) RaiseError(where + " must be a whole number");
    // TOML integers have 64 bits, so the limits are tested before the cast; 2147483648 is the
    // first value too large.
    if (*v < INT32_MIN || *v > INT32_MAX)
        RaiseError(where + " = " + std::to_string(*v) + " does not fit its 32-bit field");
    return static_cast<int32_t>(*v);
}

// "#RRGGBB" as the record's 0x00BBGGRR, or a whole number taken as it stands.
int32_t ReadColor(const toml::node& node, const std::string& where) {
    if (node.is_integer()) return ReadInt32(node, where);
    auto s = node.value_exact<std::string>();
    unsigned r = 0, g = 0, b = 0;
    char tail = 0;
    if (!s || s->size() != 7 || std::sscanf(s->c_str(), "#%2x%2x%2x%c", &r, &g, &b, &tail) != 3)
        RaiseError(where + " must be \"#RRGGBB\" or a whole number");
    // Red lands in the lowest byte: "#FF8000" gives 255 | 128 << 8 | 0 << 16 = 33023, which is
    // 0x000080FF.
    return static_cast<int32_t>(r | g << 8 | b << 16);
}

std::string ReadText(const toml::node& node, size_t size, const std::string& where) {
    auto s = node.value_exact<std::string>();
    if (!s) RaiseError(where + " must be a string");
    std::string converted;
    size_t bad = 0;
    if (!Utf8ToCp1250(*s, converted, &bad))
        RaiseError(where + ": byte " + std::to_string(bad + 1) +
                   " starts a character that cp1250 cannot hold");
    if (converted.find('\0') != std::string::npos) RaiseError(where + " holds a zero byte");
    // The limit counts cp1250 bytes, not those of the UTF-8 source: Č takes two bytes in the file
    // and one in the field. A text that fills the field exactly is accepted.
    if (converted.size() > size)
        RaiseError(where + " \"" + *s + "\" is " + std::to_string(converted.size()) +
                   " bytes; the field holds " + std::to_string(size));
    return converted;
}

TValue ReadField(const TField& f, const toml::node& node, const std::string& where) {
    TValue v;
    const std::string at = where + ": " + f.Key;
    switch (f.Kind) {
    case TKind::Int:
        v.Number = ReadInt32(node, at);
        break;
    case TKind::Color:
        v.Number = ReadColor(node, at);
        break;
    case TKind::Text:
        v.Text = ReadText(node, f.Size, at);
        break;
    }
    return v;
}

template <size_t N>
void CheckFieldKeys(const toml::table& t, const TField (&fields)[N],
                    std::initializer_list<const char*> extra, const std::string& where) {
    // Goes through the keys that are present, because the later lookups by known key would pass
    // over a misspelt one. extra names the keys that hold tables and are read apart from the
    // fields.
    for (const auto& entry : t) {
        // A name, not a structured binding: clang 14, which the static analysis runs on, cannot
        // capture a binding in a lambda.
        const std::string_view key = entry.first.str();
        bool known =
            std::any_of(std::begin(fields), std::end(fields),
                        [&](const TField& f) { return key == f.Key; }) ||
            std::any_of(extra.begin(), extra.end(), [&](const char* e) { return key == e; });
        if (!known) RaiseError(where + ": unknown field '" + std::string(key) + "'");
    }
}

// Each branch must read the member of TValue that fits the key's Kind in ButtonFields; Text of an
// Int field would be empty.
void Assign(TButtonDef& b, std::string_view key, const TValue& v) {
    if (key == "Left")
        b.Left = v.Number;
    else if (key == "Top")
        b.Top = v.Number;
    else if (key == "Width")
        b.Width = v.Number;
    else if (key == "Height")
        b.Height = v.Number;
    else if (key == "DefIm")
        b.DefIm = v.Text;
    else if (key == "MouseIm")
        b.MouseIm = v.Text;
    else if (key == "ClckIm")
        b.ClckIm = v.Text;
    else if (key == "MouseSn")
        b.MouseSn = v.Text;
    else if (key == "ClcSn")
        b.ClcSn = v.Text;
    else if (key == "Caption")
        b.Caption = v.Text;
    else if (key == "Name")
        b.Name = v.Text;
    else if (key == "FntName")
        b.FntName = v.Text;
    else if (key == "FntSize")
        b.FntSize = v.Number;
    else if (key == "FntColor")
        b.FntColor = v.Number;
}

void Assign(TMenuDef& d, std::string_view key, const TValue& v) {
    if (key == "Left")
        d.Left = v.Number;
    else if (key == "Top")
        d.Top = v.Number;
    else if (key == "Width")
        d.Width = v.Number;
    else if (key == "Height")
        d.Height = v.Number;
    else if (key == "MenuBackName")
        d.MenuBackName = v.Text;
    else if (key == "MenuCap")
        d.MenuCap = v.Text;
    else if (key == "FntName")
        d.FntName = v.Text;
    else if (key == "FntSize")
        d.FntSize = v.Number;
    else if (key == "FntColor")
        d.FntColor = v.Number;
}

// Names are the game's own (cp1250); the captions are the edition's texts.
std::string Quote(const std::string& text, const TCodePage& page = CentralEuropeanCodePage()) {
    std::string s = "\"";
    for (char c : page.ToUtf8(text)) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            // The escape has six characters and a closing zero, as u is below 0x80 here.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", u);
            s += escape;
            continue;
        }
        if (c == '"' || c == '\\') s += '\\';
        s += c;
    }
    return s + "\"";
}

std::string Color(int32_t c) {
    // A negative value or one with bits above the three colour bytes has no #RRGGBB form. It is
    // written as a plain number, which ReadColor takes too.
    if (c < 0 || c > 0xFFFFFF) return std::to_string(c);
    char buf[16];
    // The low byte goes first, the reverse of ReadColor: 33023 is 0x0080FF and gives "#FF8000".
    std::snprintf(buf, sizeof buf, "\"#%02X%02X%02X\"", c & 0xFF, (c >> 8) & 0xFF,
                  (c >> 16) & 0xFF);
    return buf;
}

} // namespace

TMenuSource ParseMenuSource(const std::string& text, const std::string& name,
                            const std::string& file) {
    TMenuSource menu;
    menu.File = file;
    if (!Utf8ToCp1250(name, menu.Name) || menu.Name.empty() || menu.Name.size() > 63)
        RaiseError(file + ": the menu name \"" + name + "\" must be 1 to 63 cp1250 characters");
    toml::table root;
    try {
        root = toml::parse(text, file);
    } catch (const toml::parse_error& e) {
        // Gives syntax errors the same form as the others, the file first, then line and column.
        RaiseError(file + ":" + std::to_string(e.source().begin.line) + ":" +
                   std::to_string(e.source().begin.column) + ": " + std::string(e.description()));
    }
    // Done before the fields are read, so a misspelt field is reported under the name it has in
    // the file and not as a missing one.
    CheckFieldKeys(root, MenuFields, {"ButtonDefaults", "Button"}, file);
    for (const TField& f : MenuFields) {
        const toml::node* node = root.get(f.Key);
        if (!node) RaiseError(file + ": " + f.Key + " missing");
        Assign(menu.Def, f.Key, ReadField(f, *node, file));
    }

    const toml::table* defaults = nullptr;
    if (const toml::node* node = root.get("ButtonDefaults")) {
        defaults = node->as_table();
        if (!defaults) RaiseError(file + ": ButtonDefaults must be a table");
        // Checks the keys alone. A default's value is read when a button needs it, so one that no
        // button borrows is not checked for type or size.
        CheckFieldKeys(*defaults, ButtonFields, {}, file + ": ButtonDefaults");
    }
    const toml::array* buttons = nullptr;
    if (const toml::node* node = root.get("Button")) {
        buttons = node->as_array();
        if (!buttons) RaiseError(file + ": buttons are written as [[Button]] tables");
    }
    const size_t count = buttons ? buttons->size() : 0;
    // Must come before the loop below, which uses k as an index into Buttons.
    if (count > MaxMenuButtons)
        RaiseError(file + ": " + std::to_string(count) + " buttons; a menu holds at most 30");
    // The count comes from the number of [[Button]] tables and is no key of the source.
    menu.Def.ButtonCount = static_cast<int32_t>(count);
    for (size_t k = 0; k < count; ++k) {
        const std::string where = file + ": Button " + std::to_string(k + 1);
        const toml::table* t = (*buttons)[k].as_table();
        if (!t) RaiseError(where + " must be a table");
        CheckFieldKeys(*t, ButtonFields, {}, where);
        for (const TField& f : ButtonFields) {
            const toml::node* node = t->get(f.Key);
            std::string at = where;
            // Decided field by field: a button may give just its own Caption and borrow the rest.
            // The error place moves along with the value, so a bad default is reported under
            // ButtonDefaults and not under the button.
            if (!node && defaults) {
                node = defaults->get(f.Key);
                at = file + ": ButtonDefaults";
            }
            if (!node) RaiseError(where + ": " + f.Key + " missing (and not in ButtonDefaults)");
            Assign(menu.Def.Buttons[k], f.Key, ReadField(f, *node, at));
        }
    }
    return menu;
}

TMenuSource ReadMenuSource(const std::string& file) {
    return ParseMenuSource(ReadTextFile(file, file), fs::path(file).stem().string(), file);
}

std::vector<TMenuSource> ReadMenuFolder(const std::string& folder) {
    return ReadSourceFolder<TMenuSource>(folder, ".toml", ReadMenuSource);
}

void ApplyMenuTranslation(std::vector<TMenuSource>& menus, TPoFile& po) {
    for (TMenuSource& menu : menus) {
        const std::string name = Cp1250ToUtf8(menu.Name);
        TMenuDef& d = menu.Def;
        const std::string capContext = MenuCapContext(name);
        // The Czech text is part of the lookup, so this must run before MenuCap is overwritten,
        // and likewise for the captions below. A second run over the same menus would search for
        // the replaced texts.
        const TPoEntry* cap = po.Find(capContext, Cp1250ToUtf8(d.MenuCap));
        d.MenuCap = po.EditionText(cap, d.MenuCap, 41, capContext);
        if (cap) menu.MenuCapWhere = po.Where(*cap);
        for (int k = 0; k < std::clamp(d.ButtonCount, 0, MaxMenuButtons); ++k) {
            TButtonDef& b = d.Buttons[k];
            // Buttons are found by Name and not by position, so reordering them does not disturb
            // their translations.
            const std::string context = ButtonContext(name, Cp1250ToUtf8(b.Name));
            const TPoEntry* e = po.Find(context, Cp1250ToUtf8(b.Caption));
            b.Caption = po.EditionText(e, b.Caption, 41, context);
            if (e) menu.CaptionWhere[k] = po.Where(*e);
        }
    }
    // Has to wait until the lookups for all menus are done, or entries of menus still to come
    // would count as not found.
    po.CheckAllFound("menu ");
}

std::string FormatMenuSource(const TMenuDef& d, const TCodePage& page) {
    std::ostringstream s;
    // The menu's own keys must be written before the first [[Button]], as TOML counts keys after a
    // table heading as part of that table.
    s << "Left = " << d.Left << "\nTop = " << d.Top << "\nWidth = " << d.Width
      << "\nHeight = " << d.Height << "\nMenuBackName = " << Quote(d.MenuBackName)
      << "\nMenuCap = " << Quote(d.MenuCap, page) << "\nFntName = " << Quote(d.FntName)
      << "\nFntSize = " << d.FntSize << "\nFntColor = " << Color(d.FntColor) << "\n";
    const int count = std::clamp(d.ButtonCount, 0, MaxMenuButtons);
    for (int k = 0; k < count; ++k) {
        const TButtonDef& b = d.Buttons[k];
        // The number after # is a TOML comment, counted from 1 like the button numbers in error
        // messages. No ButtonDefaults table is written.
        s << "\n[[Button]] # " << k + 1 << "\nLeft = " << b.Left << "\nTop = " << b.Top
          << "\nWidth = " << b.Width << "\nHeight = " << b.Height << "\nDefIm = " << Quote(b.DefIm)
          << "\nMouseIm = " << Quote(b.MouseIm) << "\nClckIm = " << Quote(b.ClckIm)
          << "\nMouseSn = " << Quote(b.MouseSn) << "\nClcSn = " << Quote(b.ClcSn)
          << "\nCaption = " << Quote(b.Caption, page) << "\nName = " << Quote(b.Name)
          << "\nFntName = " << Quote(b.FntName) << "\nFntSize = " << b.FntSize
          << "\nFntColor = " << Color(b.FntColor) << "\n";
    }
    return s.str();
}
