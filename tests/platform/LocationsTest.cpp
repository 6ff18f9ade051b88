#include "platform/core/Locations.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>

#include "tests/support/ScratchDir.h"

namespace fs = std::filesystem;

namespace {

// Runs in a scratch folder with the given environment; both are put back afterwards.
class LocationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"})
            if (const char* value = std::getenv(name)) FSaved.emplace_back(name, value);
    }
    void TearDown() override {
        unsetenv("HOME");
        unsetenv("XDG_CONFIG_HOME");
        for (const auto& [name, value] : FSaved)
            setenv(name.c_str(), value.c_str(), 1);
        Locations::UseDataFolder("data");
        Locations::UseLanguageFolder("");
        Locations::UseSettingsFolder("");
    }
    std::string Folder(const std::string& name) {
        fs::create_directories(Dir.Path / name);
        return Dir.File(name);
    }
    TScratchDir Dir;
    TWorkingFolder InDir{Dir.Path};

private:
    std::vector<std::pair<std::string, std::string>> FSaved;
};

// A language's file stands in for the game's own; one it lacks is the game's own, in the
// working folder's data/ and in a chosen data folder alike.
TEST_F(LocationsTest, ALanguageFileStandsInAndAMissingOneFallsBack) {
    const std::string installed = Folder("share/data");
    for (const std::string& folder : {std::string("data"), installed}) {
        SCOPED_TRACE(folder);
        fs::create_directories(fs::path(folder) / "en");
        std::ofstream(fs::path(folder) / "en" / "com.dtx") << "x";
        Locations::UseDataFolder(folder);
        Locations::UseLanguageFolder("en");
        EXPECT_EQ(Locations::DataPath("data/com.dtx"), (fs::path(folder) / "en/com.dtx").string());
        EXPECT_EQ(Locations::DataPath("data/maps.dma"),
                  folder == "data" ? "data/maps.dma" : (fs::path(folder) / "maps.dma").string());
        // A folder of that name is no file of the language's.
        fs::create_directories(fs::path(folder) / "en" / "faces.dgr");
        EXPECT_EQ(Locations::DataPath("data/faces.dgr"),
                  folder == "data" ? "data/faces.dgr" : (fs::path(folder) / "faces.dgr").string());
        EXPECT_EQ(Locations::DataPath("Config.ini"), "Config.ini");
        Locations::UseLanguageFolder("");
        EXPECT_EQ(Locations::DataPath("data/com.dtx"),
                  folder == "data" ? "data/com.dtx" : (fs::path(folder) / "com.dtx").string());
    }
}

// A folder holding the game's files: com.dgr and menudef.dmn, as files.
std::string GameData(const std::string& folder) {
    fs::create_directories(folder);
    for (const char* file : {"com.dgr", "menudef.dmn"})
        std::ofstream(fs::path(folder) / file) << "x";
    return folder;
}

TEST_F(LocationsTest, TheFirstFolderHoldingTheGamesFilesIsChosen) {
    const std::string program = Dir.File("missing/data");
    // Folders that are not the game's: empty, one file of two, the files as folders.
    const std::string empty = Folder("other/data");
    const std::string half = Folder("half/data");
    std::ofstream(fs::path(half) / "com.dgr") << "x";
    const std::string folders = Folder("folders/data");
    for (const char* file : {"com.dgr", "menudef.dmn"})
        fs::create_directories(fs::path(folders) / file);
    const std::string installed = GameData(Dir.File("share/data"));
    const std::string last = GameData(Dir.File("usr/data"));
    auto choice = Locations::ChooseDataFolder({program, empty, half, folders, installed, last});
    EXPECT_TRUE(choice.Found);
    EXPECT_EQ(choice.Folder, installed);
    EXPECT_EQ(choice.Tried,
              (std::vector<std::string>{"data", program, empty, half, folders, installed, last}));

    // The working folder's data/ comes before all others, by its relative name, when it is the
    // game's; an unrelated one there is passed over.
    Folder("data");
    EXPECT_EQ(Locations::ChooseDataFolder({installed}).Folder, installed);
    GameData("data");
    EXPECT_EQ(Locations::ChooseDataFolder({installed}).Folder, "data");

    // None there: the last candidate, so that the messages name the installed folder.
    fs::remove_all(Dir.Path / "data");
    choice = Locations::ChooseDataFolder({program, Dir.File("none")});
    EXPECT_FALSE(choice.Found);
    EXPECT_EQ(choice.Folder, Dir.File("none"));

    // The game's folder that lost a file is the one the messages name, before the installed
    // folder that does not exist; a folder named twice (the working folder's data/ is the
    // program's when started there, "/x/../x" is "/x") is tried once, under its first name.
    GameData("data");
    fs::remove(Dir.Path / "data" / "com.dgr");
    choice = Locations::ChooseDataFolder(
        {Dir.File("data"), Dir.File("share/../data/"), Dir.File("none"), Dir.File("none")});
    EXPECT_FALSE(choice.Found);
    EXPECT_EQ(choice.Folder, "data");
    EXPECT_EQ(choice.Tried, (std::vector<std::string>{"data", Dir.File("none")}));
}

