// A language's sources over the Czech ones: what they replace, what they may not name, whether
// the texts fit where the game draws them, and the language folder the build makes of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "data/GameTexts.h"
#include "data/MenuList.h"
#include "data/TextList.h"
#include "ingame/Items.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Errors.h"
#include "tools/databuilder/GameTextSource.h"
#include "tools/databuilder/MenuSource.h"
#include "tools/databuilder/PictureSource.h"
#include "tools/databuilder/TextFit.h"
#include "tools/databuilder/TextSource.h"
#include "widgets/MenuDef.h"

namespace fs = std::filesystem;

namespace {

template <class F> std::string ErrorOf(F f) {
    try {
        f();
    } catch (const EGameError& e) {
        return e.what();
    }
    return "";
}

void ExpectParts(const std::string& message, const std::vector<std::string>& parts) {
    if (parts.empty()) {
        EXPECT_EQ(message, "");
    }
    for (const auto& part : parts)
        EXPECT_NE(message.find(part), std::string::npos) << "'" << part << "' not in: " << message;
}

std::string Cp(const std::string& utf8) {
    std::string out;
    EXPECT_TRUE(Utf8ToCp1250(utf8, out)) << utf8;
    return out;
}

// A menu of the game's face with one 100-pixel button.
std::string Menu(const std::string& caption, const std::string& menuCap = "M") {
    return "Left = 0\nTop = 0\nWidth = 120\nHeight = 100\nMenuBackName = \"\"\nMenuCap = \"" +
           menuCap +
           "\"\nFntName = \"StarTrekGen HV BT\"\nFntSize = 14\nFntColor = 0\n"
           "[[Button]]\nLeft = 0\nTop = 0\nWidth = 100\nHeight = 30\nDefIm = \"\"\n"
           "MouseIm = \"\"\nClckIm = \"\"\nMouseSn = \"\"\nClcSn = \"\"\nCaption = \"" +
           caption +
           "\"\nName = \"go\"\nFntName = \"StarTrekGen HV BT\"\nFntSize = 16\nFntColor = 0\n";
}

class Translation : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(fs::exists("data/Font.ttf")) << "run in the output folder";
        UseGameFontFile("data/Font.ttf");
    }
    void SetUp() override {
        Dir = fs::temp_directory_path() /
              ("translation-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(Dir);
        fs::create_directories(Dir / "en");
    }
    void TearDown() override { fs::remove_all(Dir); }
    std::string Write(const fs::path& file, const std::string& text) {
        std::ofstream(Dir / file, std::ios::binary) << text;
        return (Dir / file).string();
    }
    fs::path Dir;
};

TEST_F(Translation, TextsWiderThanTheirRoomNameTheFileAndTheField) {
    const struct {
        std::string Caption;
        std::string MenuCap;
        std::vector<std::string> Expected;
    } menus[] = {
        {"Go", "M", {}},
        {"Start the Campaign", "M", {"m.toml", "Button 1 (go) Caption", "room for 88"}},
        {"Go", "THE COMMAND CENTRE", {"m.toml", "MenuCap", "room for 120"}},
    };
    for (const auto& c : menus)
        ExpectParts(ErrorOf([&] {
                        CheckMenuFits(ParseMenuSource(Menu(c.Caption, c.MenuCap), "m", "m.toml"));
                    }),
                    c.Expected);

    const std::string wide = "A line of the information screen that runs far past its edge";
    const struct {
        std::string Name;
        std::string Text;
        std::vector<std::string> Expected;
    } tables[] = {
        {"Info", "ABOUT\nA short line\n", {}},
        {"Info", "ABOUT\n" + wide + "\n", {"Info.txt:2", "the line"}},
        // A briefing has the whole screen less its margins.
        {"BriefX", "ABOUT\n" + wide + "\n", {}},
    };
    for (const auto& c : tables)
        ExpectParts(
            ErrorOf([&] { CheckTableFits(ParseTextSource(c.Text, c.Name, c.Name + ".txt")); }),
            c.Expected);

    const struct {
        std::map<std::string, std::string> Texts;
        std::vector<std::string> Names;
        std::vector<std::string> Expected;
    } lines[] = {
        {{{"Next", "Next"}}, {"Laser"}, {}},
        {{{"Next", "Continue the story"}}, {}, {"p.toml", "{Next}", "room for 118"}},
        {{{"FireRate", "Rate of fire per second: "}}, {}, {"p.toml", "{FireRate}10{FireRateUnit}"}},
        {{}, {"Infantry Grenade Launcher With Rocket Assist"}, {"p.toml", "{Selected}{Name}"}},
    };
    for (const auto& c : lines)
        ExpectParts(ErrorOf([&] { CheckGameTextFits(c.Texts, c.Names, "p.toml"); }), c.Expected);
}

