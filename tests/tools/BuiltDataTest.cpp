// The built data/ folder, read through the game's own readers: everything the game looks up by
// name or number is there, and the menus fit the screens that draw around their buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "data/MapList.h"
#include "data/MenuList.h"
#include "data/TextList.h"
#include "platform/Application.h"
#include "platform/Canvas.h"
#include "platform/Picture.h"
#include "platform/PictureFile.h"
#include "platform/Sound.h"
#include "platform/Text.h"
#include "platform/core/Cp1250.h"
#include "tools/databuilder/MapSource.h"
#include "tools/databuilder/MenuSource.h"
#include "widgets/MenuDef.h"

namespace {

// Literals here are UTF-8 while the game's strings are cp1250. A character that does not convert
// fails the test, but the function still returns what it has.
std::string Cp(const char* utf8) {
    std::string out;
    EXPECT_TRUE(Utf8ToCp1250(utf8, out)) << utf8;
    return out;
}

// Right and Bottom are exclusive, so rectangles that only touch do not overlap: one ending at 380
// and one starting at 380 share no pixel.
bool Overlap(const TRect& a, const TRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// Screen rectangle of button k (1-based) as the menu widget hit-tests it.
TRect ButtonRect(const TMenuDef& d, int k) {
    const TButtonDef& b = d.Buttons[k - 1];
    return Bounds(d.Left + b.Left, d.Top + b.Top, b.Width, b.Height);
}

// The files are loaded once for the whole suite and shared by its cases, so a case must leave the
// lists as it found them. The paths are relative, which is why the tests have to run in the folder
// that holds data/.
class BuiltData : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Application::Initialize(true);
        ASSERT_TRUE(std::filesystem::exists("data/menudef.dmn")) << "run in the output folder";
        Com.LoadFromFile("data/com.dgr");
        Ng.LoadFromFile("data/ng.dgr");
        Ig.LoadFromFile("data/ig.dgr");
        Agents.LoadFromFile("data/agents.dgr");
        Base.LoadFromFile("data/base.dgr");
        Guns.LoadFromFile("data/guns.dgr");
        Faces.LoadFromFile("data/faces.dgr");
        ComSounds.LoadFromFile("data/com.dsn");
        IgSounds.LoadFromFile("data/ig.dsn");
        Menus.LoadFromFile("data/menudef.dmn");
        Texts.LoadFromFile("data/com.dtx");
        Maps.LoadFromFile("data/maps.dma");
    }

    // Decodes the record anew on each call and returns a copy, which a case may hold beside other
    // menus.
    static TMenuDef Menu(const char* name) {
        return DecodeMenuRecord(Menus.Items->Find(name)->Menu->Data);
    }

    static inline TDXImageList Com, Ng, Ig, Agents, Base, Guns, Faces;
    static inline TDXSound Sound;
    // Both wave lists hold on to the address of Sound, so it is declared before them: it is built
    // first and destroyed after them.
    static inline TDXWaveList ComSounds{&Sound}, IgSounds{&Sound};
    static inline TMenuList Menus;
    static inline TTextList Texts;
    static inline TMapList Maps;
};

// The button counts are exact, because screens refer to buttons by number and a button more or
// less would shift what a number means. "okbut" and "OKBut" are both asked for, so either spelling
// has to find a menu with one button.
TEST_F(BuiltData, MenusHaveTheButtonsTheirScreensUseAndEveryNameResolves) {
    const struct {
        const char* Name;
        int Buttons;
    } menus[] = {{"main", 4},  {"newgame", 3},    {"loadgame", 11}, {"info", 2},     {"okbut", 1},
                 {"OKBut", 1}, {"IngameMain", 8}, {"Equip", 26},    {"Research", 4}, {"Opt", 8}};
    const std::set<std::string> faces{"Arial", "Arial Black", "StarTrekGen HV BT",
                                      "PT Sans Narrow Bold"};
    for (const auto& m : menus) {
        SCOPED_TRACE(m.Name);
        const TMenuDef d = Menu(m.Name);
        EXPECT_EQ(d.ButtonCount, m.Buttons);
        EXPECT_TRUE(faces.count(d.FntName)) << d.FntName;
        // An empty name means the menu has no background picture of its own, so there is nothing
        // to look up.
        if (!d.MenuBackName.empty()) {
            EXPECT_NO_THROW(Com.Find(d.MenuBackName));
        }
        for (int k = 1; k <= d.ButtonCount; ++k) {
            SCOPED_TRACE("button " + std::to_string(k));
            const TButtonDef& b = d.Buttons[k - 1];
            for (const std::string& picture : {b.DefIm, b.MouseIm, b.ClckIm}) {
                EXPECT_FALSE(picture.empty());
                EXPECT_NO_THROW(Com.Find(picture)) << picture;
            }
            // Neighbouring states must look different: normal from pointed at, and pointed at from
            // pressed. Normal and pressed may share a picture.
            EXPECT_NE(b.DefIm, b.MouseIm);
            EXPECT_NE(b.MouseIm, b.ClckIm);
            for (const std::string& sound : {b.MouseSn, b.ClcSn})
                EXPECT_NO_THROW(ComSounds.Find(sound)) << sound;
            EXPECT_TRUE(faces.count(b.FntName)) << b.FntName;
            EXPECT_GT(b.FntSize, 0);
            const TRect r = ButtonRect(d, k);
            // The far edges are exclusive, so 640 and 480 are still on the screen.
            EXPECT_TRUE(r.Left >= 0 && r.Top >= 0 && r.Right <= 640 && r.Bottom <= 480 &&
                        r.Width() > 0 && r.Height() > 0);
        }
    }
}

