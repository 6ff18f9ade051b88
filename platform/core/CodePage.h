// The single-byte code pages an edition keeps its texts in: each byte is one character, so
// lengths, carets and field sizes count bytes. Unicode exists only where text meets the fonts,
// the keyboard and the sources.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

class TCodePage {
public:
    // Unicode of the bytes 0x80..0xFF; the lower half is ASCII.
    using THighHalf = std::array<char16_t, 128>;
    constexpr TCodePage(int number, const char* name, const THighHalf& high)
        : FNumber(number), FName(name), FHigh(high) {}

    int Number() const { return FNumber; }
    const char* Name() const { return FName; } // "cp1250"

    char32_t ToUnicode(char c) const;
    std::string ToUtf8(std::string_view text) const;
    // Nothing for a code point that the page cannot hold.
    std::optional<char> FromUnicode(char32_t codePoint) const;
    // False, with the byte offset of the first character the page lacks (or of bad UTF-8) in
    // *badOffset, when the text does not fit the page.
    bool FromUtf8(std::string_view utf8, std::string& out, size_t* badOffset = nullptr) const;

private:
    int FNumber;
    const char* FName;
    const THighHalf& FHigh;
};

// 1250 Central Europe: the game's own, that of its Czech sources and data.
const TCodePage& CentralEuropeanCodePage();
// 1250, 1251 Cyrillic or 1252 Western Europe; nullptr for another number.
const TCodePage* FindCodePage(int number);
// The same for the number written out ("1252"); nullptr for anything else.
const TCodePage* FindCodePage(std::string_view number);

// The code page of the edition being played, in which every text that is drawn, measured or
// typed is kept. Central European until an edition says otherwise.
const TCodePage& TextCodePage();
void UseTextCodePage(const TCodePage& page);

// One character of UTF-8 at text[pos], pos moved past it; false for a malformed, overlong or
// cut-off sequence, pos then unmoved.
bool DecodeUtf8(std::string_view text, size_t& pos, char32_t& c);
void AppendUtf8(std::string& out, char32_t c);
// "'č' (U+010D)": a character for a message.
std::string DescribeCharacter(char32_t c);
