// One data file from its source; the kind follows from the output's extension:
//   .dmn  a folder of menu definitions (*.toml)
//   .dtx  a folder of text tables (*.txt)
//   .dma  a folder of maps (*.txt)
//   .dgr  a picture manifest (*.toml)
//   .dsn  a sound manifest (*.toml)
#pragma once
#include <string>

// Builds the file; on any error raises EGameError and leaves an existing output as it was.
void BuildDataFile(const std::string& source, const std::string& output);
