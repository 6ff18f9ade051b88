// The builder's sources: what it rejects (with the file and the field or line in the message),
// and how cells and fields land in the records.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Cp1250.h"
#include "platform/core/Errors.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/ScratchDir.h"
#include "tools/databuilder/Builder.h"
#include "tools/databuilder/MapSource.h"
#include "tools/databuilder/MenuSource.h"
#include "tools/databuilder/PictureSource.h"
#include "tools/databuilder/TextSource.h"

namespace fs = std::filesystem;

namespace {

// Joins n copies of s; n of 0 or less gives an empty string. The count is in copies, not bytes:
// Repeat("ř", 42) is 84 bytes of UTF-8 but 42 bytes once it is in cp1250, which is the size the
// field limits are measured in.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// The top-level fields of a menu. They have to stand before any table header, because in TOML a
// key after [ButtonDefaults] or [[Button]] belongs to that table.
const std::string MenuHead =
    "Left = 0\nTop = 0\nWidth = 640\nHeight = 480\nMenuBackName = \"\"\n"
    "MenuCap = \"Nabídka\"\nFntName = \"Arial\"\nFntSize = 12\nFntColor = \"#FFFF00\"\n";
// What a [[Button]] takes for each field it leaves out. With these in front, a bare [[Button]] is
// a complete button and a case needs to write just the field it is about.
const std::string ButtonDefaults =
    "[ButtonDefaults]\nLeft = 1\nTop = 2\nWidth = 30\nHeight = 40\n"
    "DefIm = \"a\"\nMouseIm = \"b\"\nClckIm = \"c\"\nMouseSn = \"s\"\nClcSn = \"t\"\n"
    "Caption = \"Zpět\"\nName = \"n\"\nFntName = \"Arial\"\nFntSize = 10\n"
    "FntColor = \"#102030\"\n";

// Each source breaks one rule, and every listed part has to be in the one message, so a message
// that names the field but not the button fails as well.
TEST(MenuSource, RejectsWhatDoesNotFitWithFileAndField) {
    // Button numbers in messages count from 1. The first case leaves Button 1 at its defaults so
    // that Button 2 shows the count. Limits are tried one past the edge: 42 bytes for a caption of
    // 41, 31 buttons for 30, 22 bytes for a DefIm of 21. The case without ButtonDefaults gives
    // Left alone, so Top is the first field found absent.
    const struct {
        std::string Source;
        std::vector<std::string> Expected;
    } cases[] = {
        {MenuHead + ButtonDefaults + "[[Button]]\n[[Button]]\nCaption = \"" + Repeat("ř", 42) +
             "\"\n",
         {"m.toml", "Button 2", "Caption", "42 bytes", "holds 41"}},
        {MenuHead + ButtonDefaults + Repeat("[[Button]]\n", 31),
         {"m.toml", "31 buttons", "at most 30"}},
        {MenuHead + ButtonDefaults + "[[Button]]\nDefIm = \"" + std::string(22, 'x') + "\"\n",
         {"Button 1", "DefIm", "holds 21"}},
        {MenuHead + "[[Button]]\nLeft = 1\n", {"Button 1", "Top missing"}},
        {MenuHead + ButtonDefaults + "[[Button]]\nWidht = 3\n",
         {"Button 1", "unknown field 'Widht'"}},
        {MenuHead + ButtonDefaults + "[[Button]]\nTop = 3000000000\n",
         {"Button 1", "Top", "32-bit"}},
        {MenuHead + ButtonDefaults + "[[Button]]\nFntColor = \"yellow\"\n",
         {"Button 1", "FntColor", "#RRGGBB"}},
        {MenuHead + ButtonDefaults + "[[Button]]\nCaption = \"☃\"\n",
         {"Button 1", "Caption", "cp1250"}},
        {"Left = 0\n", {"m.toml", "Top missing"}},
        {MenuHead + "Top = 1\n", {"m.toml"}}, // TOML itself rejects the second Top
    };
    for (const auto& c : cases) {
        const std::string message = ErrorOf([&] { ParseMenuSource(c.Source, "m", "m.toml"); });
        for (const auto& part : c.Expected)
            EXPECT_NE(message.find(part), std::string::npos)
                << "'" << part << "' not in: " << message;
    }
}

TEST(MenuSource, FieldsLandInTheRecord) {
    // A menu may hold exactly as many buttons as the record has room for.
    const TMenuSource full =
        ParseMenuSource(MenuHead + ButtonDefaults + Repeat("[[Button]]\n", 30), "m", "m.toml");
    // Thirty is the limit that the 31-button source in the test above goes past.
    EXPECT_EQ(full.Def.ButtonCount, 30);
    // The caption comes from ButtonDefaults, with ě as the single cp1250 byte EC. The escape ends
    // at the t, which is no hexadecimal digit.
    EXPECT_EQ(full.Def.Buttons[29].Caption, "Zp\xECt");

    // The first button keeps all the defaults and the second overrides three fields. Its FntColor
    // is a plain number instead of a "#RRGGBB" string, a form the parser takes too.
    const std::string source = MenuHead + ButtonDefaults +
                               "[[Button]]\n[[Button]]\nLeft = 7\nCaption = \"" + Repeat("ř", 41) +
                               "\"\nFntColor = 255\n";
    const TMenuSource menu = ParseMenuSource(source, "m", "m.toml");
    EXPECT_EQ(menu.Def.ButtonCount, 2);
    EXPECT_EQ(menu.Def.FntColor, 0x00FFFF); // yellow, red in the low byte
    // "#102030" is red 10, green 20, blue 30; with red in the low byte that is 0x302010.
    EXPECT_EQ(menu.Def.Buttons[0].FntColor, 0x302010);
    EXPECT_EQ(menu.Def.Buttons[0].Caption, "Zp\xECt");
    EXPECT_EQ(menu.Def.Buttons[1].Left, 7);
    EXPECT_EQ(menu.Def.Buttons[1].Caption, std::string(41, '\xF8')); // a full field, no terminator
    const TMenuRecordBytes bytes = EncodeMenuRecord(menu.Def);
    // Buttons start at byte 368 and take 236 bytes each, so the second starts at 604 and its Left
    // lies 4 bytes in.
    EXPECT_EQ(bytes[368 + 236 + 4], 7);
    // Caption fills bytes 125 to 165 of the button, so +40 is its 41st and last byte.
    EXPECT_EQ(bytes[368 + 236 + 125 + 40], 0xF8);
    // Name follows at once at 166. Still reading 'n' there shows that a full caption without a
    // terminator does not spill into the next field.
    EXPECT_EQ(bytes[368 + 236 + 166], 'n');
}

TEST(TextSource, RejectsLongLinesTooManyLinesAndForeignCharacters) {
    // Places are line, or line and column, counted from 1. The column counts characters, not
    // bytes: in "Hvězda ★" the star is the 8th character although ě takes two bytes before it. In
    // the last case C3 opens a two-byte UTF-8 sequence that '(' cannot continue.
    const struct {
        std::string Text;
        std::string Expected;
    } cases[] = {
        {"a\nb\n" + std::string(102, 'x') + "\n", "t.txt:3: the line is 102 bytes"},
        {Repeat("a\n", 257), "t.txt:257: more than 256 lines"},
        {"a\nHvězda ★\n", "t.txt:2:8: the line holds '★' (U+2605), which code page 1250 cannot"},
        {"\xC3(\n", "t.txt:1"},
    };
    for (const auto& c : cases) {
        const std::string message = ErrorOf([&] { ParseTextSource(c.Text, "t", "t.txt"); });
        EXPECT_NE(message.find(c.Expected), std::string::npos) << message;
    }
    // 101 letters of two UTF-8 bytes each are 101 bytes in cp1250: a full line.
    const TTextSource full = ParseTextSource(Repeat("ž", 101) + "\r\n\nkonec", "t", "t.txt");
    // The carriage return is not part of the first line, which would otherwise be 102 bytes; the
    // empty line counts, and so does "konec" without a line end.
    ASSERT_EQ(full.Lines.size(), 3u);
    EXPECT_EQ(full.Lines[0], std::string(101, '\x9E'));
    EXPECT_EQ(full.Lines[1], "");
    // The newline after the 256th line opens no further line, or this text would be refused like
    // the one with 257.
    EXPECT_EQ(ParseTextSource(Repeat("a\n", 256), "t", "t.txt").Lines.size(), 256u);
}

// Writes a map source with the header's lines first, then the "tiles" line, then the rows. With
// the default one-line header, row n is on line n + 2 of the file, which the expected places below
// rely on.
std::string MapText(const std::vector<std::string>& rows,
                    const std::string& header = "TextName = Brief\n") {
    std::string s = header + "tiles\n";
    for (const auto& r : rows)
        s += r + "\n";
    return s;
}

// A full grid of 70 rows of 70 floor cells. Tests change single characters as rows[y - 1][x - 1]
// for cell (x, y).
std::vector<std::string> Floor() {
    return std::vector<std::string>(70, std::string(70, '_'));
}

TEST(MapSource, CellsLandColumnAfterColumn) {
    auto rows = Floor();
    // The two marked cells are chosen to tell the orders apart: if the record ran row after row,
    // '#' would be at offset 1 and 'X' at 4830.
    rows[0][1] = '#';  // cell (2, 1)
    rows[69][0] = 'X'; // cell (1, 70)
    const TMapSource map = ParseMapSource(
        MapText(rows, "TextName = Brief\ntile _ 30\ntile # 100\ntile X 171\n"), "M", "m.txt");
    const TMapRecordBytes record = EncodeMapRecord(map);
    // Cell (x, y) is at 104 + (x - 1) * 70 + (y - 1). So (2, 1) is at 104 + 70, (1, 70) at 104 +
    // 69, and (70, 70) at 104 + 4899 = 5003, the last byte of the first layer.
    EXPECT_EQ(record[104 + 70], 100); // (2, 1)
    EXPECT_EQ(record[104 + 69], 171); // (1, 70)
    EXPECT_EQ(record[104 + 0], 30);   // (1, 1)
    EXPECT_EQ(record[5003], 30);      // (70, 70)
    // Read as a C string from byte 41, so the comparison also needs a zero byte right after
    // "Brief".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&record[41])), "Brief");
    EXPECT_EQ(record[5004], 0); // the second layer stays zero

    // The dump reads back into the same record, ranges resolved to single numbers.
    const TMapSource ranged = ParseMapSource(MapText(Floor()), "M", "m.txt"); // '_' is 30..33
    // '_' has no tile line here and stands for a range, so the number written in the dump for each
    // cell has to be the one that the record gets.
    const TMapSource back = ParseMapSource(FormatMapSource(ranged), "M", "dump.txt");
    EXPECT_EQ(EncodeMapRecord(back), EncodeMapRecord(ranged));
}

TEST(MapSource, RejectsBadGridsAndNames) {
    auto shortRow = Floor();
    shortRow[4].pop_back();
    auto unknown = Floor();
    unknown[9][3] = '?';
    auto tooFew = Floor();
    tooFew.pop_back();
    const struct {
        std::string Text;
        std::string Expected;
    } cases[] = {
        {MapText(shortRow), "m.txt:7: row 5 is 69 characters long"},
        {MapText(unknown), "m.txt:12: column 4: character '?' is not in the legend"},
        {MapText(tooFew), "the tiles section has 69 rows"},
        {MapText(Floor(), ""), "m.txt: TextName missing"},
        {MapText(Floor(), "TextName = " + std::string(22, 'a') + "\n"),
         "m.txt:1: TextName is 22 bytes"},
        {"TextName = A\n", "the tiles section is missing"},
        {MapText(Floor(), "TextName = A\ntile q 256\n"), "m.txt:2: tile numbers lie in 0..255"},
    };
    for (const auto& c : cases) {
        const std::string message = ErrorOf([&] { ParseMapSource(c.Text, "M", "m.txt"); });
        EXPECT_NE(message.find(c.Expected), std::string::npos) << message;
    }
}

// Gives each test its own scratch folder with an empty "texts" folder in it; file names passed to
// Write and Read are relative to that folder.
class BuilderFiles : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(Dir / "texts"); }
    // Binary mode keeps line ends as given. The stream is a temporary, closed at the end of the
    // statement, so the file is complete before the builder opens it.
    void Write(const fs::path& file, const std::string& text) {
        std::ofstream(Dir / file, std::ios::binary) << text;
    }
    // A file that cannot be opened reads as an empty string, so a test has to check for that
    // before it compares contents.
    std::string Read(const fs::path& file) {
        std::ifstream in(Dir / file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Has to be declared before Dir: members are initialised in order of declaration, and Dir
    // copies its path.
    TScratchDir Scratch{"databuilder"};
    const fs::path Dir = Scratch.Path;
};

// A failed build leaves the data file it would have replaced as it was.
TEST_F(BuilderFiles, AFailedBuildKeepsTheOldFile) {
    Write("texts/Story.txt", "řádek\n");
    BuildDataFile((Dir / "texts").string(), (Dir / "com.dtx").string());
    const std::string good = Read("com.dtx");
    // Without this, a first build that wrote nothing would pass the comparison below, empty
    // against empty.
    ASSERT_FALSE(good.empty());
    // 120 bytes is over the 101 a line may have. Story.txt is still good, so one bad table is
    // enough to refuse the whole folder.
    Write("texts/Info.txt", std::string(120, 'x'));
    const std::string message =
        ErrorOf([&] { BuildDataFile((Dir / "texts").string(), (Dir / "com.dtx").string()); });
    EXPECT_NE(message.find("Info.txt:1"), std::string::npos) << message;
    EXPECT_EQ(Read("com.dtx"), good);
    // The .part file next to the output must not be left behind by a failed build either.
    EXPECT_FALSE(fs::exists(Dir / "com.dtx.part"));
}

TEST_F(BuilderFiles, NamesDifferingOnlyInCaseAreOneItemTooMany) {
    // Needs a file system that tells case apart; otherwise the second Write replaces the first
    // file and there is just one item.
    Write("texts/story.txt", "a\n");
    Write("texts/Story.txt", "b\n");
    const std::string message =
        ErrorOf([&] { BuildDataFile((Dir / "texts").string(), (Dir / "com.dtx").string()); });
    EXPECT_NE(message.find("two items named"), std::string::npos) << message;
}

TEST_F(BuilderFiles, PictureManifestsAreCheckedBeforeAnythingIsDrawn) {
    // No a.svg is ever written, so a manifest naming it can give its expected message only if the
    // manifest is checked before the drawing is read. The first case numbers its one picture 1,
    // which leaves 0 empty. JPEG is lossy, so it cannot keep one exact colour for transparency.
    const struct {
        std::string Manifest;
        std::string Expected;
    } cases[] = {
        {"indexed = true\n[[picture]]\nindex = 1\nsvg = \"a.svg\"\n", "picture 0 is missing"},
        {"[[picture]]\nname = \"a\"\nsvg = \"a.svg\"\ntransparent = true\nencoding = \"jpeg\"\n",
         "cannot keep an exact transparent colour"},
        {"[[picture]]\nname = \"a\"\nsvg = \"a.svg\"\nsise = [1, 2]\n",
         "[[picture]] 1 (a): unknown key 'sise'"},
        {"[[picture]]\nname = \"a\"\nsvg = \"missing.svg\"\n", "cannot read"},
        {"[[picture]]\nsvg = \"a.svg\"\n", "name missing"},
    };
    for (const auto& c : cases) {
        // Each case overwrites the same p.toml, since opening the stream for writing empties the
        // file.
        Write("p.toml", c.Manifest);
        const std::string message = ErrorOf([&] { BuildPictureList((Dir / "p.toml").string()); });
        EXPECT_NE(message.find(c.Expected), std::string::npos) << message;
        EXPECT_NE(message.find("p.toml"), std::string::npos) << message;
    }
}

} // namespace