// The Czech texts are compiled in: they and the catalogue's names pass the same measure.
TEST_F(Translation, CzechProgramTextsAndCatalogueNamesFit) {
    std::vector<std::string> names;
    for (const TWeapon& w : WeaponTable)
        names.push_back(WeaponName(w));
    for (const TArmor& a : ArmorTable)
        names.push_back(a.Name);
    EXPECT_EQ(ErrorOf([&] { CheckGameTextFits({}, names, "Czech"); }), "");
}

TEST_F(Translation, MenusTakeTheirCaptionsByButtonName) {
    std::vector<TMenuSource> menus{ParseMenuSource(Menu("Jdi", "NABÍDKA"), "Main", "main.toml")};
    fs::create_directories(Dir / "en/ok");
    Write("en/ok/main.toml", "MenuCap = \"MENU\"\n[Caption]\ngo = \"Go\"\n");
    ApplyMenuTranslation(menus, (Dir / "en/ok").string());
    EXPECT_EQ(menus[0].Def.MenuCap, "MENU");
    EXPECT_EQ(menus[0].Def.Buttons[0].Caption, "Go");
    EXPECT_EQ(menus[0].Def.Buttons[0].Width, 100);
    EXPECT_NE(menus[0].File.find("en/ok/main.toml"), std::string::npos);

    const struct {
        std::string File;
        std::string Text;
        std::vector<std::string> Expected;
    } cases[] = {
        {"other.toml", "MenuCap = \"X\"\n", {"other.toml", "no menu named \"other\""}},
        {"main.toml", "[Caption]\nstop = \"Stop\"\n", {"main.toml", "Caption.stop", "no button"}},
        {"main.toml", "Caps = \"X\"\n", {"main.toml", "unknown key 'Caps'"}},
        {"main.toml", "[Caption]\ngo = \"" + std::string(42, 'x') + "\"\n", {"holds 41"}},
    };
    for (const auto& c : cases) {
        const fs::path folder = Dir / ("en/" + fs::path(c.File).stem().string() + "-case");
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::ofstream(folder / c.File) << c.Text;
        auto copy = menus;
        ExpectParts(ErrorOf([&] { ApplyMenuTranslation(copy, folder.string()); }), c.Expected);
    }
}

TEST_F(Translation, TextTablesAreReplacedWholeAndOnlyIfTheyExist) {
    std::vector<TTextSource> tables{ParseTextSource("Příběh\n", "Story", "Story.txt"),
                                    ParseTextSource("Nápověda\n", "Info", "Info.txt")};
    Write("en/story.txt", "The story\ngoes on\n");
    ApplyTextTranslation(tables, (Dir / "en").string());
    EXPECT_EQ(tables[0].Name, "Story");
    EXPECT_EQ(tables[0].Lines, (std::vector<std::string>{"The story", "goes on"}));
    EXPECT_EQ(tables[1].Lines, std::vector<std::string>{Cp("Nápověda")});

    Write("en/Legend.txt", "x\n");
    ExpectParts(ErrorOf([&] { ApplyTextTranslation(tables, (Dir / "en").string()); }),
                {"Legend.txt", "no text table named \"Legend\""});
}

TEST_F(Translation, PicturesTakeTheLanguagesParams) {
    Write("label.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60\" height=\"20\">"
                       "<text x=\"2\" y=\"15\" font-family=\"Play\" fill=\"#fff\">${label}</text>"
                       "</svg>");
    const std::string manifest = Write(
        "p.toml",
        "[[picture]]\nname = \"sell\"\nsvg = \"label.svg\"\nparams = { label = \"PRODEJ\" }\n");
    const auto czech = BuildPictureList(manifest);
    const auto english =
        BuildPictureList(manifest, Write("en/p.toml", "[sell]\nlabel = \"SELL\"\n"));
    ASSERT_EQ(english.size(), 1u);
    EXPECT_EQ(english[0].Name, "sell");
    EXPECT_NE(english[0].Data, czech[0].Data);

    const struct {
        std::string Text;
        std::vector<std::string> Expected;
    } cases[] = {
        {"[buy]\nlabel = \"BUY\"\n", {"en/p.toml", "[buy]", "no picture of that name"}},
        {"[sell]\ncolour = \"red\"\n", {"[sell]", "colour", "no param of that name"}},
    };
    for (const auto& c : cases)
        ExpectParts(ErrorOf([&] { BuildPictureList(manifest, Write("en/p.toml", c.Text)); }),
                    c.Expected);
}

