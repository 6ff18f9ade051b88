// Playing in a language: its files stand in for the game's own and a file it lacks is the
// Czech one; its texts and item names replace the compiled-in Czech ones until Czech is chosen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/Language.h"
#include "data/GameTexts.h"
#include "ingame/Items.h"
#include "platform/core/CodePage.h"
#include "platform/core/Errors.h"
#include "platform/core/Locations.h"
#include "tests/support/GameFixture.h"
#include "tests/support/ScratchDir.h"
#include "widgets/DXMenu.h"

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

} // namespace
