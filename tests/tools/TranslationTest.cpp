// A language's PO file over the Czech sources: what they replace, what they may not name, whether
// the texts fit where the game draws them, and the language folder the build makes of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "data/GameTexts.h"
#include "data/MenuList.h"
#include "data/TextList.h"
#include "ingame/Items.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Errors.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/ScratchDir.h"
#include "tools/databuilder/Builder.h"
#include "tools/databuilder/GameTextSource.h"
#include "tools/databuilder/MenuSource.h"
#include "tools/databuilder/PictureSource.h"
#include "tools/databuilder/PoFile.h"
#include "tools/databuilder/PoTexts.h"
#include "tools/databuilder/TextFile.h"
#include "tools/databuilder/TextFit.h"
#include "tools/databuilder/TextSource.h"
#include "widgets/Layout.h"
#include "widgets/MenuDef.h"

namespace fs = std::filesystem;

namespace {

// Checks the message of an ErrorOf call. With no parts, the call must not have failed at all and
// the message has to be empty; otherwise every part must be in it, in whatever order.
void ExpectParts(const std::string& message, const std::vector<std::string>& parts) {
    if (parts.empty()) {
        EXPECT_EQ(message, "");
    }
    for (const auto& part : parts)
        EXPECT_NE(message.find(part), std::string::npos) << "'" << part << "' not in: " << message;
}

// Converts expected text to the cp1250 bytes the records hold. A character outside that page fails
// the test here, with the text shown, instead of in a later comparison.
std::string Cp(const std::string& utf8) {
    std::string out;
    EXPECT_TRUE(Utf8ToCp1250(utf8, out)) << utf8;
    return out;
}

// A menu of the game's face with one 100-pixel button.
std::string Menu(const std::string& caption, const std::string& menuCap = "M") {
    // All fields are written out, so no [ButtonDefaults] is needed. The widths set the limits the
    // tests expect: the caption of the menu has its full 120 pixels, that of the button 88 of its
    // 100. Both strings go in unescaped, so they must not hold quotes or backslashes. More
    // [[Button]] tables can be appended to the result.
    return "Left = 0\nTop = 0\nWidth = 120\nHeight = 100\nMenuBackName = \"\"\nMenuCap = \"" +
           menuCap +
           "\"\nFntName = \"StarTrekGen HV BT\"\nFntSize = 14\nFntColor = 0\n"
           "[[Button]]\nLeft = 0\nTop = 0\nWidth = 100\nHeight = 30\nDefIm = \"\"\n"
           "MouseIm = \"\"\nClckIm = \"\"\nMouseSn = \"\"\nClcSn = \"\"\nCaption = \"" +
           caption +
           "\"\nName = \"go\"\nFntName = \"StarTrekGen HV BT\"\nFntSize = 16\nFntColor = 0\n";
}

// Measures with the game's own font and gives each test a scratch folder. Paths given to Write are
// relative to that folder, while those starting with "data/" point at the built files in the
// output folder.
class Translation : public ::testing::Test {
protected:
    // Runs once before the tests of this fixture. The expected widths hold for this font, so it
    // has to be set before the first text is measured.
    static void SetUpTestSuite() {
        ASSERT_TRUE(fs::exists("data/Font.ttf")) << "run in the output folder";
        UseGameFontFile("data/Font.ttf");
    }
    void SetUp() override { fs::create_directories(Dir / "en"); }
    std::string ReadWholeText(const fs::path& file) { return ReadTextFile(file.string(), "test"); }
    // Returns the full path, ready to pass to the builder, which uses the file's name as well:
    // "xx.po" makes the language xx.
    std::string Write(const fs::path& file, const std::string& text) {
        std::ofstream(Dir / file, std::ios::binary) << text;
        return (Dir / file).string();
    }
    // Declared before Dir, which is initialised from its path.
    TScratchDir Scratch{"translation"};
    const fs::path Dir = Scratch.Path;
};

TEST_F(Translation, TextsWiderThanTheirRoomNameTheFileAndTheField) {
    // An empty Expected means the menu has to pass. The other two cases go past one limit each,
    // the button's 88 pixels and the menu's 120, and the message has to name the field that did.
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

    // Too wide for Info but not for a briefing: the two tables below hold the same text, and the
    // table's name alone decides how much room it gets.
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

    // Texts are the program's lines by key, Names the weapon or armour names. A name is not
    // measured alone but behind the text the game puts before it, hence "{Selected}{Name}" in the
    // message. The first case passes with one short text, so keys that are left out do not count
    // as errors.
    const struct {
        std::map<std::string, std::string> Texts;
        std::vector<std::string> Names;
        std::vector<std::string> Expected;
    } lines[] = {
        {{{"Next", "Next"}}, {"Laser"}, {}},
        {{{"Loading", "Loading the next mission of the campaign"}},
         {},
         {"p.toml", "{Loading}", "room for 602"}},
        {{}, {"Infantry Grenade Launcher With Rocket Assist"}, {"p.toml", "{Selected}{Name}"}},
    };
    for (const auto& c : lines)
        ExpectParts(ErrorOf([&] {
                        CheckGameTextFits(c.Texts, c.Names, {{}, {}, "p.toml"});
                    }),
                    c.Expected);

    // The program's lines in buttons: within the button of the menu that draws them.
    const auto menuWithButton = [](const std::string& menu, const std::string& button) {
        // The caption is "OK" so that the first "go" in quotes is the button's name. The 4
        // replaced characters are those two letters with their quotes.
        std::string text = Menu("OK");
        text.replace(text.find("\"go\""), 4, "\"" + button + "\"");
        return ParseMenuSource(text, menu, menu + ".toml");
    };
    // Named after the menus and buttons that the check looks for, so that it finds the two buttons
    // the program writes into.
    const std::vector<TMenuSource> buttons{menuWithButton("OKBut", "ok"),
                                           menuWithButton("Equip", "weapon2")};
    // A line made of several pieces is measured as a whole with a sample number in it:
    // {FireRate}10{FireRateUnit}. The story's button has room for 88 pixels and weapon2 for 95, so
    // the room depends on which button shows the line and not just on its width, which is 100 for
    // both here.
    const struct {
        std::map<std::string, std::string> Texts;
        std::vector<std::string> Expected;
    } inButtons[] = {
        {{{"Next", "Next"}}, {}},
        {{{"Next", "Continue the story"}}, {"p.toml", "{Next} in button 1 (ok)", "room for 88"}},
        {{{"FireRate", "Rate of fire per second: "}},
         {"p.toml", "{FireRate}10{FireRateUnit} in button 1 (weapon2)", "room for 95"}},
    };
    for (const auto& c : inButtons)
        ExpectParts(ErrorOf([&] {
                        CheckButtonTextFits(buttons, c.Texts, {{}, {}, "p.toml"});
                    }),
                    c.Expected);

    // The words drawn in pictures, against the room the picture leaves them.
    const struct {
        // The three shorter words for "sell" have to pass and the longest be refused, which holds
        // the limit of 53 pixels from both sides. The picture "Kelvora" has no room set for its
        // words, so even a long one passes. The place "x.po:3" is handed in and must come back in
        // the message.
        std::string Picture;
        std::string Text;
        std::vector<std::string> Expected;
    } words[] = {
        {"sell", "PRODEJ", {}},
        {"sell", "VERKAUF", {}},
        {"sell", "SPRZEDAŻ", {}},
        {"sell", "VERKAUFSERLÖS", {"x.po:3", "\"VERKAUFSERLÖS\"", "room for 53"}},
        {"buy", "NÁKUP", {}},
        {"Kelvora", "A WORD THE PICTURE HAS NO ROOM FOR", {}},
    };
    for (const auto& c : words)
        ExpectParts(
            ErrorOf([&] { CheckPictureTextFit("ig", c.Picture, "label", c.Text, "x.po:3"); }),
            c.Expected);
}

// The Czech texts are compiled in: they and the catalogue's names pass the same measure.
TEST_F(Translation, CzechProgramTextsAndCatalogueNamesFit) {
    // Collects the names of both tables; the check needs each in the cp1250 form in which the
    // tables keep it.
    std::vector<std::string> names;
    names.reserve(std::size(WeaponTable) + std::size(ArmorTable));
    for (const TWeapon& w : WeaponTable)
        names.push_back(WeaponName(w));
    for (const TArmor& a : ArmorTable)
        names.push_back(a.Name);
    // With no texts passed in, the check measures the compiled Czech ones, together with all the
    // names.
    EXPECT_EQ(ErrorOf([&] { CheckGameTextFits({}, names, {{}, {}, "Czech"}); }), "");
}

// A banner widens about its centre for a text its frame does not hold, clear of its corner
// brackets: the Czech banners keep their box.
TEST_F(Translation, ABannerWidensOnlyForATextItsFrameDoesNotHold) {
    // Measures as the banner draws: the same face, size 24, bold. Another size or style would make
    // the limits below meaningless.
    const auto width = [](const std::string& text) {
        return MeasuredWidth("StarTrekGen HV BT", 24, fsBold, text);
    };
    for (const TGameText key : {TGameText::Loading, TGameText::Closing}) {
        const TPanelBox box = BannerBoxFor(width(GameText(key)));
        EXPECT_EQ(box.Left, BannerBox.Left);
        EXPECT_EQ(box.Width, BannerBox.Width);
    }
    const int german = width("SPIEL WIRD BEENDET");
    // Makes sure the sample is too wide for the plain banner; if it were not, the checks below
    // would say nothing about widening.
    EXPECT_GT(german, PlaqueTextRoom(BannerBox.Width));
    const TPanelBox wide = BannerBoxFor(german);
    // The box has to be the narrowest that holds the text: its room is enough, and 2 pixels less
    // would not be. The step is 2 because a box that keeps its centre grows by a pixel on each
    // side.
    EXPECT_GE(PlaqueTextRoom(wide.Width), german);
    EXPECT_LT(PlaqueTextRoom(wide.Width - 2), german);
    // Twice the left edge plus the width is twice the centre, which avoids halves. A box at 100
    // with width 200 gives 400, and widened by 2 it is at 99 with width 202, again 400.
    EXPECT_EQ(2 * wide.Left + wide.Width, 2 * BannerBox.Left + BannerBox.Width);
    // A text wider than the screen gets a banner of the screen's width and no more.
    EXPECT_EQ(BannerBoxFor(10000).Width, FullScreenBox.Width);
}

// A PO file of entries "context|czech|translation", in the form translators' tools write.
std::string Po(const std::vector<std::array<std::string, 3>>& entries) {
    std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n";
    // The strings go in as they are, so a newline has to be given already escaped, as in
    // "konec\\n".
    for (const auto& [context, czech, text] : entries)
        po += "\nmsgctxt \"" + context + "\"\nmsgid \"" + czech + "\"\nmsgstr \"" + text + "\"\n";
    return po;
}

TEST_F(Translation, PoFilesAreReadAsTranslatorsToolsWriteThem) {
    TPoFile po = TPoFile::Parse("# translator's note\n"
                                "msgid \"\"\n"
                                "msgstr \"\"\n"
                                "\"Language: xx\\n\"\n"
                                "\n"
                                "#: content/texts/Story.txt:1\n"
                                "msgctxt \"text Story\"\n"
                                "msgid \"\"\n"
                                "\"Jedna\\n\"\n"
                                "\"Dvě\\n\"\n"
                                "msgstr \"\"\n"
                                "\"One \\\"quoted\\\"\\n\"\n"
                                "\"Two\\n\"\n"
                                "\n"
                                "#, fuzzy\n"
                                "msgctxt \"program Next\"\n"
                                "msgid \"Další\"\n"
                                "msgstr \"Onward\"\n"
                                "\n"
                                "msgctxt \"program Loading\"\n"
                                "msgid \"Nahrávám\"\n"
                                "msgstr \"\"\n"
                                "#~ msgctxt \"program Gone\"\n"
                                "#~ msgid \"Pryč\"\n"
                                "#~ msgstr \"Gone\"\n",
                                "po/xx.po");
    EXPECT_EQ(po.Language(), "xx");
    // Story, Next and Loading. The header is no entry and the obsolete one is passed over, while
    // fuzzy and empty ones are kept.
    ASSERT_EQ(po.Entries().size(), 3u);
    // Looked up by context and Czech text together, with the msgid's lines joined and their
    // escapes resolved.
    const TPoEntry* story = po.Find("text Story", "Jedna\nDvě\n");
    ASSERT_NE(story, nullptr);
    EXPECT_EQ(story->Str, "One \"quoted\"\nTwo\n");
    EXPECT_EQ(story->References, std::vector<std::string>{"content/texts/Story.txt:1"});
    // Each line of msgstr is named by its own line of the file.
    EXPECT_EQ(po.Where(*story, 0), "po/xx.po:12 (xx)");
    EXPECT_EQ(po.Where(*story, story->Str.find("Two")), "po/xx.po:13 (xx)");
    // Fuzzy and empty translations leave the Czech text; a fuzzy one and one whose msgid is
    // not the Czech text any more are warned about at their msgid, and do not stop the build.
    EXPECT_EQ(po.Find("program Next", "Další"), nullptr);
    // An empty translation gives nothing and adds no warning, and neither does the obsolete entry
    // asked for next.
    EXPECT_EQ(po.Find("program Loading", "Nahrávám"), nullptr);
    EXPECT_EQ(po.Find("program Gone", "Pryč"), nullptr);
    // The context is known but the Czech text is another, which makes the entry stale. That can be
    // noticed only now, when the present text is passed in, so its warning comes second although
    // it stands earlier in the file.
    EXPECT_EQ(po.Find("text Story", "Jiný text\n"), nullptr);
    ASSERT_EQ(po.Warnings().size(), 2u);
    ExpectParts(po.Warnings()[0], {"po/xx.po:17 (xx)", "\"program Next\" is fuzzy"});
    ExpectParts(po.Warnings()[1],
                {"po/xx.po:8 (xx)", "not the Czech text", "the Czech text stands in"});
    EXPECT_EQ(po.HeaderField("Language"), "xx");
    // A field's name has to match in full; "Lang" is just the beginning of "Language".
    EXPECT_EQ(po.HeaderField("Lang"), "");

    const struct {
        std::string Text;
        std::vector<std::string> Expected;
    } faults[] = {
        {"msgid \"a\"\n", {"x.po:2", "msgstr missing"}},
        {"msgstr \"a\"\n", {"x.po:1", "msgstr without its msgid"}},
        {"msgid \"a\nmsgstr \"b\"\n", {"x.po:1", "double quotes"}},
        {"msgid \"a\\q\"\nmsgstr \"b\"\n", {"x.po:1", "unknown escape"}},
        {"msgid \"a\\\"\nmsgstr \"b\"\n", {"x.po:1", "ends in a backslash"}},
        {"msgid \"a\"\nmsgid_plural \"as\"\n", {"x.po:2", "no plural"}},
        {"msgctxt \"c\"\nmsgid \"a\"\nmsgstr \"\"\n\nmsgctxt \"c\"\nmsgid \"b\"\nmsgstr \"\"\n",
         {"x.po:6", "second entry of the context \"c\""}},
        {"msgid \"a\"\nmsgstr \"b\"\nmsgfoo \"c\"\n", {"x.po:3", "unknown keyword msgfoo"}},
        {"msgid \"a\\x\"\nmsgstr \"b\"\n", {"x.po:1", "\\x needs a hexadecimal digit"}},
        {"msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-2\\n\"\n",
         {"x.po: the header declares charset ISO-8859-2", "msgconv --to-code=UTF-8"}},
    };
    for (const auto& c : faults)
        ExpectParts(ErrorOf([&] { TPoFile::Parse(c.Text, "x.po"); }), c.Expected);

    // The other escapes msgfmt takes, and comments after the last entry.
    const TPoFile escapes = TPoFile::Parse("msgctxt \"c\"\nmsgid \"a\"\n"
                                           "msgstr \"\\101\\x42\\x4a\\r\\a\\b\\f\\v\\'\\?\\0\"\n"
                                           "\n# a last note\n#. and another\n",
                                           "x.po");
    ASSERT_EQ(escapes.Entries().size(), 1u);
    // \101 is octal for A, \x42 is B and \x4a is J; with the eight single-character escapes after
    // them that makes 11 bytes. The length is given because the last one is a zero byte, at which
    // a plain literal would end.
    EXPECT_EQ(escapes.Entries()[0].Str, std::string("ABJ\r\a\b\f\v'?\0", 11));
    // A long text is cut to 80 bytes for a message and its full length added; a short one is shown
    // whole.
    EXPECT_EQ(PoExcerpt(std::string(100, 'x')), "\"" + std::string(80, 'x') + "...\" (100 bytes)");
    EXPECT_EQ(PoExcerpt("Běž"), "\"Běž\"");

    // A fuzzy mark stays when another line of flags follows it, as tools write them.
    TPoFile flagged = TPoFile::Parse("#, fuzzy\n#, no-c-format\nmsgctxt \"program Next\"\n"
                                     "msgid \"Další\"\nmsgstr \"Onward\"\n",
                                     "po/xx.po");
    ASSERT_EQ(flagged.Entries().size(), 1u);
    EXPECT_TRUE(flagged.Entries()[0].Fuzzy);
    // The entry is kept but not used, so a lookup gives nothing and the source text stays.
    EXPECT_EQ(flagged.Find("program Next", "Další"), nullptr);
}

TEST_F(Translation, MenusTakeTheirCaptionsByButtonName) {
    // Kept as parsed, so that every case below can start from an untranslated copy.
    const std::vector<TMenuSource> czech{
        ParseMenuSource(Menu("Jdi", "NABÍDKA"), "main", "main.toml")};
    auto menus = czech;
    // Contexts are made of the menu's name and either "MenuCap" or "button" with the button's
    // name. A caption therefore follows its button by name, not by its position in the menu.
    TPoFile po = TPoFile::Parse(
        Po({{"menu main MenuCap", "NABÍDKA", "MENU"}, {"menu main button go", "Jdi", "Go"}}),
        "xx.po");
    ApplyMenuTranslation(menus, po);
    EXPECT_EQ(menus[0].Def.MenuCap, "MENU");
    EXPECT_EQ(menus[0].Def.Buttons[0].Caption, "Go");
    // A translation changes captions and leaves the layout alone.
    EXPECT_EQ(menus[0].Def.Buttons[0].Width, 100);

    const struct {
        std::vector<std::array<std::string, 3>> Entries;
        std::vector<std::string> Expected;
    } cases[] = {
        {{{"menu other MenuCap", "X", "Y"}}, {"xx.po:5 (xx)", "no text of the context"}},
        {{{"menu main button stop", "Stůj", "Stop"}}, {"menu main button stop"}},
        {{{"menu main button go", "Jdi", std::string(42, 'x')}}, {"xx.po:6 (xx)", "holds 41"}},
        {{{"menu main button go", "Jdi", "☃"}}, {"xx.po:6:9 (xx)", "'☃' (U+2603)"}},
        // Too wide for its button: the error names the language's line, not the Czech file.
        {{{"menu main MenuCap", "NABÍDKA", "MENU"},
          {"menu main button go", "Jdi", "Start the Campaign"}},
         {"xx.po:10 (xx)", "Button 1 (go) Caption", "room for 88"}},
    };
    for (const auto& c : cases) {
        // Translating changes the menus in place, so each case needs its own copy.
        auto copy = czech;
        ExpectParts(ErrorOf([&] {
                        TPoFile bad = TPoFile::Parse(Po(c.Entries), "xx.po");
                        ApplyMenuTranslation(copy, bad);
                        // The width check runs after the translation and on the menus alone, so
                        // they have to carry the place each caption came from for the message to
                        // name the PO file.
                        for (const auto& m : copy)
                            CheckMenuFits(m);
                    }),
                    c.Expected);
    }
}

// An edition in another code page: its texts are kept in that page, a character the page lacks
// is named with its place in the file, and a text left Czech must be one the page can hold.
TEST_F(Translation, EditionsKeepTheirTextsInTheCodePageTheyDeclare) {
    // Builds a PO file as Po does, with a header line that declares the code page.
    const auto poIn = [](const std::string& page,
                         const std::vector<std::array<std::string, 3>>& entries) {
        const std::string po = Po(entries);
        const size_t header = po.find('\n', po.find("msgstr")) + 1;
        return po.substr(0, header) + "\"X-Code-Page: " + page + "\\n\"\n" + po.substr(header);
    };
    const std::vector<TMenuSource> czech{ParseMenuSource(Menu("Jdi", "M"), "main", "main.toml")};
    auto menus = czech;
    TPoFile russian =
        TPoFile::Parse(poIn("1251", {{"menu main button go", "Jdi", "Вперёд"}}), "po/ru.po");
    EXPECT_EQ(russian.CodePage().Number(), 1251);
    ApplyMenuTranslation(menus, russian);
    // One byte to a letter in code page 1251, six in all, although the PO file itself is UTF-8.
    EXPECT_EQ(menus[0].Def.Buttons[0].Caption, "\xC2\xEF\xE5\xF0\xB8\xE4");
    // Without an X-Code-Page line the page is 1250, the one the Czech data uses.
    EXPECT_EQ(TPoFile::Parse(Po({}), "po/de.po").CodePage().Number(), 1250);

    const std::vector<TTextSource> story{ParseTextSource("Jedna\nDvě\n", "Story", "Story.txt")};
    const struct {
        std::string Po;
        std::vector<std::string> Expected;
        // The Czech caption the menu starts with. "M" exists in every page used here, so a case
        // that does not set it cannot fail because of it.
        std::string Heading = "M";
    } cases[] = {
        // msgstr "Param  è: the 14th character of line 7.
        {poIn("1251", {{"menu main button go", "Jdi", "Paramètres"}}),
         {"xx.po:7:14 (xx)", "\"menu main button go\" holds 'è' (U+00E8), which code page "
                             "1251 cannot hold"}},
        // The second line of a text, after its opening quote.
        {poIn("1252", {{"text Story", "Jedna\\nDvě\\n", "Un\\n\"\n\"Deux č\\n"}}),
         {"xx.po:8:7 (xx)", "the line holds 'č' (U+010D), which code page 1252"}},
        // The Czech heading of the menu stays, and Russian cannot hold its Í.
        {poIn("1251", {{"menu main button go", "Jdi", "Да"}}),
         {"xx.po (xx)", "\"menu main MenuCap\" is untranslated", "'Í' (U+00CD)", "translate it"},
         "MÍSTO"},
        {poIn("437", {}), {"xx.po", "X-Code-Page \"437\" is none of the code pages"}},
    };
    for (const auto& c : cases) {
        auto menuCopy = czech;
        // Converted because a menu definition holds cp1250 bytes. To test whether the edition can
        // hold an untranslated text, its Czech letters have to be recognised first; the bare byte
        // would stand for another letter in 1251.
        menuCopy[0].Def.MenuCap = Cp(c.Heading);
        auto tables = story;
        ExpectParts(ErrorOf([&] {
                        TPoFile po = TPoFile::Parse(c.Po, "xx.po");
                        // The one case about a text table is told apart by its context; all others
                        // go through the menus, including the one whose code page is refused.
                        if (c.Po.find("text Story") != std::string::npos)
                            ApplyTextTranslation(tables, po);
                        else
                            ApplyMenuTranslation(menuCopy, po);
                    }),
                    c.Expected);
    }
}

// A language's file older than the sources still builds: what it leaves fuzzy, stale or
// untranslated takes the English text, or the Czech one where English lacks it too, each fuzzy
// or stale entry is warned about at its msgid, and the counts say how far the file is.
TEST_F(Translation, TheEnglishTextStandsInForWhatALanguageLacks) {
    fs::create_directories(Dir / "menus");
    // Two buttons, so that the build meets three kinds of text: a fuzzy one, a stale one and one
    // with no entry at all.
    Write("menus/main.toml", Menu("Jdi", "NABÍDKA") +
                                 "[[Button]]\nLeft = 0\nTop = 40\nWidth = 100\nHeight = 30\n"
                                 "DefIm = \"\"\nMouseIm = \"\"\nClckIm = \"\"\nMouseSn = \"\"\n"
                                 "ClcSn = \"\"\nCaption = \"Stůj\"\nName = \"stop\"\n"
                                 "FntName = \"StarTrekGen HV BT\"\nFntSize = 16\nFntColor = 0\n");
    // Lies in the same folder as the other language's file, where the build finds the English
    // texts. It has nothing for "stop", so that caption can only stay Czech.
    Write("en.po",
          Po({{"menu main MenuCap", "NABÍDKA", "MENU"}, {"menu main button go", "Jdi", "Go"}}));
    const std::string language = Write("xx.po", "msgid \"\"\nmsgstr \"\"\n\n"
                                                "#, fuzzy\n"
                                                "msgctxt \"menu main MenuCap\"\n"
                                                "msgid \"NABÍDKA\"\n"
                                                "msgstr \"MENÜ\"\n\n"
                                                "msgctxt \"menu main button go\"\n"
                                                "msgid \"Běž\"\n"
                                                "msgstr \"Los\"\n");
    const TBuildReport report =
        BuildDataFile((Dir / "menus").string(), (Dir / "menudef.dmn").string(), language);
    // Reads the built file back, so the texts are checked as the game gets them and not as the
    // builder held them.
    TMenuList built;
    built.LoadFromFile((Dir / "menudef.dmn").string());
    const TMenuDef d = DecodeMenuRecord(built.Items->Find("main")->Menu->Data);
    // Not "MENÜ": a fuzzy translation is passed over even though it has a text.
    EXPECT_EQ(d.MenuCap, "MENU");
    EXPECT_EQ(d.Buttons[0].Caption, "Go");
    // Neither file has this caption, so the source's own text is used, in cp1250.
    EXPECT_EQ(d.Buttons[1].Caption, Cp("Stůj"));
    // The button without an entry adds no warning; it shows up just in the counts below.
    ASSERT_EQ(report.Warnings.size(), 2u);
    ExpectParts(report.Warnings[0], {"xx.po:6 (xx)", "fuzzy", "the en text stands in"});
    ExpectParts(report.Warnings[1], {"xx.po:10 (xx)", "not the Czech text", "merged"});

    // The texts the file is measured against, as extraction would give them: a context and the
    // Czech text it has now.
    std::vector<TPoEntry> sources(3);
    sources[0].Context = "menu main MenuCap", sources[0].Id = "NABÍDKA";
    sources[1].Context = "menu main button go", sources[1].Id = "Jdi";
    sources[2].Context = "menu main button stop", sources[2].Id = "Stůj";
    const TPoCounts counts = TPoFile::Read(language).Count(sources);
    EXPECT_EQ(counts.Translated, 0u);
    // Stale entries are counted in Fuzzy as well and Stale says how many of them they are, so the
    // two must not be added. Here 0 translated, 2 fuzzy and 1 untranslated make up the 3 sources.
    EXPECT_EQ(counts.Fuzzy, 2u);
    EXPECT_EQ(counts.Stale, 1u);
    EXPECT_EQ(counts.Untranslated, 1u);
    EXPECT_EQ(counts.Percent(), 0u);
}

TEST_F(Translation, TextTablesAreReplacedWholeWithTheirOwnLines) {
    const std::vector<TTextSource> czech{ParseTextSource("Příběh\n\nkonec\n", "Story", "Story.txt"),
                                         ParseTextSource("Nápověda\n", "Info", "Info.txt")};
    auto tables = czech;
    TPoFile po = TPoFile::Parse(
        Po({{"text Story", "Příběh\\n\\nkonec\\n", "The story\\ngoes on\\n"}}), "en.po");
    ApplyTextTranslation(tables, po);
    EXPECT_EQ(tables[0].Name, "Story");
    // Three Czech lines become two: a translation brings its own number of lines and need not
    // match the source line by line.
    EXPECT_EQ(tables[0].Lines, (std::vector<std::string>{"The story", "goes on"}));
    // With no entry in the file, the table keeps its Czech lines.
    EXPECT_EQ(tables[1].Lines, std::vector<std::string>{Cp("Nápověda")});

    const std::string wide = "A line of the information screen that runs far past its edge";
    const struct {
        std::string Text;
        std::vector<std::string> Expected;
    } cases[] = {
        {"HELP\\n" + wide + "\\n", {"en.po:6 (en)", "the line", "pixels wide"}},
        {"HELP\\n" + std::string(102, 'x') + "\\n", {"en.po:6 (en)", "at most 101"}},
    };
    for (const auto& c : cases) {
        auto copy = czech;
        ExpectParts(
            ErrorOf([&] {
                TPoFile bad = TPoFile::Parse(Po({{"text Info", "Nápověda\\n", c.Text}}), "en.po");
                ApplyTextTranslation(copy, bad);
                // Runs after the translation, as the width depends on the table the text ends up
                // in.
                for (const auto& t : copy)
                    CheckTableFits(t);
            }),
            c.Expected);
    }
}

TEST_F(Translation, PicturesTakeTheLanguagesWordsAndNotTheirOtherParams) {
    // Two parameters: ${label} is the text that is drawn and ${ink} stands in an attribute. Just
    // the first is something to translate.
    Write("label.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60\" height=\"20\">"
                       "<text x=\"2\" y=\"15\" font-family=\"Play\" fill=\"${ink}\">${label}</text>"
                       "</svg>");
    // Parameters are found by where they stand in the drawing, so ink is left out although it is
    // inside the same text element.
    EXPECT_EQ(TextParams(ReadWholeText(Dir / "label.svg")), std::set<std::string>{"label"});
    const std::string manifest =
        Write("p.toml", "[[picture]]\nname = \"sell\"\nsvg = \"label.svg\"\n"
                        "params = { label = \"PRODEJ\", ink = \"#fff\" }\n");
    const auto czech = BuildPictureList(manifest);
    // The context is made of the manifest's file name without extension, the picture's name and
    // the parameter: p, sell, label.
    TPoFile po = TPoFile::Parse(Po({{"picture p sell label", "PRODEJ", "SELL"}}), "en.po");
    const auto english = BuildPictureList(manifest, &po);
    ASSERT_EQ(english.size(), 1u);
    EXPECT_EQ(english[0].Name, "sell");
    // The drawn data has to differ, which shows that the new word reached the picture and not just
    // the list.
    EXPECT_NE(english[0].Data, czech[0].Data);

    // A picture the manifest does not have, and a parameter that is not a word: both are refused
    // as unknown contexts at the msgid, so a PO file cannot change colours.
    for (const auto& entry : {std::array<std::string, 3>{"picture p buy label", "NÁKUP", "BUY"},
                              std::array<std::string, 3>{"picture p sell ink", "#fff", "red"}}) {
        TPoFile bad = TPoFile::Parse(Po({entry}), "en.po");
        ExpectParts(ErrorOf([&] { BuildPictureList(manifest, &bad); }),
                    {"en.po:5 (en)", "no text of the context \"" + entry[0] + "\""});
    }

    // A layout for the editions: every language's picture takes it, a Czech one does not, and
    // it may not set the picture's words.
    const std::string laidOut =
        Write("q.toml", "[[picture]]\nname = \"sell\"\nsvg = \"label.svg\"\n"
                        "params = { label = \"PRODEJ\", ink = \"#fff\" }\n"
                        "edition_params = { ink = \"#f00\" }\n");
    // Neither file translates anything, so a difference in the pictures can come from
    // edition_params alone. The language is taken from the file's name here, and "cs" counts as
    // Czech.
    TPoFile untranslated = TPoFile::Parse(Po({}), "de.po");
    TPoFile czechCopy = TPoFile::Parse(Po({}), "cs.po");
    EXPECT_NE(BuildPictureList(laidOut, &untranslated)[0].Data, czech[0].Data);
    // Can be compared with the pictures of p.toml because q.toml gives the same label and ink and
    // differs just in edition_params.
    EXPECT_EQ(BuildPictureList(laidOut, &czechCopy)[0].Data, czech[0].Data);
    EXPECT_EQ(BuildPictureList(laidOut)[0].Data, czech[0].Data);
    const std::string wordsLaidOut =
        Write("r.toml", "[[picture]]\nname = \"sell\"\nsvg = \"label.svg\"\n"
                        "params = { label = \"PRODEJ\" }\nedition_params = { label = \"X\" }\n");
    // A word set there would replace the translation, so the manifest is refused with the
    // parameter named.
    ExpectParts(ErrorOf([&] { BuildPictureList(wordsLaidOut, &untranslated); }),
                {"edition_params lay the picture out", "\"label\""});
}

TEST_F(Translation, ProgramTextsAndNamesAreCheckedByKeyAndRow) {
    // Entries are written in UTF-8 while the weapon table is in cp1250; without the conversion the
    // msgid would not match the table's name.
    const std::string laser = Cp1250ToUtf8(WeaponName(WeaponTable[1]));
    const std::string loading = Cp1250ToUtf8(FindGameText("Loading")->Czech);
    TPoFile po = TPoFile::Parse(
        Po({{"program Next", "Další", "Next"}, {"weapon 1", laser, "Laser"}}), "en.po");
    const TGameTextSource good = ReadGameTextSource(po);
    EXPECT_EQ(good.Texts.at("Next"), "Next");
    // No entry was given for this key, so it holds the compiled Czech text. All keys can be looked
    // up, translated or not.
    EXPECT_EQ(good.Texts.at("Loading"), FindGameText("Loading")->Czech);
    ASSERT_EQ(good.WeaponNames.size(), WeaponTable.size());
    // Rows that repeat the first weapon's name take its translation.
    EXPECT_EQ(good.WeaponNames[1], "Laser");
    // Row 15 has the same Czech name as row 1. It has no context of its own and is translated
    // through the first row with that name.
    EXPECT_EQ(good.WeaponNames[15], "Laser");
    EXPECT_EQ(good.WeaponNames[2], WeaponName(WeaponTable[2]));
    EXPECT_EQ(good.ArmorNames[1], ArmorTable[1].Name);

    const struct {
        std::vector<std::array<std::string, 3>> Entries;
        std::vector<std::string> Expected;
    } cases[] = {
        {{{"program Nxt", "Další", "Next"}}, {"en.po:5 (en)", "program Nxt"}},
        {{{"weapon 15", laser, "Laser"}}, {"en.po:5 (en)", "weapon 15"}},
        {{{"weapon 1", laser, std::string(42, 'W')}}, {"en.po:6 (en)", "holds 41"}},
        {{{"program Next", "Další", "Next"}, {"program Next", "Další", "Next"}},
         {"en.po:9", "second entry"}},
        {{{"program Loading", loading, "Loading the next mission of the campaign"}},
         {"en.po:6 (en)", "{Loading}", "room for 602"}},
        {{{"weapon 1", laser, std::string(30, 'W')}}, {"en.po:6 (en)", "{Selected}{Name}"}},
    };
    for (const auto& c : cases)
        ExpectParts(ErrorOf([&] {
                        TPoFile bad = TPoFile::Parse(Po(c.Entries), "en.po");
                        ReadGameTextSource(bad);
                    }),
                    c.Expected);
}

// The source tree, taken from the environment since the tests run in the output folder. An empty
// path means that the variable is not set.
fs::path SourceDir() {
    const char* dir = std::getenv("GAME_SOURCE_DIR");
    return dir ? dir : "";
}

fs::path PoDir() {
    return SourceDir() / "content/po";
}

// The languages of the tree: content/po/LANG.po.
std::vector<std::string> Languages() {
    std::vector<std::string> codes;
    // Takes the file names without ".po". The template kelvora.pot lies in the same folder and is
    // left out, because its extension is ".pot".
    for (const auto& entry : fs::directory_iterator(PoDir()))
        if (entry.path().extension() == ".po") codes.push_back(entry.path().stem().string());
    // The order in which a folder is listed is not specified; sorted codes can be compared with
    // other lists.
    std::sort(codes.begin(), codes.end());
    return codes;
}

// The reverse of reading a PO string: newlines, quotes and backslashes are escaped and everything
// else is copied byte by byte, so UTF-8 letters stay whole. The result is one line, however many
// lines the text has.
std::string PoQuoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text)
        out += c == '\n'               ? std::string("\\n")
               : c == '"' || c == '\\' ? std::string("\\") + c
                                       : std::string(1, c);
    return out + "\"";
}

