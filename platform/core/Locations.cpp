#include "platform/core/Locations.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
constexpr const char* GameDataMarkers[] = {"com.dgr", "menudef.dmn"};

std::size_t GameDataMarkersHeld(const std::string& folder) {
    std::error_code ec;
    std::size_t held = 0;
    for (const char* file : GameDataMarkers)
        held += fs::is_regular_file(fs::path(folder) / file, ec) ? 1 : 0;
    return held;
}

// One folder named twice (the working folder's data/ is often the program's) is tried once.
std::string FolderIdentity(const std::string& folder) {
    std::error_code ec;
    const fs::path full = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    return (ec ? fs::absolute(folder).lexically_normal() : full).string();
}

} // namespace

std::string Locations::HomeFolder() {
    if (const char* env = std::getenv("HOME"); env && env[0] == '/') return env;
    if (const passwd* user = getpwuid(getuid()); user && user->pw_dir && user->pw_dir[0] == '/')
        return user->pw_dir;
    return "";
}

std::string Locations::UserFolder(const char* variable, const std::string& underHome) {
    // Relative values are to be ignored, as the base-directory convention says.
    if (const char* value = std::getenv(variable); value && value[0] == '/') return value;
    const std::string home = HomeFolder();
    return home.empty() ? "" : home + "/" + underHome;
}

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
    std::vector<std::string> all{WorkingDataFolder}, identities;
    all.insert(all.end(), candidates.begin(), candidates.end());
    for (const std::string& candidate : all) {
        std::string identity = FolderIdentity(candidate);
        if (std::find(identities.begin(), identities.end(), identity) != identities.end()) continue;
        identities.push_back(std::move(identity));
        choice.Tried.push_back(candidate);
    }
    for (const std::string& folder : choice.Tried)
        if (GameDataMarkersHeld(folder) == std::size(GameDataMarkers)) {
            choice.Folder = folder;
            choice.Found = true;
            return choice;
        }
    // None complete: the first that holds part of the game's files, so that the message names
    // the file missing there; else the last, the installed folder.
    const auto partial =
        std::find_if(choice.Tried.begin(), choice.Tried.end(),
                     [](const std::string& f) { return GameDataMarkersHeld(f) > 0; });
    choice.Folder = partial != choice.Tried.end() ? *partial : choice.Tried.back();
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
    return UserFolder("XDG_CONFIG_HOME", ".config") + "/" + app + "/";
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