// The equipment and research screens draw frames, item pictures and figures at the stored button
// rectangles, and pictures of their own beside them: the buttons must sit at the origin, hold
// what is drawn inside them, and stay clear of what is drawn next to them.
TEST_F(BuiltData, EquipAndResearchButtonsHoldWhatTheScreensDrawInThem) {
    const TMenuDef equip = Menu("Equip");
    const TMenuDef research = Menu("Research");
    // Button rectangles are stored relative to the menu. Only with the menu at (0, 0) are they
    // also the screen positions that the drawn areas below are given in.
    for (const TMenuDef* d : {&equip, &research}) {
        EXPECT_EQ(d->Left, 0);
        EXPECT_EQ(d->Top, 0);
    }
    for (int k : {5, 6, 7, 8, 14, 15, 16, 17}) {
        SCOPED_TRACE(k);
        const TButtonDef& b = equip.Buttons[k - 1];
        EXPECT_GE(b.Width, 120); // item picture to L + 120
        EXPECT_GE(b.Height, 95); // the third figure line at T + 82
    }
    // Index 1 is button 2, as the buttons count from 1 everywhere but in this array.
    EXPECT_GE(research.Buttons[1].Width, 129);
    EXPECT_GE(research.Buttons[1].Height, 85);

    // Screen areas that must stay free of buttons. Gaps between them are meant to be usable: the
    // two strips at x 477 end at y 90 and start again at y 140, so a button may stand on rows 90
    // to 139 there.
    const TRect equipDrawn[] = {Rect(270, 5, 380, 115),   Rect(165, 10, 215, 110),
                                Rect(425, 10, 475, 110),  Rect(170, 120, 470, 180),
                                Rect(190, 180, 450, 260), Rect(477, 30, 497, 90),
                                Rect(477, 140, 497, 400)};
    const TRect researchDrawn[] = {Rect(210, 45, 590, 155), Rect(190, 180, 450, 220),
                                   Rect(185, 70, 205, 130)};
    // Holds every button against every drawn area, and against the buttons after it only, so each
    // pair is tested once and never a button with itself.
    auto checkClear = [](const TMenuDef& d, std::span<const TRect> drawn) {
        for (int k = 1; k <= d.ButtonCount; ++k) {
            for (const TRect& r : drawn)
                EXPECT_FALSE(Overlap(ButtonRect(d, k), r)) << "button " << k;
            for (int j = k + 1; j <= d.ButtonCount; ++j)
                EXPECT_FALSE(Overlap(ButtonRect(d, k), ButtonRect(d, j)))
                    << "buttons " << k << ", " << j;
        }
    };
    checkClear(equip, equipDrawn);
    checkClear(research, researchDrawn);
}

// The options screen writes labels and values at fixed places; each button stands right of the
// value it changes, on its row, inside the tinted box.
TEST_F(BuiltData, OptionButtonsStandBesideTheirValues) {
    const TMenuDef d = Menu("Opt");
    // Buttons 2 and 3 share a row and a value, and so do 4 and 5; the other three have a row each.
    const struct {
        int Button, ValueRight, RowY;
    } rows[] = {{2, 170, 290}, {3, 170, 290}, {4, 170, 310}, {5, 170, 310},
                {6, 190, 385}, {7, 190, 405}, {8, 190, 425}};
    const TRect box = Rect(30, 250, 223, 450);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Button);
        const TRect r = ButtonRect(d, row.Button);
        EXPECT_GT(r.Left, row.ValueRight);
        // A button's top may be up to 4 pixels off its row: for row 290, from 286 to 294.
        EXPECT_LE(std::abs(r.Top - row.RowY), 4);
        EXPECT_TRUE(r.Left >= box.Left && r.Right <= box.Right && r.Top >= box.Top &&
                    r.Bottom <= box.Bottom);
    }
}

