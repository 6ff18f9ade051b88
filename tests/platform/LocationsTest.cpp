#include "platform/core/Locations.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

TEST_F(LocationsTest, TheFirstDataFolderThatExistsIsChosen) {
    const std::string program = Dir.File("missing/data");
    const std::string installed = Folder("share/data");
    const std::string last = Folder("usr/data");
    auto choice = Locations::ChooseDataFolder({program, installed, last});
    EXPECT_TRUE(choice.Found);
    EXPECT_EQ(choice.Folder, installed);
    EXPECT_EQ(choice.Tried, (std::vector<std::string>{"data", program, installed, last}));

    // The working folder's data/ comes before all others, by its relative name.
    Folder("data");
    EXPECT_EQ(Locations::ChooseDataFolder({installed}).Folder, "data");

    // None there: the last candidate, so that the messages name the installed folder.
    fs::remove(Dir.Path / "data");
    choice = Locations::ChooseDataFolder({program, Dir.File("none")});
    EXPECT_FALSE(choice.Found);
    EXPECT_EQ(choice.Folder, Dir.File("none"));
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

TEST_F(LocationsTest, TheSettingsFolderIsMadeOnlyWhenPrepared) {
    EXPECT_EQ(Locations::SettingsFolder(), Locations::ProgramFolder());
    const std::string folder = Dir.File("config/kelvora/");
    Locations::UseSettingsFolder(Dir.File("config/kelvora"));
    EXPECT_EQ(Locations::SettingsFolder(), folder);
    EXPECT_FALSE(fs::exists(folder));
    Locations::PrepareSettingsFolder();
    EXPECT_TRUE(fs::is_directory(folder));
}

} // namespace
