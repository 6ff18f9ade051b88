// Menu definitions from TOML: one file per menu, named by the file's stem, holding every field
// of the record. [ButtonDefaults] gives fields that each [[Button]] may leave out.
#pragma once
#include <string>
#include <vector>

#include "widgets/MenuDef.h"

struct TMenuSource {
    std::string Name; // cp1250
    TMenuDef Def;
};

// Errors name the file, the button and the field: a text longer than its field, a number
// outside 32 bits, a missing or unknown field, more than 30 buttons.
TMenuSource ParseMenuSource(const std::string& text, const std::string& name,
                            const std::string& file);
TMenuSource ReadMenuSource(const std::string& file);
std::vector<TMenuSource> ReadMenuFolder(const std::string& folder);

// The definition in the source form, every field written out.
std::string FormatMenuSource(const TMenuDef& def);
