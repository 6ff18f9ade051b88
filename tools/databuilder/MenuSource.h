// Menu definitions from TOML: one file per menu, named by the file's stem, holding every field
// of the record. [ButtonDefaults] gives fields that each [[Button]] may leave out.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/core/CodePage.h"
#include "widgets/MenuDef.h"

struct TMenuSource {
    std::string Name; // cp1250
    TMenuDef Def;
    std::string File; // the source its texts came from, for errors
    // Where a language's MenuCap and captions came from, "" for the Czech source (File).
    std::string MenuCapWhere;
    std::array<std::string, MaxMenuButtons> CaptionWhere;
};

// Errors name the file, the button and the field: a text longer than its field, a number
// outside 32 bits, a missing or unknown field, more than 30 buttons.
TMenuSource ParseMenuSource(const std::string& text, const std::string& name,
                            const std::string& file);
TMenuSource ReadMenuSource(const std::string& file);
std::vector<TMenuSource> ReadMenuFolder(const std::string& folder);

class TPoFile;
// Applies a language's menu texts: the MenuCap and the button captions (by button Name) its PO
// file translates. An entry for a menu or button the menus lack is an error; whatever the file
// leaves untranslated stays Czech.
void ApplyMenuTranslation(std::vector<TMenuSource>& menus, TPoFile& po);

// The definition in the source form, every field written out, its captions read in the page.
std::string FormatMenuSource(const TMenuDef& def,
                             const TCodePage& page = CentralEuropeanCodePage());
