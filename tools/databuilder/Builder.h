// One data file from its source; the kind follows from the output's extension:
//   .dmn  a folder of menu definitions (*.toml)
//   .dtx  a folder of text tables (*.txt), or a language's program texts and names (*.toml)
//   .dma  a folder of maps (*.txt)
//   .dgr  a picture manifest (*.toml)
//   .dsn  a sound manifest (*.toml)
#pragma once
#include <string>

// A translation is a language's sources for the same file (a folder beside a folder, a
// manifest beside a manifest): what it gives replaces the texts of the source, what it leaves
// out stays. Menu captions and text table lines must fit where the game draws them.
// Builds the file; on any error raises EGameError and leaves an existing output as it was.
void BuildDataFile(const std::string& source, const std::string& output,
                   const std::string& translation = "");
// An SVG picture as a PNG file SIZE pixels square (0: the picture's own size).
void RenderSvgFile(const std::string& source, const std::string& output, int size);
