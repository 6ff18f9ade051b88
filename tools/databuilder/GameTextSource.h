// A language's texts of the program and names of the catalogue's rows, from TOML:
//   [Texts]  Loading = "Loading" ...      by the keys of the program's text table
//   [Names]  Weapons = [...]  Armours = [...]    one name per catalogue row, row 0 first
// built into a text list of one-line tables by key and the two name tables.
#pragma once
#include <map>
#include <string>
#include <vector>

struct TGameTextSource {
    std::map<std::string, std::string> Texts; // key -> cp1250
    std::vector<std::string> WeaponNames;     // cp1250, by row
    std::vector<std::string> ArmorNames;
};

// Errors name the file and the key: an unknown key, a text that cp1250 cannot hold or that is
// longer than a table line, a name list of the wrong length, a weapon name over 41 bytes, and a
// line of the program that would not fit its box with these texts.
TGameTextSource ReadGameTextSource(const std::string& file);
