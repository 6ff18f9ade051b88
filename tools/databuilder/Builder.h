// One data file from its source; the kind follows from the output's extension:
//   .dmn  a folder of menu definitions (*.toml)
//   .dtx  a folder of text tables (*.txt), or a language's PO file for its program texts and
//         item names
//   .pot  the content folder, whose translatable texts make the translators' template
//   .dma  a folder of maps (*.txt)
//   .dgr  a picture manifest (*.toml)
//   .dsn  a sound manifest (*.toml)
//   .tsv  the content folder, whose PO files make the table of the editions
#pragma once
#include <string>
#include <vector>

// What a build has to say besides its file: warnings (a stale or fuzzy entry) and notes (each
// language's counts).
struct TBuildReport {
    std::vector<std::string> Warnings;
    std::vector<std::string> Notes;
};

// A translation is a language's PO file: what it translates replaces the texts of the source;
// what it leaves untranslated, fuzzy or stale takes the English file's text (beside it), and
// the Czech one when that lacks it too. Every text must fit where the game draws it.
// Builds the file; on any error raises EGameError and leaves an existing output as it was.
TBuildReport BuildDataFile(const std::string& source, const std::string& output,
                           const std::string& translation = "");
// An SVG picture as a PNG file SIZE pixels square (0: the picture's own size).
void RenderSvgFile(const std::string& source, const std::string& output, int size);
