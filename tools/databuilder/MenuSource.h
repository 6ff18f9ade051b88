// Menu definitions from TOML: one file per menu, named by the file's stem, holding every field
// of the record. [ButtonDefaults] gives fields that each [[Button]] may leave out.
#pragma once
#include <string>
#include <vector>

#include "widgets/MenuDef.h"

struct TMenuSource {
    std::string Name; // cp1250
    TMenuDef Def;
    std::string File; // the source its texts came from, for errors
};

// Errors name the file, the button and the field: a text longer than its field, a number
// outside 32 bits, a missing or unknown field, more than 30 buttons.
TMenuSource ParseMenuSource(const std::string& text, const std::string& name,
                            const std::string& file);
TMenuSource ReadMenuSource(const std::string& file);
std::vector<TMenuSource> ReadMenuFolder(const std::string& folder);

// Applies a language's menu texts: NAME.toml of the folder gives the menu NAME a MenuCap and,
// under [Caption], button captions by button Name. A menu, button or key the menus lack is an
// error; whatever a file leaves out stays as it was.
void ApplyMenuTranslation(std::vector<TMenuSource>& menus, const std::string& folder);

// The definition in the source form, every field written out.
std::string FormatMenuSource(const TMenuDef& def);