TEST_F(LocationsTest, DataNamesFollowTheChosenFolder) {
    struct TCase {
        const char* Folder;
        const char* Name;
        const char* Path;
    } cases[] = {
        {"data", "data/com.dgr", "data/com.dgr"}, // as the game names them: unchanged
        {"/opt/k/data", "data/com.dgr", "/opt/k/data/com.dgr"},
        {"/opt/k/data/", "data/en/com.dtx", "/opt/k/data/en/com.dtx"},
        {"/opt/k/data", "Config.ini", "Config.ini"}, // not a data name
        {"/opt/k/data", "mydata/x", "mydata/x"},
        {"/", "data/Font.ttf", "/Font.ttf"},
    };
    for (const TCase& c : cases) {
        Locations::UseDataFolder(c.Folder);
        EXPECT_EQ(Locations::DataPath(c.Name), c.Path) << c.Folder << " " << c.Name;
    }
}

// The one home every user folder is found under: an absolute HOME, else the password
// database's; a base folder's variable counts only when absolute.
TEST_F(LocationsTest, TheHomeIsAnAbsoluteHomeElseThePasswordDatabases) {
    const passwd* user = getpwuid(getuid());
    ASSERT_TRUE(user && user->pw_dir);
    const std::string database = user->pw_dir;
    const struct {
        std::optional<std::string> Home, Config;
        std::string WantHome, WantConfig;
    } cases[] = {
        {"/home/a", std::nullopt, "/home/a", "/home/a/.config"},
        {"/home/a", "/etc/xdg-a", "/home/a", "/etc/xdg-a"},
        {"/home/a", "relative", "/home/a", "/home/a/.config"},
        {"relative", std::nullopt, database, database + "/.config"},
        {"", std::nullopt, database, database + "/.config"},
        {std::nullopt, "", database, database + "/.config"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Home.value_or("(unset)") + " " + c.Config.value_or("(unset)"));
        unsetenv("HOME");
        unsetenv("XDG_CONFIG_HOME");
        if (c.Home) setenv("HOME", c.Home->c_str(), 1);
        if (c.Config) setenv("XDG_CONFIG_HOME", c.Config->c_str(), 1);
        EXPECT_EQ(Locations::HomeFolder(), c.WantHome);
        EXPECT_EQ(Locations::UserFolder("XDG_CONFIG_HOME", ".config"), c.WantConfig);
    }
}