std::vector<uint8_t> Bytes(const fs::path& file) {
    const std::string text = ReadTextFile(file.string(), "test");
    return {text.begin(), text.end()};
}

TEST_F(Translation, TheTemplateHoldsEveryTextOfTheSources) {
    // Ends the test at once when the variable is not set, since all that follows needs the tree.
    ASSERT_FALSE(SourceDir().empty()) << "GAME_SOURCE_DIR names the source tree";
    const std::vector<TPoEntry> extracted = ExtractTexts((SourceDir() / "content").string());
    // Compared as a whole, so a changed room in a comment makes the template out of date just as a
    // changed text does.
    EXPECT_EQ(ReadTextFile((PoDir() / "kelvora.pot").string(), "test"), FormatPoTemplate(extracted))
        << "content/po/kelvora.pot is older than the sources: cmake --build BUILD --target pot";

    // Each entry's comment tells the translator the room the text has on the screen.
    for (const TPoEntry& e : extracted)
        EXPECT_NE(e.Comment.find(" pixels"), std::string::npos) << e.Context << ": " << e.Comment;

    // Every text the built Czech data holds, found in the template under its context.
    std::map<std::string, std::string> ids;
    for (const TPoEntry& e : extracted)
        ids[e.Context] = e.Id;
    size_t texts = 0;
    // Compares one text of the built data with its template entry and counts it. Empty texts are
    // passed over and not counted, as there is nothing in them to translate. A context the
    // template lacks gives an empty string from the map, so the comparison fails and names it.
    auto expect = [&](const std::string& context, const std::string& cp1250) {
        if (cp1250.empty()) return;
        ++texts;
        EXPECT_EQ(ids[context], Cp1250ToUtf8(cp1250)) << context;
    };
    TMenuList menus;
    menus.LoadFromFile("data/menudef.dmn");
    for (int32_t i = 0; i < menus.Items->Count(); ++i) {
        const std::string name = Cp1250ToUtf8(menus.Items->Item(i)->Name());
        const TMenuDef d = DecodeMenuRecord(menus.Items->Item(i)->Menu->Data);
        expect(MenuCapContext(name), d.MenuCap);
        for (int k = 0; k < d.ButtonCount; ++k)
            expect(ButtonContext(name, Cp1250ToUtf8(d.Buttons[k].Name)), d.Buttons[k].Caption);
    }
    TTextList tables;
    tables.LoadFromFile("data/com.dtx");
    for (int32_t i = 0; i < tables.Items->Count(); ++i) {
        const TTextCollectionItem* table = tables.Items->Item(i);
        std::vector<std::string> lines;
        lines.reserve(static_cast<size_t>(table->Strings->Count));
        for (int32_t l = 0; l < table->Strings->Count; ++l)
            lines.push_back(Cp1250ToUtf8(table->Strings->Line(l)));
        // Counted by hand because a table is compared as one text with its lines joined, which
        // does not go through expect.
        ++texts;
        EXPECT_EQ(ids[TableContext(Cp1250ToUtf8(table->Name()))], TableText(lines));
    }
    for (const TGameTextEntry& e : GameTextEntries)
        expect(ProgramContext(e.Key), e.Czech);
    std::set<std::string> names;
    // The insertion succeeds just for the first row with a name, so a repeated name is looked for
    // once, under the row where it first stands. Asking for each row would fail at the repeats.
    for (size_t row = 0; row < WeaponTable.size(); ++row)
        if (names.insert(WeaponName(WeaponTable[row])).second)
            expect(WeaponContext(row), WeaponName(WeaponTable[row]));
    // Names count as repeated within one table alone: armour called like a weapon still has its
    // own entry.
    names.clear();
    for (size_t row = 0; row < ArmorTable.size(); ++row)
        if (names.insert(ArmorTable[row].Name).second)
            expect(ArmourContext(row), ArmorTable[row].Name);
    // What is left are the words drawn in pictures.
    const auto pictures = std::count_if(extracted.begin(), extracted.end(), [](const TPoEntry& e) {
        return e.Context.compare(0, 8, "picture ") == 0;
    });
    // The loops above show that each text has an entry; this sum shows the reverse, that the
    // template holds no entry for a text the data does not have.
    EXPECT_EQ(texts + static_cast<size_t>(pictures), extracted.size());
}

