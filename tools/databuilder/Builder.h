// One data file from its source; the kind follows from the output's extension:
//   .dmn  a folder of menu definitions (*.toml)
//   .dtx  a folder of text tables (*.txt), or a language's PO file for its program texts and
//         item names
//   .pot  the content folder, whose translatable texts make the translators' template
//   .dma  a folder of maps (*.txt)
//   .dgr  a picture manifest (*.toml)
//   .dsn  a sound manifest (*.toml)
#pragma once
#include <string>

// A translation is a language's PO file: what it translates replaces the texts of the source,
// what it leaves untranslated stays Czech. Menu captions and text table lines must fit where
// the game draws them.
// Builds the file; on any error raises EGameError and leaves an existing output as it was.
void BuildDataFile(const std::string& source, const std::string& output,
                   const std::string& translation = "");
// An SVG picture as a PNG file SIZE pixels square (0: the picture's own size).
void RenderSvgFile(const std::string& source, const std::string& output, int size);
