// A language's texts of the program and names of the catalogue's rows, from its PO file,
// built into a text list of one-line tables by key and the two name tables. What the file
// leaves untranslated keeps its Czech text.
#pragma once
#include <map>
#include <string>
#include <vector>

class TPoFile;
struct TTextOrigins;

struct TGameTextSource {
    std::map<std::string, std::string> Texts; // key -> cp1250, every key
    std::vector<std::string> WeaponNames;     // cp1250, by row
    std::vector<std::string> ArmorNames;
};

// Errors name the PO line: a text that cp1250 cannot hold or that is longer than a table line,
// a weapon name over 41 bytes, an entry for a key or row the program lacks, and a line of the
// program that would not fit its box with these texts.
TGameTextSource ReadGameTextSource(TPoFile& po);
// The program's texts by key (cp1250): po's translation, else the key's Czech text (every key
// when po is null). origins.ByKey gets the PO line of each translated text.
std::map<std::string, std::string> ReadProgramTexts(TPoFile* po, TTextOrigins& origins);