// A translation that copies every Czech text changes nothing: no text is lost or altered on
// its way through the PO file.
TEST_F(Translation, APoFileCopyingTheCzechTextsBuildsTheCzechData) {
    std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n";
    // Msgid and msgstr are both the Czech text, so each entry is up to date and goes through the
    // whole path of reading, converting and writing.
    for (const TPoEntry& e : ExtractTexts((SourceDir() / "content").string()))
        po += "\nmsgctxt " + PoQuoted(e.Context) + "\nmsgid " + PoQuoted(e.Id) + "\nmsgstr " +
              PoQuoted(e.Id) + "\n";
    // The name matters: as "cs" the file counts as Czech and the pictures do not take their
    // edition_params, which would change the data.
    const std::string file = Write("cs.po", po);
    const fs::path content = SourceDir() / "content";
    const struct {
        const char* Output;
        fs::path Source;
    } built[] = {
        {"menudef.dmn", content / "menus"},
        {"com.dtx", content / "texts"},
        {"ng.dgr", content / "pictures/ng.toml"},
        {"ig.dgr", content / "pictures/ig.toml"},
        {"faces.dgr", content / "pictures/faces.toml"},
    };
    for (const auto& b : built) {
        SCOPED_TRACE(b.Output);
        // The same sources as for the shipped file, with the translation laid over them, so the
        // bytes can be compared with the one in "data".
        BuildDataFile(b.Source.string(), (Dir / b.Output).string(), file);
        EXPECT_TRUE(Bytes(Dir / b.Output) == Bytes(fs::path("data") / b.Output));
    }
    // The program's texts have no source folder, so the PO file itself is the source. Each key
    // becomes a table with the text as its first line.
    BuildDataFile(file, (Dir / "program.dtx").string());
    TTextList program;
    program.LoadFromFile((Dir / "program.dtx").string());
    for (const TGameTextEntry& e : GameTextEntries)
        EXPECT_EQ(program.Items->Find(e.Key)->Strings->Line(0), e.Czech) << e.Key;
}

