// The game's own code page, 1250: that of its Czech sources, its data files' names and its
// messages. An edition's texts are in the edition's code page (CodePage.h).
#pragma once
#include <optional>
#include <string>
#include <string_view>

std::string Cp1250ToUtf8(std::string_view text);
char32_t Cp1250ToUnicode(char c);
// Nothing for a code point that cp1250 cannot hold.
std::optional<char> UnicodeToCp1250(char32_t codePoint);
// False (and the offset of the first bad character in *badOffset) when a character has no cp1250
// byte.
bool Utf8ToCp1250(std::string_view utf8, std::string& out, size_t* badOffset = nullptr);
// A file name (UTF-8, as the system gives it) for a message text: every character cp1250 lacks,
// and every byte that is not UTF-8, becomes '?'.
std::string FileNameToCp1250(std::string_view fileName);

// Lower and upper case by the cp1250 rules (A-Z, and the accented letters of the code page).
char AnsiLowerChar(char c);
std::string AnsiLowerCase(std::string_view text);
// Case-insensitive comparison by the same rules.
bool AnsiSameText(std::string_view a, std::string_view b);
