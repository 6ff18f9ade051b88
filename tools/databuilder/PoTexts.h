// Which texts of the Czech sources a language translates, and the context each has in the PO
// files: menu captions, text tables, the texts drawn in pictures, the program's own texts and
// the catalogue's item names.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "tools/databuilder/PoFile.h"

// Contexts, in UTF-8: "menu main MenuCap", "menu main button newgame", "text Story",
// "picture ig sell label", "program Next", "weapon 7", "armour 2". Item names are given once,
// by the first catalogue row of that name.
std::string MenuCapContext(const std::string& menu);
std::string ButtonContext(const std::string& menu, const std::string& button);
std::string TableContext(const std::string& table);
std::string PictureContext(const std::string& list, const std::string& picture,
                           const std::string& param);
std::string ProgramContext(const std::string& key);
std::string WeaponContext(size_t row);
std::string ArmourContext(size_t row);

// The params of an SVG template that stand inside a <text> element: the picture's words.
std::set<std::string> TextParams(const std::string& svg);

// A text table's lines as one PO text, each line ended by a newline, and back.
std::string TableText(const std::vector<std::string>& utf8Lines);

// Every translatable text of the content folder's Czech sources (and of the program), in a
// fixed order, each with its context and source reference: the template's entries.
std::vector<TPoEntry> ExtractTexts(const std::string& contentFolder);
// databuilder CONTENT OUTPUT.pot: writes the template.
void WritePoTemplate(const std::string& contentFolder, const std::string& output);
// databuilder CONTENT OUTPUT.tsv: the table of the editions, Czech first and then each PO file
// of CONTENT/po by code, one line each, tab-separated: code, the language's own name, its
// English name (both from the PO header: X-Language-Name, X-Language-Name-English), its
// translated, fuzzy and untranslated texts, and the whole percent translated. Returns one line
// a language with its counts.
std::vector<std::string> WriteEditionTable(const std::string& contentFolder,
                                           const std::string& output);