TEST_F(BuiltData, TextTablesExistAndTheStoryScrolls) {
    ASSERT_NO_THROW(Texts.Items->Find("Info"));
    const TStr& story = *Texts.Items->Find("Story")->Strings;
    // The story screen's table: 400 pixels high, no margin, Arial 12 bold italic.
    TSurface surface(8, 8);
    // The canvas is used only to measure the font, so a tiny surface is enough.
    TCanvas canvas(surface);
    canvas.Font = TFont{"Arial", 12, 0, fsBold | fsItalic};
    const int h = canvas.TextHeight("H");
    // A height of 0 would make the next line divide by zero.
    ASSERT_GT(h, 0);
    // A line takes its height plus a third, in whole pixels. With a height of 18 that is 18 + 6 =
    // 24, so 400 / 24 = 16 lines fit and the story needs at least 17 to scroll.
    EXPECT_GT(story.Count, 400 / (h + h / 3));
    for (int32_t i = 0; i < Texts.Items->Count(); ++i)
        EXPECT_GT(Texts.Items->Item(i)->Strings->Count, 0) << Texts.Items->Item(i)->Name();
}

TEST_F(BuiltData, MapsAreClosedAroundTheStartAndNameTheirBriefings) {
    const char* names[] = {"C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9", "C10", "Single"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const TMapCollectionItem* item = Maps.Items->Find(name);
        // An empty record cannot be decoded, so the case ends here instead.
        ASSERT_GT(item->Map->Size, 0);
        const TMapSource map = DecodeMapRecord(item->Map->Data, item->Name());
        EXPECT_NO_THROW(Texts.Items->Find(map.TextName)) << map.TextName;
        // Tile numbers from 100 up are walls. The nine cells around (37, 37), where the search
        // below starts, must all be floor.
        for (int x = 36; x <= 38; ++x)
            for (int y = 36; y <= 38; ++y)
                EXPECT_LT(map.Tile(x, y), 100) << x << "," << y;

        // Everything the player can walk to stays three cells clear of the edge.
        std::vector<bool> seen(MapCells, false);
        // A flood fill with its own stack in place of recursion. A cell can be pushed by several
        // neighbours, and the seen flags make sure it is counted once.
        std::vector<std::pair<int, int>> todo{{37, 37}};
        int reached = 0;
        while (!todo.empty()) {
            auto [x, y] = todo.back();
            todo.pop_back();
            // The bounds are tested ahead of the tile, so Tile is asked only for cells from 1 to
            // MapSide. The walk may therefore push neighbours beyond the edge freely.
            if (x < 1 || y < 1 || x > MapSide || y > MapSide || map.Tile(x, y) >= 100) continue;
            // Turns the 1-based cell into a 0-based index, column after column: with 70 cells a
            // side, (37, 37) gives 36 * 70 + 36 = 2556.
            const int at = (x - 1) * MapSide + (y - 1);
            if (seen[at]) continue;
            seen[at] = true;
            ++reached;
            // Cells 1 to 3 and 68 to 70 must be out of reach. A single opening in the outer wall
            // shows up here as a list of the cells it lets the player into.
            EXPECT_TRUE(x >= 4 && x <= 67 && y >= 4 && y <= 67)
                << "walkable cell " << x << "," << y;
            todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
        }
        EXPECT_GT(reached, 1000); // a place worth walking, not a closet

        // Enemies stand on random cells 10..59 whatever lies there: that area is mostly floor.
        int walls = 0;
        for (int x = 10; x <= 59; ++x)
            for (int y = 10; y <= 59; ++y)
                walls += map.Tile(x, y) >= 100;
        // The area has 50 * 50 = 2500 cells, so the limit is 750 and at most 749 may be walls.
        EXPECT_LT(walls, 50 * 50 * 3 / 10);
    }
}

