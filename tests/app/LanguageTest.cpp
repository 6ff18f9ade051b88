// Playing in a language: its files stand in for the game's own and a file it lacks is the
// Czech one; its texts and item names replace the compiled-in Czech ones until Czech is chosen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "app/Language.h"
#include "data/GameTexts.h"
#include "data/MenuList.h"
#include "ingame/Items.h"
#include "platform/core/CodePage.h"
#include "platform/core/Errors.h"
#include "platform/core/Locations.h"
#include "tests/support/GameFixture.h"
#include "tests/support/ScratchDir.h"
#include "widgets/DXMenu.h"
#include "widgets/MenuDef.h"

namespace {

const std::string CzechNext = "Dal\x9A\xED";

class EnglishGame : public GameTest {
protected:
    EnglishGame() : GameTest(true) {}
    void SetUp() override {
        UseLanguage("en");
        GameTest::SetUp();
    }
    void TearDown() override {
        GameTest::TearDown();
        UseLanguage(CzechLanguage);
    }
};

TEST_F(EnglishGame, TakesTheLanguagesFilesTextsAndNamesAndTheCzechFilesItLacks) {
    EXPECT_EQ(Locations::DataPath("data/menudef.dmn"), "data/en/menudef.dmn");
    // The maps carry no text: the English edition has none of its own and plays the Czech ones.
    EXPECT_EQ(Locations::DataPath("data/maps.dma"), "data/maps.dma");
    EXPECT_EQ(Locations::DataPath("data/Font.ttf"), "data/Font.ttf");
    EXPECT_EQ(Game->Menu->MenuCap, "MAIN MENU");
    EXPECT_EQ(GameText(TGameText::Next), "Next");
    EXPECT_EQ(ShownWeaponName(7), "HRott04 Pulse Rifle");
    EXPECT_EQ(ShownWeaponName(15), "ML10 Service Laser");
    EXPECT_EQ(ShownArmorName(-1), "none");
    // The catalogue itself keeps its Czech names.
    EXPECT_EQ(WeaponName(WeaponTable[7]), "HRott04 Pulzn\xED Pu\x9Aka");
    EXPECT_EQ(ErrorsText(), "");
}

TEST(Language, CzechIsTheDefaultAndALanguageWithoutAFolderIsRefused) {
    for (const char* code : {"xx", "../en", "en/..", "."}) {
        SCOPED_TRACE(code);
        std::string message;
        try {
            UseLanguage(code);
        } catch (const EGameError& e) {
            message = e.what();
        }
        EXPECT_NE(message.find("No language"), std::string::npos) << message;
        EXPECT_EQ(GameText(TGameText::Next), CzechNext);
        EXPECT_EQ(ShownWeaponName(7), WeaponName(WeaponTable[7]));
        EXPECT_EQ(Locations::DataPath("data/menudef.dmn"), "data/menudef.dmn");
    }
    UseLanguage("en");
    UseLanguage(CzechLanguage);
    EXPECT_EQ(GameText(TGameText::Next), CzechNext);
    EXPECT_EQ(ShownArmorName(1), ArmorTable[1].Name);
    EXPECT_EQ(Locations::DataPath("data/com.dtx"), "data/com.dtx");
}

// A folder without the language's own texts and item names is no edition of the game: it is
// refused with the missing file's name rather than played half in Czech.
TEST(Language, AFolderWithoutItsProgramTextsIsRefused) {
    TScratchDir dir;
    TWorkingFolder inDir(dir.Path);
    std::filesystem::create_directories(dir.Path / "data/xx");
    std::ofstream(dir.Path / "data/xx/com.dtx") << "x";
    std::string message = "no error";
    try {
        UseLanguage("xx");
    } catch (const EGameError& e) {
        message = e.what();
    }
    EXPECT_EQ(message, "Cannot open file data/xx/program.dtx");
    EXPECT_EQ(Locations::DataPath("data/com.dtx"), "data/com.dtx");
    EXPECT_EQ(GameText(TGameText::Next), CzechNext);
    UseLanguage(CzechLanguage);
}

// The edition's program texts name the code page of its texts: the game draws and takes text in
// it, and refuses a page it cannot read, keeping Czech.
TEST(Language, TheEditionsCodePageIsTheOneItsTextsName) {
    TScratchDir dir;
    TWorkingFolder inDir(dir.Path);
    const auto edition = [&](const std::string& code, const std::string& page) {
        std::filesystem::create_directories(dir.Path / "data" / code);
        TTextList list;
        for (const auto& [name, line] :
             {std::pair<std::string, std::string>{"Next", "\xC4\xE0\xEB\xE5\xE5"},
              {CodePageTable, page}}) {
            TTextCollectionItem* item = list.Items->Add();
            item->SetName(name);
            item->Strings->AddLine(line);
        }
        list.SaveToFile((dir.Path / "data" / code / "program.dtx").string(), "program");
    };
    edition("ru", "1251");
    edition("xx", "437");
    UseLanguage("ru");
    EXPECT_EQ(TextCodePage().Number(), 1251);
    EXPECT_EQ(TextCodePage().ToUtf8(GameText(TGameText::Next)), "Далее");
    std::string message;
    try {
        UseLanguage("xx");
    } catch (const EGameError& e) {
        message = e.what();
    }
    EXPECT_NE(message.find("data/xx/program.dtx: its texts are in the code page \"437\""),
              std::string::npos)
        << message;
    EXPECT_EQ(TextCodePage().Number(), 1250);
    EXPECT_EQ(GameText(TGameText::Next), CzechNext);
    UseLanguage("ru");
    UseLanguage(CzechLanguage);
    EXPECT_EQ(TextCodePage().Number(), 1250);
}

// A data folder with editions by language and by territory, and folders that are none.
// The desktop's locale of each built edition plays it, in its code page: the same word of the
// main menu is other bytes in each.
TEST(Language, EachBuiltEditionFollowsItsDesktopLocale) {
    const struct {
        const char* Locale;
        const char* Edition;
        int Page;
        const char* NewGame; // UTF-8
    } cases[] = {
        {"fr_FR.UTF-8", "fr", 1252, "Nouvelle partie"},
        {"es_ES.UTF-8", "es", 1252, "Nueva partida"},
        {"it_IT.UTF-8", "it", 1252, "Nuova partita"},
        {"pt_BR.UTF-8", "pt", 1252, "Novo jogo"},
        {"pt_PT.UTF-8", "pt", 1252, "Novo jogo"},
        {"ru_RU.UTF-8", "ru", 1251, "Новая игра"},
        {"uk_UA.UTF-8", "uk", 1251, "Нова гра"},
        {"hu_HU.UTF-8", "hu", 1250, "Új játék"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Locale);
        const std::string edition = EditionFromEnvironment(
            [&](const char* name) { return std::string(name) == "LANG" ? c.Locale : ""; });
        ASSERT_EQ(edition, c.Edition);
        UseLanguage(edition);
        EXPECT_EQ(TextCodePage().Number(), c.Page);
        TMenuList menus;
        menus.LoadFromFile(Locations::DataPath("data/menudef.dmn"));
        const TMenuDef main = DecodeMenuRecord(menus.Items->Find("main")->Menu->Data);
        EXPECT_EQ(TextCodePage().ToUtf8(main.Buttons[0].Caption), c.NewGame);
    }
    UseLanguage(CzechLanguage);
}

class Editions : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"de", "en", "pl", "sk", "pt_BR", "notes", "cs"})
            std::filesystem::create_directories(Dir.Path / "data" / folder);
        std::ofstream(Dir.Path / "data/fr") << "a file, not an edition";
    }
    TScratchDir Dir;
    TWorkingFolder InDir{Dir.Path};
};

