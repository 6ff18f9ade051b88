/*
 * Converts between cp1250, Unicode and UTF-8 by handing the work to the Central European page, and
 * folds case through a table built at compile time. File names take a decoding loop of their own,
 * which carries on past bad input.
 */
#include "platform/core/Cp1250.h"

#include <array>
#include <cstdint>

#include "platform/core/CodePage.h"

namespace {

// Starts as the identity, so a byte that is no capital maps to itself.
constexpr std::array<uint8_t, 256> MakeLowerTable() {
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<uint8_t>(i);
    for (int i = 'A'; i <= 'Z'; ++i)
        t[i] = static_cast<uint8_t>(i + 32);
    // Š Ś Ť Ž Ź
    for (int i = 0x8A; i <= 0x8F; ++i)
        if (i != 0x8B) t[i] = static_cast<uint8_t>(i + 0x10);
    // No common distance here: 0xA3 lies 0x10 below its small letter, 0xA5 0x14 and 0xBC only 2.
    t[0xA3] = 0xB3; // Ł
    t[0xA5] = 0xB9; // Ą
    t[0xAA] = 0xBA; // Ş
    t[0xAF] = 0xBF; // Ż
    t[0xBC] = 0xBE; // Ľ
    // Ŕ..Ţ, except the multiplication sign
    for (int i = 0xC0; i <= 0xDE; ++i)
        if (i != 0xD7) t[i] = static_cast<uint8_t>(i + 0x20);
    return t;
}

constexpr std::array<uint8_t, 256> LowerTable = MakeLowerTable();

} // namespace

char32_t Cp1250ToUnicode(char c) {
    return CentralEuropeanCodePage().ToUnicode(c);
}

std::string Cp1250ToUtf8(std::string_view text) {
    return CentralEuropeanCodePage().ToUtf8(text);
}

std::optional<char> UnicodeToCp1250(char32_t codePoint) {
    return CentralEuropeanCodePage().FromUnicode(codePoint);
}

bool Utf8ToCp1250(std::string_view utf8, std::string& out, size_t* badOffset) {
    return CentralEuropeanCodePage().FromUtf8(utf8, out, badOffset);
}

std::string FileNameToCp1250(std::string_view fileName) {
    std::string out;
    out.reserve(fileName.size());
    size_t pos = 0;
    while (pos < fileName.size()) {
        char32_t c;
        std::optional<char> b;
        if (DecodeUtf8(fileName, pos, c))
            b = UnicodeToCp1250(c);
        else
            ++pos;
        out += b.value_or('?');
    }
    return out;
}

char AnsiLowerChar(char c) {
    return static_cast<char>(LowerTable[static_cast<uint8_t>(c)]);
}

std::string AnsiLowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = AnsiLowerChar(c);
    return out;
}

bool AnsiSameText(std::string_view a, std::string_view b) {
    // Folding maps one byte to one byte, so texts of different lengths cannot match.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerTable[static_cast<uint8_t>(a[i])] != LowerTable[static_cast<uint8_t>(b[i])])
            return false;
    return true;
}
