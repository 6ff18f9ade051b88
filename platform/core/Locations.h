// Where the program's files are: the data folder that "data/..." names stand for, and the
// settings file.
#pragma once
#include <string>
#include <vector>

namespace Locations {

// The folder the program was started from, with a trailing '/'.
std::string ProgramFolder();

struct TDataFolderChoice {
    std::string Folder; // the first candidate holding the game's files, else the first holding
                        // some of them (whose missing file the messages then name), else the last
    std::vector<std::string> Tried; // every candidate, in order, each folder once
    bool Found = false;
};
// "data" in the working folder when it holds the game's files (com.dgr and menudef.dmn; the names
// stay relative, as the messages show them), else the first of the candidates that holds them.
TDataFolderChoice ChooseDataFolder(const std::vector<std::string>& candidates);

// "data/NAME" is read as FOLDER/NAME from now on; "data" keeps the names as they are.
void UseDataFolder(const std::string& folder);
bool IsFolder(const std::string& path);
bool SameFolder(const std::string& a, const std::string& b);
// The file a name under "data/" stands for; any other name unchanged. With a language in use,
// "data/NAME" is the language's own file when the data folder's LANGUAGE/NAME exists.
std::string DataPath(const std::string& name);
// The language folder of the data folder that "data/NAME" looks in first; "" for none.
void UseLanguageFolder(const std::string& language);

// The user's home folder: $HOME when it is absolute, else the password database's; "" when
// neither names one.
std::string HomeFolder();
// One of the user's base folders (XDG_CONFIG_HOME, XDG_STATE_HOME ...): the variable when it is
// absolute, else underHome in the home folder; "" without a home.
std::string UserFolder(const char* variable, const std::string& underHome);

// The program's folder when it may be written (by the owner's write bit too, so that a
// read-only folder is not written even by root) and the program is not an installed one; else
// APP under the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config).
std::string ChooseSettingsFolder(const std::string& programFolder, bool installed,
                                 const std::string& app);
void UseSettingsFolder(const std::string& folder);
// The folder of the settings file, with a trailing '/'; the program's folder unless one was chosen.
std::string SettingsFolder();
// Creates the settings folder when it is missing, so that the first save succeeds.
void PrepareSettingsFolder();

} // namespace Locations
