// The font files behind face names: fontconfig on the desktop; in the browser, where no font is
// installed, a table of the files shipped in data/.
#pragma once
#include <string>

namespace FontFiles {

// Starts reading the system's font configuration on a thread of its own, for the first
// Register or Match, which wait for it.
void Prepare();

// Weights on the scale of the fonts' own tables (400 regular, 700 bold).
inline constexpr int WeightRegular = 400;
inline constexpr int WeightSemiBold = 600;
inline constexpr int WeightBold = 700;

struct TFontFile {
    std::string File; // empty: no file
    int Index = 0;    // face within the file
    std::string Family;
    int Weight = WeightRegular;
    bool Italic = false;
};

// Reads a font file's family, weight and slant and makes it a candidate for its family; false
// when the file is not a usable font.
bool Register(const std::string& fileName, TFontFile& described);
// The closest file of a family, or of a family holding every letter of the code page when
// wantLetters is set; an empty File when there is none.
TFontFile Match(const std::string& family, bool bold, bool italic, bool wantLetters);
// A font file of this system by its file name ("LiberationSans-Regular.ttf"), wherever the
// system keeps it: the desktop's fonts and the browser page's copies of them differ in folder
// only. Empty when there is none.
std::string FindFile(const std::string& fileName);

} // namespace FontFiles