TEST_F(Editions, ACodeIsReadAsLocalesAndBrowsersWriteIt) {
    EXPECT_EQ(DataEditions(), (std::vector<std::string>{"cs", "de", "en", "pl", "pt_BR", "sk"}));
    const struct {
        const char* Code;
        const char* Edition;
    } cases[] = {
        {"de", "de"},
        {"DE", "de"},
        {"de_DE", "de"},
        {"de-DE", "de"},
        {"de_DE.UTF-8", "de"},
        {"de_AT@euro", "de"},
        {"pt_BR", "pt_BR"},
        {"PT-br", "pt_BR"},
        {"pt_PT", ""},
        {"cs_CZ.UTF-8", "cs"},
        {"CS", "cs"},
        {"ja_JP", ""},
        {"fr", ""},
        {"notes", ""},
        {"../en", ""},
        {"en/", ""},
        {"C", ""},
        {"de_", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EditionFor(c.Code), c.Edition) << c.Code;
    // What is refused is told the editions there are.
    for (const char* code : {"xx", "pt_PT", "../en"}) {
        SCOPED_TRACE(code);
        const std::string problem = LanguageProblem(code);
        EXPECT_NE(problem.find("No language \"" + std::string(code) + "\""), std::string::npos);
        EXPECT_NE(problem.find("the editions are cs, de, en, pl, pt_BR, sk"), std::string::npos)
            << problem;
    }
    EXPECT_EQ(LanguageProblem("de_DE.UTF-8"), "");
    EXPECT_EQ(LanguageProblem(""), "");
}

// gettext's order: LANGUAGE's list (not read under the C locale), then LC_ALL, LC_MESSAGES and
// LANG; Czech when none names an edition.
TEST_F(Editions, TheEnvironmentChoosesAsGettextDoes) {
    const struct {
        std::map<std::string, std::string> Variables;
        const char* Edition;
    } cases[] = {
        {{{"LANG", "de_DE.UTF-8"}}, "de"},
        {{{"LANGUAGE", "pl:de"}, {"LANG", "de_DE.UTF-8"}}, "pl"},
        {{{"LC_ALL", "sk_SK.UTF-8"}, {"LC_MESSAGES", "de_DE"}, {"LANG", "de_DE.UTF-8"}}, "sk"},
        {{{"LC_MESSAGES", "en_GB.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "en"},
        {{{"LANGUAGE", "ja:fr_FR"}, {"LANG", "sk_SK.UTF-8"}}, "sk"},
        {{{"LANGUAGE", "cs:de"}, {"LANG", "de_DE.UTF-8"}}, "cs"},
        {{{"LANGUAGE", "pt_BR"}, {"LANG", "pt_PT.UTF-8"}}, "pt_BR"},
        {{{"LANG", "ja_JP.UTF-8"}}, "cs"},
        {{{"LANG", "cs_CZ.UTF-8"}}, "cs"},
        {{{"LANG", "C"}}, "cs"},
        {{{"LANG", "C"}, {"LANGUAGE", "de"}}, "cs"},
        {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "de"}}, "cs"},
        {{{"LC_ALL", "POSIX"}, {"LANG", "de_DE.UTF-8"}}, "cs"},
        {{{"LANGUAGE", "de"}}, "cs"},
        {{}, "cs"},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& [name, value] : c.Variables)
            shown += name + "=" + value + " ";
        EXPECT_EQ(EditionFromEnvironment([&](const char* name) {
                      const auto found = c.Variables.find(name);
                      return found == c.Variables.end() ? std::string() : found->second;
                  }),
                  c.Edition)
            << shown;
    }
}

} // namespace