// Each language's PO file translates every text, and its data changes only the texts.
TEST(LanguageData, EachLanguageIsCompleteWithTheCzechLayout) {
    // With no languages found, the loop below would not run and the test would pass without
    // checking anything.
    ASSERT_FALSE(Languages().empty());
    for (const std::string& code : Languages()) {
        SCOPED_TRACE(code);
        const TPoFile po = TPoFile::Read((PoDir() / (code + ".po")).string());
        // Looks at the file's own entries. A text with no entry at all cannot show up here; the
        // counts against the extracted sources catch it.
        for (const TPoEntry& e : po.Entries())
            EXPECT_TRUE(!e.Str.empty() && !e.Fuzzy) << po.Where(e) << " untranslated";
        // The build only warns of a stale entry; a shipped edition has none.
        const TPoCounts counts = po.Count(ExtractTexts((SourceDir() / "content").string()));
        EXPECT_EQ(counts.Translated, counts.Total())
            << counts.Fuzzy << " fuzzy or stale, " << counts.Untranslated << " untranslated";

        std::set<std::string> files;
        for (const auto& entry : fs::directory_iterator("data/" + code))
            files.insert(entry.path().filename().string());
        // The exact set: a file too many in the language's folder fails the test as well as one
        // too few.
        EXPECT_EQ(files, (std::set<std::string>{"com.dtx", "faces.dgr", "ig.dgr", "menudef.dmn",
                                                "ng.dgr", "program.dtx"}));

        TMenuList czech, language;
        czech.LoadFromFile("data/menudef.dmn");
        language.LoadFromFile("data/" + code + "/menudef.dmn");
        ASSERT_EQ(language.Items->Count(), czech.Items->Count());
        for (int32_t i = 0; i < czech.Items->Count(); ++i) {
            const TMenuCollectionItem* c = czech.Items->Item(i);
            SCOPED_TRACE(c->Name());
            TMenuDef a = DecodeMenuRecord(c->Menu->Data);
            // Looked up by name, so the menus of the two files need not be in the same order.
            TMenuDef b = DecodeMenuRecord(language.Items->Find(c->Name())->Menu->Data);
            // Puts the Czech texts into the language's menu and then compares the encoded records.
            // Whatever still differs is a position, a size, a sound or some other field a
            // translation must leave alone.
            b.MenuCap = a.MenuCap;
            // Runs over all the places a record has, not just the buttons in use, so the captions
            // of unused ones cannot cause a difference.
            for (int k = 0; k < MaxMenuButtons; ++k)
                b.Buttons[k].Caption = a.Buttons[k].Caption;
            EXPECT_TRUE(EncodeMenuRecord(a) == EncodeMenuRecord(b)) << "more than the texts differ";
        }
        // The main menu reads, in the edition's code page, as its PO file says.
        const TMenuDef main = DecodeMenuRecord(language.Items->Find("main")->Menu->Data);
        // Gives the translation the PO file has for a context. If there is none, the returned
        // words name the context, so the failed comparison explains itself.
        const auto said = [&](const std::string& context) {
            for (const TPoEntry& e : po.Entries())
                if (e.Context == context) return e.Str;
            return std::string("no entry ") + context;
        };
        EXPECT_EQ(po.CodePage().ToUtf8(main.MenuCap), said("menu main MenuCap"));
        for (int k = 0; k < main.ButtonCount; ++k)
            EXPECT_EQ(po.CodePage().ToUtf8(main.Buttons[k].Caption),
                      said("menu main button " + main.Buttons[k].Name));

        TTextList czechTexts, texts, program;
        czechTexts.LoadFromFile("data/com.dtx");
        texts.LoadFromFile("data/" + code + "/com.dtx");
        ASSERT_EQ(texts.Items->Count(), czechTexts.Items->Count());
        // Every Czech table has to be there by name. Lines are not compared, as a translated table
        // may have a different number of them.
        for (int32_t i = 0; i < czechTexts.Items->Count(); ++i)
            EXPECT_GE(texts.Items->IndexOf(czechTexts.Items->Item(i)->Name()), 0);
        program.LoadFromFile("data/" + code + "/program.dtx");
        for (const TGameTextEntry& e : GameTextEntries)
            EXPECT_GE(program.Items->IndexOf(e.Key), 0) << e.Key;
        // The game reads the edition's texts in the code page its PO file declares.
        const TTextCollectionItem* page = program.Items->Find(CodePageTable);
        // The test has to stop here if the table is absent, because the next line reads through
        // the pointer.
        ASSERT_NE(page, nullptr);
        // A different number would make the game read the edition's bytes as the wrong letters.
        EXPECT_EQ(page->Strings->Line(0), std::to_string(po.CodePage().Number()));
    }
}

