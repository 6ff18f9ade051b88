// Font registration (the process-wide font resource) and the text renderer behind TCanvas.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Makes the faces of a font file available by family name for the rest of the process. A file
// that is there but does not draw is reported once ("Font %s is damaged: ...") and left out,
// as a missing one is.
// A name under "data/" is read from the chosen data folder.
bool AddFontResource(const std::string& fileName);
// Whether a font file's bytes open and draw a test text with ink.
bool FontDataDrawsInk(const uint8_t* data, size_t size);
// The file that a face name resolves to, for tests and the data tool.
std::string ResolveFontFile(const std::string& faceName, bool bold, bool italic);
// Whether the font a face name resolves to has a glyph of its own for every character of the
// cp1250 text.
bool FaceHasGlyphs(const std::string& faceName, bool bold, bool italic, std::string_view text);
