// Picture lists from a TOML manifest: each entry an SVG (or an SVG template rendered once per
// frame or per number) with its pattern size, transparency and encoding.
#pragma once
#include <string>
#include <vector>

#include "platform/PictureFile.h"

// Reads the manifest and renders every picture. Lists taken by number ("indexed = true") are
// ordered by number and must leave no number out. Errors name the manifest and the entry.
// A language's PO file (nullptr for none) gives the params that a picture draws as text other
// values; an entry for a picture or param the manifest lacks is an error.
class TPoFile;
std::vector<TPictureRecord> BuildPictureList(const std::string& manifestFile,
                                             TPoFile* translation = nullptr);