// The lists the build fills in: the desktop entry has an action for Czech and each language,
// the AppStream metadata lists each with how much of it is translated, and none names a
// language the game lacks.
TEST(LanguageData, TheDesktopEntryAndTheMetadataOfferEveryLanguage) {
    // Collects whatever stands between the two marks at each place where the first is found, so
    // "--lang de" up to the line end gives "de". Codes that occur twice stay twice and break the
    // comparison with the list of languages.
    const auto offered = [](const std::string& file, const std::string& before,
                            const std::string& after) {
        const std::string text = ReadTextFile("../editions/" + file, "test");
        std::vector<std::string> codes;
        for (size_t at = text.find(before); at != std::string::npos;
             at = text.find(before, at + 1)) {
            const size_t start = at + before.size();
            codes.push_back(text.substr(start, text.find(after, start) - start));
        }
        std::sort(codes.begin(), codes.end());
        return codes;
    };
    std::vector<std::string> editions = Languages();
    // Czech is the language of the sources and is added by hand, since Languages lists just what
    // has a PO file.
    editions.push_back("cs");
    std::sort(editions.begin(), editions.end());
    EXPECT_EQ(offered("kelvora.desktop", "--lang ", "\n"), editions);
    // The metadata writes language tags with a hyphen where file names have an underscore: pt_BR
    // becomes pt-BR.
    std::vector<std::string> tags = editions;
    for (std::string& tag : tags)
        std::replace(tag.begin(), tag.end(), '_', '-');
    // The mark includes the percentage, so a language listed as less than fully translated is not
    // collected and the lists differ.
    EXPECT_EQ(offered("org.kelvora.kelvora.metainfo.xml", "<lang percentage=\"100\">", "</lang>"),
              tags);
}