std::string NameList(size_t count, const std::string& name) {
    std::string list = "[";
    for (size_t i = 0; i < count; ++i)
        list += (i ? ", \"" : "\"") + name + "\"";
    return list + "]";
}

TEST_F(Translation, ProgramTextsAndNamesAreCheckedByKeyAndRow) {
    const std::string weapons = "Weapons = " + NameList(WeaponTable.size(), "Laser") + "\n";
    const std::string armours = "Armours = " + NameList(ArmorTable.size(), "Vest") + "\n";
    const TGameTextSource good = ReadGameTextSource(
        Write("good.toml", "[Texts]\nNext = \"Next\"\n[Names]\n" + weapons + armours));
    EXPECT_EQ(good.Texts.at("Next"), "Next");
    EXPECT_EQ(good.WeaponNames.size(), WeaponTable.size());
    EXPECT_EQ(good.ArmorNames.back(), "Vest");

    const struct {
        std::string Text;
        std::vector<std::string> Expected;
    } cases[] = {
        {"[Texts]\nNxt = \"Next\"\n[Names]\n" + weapons + armours,
         {"bad.toml", "Texts.Nxt", "no text of that key"}},
        {"[Names]\nWeapons = [\"none\"]\n" + armours, {"Names.Weapons", "21 names"}},
        {"[Names]\nWeapons = " + NameList(WeaponTable.size(), std::string(42, 'W')) + "\n" +
             armours,
         {"Names.Weapons[0]", "holds 41"}},
        {"[Names]\n" + weapons, {"Names.Armours missing"}},
        {"[Texts]\nNext = \"☃\"\n[Names]\n" + weapons + armours, {"Texts.Next", "cp1250"}},
    };
    for (const auto& c : cases)
        ExpectParts(ErrorOf([&] { ReadGameTextSource(Write("bad.toml", c.Text)); }), c.Expected);
}

// data/en holds only what the English sources change, and changes only texts.
TEST(EnglishData, HoldsTheTranslatedFilesWithTheCzechLayout) {
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator("data/en"))
        files.insert(entry.path().filename().string());
    EXPECT_EQ(files,
              (std::set<std::string>{"com.dtx", "ig.dgr", "menudef.dmn", "ng.dgr", "program.dtx"}));

    TMenuList czech, english;
    czech.LoadFromFile("data/menudef.dmn");
    english.LoadFromFile("data/en/menudef.dmn");
    ASSERT_EQ(english.Items->Count(), czech.Items->Count());
    for (int32_t i = 0; i < czech.Items->Count(); ++i) {
        const TMenuCollectionItem* c = czech.Items->Item(i);
        SCOPED_TRACE(c->Name());
        TMenuDef a = DecodeMenuRecord(c->Menu->Data);
        TMenuDef b = DecodeMenuRecord(english.Items->Find(c->Name())->Menu->Data);
        b.MenuCap = a.MenuCap;
        for (int k = 0; k < MaxMenuButtons; ++k)
            b.Buttons[k].Caption = a.Buttons[k].Caption;
        EXPECT_TRUE(EncodeMenuRecord(a) == EncodeMenuRecord(b)) << "more than the texts differ";
    }

    TTextList czechTexts, englishTexts, program;
    czechTexts.LoadFromFile("data/com.dtx");
    englishTexts.LoadFromFile("data/en/com.dtx");
    ASSERT_EQ(englishTexts.Items->Count(), czechTexts.Items->Count());
    for (int32_t i = 0; i < czechTexts.Items->Count(); ++i)
        EXPECT_GE(englishTexts.Items->IndexOf(czechTexts.Items->Item(i)->Name()), 0);

    program.LoadFromFile("data/en/program.dtx");
    for (const TGameTextEntry& e : GameTextEntries)
        EXPECT_GE(program.Items->IndexOf(e.Key), 0) << e.Key << " has no English text";
}

} // namespace
