/*
 * Finds the virtual-key code for a key's written name by trying single characters, then the name
 * table, then numbered function and numpad keys. The first match decides, and a name that matches
 * nothing gives 0.
 */
#include "platform/Keys.h"

#include "platform/core/Cp1250.h"

namespace {

struct TKeyName {
    const char* Name;
    uint16_t Key;
};

// Several spellings may lead to one code, such as "Escape" and "Esc".
constexpr TKeyName KeyNames[] = {
    {"Backspace", VK_BACK}, {"Back", VK_BACK},     {"Tab", VK_TAB},       {"Enter", VK_RETURN},
    {"Return", VK_RETURN},  {"Shift", VK_SHIFT},   {"Ctrl", VK_CONTROL},  {"Control", VK_CONTROL},
    {"Alt", VK_MENU},       {"Menu", VK_MENU},     {"Pause", 19},         {"CapsLock", VK_CAPITAL},
    {"Escape", VK_ESCAPE},  {"Esc", VK_ESCAPE},    {"Space", VK_SPACE},   {"PageUp", VK_PRIOR},
    {"Prior", VK_PRIOR},    {"PageDown", VK_NEXT}, {"Next", VK_NEXT},     {"End", VK_END},
    {"Home", VK_HOME},      {"Left", VK_LEFT},     {"Up", VK_UP},         {"Right", VK_RIGHT},
    {"Down", VK_DOWN},      {"PrintScreen", 44},   {"Insert", VK_INSERT}, {"Delete", VK_DELETE},
    {"Del", VK_DELETE},     {"Multiply", 106},     {"Add", 107},          {"Subtract", 109},
    {"Decimal", 110},       {"Divide", 111},       {"NumLock", 144},      {"ScrollLock", 145},
};

} // namespace

uint16_t VirtualKeyFromName(std::string_view name) {
    if (name.size() == 1) {
        const char c = name[0];
        if (c >= '0' && c <= '9') return static_cast<uint16_t>(c);
        if (c >= 'A' && c <= 'Z') return static_cast<uint16_t>(c);
        // Small letters lie 32 above capitals: 'a', 97, becomes 65.
        if (c >= 'a' && c <= 'z') return static_cast<uint16_t>(c - 32);
    }
    for (const TKeyName& k : KeyNames)
        if (AnsiSameText(name, k.Name)) return k.Key;
    // Takes one or two digits and gives -1 for anything else or for a value out of range. A
    // leading zero is allowed, so "05" is 5.
    const auto number = [](std::string_view digits, int lo, int hi) {
        int n = 0;
        if (digits.empty() || digits.size() > 2) return -1;
        for (char c : digits) {
            if (c < '0' || c > '9') return -1;
            n = n * 10 + (c - '0');
        }
        return n >= lo && n <= hi ? n : -1;
    };
    // "F1".."F24" and "Numpad0".."Numpad9".
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
        // "F24" gives 112 + 24 - 1 = 135. "F" alone was already answered as the letter.
        if (const int n = number(name.substr(1), 1, 24); n > 0)
            return static_cast<uint16_t>(VK_F1 + n - 1);
    }
    if (name.size() > 6 && AnsiSameText(name.substr(0, 6), "Numpad")) {
        // "Numpad7" gives 103, while "Numpad10" is out of range and ends as 0.
        if (const int n = number(name.substr(6), 0, 9); n >= 0)
            return static_cast<uint16_t>(VK_NUMPAD0 + n);
    }
    return 0;
}