// The width check of every language: a caption made too wide in its PO file, the menus' own or
// the one the program gives the story's button, stops the build with the language and the line
// of that caption.
TEST_F(Translation, TheWidthCheckNamesTheLanguageAndItsLine) {
    // One caption from the menu's own source and one that the program writes into a button. They
    // pass through different checks, and both have to lead back to the PO file.
    const struct {
        std::string Context;
        std::string Field;
    } captions[] = {
        {"menu main button newgame", "Button 1 (newgame) Caption"},
        {"program Next", "{Next} in button 1 (ok)"},
    };
    for (const std::string& code : Languages())
        for (const auto& c : captions) {
            SCOPED_TRACE(code + " " + c.Context);
            std::string text = ReadTextFile((PoDir() / (code + ".po")).string(), "test");
            // The closing quote is part of what is searched for, so a longer context that starts
            // the same way is not taken.
            const size_t entry = text.find("msgctxt \"" + c.Context + "\"");
            ASSERT_NE(entry, std::string::npos);
            // The newline in the search makes sure that msgstr stands at the start of a line;
            // adding 1 steps over it to the line itself.
            const size_t str = text.find("\nmsgstr \"", entry) + 1;
            const size_t end = text.find('\n', str);
            // Replaces that one line of the copy in memory; the file in the source tree is not
            // touched.
            text.replace(str, end - str, "msgstr \"A caption far too wide for its button\"");
            // The newlines before the msgstr, plus 1, because lines count from 1. This is the line
            // the error has to name.
            const int line =
                static_cast<int>(std::count(text.begin(), text.begin() + str, '\n')) + 1;
            // Saved under the language's own file name, since the message is expected to show both
            // that name and the code.
            const std::string po = Write(code + ".po", text);
            ExpectParts(
                ErrorOf([&] {
                    BuildDataFile((SourceDir() / "content/menus").string(),
                                  (Dir / "menudef.dmn").string(), po);
                }),
                {code + ".po:" + std::to_string(line) + " (" + code + ")", c.Field, "pixels wide"});
        }
}

} // namespace
