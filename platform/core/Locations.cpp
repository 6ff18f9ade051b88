/*
 * Turns "data/..." names into real paths and settles where settings are kept. The Choose functions
 * only report a folder; it takes effect when handed to the matching Use function, which stores it
 * in process-wide state that DataPath and SettingsFolder read on each call. A path built earlier
 * therefore does not follow a later change. The std::filesystem queries take an error_code, so a
 * failed lookup counts as "no" instead of throwing.
 */
#include "platform/core/Locations.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
constexpr const char* WorkingDataFolder = "data";
constexpr const char* DataPrefix = "data/";

// The exact value "data" also tells DataPath to hand back untranslated names just as they were
// given.
std::string ChosenDataFolder = WorkingDataFolder;
std::string ChosenLanguage;
std::string ChosenSettingsFolder;

bool MayWriteFolder(const std::string& folder) {
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_IWUSR) &&
           access(folder.c_str(), W_OK) == 0;
}

// A folder that happens to be called data (a launcher starts programs in $HOME) is not the
// game's: its files show which is.
bool HoldsGameData(const std::string& folder) {
    std::error_code ec;
    for (const char* file : {"com.dgr", "menudef.dmn"})
        if (!fs::is_regular_file(fs::path(folder) / file, ec)) return false;
    return true;
}

std::string UserConfigFolder() {
    // Relative values are to be ignored, as the base-directory convention says.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    std::string home;
    // An unset, empty or relative HOME is passed over for the password database's entry.
    if (const char* env = std::getenv("HOME"); env && env[0] == '/')
        home = env;
    else if (const passwd* user = getpwuid(getuid()); user && user->pw_dir)
        home = user->pw_dir;
    return home + "/.config";
}
} // namespace

bool Locations::IsFolder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool Locations::SameFolder(const std::string& a, const std::string& b) {
    std::error_code ec;
    // Compares the folders themselves, so two spellings of one folder, or a symbolic link to it,
    // match; a path that does not exist gives false.
    return fs::equivalent(a, b, ec);
}

std::string Locations::ProgramFolder() {
    // The link is read once, at the first call; if that fails, the result is "./".
    static const std::string folder = [] {
        std::error_code ec;
        const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        std::string result = ec ? std::string(".") : exe.parent_path().string();
        if (result.empty() || result.back() != '/') result += '/';
        return result;
    }();
    return folder;
}

Locations::TDataFolderChoice
Locations::ChooseDataFolder(const std::vector<std::string>& candidates) {
    TDataFolderChoice choice;
    choice.Tried.push_back(WorkingDataFolder);
    choice.Tried.insert(choice.Tried.end(), candidates.begin(), candidates.end());
    for (const std::string& folder : choice.Tried)
        if (HoldsGameData(folder)) {
            choice.Folder = folder;
            choice.Found = true;
            return choice;
        }
    // Tried starts with "data", so back() is valid even without candidates; Found stays false.
    choice.Folder = choice.Tried.back();
    return choice;
}

void Locations::UseDataFolder(const std::string& folder) {
    ChosenDataFolder = folder;
    // Makes "data/" equal to "data", which DataPath compares against; the size test keeps the root
    // "/" whole.
    while (ChosenDataFolder.size() > 1 && ChosenDataFolder.back() == '/')
        ChosenDataFolder.pop_back();
}

std::string Locations::DataPath(const std::string& name) {
    if (name.rfind(DataPrefix, 0) != 0) return name;
    const std::string file = name.substr(std::char_traits<char>::length(DataPrefix));
    const fs::path folder =
        ChosenDataFolder == WorkingDataFolder ? fs::path("data") : fs::path(ChosenDataFolder);
    if (!ChosenLanguage.empty()) {
        // A file the language does not have is the game's own: a partial translation runs.
        const fs::path translated = folder / ChosenLanguage / file;
        std::error_code ec;
        if (fs::is_regular_file(translated, ec)) return translated.string();
    }
    // With "/srv/game" in use, "data/com.dgr" becomes "/srv/game/com.dgr".
    return ChosenDataFolder == WorkingDataFolder ? name : (folder / file).string();
}

void Locations::UseLanguageFolder(const std::string& language) {
    ChosenLanguage = language;
}

std::string Locations::ChooseSettingsFolder(const std::string& programFolder, bool installed,
                                            const std::string& app) {
    if (!installed && MayWriteFolder(programFolder)) return programFolder;
    return UserConfigFolder() + "/" + app + "/";
}

void Locations::UseSettingsFolder(const std::string& folder) {
    // An empty name stays empty because SettingsFolder reads that as none chosen; a slash added
    // here would turn it into the root.
    ChosenSettingsFolder = folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

std::string Locations::SettingsFolder() {
    return ChosenSettingsFolder.empty() ? ProgramFolder() : ChosenSettingsFolder;
}

void Locations::PrepareSettingsFolder() {
    // A failure shows when the file is written, with the file's name.
    std::error_code ec;
    fs::create_directories(SettingsFolder(), ec);
}