TEST_F(LocationsTest, SettingsStayBesideAWritableProgramAndGoToTheUserFolderOtherwise) {
    const std::string program = Folder("bin") + "/";
    setenv("HOME", Dir.File("home").c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    const std::string home = Dir.File("home/.config/kelvora/");
    EXPECT_EQ(Locations::ChooseSettingsFolder(program, false, "kelvora"), program);
    EXPECT_EQ(Locations::ChooseSettingsFolder(program, true, "kelvora"), home);

    // No write bit: a read-only installation, whoever runs it (root passes access checks).
    fs::permissions(program,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_EQ(Locations::ChooseSettingsFolder(program, false, "kelvora"), home);
    EXPECT_EQ(Locations::ChooseSettingsFolder(Dir.File("gone/"), false, "kelvora"), home);

    setenv("XDG_CONFIG_HOME", Dir.File("xdg").c_str(), 1);
    EXPECT_EQ(Locations::ChooseSettingsFolder(program, false, "kelvora"),
              Dir.File("xdg") + "/kelvora/");
    // A relative value is not a configuration folder.
    setenv("XDG_CONFIG_HOME", "xdg", 1);
    EXPECT_EQ(Locations::ChooseSettingsFolder(program, false, "kelvora"), home);
}

// Runs restrict and then the choice for folder in a child process: the choice, or "unavailable:"
// and why when restrict could not be done. The child also says whether the folder still shows
// its owner's write bit, so that only the permission to write decides.
std::string ChoiceInChild(const std::string& folder, const std::function<std::string()>& restrict) {
    int fds[2];
    if (pipe(fds) != 0) return "unavailable: no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        std::string said = restrict();
        if (said.empty()) {
            struct stat st;
            const bool writeBit = stat(folder.c_str(), &st) == 0 && (st.st_mode & S_IWUSR);
            said = std::string(writeBit ? "" : "no write bit: ") +
                   Locations::ChooseSettingsFolder(folder, false, "kelvora");
        }
        [[maybe_unused]] const ssize_t written = write(fds[1], said.data(), said.size());
        _exit(0);
    }
    close(fds[1]);
    std::string said;
    char buffer[512];
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<size_t>(got));
    close(fds[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return said;
}

std::string Unavailable(const char* step) {
    return std::string("unavailable: ") + step + ": " + std::strerror(errno);
}

// The owner's write bit is there, yet this user may not write: a read-only mount (which stops
// root too) or a folder of another user. The tests run as root, whom a permission check always
// lets through, so each case is made in a child: a mount namespace of its own, or another user.
TEST_F(LocationsTest, AFolderThisUserMayNotWriteSendsTheSettingsToTheUserFolder) {
    const std::string program = Folder("bin") + "/";
    setenv("XDG_CONFIG_HOME", Dir.File("xdg").c_str(), 1);
    const std::string user = Dir.File("xdg") + "/kelvora/";
    // Another user must reach the folder to look at it.
    for (const std::string& folder : {Dir.Name(), program})
        fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    const struct {
        const char* Name;
        std::function<std::string()> Restrict;
    } cases[] = {
        {"read-only mount",
         [&] {
             if (unshare(CLONE_NEWNS) != 0) return Unavailable("unshare");
             if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                 return Unavailable("private mounts");
             if (mount(program.c_str(), program.c_str(), nullptr, MS_BIND, nullptr) != 0)
                 return Unavailable("bind mount");
             if (mount(nullptr, program.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                       nullptr) != 0)
                 return Unavailable("read-only remount");
             return std::string();
         }},
        {"another user's folder",
         [] {
             const passwd* nobody = getpwnam("nobody");
             const uid_t uid = nobody ? nobody->pw_uid : 65534;
             const gid_t gid = nobody ? nobody->pw_gid : 65534;
             if (getuid() == uid) return std::string("unavailable: already that user");
             if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
                 return Unavailable("setuid");
             return std::string();
         }},
    };
    int made = 0;
    std::string notMade;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string said = ChoiceInChild(program, c.Restrict);
        if (said.rfind("unavailable:", 0) == 0) {
            notMade += std::string(" ") + c.Name + " (" + said + ")";
            continue;
        }
        ++made;
        EXPECT_EQ(said, user);
    }
    if (made == 0) GTEST_SKIP() << "neither case could be made:" << notMade;
    if (!notMade.empty()) std::cout << "not made:" << notMade << "\n";
    // Out of the child, the same folder is the program's settings folder again.
    EXPECT_EQ(Locations::ChooseSettingsFolder(program, false, "kelvora"), program);
}

TEST_F(LocationsTest, TheSettingsFolderIsMadeOnlyWhenPrepared) {
    Locations::UseSettingsFolder(""); // none chosen
    EXPECT_EQ(Locations::SettingsFolder(), Locations::ProgramFolder());
    const std::string folder = Dir.File("config/kelvora/");
    Locations::UseSettingsFolder(Dir.File("config/kelvora"));
    EXPECT_EQ(Locations::SettingsFolder(), folder);
    EXPECT_FALSE(fs::exists(folder));
    Locations::PrepareSettingsFolder();
    EXPECT_TRUE(fs::is_directory(folder));
}

} // namespace
