// Font registration (the process-wide font resource) and the text renderer behind TCanvas.
#pragma once
#include <string>
#include <string_view>

// Makes the faces of a font file available by family name for the rest of the process.
bool AddFontResource(const std::string& fileName);
// The file that a face name resolves to, for tests and the data tool.
std::string ResolveFontFile(const std::string& faceName, bool bold, bool italic);
// Whether the font a face name resolves to has a glyph of its own for every character of the
// cp1250 text.
bool FaceHasGlyphs(const std::string& faceName, bool bold, bool italic, std::string_view text);
