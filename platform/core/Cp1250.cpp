/*
 * Converts text between cp1250 and UTF-8 one character at a time, with a Unicode code point as the
 * step between, and folds case through a table of 256 bytes. HighHalf serves both directions:
 * indexed by byte on the way out, searched by code point on the way in. The two conversions from
 * UTF-8 share DecodeUtf8 but differ on bad input: Utf8ToCp1250 stops and reports where, while
 * FileNameToCp1250 puts '?' and goes on. Case folding works on the bytes alone and needs no
 * Unicode.
 */
#include "platform/core/Cp1250.h"

#include <array>
#include <cstdint>

namespace {

// Unicode of the bytes 0x80..0xFF; the five unassigned bytes stand for the C1 controls of the
// same value, as the system conversion does, so that every byte survives a round trip.
constexpr char16_t HighHalf[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039,
    0x015A, 0x0164, 0x017D, 0x0179, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141,
    0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB,
    0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3,
    0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB,
    0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Built at compile time, starting from each byte mapped to itself, so digits, signs and letters
// already lower stay as they are. The accented capitals lie at different distances from their
// lower case: 0x8A goes to 0x9A, 0xC0 to 0xE0, 0xBC to 0xBE. 0x8B is left out because it is an
// opening quotation mark that would turn into the closing one.
constexpr std::array<uint8_t, 256> MakeLowerTable() {
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<uint8_t>(i);
    for (int i = 'A'; i <= 'Z'; ++i)
        t[i] = static_cast<uint8_t>(i + 32);
    // Š Ś Ť Ž Ź
    for (int i = 0x8A; i <= 0x8F; ++i)
        if (i != 0x8B) t[i] = static_cast<uint8_t>(i + 0x10);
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

// Three bytes are enough because the code points come from Cp1250ToUnicode, whose largest is
// 0x2122. The euro sign 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one character at text[pos]; false for a malformed or overlong sequence.
bool DecodeUtf8(std::string_view text, size_t& pos, char32_t& c) {
    // The caller must make sure that pos is inside text. On false pos stays where it was, though c
    // may already be changed.
    const auto b0 = static_cast<uint8_t>(text[pos]);
    int extra;
    char32_t min;
    if (b0 < 0x80) {
        c = b0;
        ++pos;
        return true;
    } else if ((b0 & 0xE0) == 0xC0) {
        // min is the smallest code point that needs this many bytes; anything below it was written
        // too long.
        extra = 1, c = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, c = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, c = b0 & 0x07, min = 0x10000;
    } else {
        return false;
    }
    // The lead byte and all its followers must fit: with extra 2, at least three bytes have to be
    // left from pos.
    if (text.size() - pos <= static_cast<size_t>(extra)) return false;
    for (int i = 1; i <= extra; ++i) {
        const auto b = static_cast<uint8_t>(text[pos + i]);
        if ((b & 0xC0) != 0x80) return false;
        c = (c << 6) | (b & 0x3F);
    }
    // C0 80 decodes to 0, below its min of 0x80, and is refused. Surrogate halves are not
    // characters in UTF-8 either.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    pos += extra + 1;
    return true;
}

} // namespace

char32_t Cp1250ToUnicode(char c) {
    // char may be signed, and a negative value would index outside the table.
    const auto b = static_cast<uint8_t>(c);
    return b < 0x80 ? char32_t{b} : char32_t{HighHalf[b - 0x80]};
}

std::string Cp1250ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (char ch : text)
        AppendUtf8(out, Cp1250ToUnicode(ch));
    return out;
}

std::optional<char> UnicodeToCp1250(char32_t codePoint) {
    if (codePoint < 0x80) return static_cast<char>(codePoint);
    // A control such as U+0081 is found at its own byte, but U+0080 gives nothing, since byte 0x80
    // holds the euro sign.
    for (int i = 0; i < 128; ++i)
        if (HighHalf[i] == codePoint) return static_cast<char>(0x80 + i);
    return std::nullopt;
}

bool Utf8ToCp1250(std::string_view utf8, std::string& out, size_t* badOffset) {
    out.clear();
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        // Kept because DecodeUtf8 moves pos past a well-formed character that cp1250 lacks: for
        // "a" and then a three-byte one, pos is 4 but the offset reported is 1. On failure out
        // holds the characters before it.
        const size_t start = pos;
        char32_t c;
        std::optional<char> b;
        if (DecodeUtf8(utf8, pos, c)) b = UnicodeToCp1250(c);
        if (!b) {
            if (badOffset) *badOffset = start;
            return false;
        }
        out += *b;
    }
    return true;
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
        // A malformed sequence is skipped by one byte only, so decoding can pick up again at the
        // next good character. Three stray bytes give three '?', one valid character without a
        // cp1250 byte gives one.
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
    // Folding maps one byte to one byte, so texts of different length cannot match.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerTable[static_cast<uint8_t>(a[i])] != LowerTable[static_cast<uint8_t>(b[i])])
            return false;
    return true;
}