TEST_F(BuiltData, PicturesByNameAndNumber) {
    for (const char* name :
         {"menu", "hull", "console", "scrollbar", "scrollup", "scrolldown", "logo", "curdef"})
        EXPECT_NO_THROW(Com.Find(name)) << name;
    for (const char* name : {"curbuy", "curres"}) {
        const TPictureItem& p = Com.Find(name);
        EXPECT_GT(p.Width(), p.Height()) << name; // animated strips
        EXPECT_TRUE(p.Transparent);
        EXPECT_EQ(p.TransparentColor, 0);
    }
    // The plain cursor is no wider than high, which tells it from the strips above, whose frames
    // lie side by side.
    EXPECT_LE(Com.Find("curdef").Width(), Com.Find("curdef").Height());

    const std::pair<TDXImageList*, const char*> backgrounds[] = {
        {&Ng, "menubkg"}, {&Ng, "storybkg"}, {&Ig, "mainbkg"}, {&Ig, "optbkg"}, {&Ig, "equipbkg"}};
    for (const auto& [list, name] : backgrounds) {
        const TPictureItem& p = list->Find(name);
        EXPECT_EQ(p.Width(), 640) << name;
        EXPECT_EQ(p.Height(), 480) << name;
    }
    // Reads the records themselves, as the way a picture is encoded is a property of the file. The
    // name is searched for "bkg", so a background added later is checked as well.
    for (const char* file : {"data/ng.dgr", "data/ig.dgr"})
        for (const TPictureRecord& r : ReadPictureFile(file))
            if (r.Name.find("bkg") != std::string::npos) {
                EXPECT_EQ(r.Encoding, TPictureEncoding::Jpeg) << r.Name;
            }
    for (const char* name : {"Kelvora", "sell", "buy"})
        EXPECT_NO_THROW(Ig.Find(name)) << name;

    // Stops the case if the list is short, since the loop below reads items by number. The later
    // counts guard their loops in the same way.
    ASSERT_GE(Agents.Count(), 5);
    for (int i = 0; i < 5; ++i) {
        const TPictureItem& p = Agents.Items(i);
        EXPECT_EQ(p.EffectivePatternWidth(), 64);
        EXPECT_EQ(p.EffectivePatternHeight(), 64);
        // The picture is exactly one pattern high, so all frames lie in a single row.
        EXPECT_EQ(p.Height(), 64);
        EXPECT_GE(p.PatternCount(), 2) << "strip " << i;
        EXPECT_TRUE(p.Transparent);
    }
    ASSERT_GE(Base.Count(), 256); // any tile number has a picture
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(Base.Items(i).Width(), 64) << i;
        EXPECT_EQ(Base.Items(i).Height(), 64) << i;
    }
    ASSERT_GE(Guns.Count(), 56);
    EXPECT_GT(Guns.Items(41).PatternCount(), 1); // the explosion strip
    for (int i = 21; i <= 40; ++i)
        EXPECT_GT(Guns.Items(i).Height(), Guns.Items(i).Width())
            << "projectile " << i << " points up";
    for (const char* name : {"1", "2", "3", "4", "5", "6"})
        EXPECT_NO_THROW(Faces.Find(name)) << name;
}

TEST_F(BuiltData, SoundsAndTheTitleFont) {
    EXPECT_NO_THROW(IgSounds.Find("BuySell"));
    EXPECT_NO_THROW(IgSounds.Find("research"));
    // The font file has to be registered before the face name can resolve to it. Comparing the
    // file name then shows that the face comes from the data folder and not from a substitute on
    // the system.
    ASSERT_TRUE(AddFontResource("data/Font.ttf"));
    EXPECT_EQ(std::filesystem::path(ResolveFontFile("StarTrekGen HV BT", false, false)).filename(),
              "Font.ttf");
    // The letters go in as cp1250 bytes, the form the game's texts have. They cover Czech, Polish,
    // German and Hungarian, in both cases, and the low and high quotation marks.
    EXPECT_TRUE(FaceHasGlyphs("StarTrekGen HV BT", false, false,
                              Cp("ÁČĎÉĚÍŇÓŘŠŤÚŮÝŽáčďéěíňóřšťúůýžĄĆĘŁŃŚŹŻąćęłńśźżÄÖÜäöüßŐŰőű„“")));
}

// The dump of every built menu builds back into the same record.
TEST_F(BuiltData, MenuDumpsBuildBackIntoTheSameRecords) {
    for (int32_t i = 0; i < Menus.Items->Count(); ++i) {
        const TMenuCollectionItem* item = Menus.Items->Item(i);
        SCOPED_TRACE(item->Name());
        // Goes the whole way round, from record to text and back, so a field that the dump leaves
        // out or rounds shows up as a differing byte. The names given to the parser serve only its
        // result and messages and do not enter the comparison.
        const std::string dump = FormatMenuSource(DecodeMenuRecord(item->Menu->Data));
        const TMenuSource back = ParseMenuSource(dump, "dump", "dump.toml");
        EXPECT_TRUE(EncodeMenuRecord(back.Def) == item->Menu->Data);
    }
}

} // namespace
