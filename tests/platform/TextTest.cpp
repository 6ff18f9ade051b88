#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <vector>

#include "TestSupport.h"
#include "platform/Canvas.h"
#include "platform/ErrorReport.h"
#include "platform/Text.h"
#include "platform/TextRender.h"
#include "platform/core/CodePage.h"
#include "tests/support/ScratchDir.h"

namespace {

// The game's font where the data build has put it, else a free face of the same kind.
std::string GameFontFile() {
    for (const char* f : {"data/Font.ttf", "/usr/share/fonts/truetype/play/Play-Bold.ttf"})
        if (std::filesystem::exists(f)) return f;
    return {};
}

// Every letter of the code page, capital and small.
const std::string Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                            "\x8A\x8C\x8D\x8E\x8F\x9A\x9C\x9D\x9E\x9F\xA3\xA5\xAA\xAF\xB3\xB9\xBA"
                            "\xBC\xBE\xBF\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD"
                            "\xCE\xCF\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD8\xD9\xDA\xDB\xDC\xDD\xDE\xDF"
                            "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF\xF0"
                            "\xF1\xF2\xF3\xF4\xF5\xF6\xF8\xF9\xFA\xFB\xFC\xFD\xFE";

TFont Font(const char* name, int size, TFontStyles style = 0) {
    TFont f;
    f.Name = name;
    f.Size = size;
    f.Style = style;
    return f;
}

// The font with the smallest em a file may have and lines reaching the furthest a file can hold
// above and below the baseline: each value is a font's, together they ask a check text for a
// picture of a gigabyte.
std::vector<char> WithHugeLineMetrics(std::vector<char> font) {
    const auto byte = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(font[at]));
    };
    const auto u16 = [&](size_t at) { return byte(at) << 8 | byte(at + 1); };
    const auto put16 = [&](size_t at, uint16_t value) {
        font[at] = static_cast<char>(value >> 8);
        font[at + 1] = static_cast<char>(value);
    };
    for (uint32_t t = 0; t < u16(4); ++t) {
        const size_t entry = 12 + 16 * size_t{t};
        const std::string tag(font.begin() + entry, font.begin() + entry + 4);
        const size_t table = u16(entry + 8) << 16 | u16(entry + 10);
        if (tag == "head") put16(table + 18, 16); // units per em
        if (tag == "hhea") {
            put16(table + 4, 0x7FFF); // ascender
            put16(table + 6, 0x8000); // descender
        }
        if (tag == "OS/2") {
            put16(table + 68, 0x7FFF); // typographic ascender and descender
            put16(table + 70, 0x8000);
            put16(table + 74, 0xFFFF); // clipping ascent and descent
            put16(table + 76, 0xFFFF);
        }
    }
    return font;
}

class Text : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string file = GameFontFile();
        if (!file.empty()) {
            ASSERT_TRUE(AddFontResource(file));
        }
    }
};

} // namespace

TEST_F(Text, NamedFacesResolveToFontsWithEveryLetter) {
    const std::string game = GameFontFile();
    if (game.empty()) GTEST_SKIP() << "no game font";
    EXPECT_TRUE(
        std::filesystem::equivalent(ResolveFontFile("StarTrekGen HV BT", false, false), game));
    EXPECT_NE(ResolveFontFile("Arial", false, false).find("LiberationSans-Regular"),
              std::string::npos);
    EXPECT_NE(ResolveFontFile("arial ce", true, false).find("LiberationSans-Bold"),
              std::string::npos);
    EXPECT_NE(ResolveFontFile("Arial Black", false, false).find("LiberationSans-Bold"),
              std::string::npos);
    EXPECT_NE(ResolveFontFile("Arial Black", false, true).find("LiberationSans-BoldItalic"),
              std::string::npos);
    for (const char* face : {"Arial", "Arial CE", "Arial Black", "StarTrekGen HV BT",
                             "Times New Roman CE", "Some Face Nobody Has"}) {
        EXPECT_FALSE(ResolveFontFile(face, false, false).empty()) << face;
        EXPECT_TRUE(FaceHasGlyphs(face, false, false, Letters)) << face;
        EXPECT_TRUE(FaceHasGlyphs(face, true, true, Letters)) << face;
    }
    EXPECT_FALSE(AddFontResource("no/such/font.ttf"));
}

// An edition's bytes are drawn and measured as the letters of its code page, in faces that have
// them: ř, a narrow letter of 1250, is ш, a wide one, in 1251.
TEST_F(Text, TextIsDrawnInTheEditionsCodePage) {
    if (GameFontFile().empty()) GTEST_SKIP() << "no game font";
    std::string highHalf;
    for (int b = 0xC0; b <= 0xFF; ++b)
        if (b != 0xD7 && b != 0xF7) highHalf += static_cast<char>(b);
    const struct {
        int Page;
        std::string Letters;
    } pages[] = {
        {1251, highHalf + "\xA8\xB8\xAA\xBA\xAF\xBF\xB2\xB3\xA5\xB4\xAB\xBB"},
        {1252, highHalf + "\x8C\x9C\xAB\xBB"},
    };
    const TFont game = Font("StarTrekGen HV BT", 16, fsBold);
    const int central = MeasureText(game, "\xF8\xF8\xF8");
    for (const auto& p : pages) {
        UseTextCodePage(*FindCodePage(p.Page));
        for (const char* face : {"Arial", "Arial Black", "StarTrekGen HV BT"})
            EXPECT_TRUE(FaceHasGlyphs(face, true, false, p.Letters)) << p.Page << " " << face;
        if (p.Page == 1251) {
            EXPECT_GT(MeasureText(game, "\xF8\xF8\xF8"), central + 6);
        }
    }
    UseTextCodePage(CentralEuropeanCodePage());
    EXPECT_EQ(MeasureText(game, "\xF8\xF8\xF8"), central);
}

// A font file a broken build may leave: each passes for a font until it has to draw, or asks
// for a picture no text needs. It is reported once and left out, so the game's face stays the one
// registered before.
TEST_F(Text, DamagedFontFilesAreReportedAndLeftOut) {
    const std::string game = GameFontFile();
    if (game.empty()) GTEST_SKIP() << "no game font";
    std::ifstream in(game, std::ios::binary);
    const std::vector<char> font((std::istreambuf_iterator<char>(in)), {});
    std::vector<char> garbage(font.size());
    uint32_t seed = 11;
    for (char& c : garbage)
        c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
    std::vector<char> headerOnGarbage = garbage;
    std::copy(font.begin(), font.begin() + 512, headerOnGarbage.begin());
    struct {
        const char* What;
        std::vector<char> Bytes;
    } const cases[] = {
        {"empty", {}},
        {"the first half", std::vector<char>(font.begin(), font.begin() + font.size() / 2)},
        {"the tables' header on garbage", headerOnGarbage},
        {"garbage", garbage},
        {"line metrics asking for a gigabyte", WithHugeLineMetrics(font)},
    };
    TScratchDir dir;
    int n = 0;
    for (const auto& c : cases) {
        const std::string file = dir.File("font" + std::to_string(n++) + ".ttf");
        std::ofstream(file, std::ios::binary).write(c.Bytes.data(), std::ssize(c.Bytes));
        TakeReportedErrors();
        NoteErrorFreeTick();
        EXPECT_FALSE(AddFontResource(file)) << c.What;
        EXPECT_EQ(
            TakeReportedErrors(),
            std::vector<std::string>{"Font " + file + " is damaged: the texts use another face"})
            << c.What;
        EXPECT_TRUE(
            std::filesystem::equivalent(ResolveFontFile("StarTrekGen HV BT", false, false), game))
            << c.What;
    }
    const std::string fifo = dir.File("fifo.ttf");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(AddFontResource(fifo)); // refused at once, not waited on
    EXPECT_EQ(TakeReportedErrors().size(), 1u);
    EXPECT_FALSE(AddFontResource(dir.File("missing.ttf")));
    EXPECT_TRUE(TakeReportedErrors().empty()); // no font is no fault
}

TEST_F(Text, MeasuresAs96DpiCanvas) {
    TSurface s(10, 10);
    TCanvas canvas(s);
    canvas.Font = Font("Arial", 12);
    // A 12-point face is 16 pixels to the em; Arial's ascent and descent make 18.
    EXPECT_EQ(canvas.TextHeight("H"), 18);
    EXPECT_EQ(canvas.TextHeight(""), 18);
    const int shortWidth = canvas.TextWidth("Nahr");
    const int longWidth = canvas.TextWidth("Nahr\xE1v\xE1m");
    EXPECT_GT(shortWidth, 20);
    EXPECT_GT(longWidth, shortWidth + 15);
    EXPECT_EQ(canvas.TextWidth(""), 0);
    canvas.Font.Style = fsBold;
    EXPECT_GT(canvas.TextWidth("Nahr\xE1v\xE1m"), longWidth);
    canvas.Font = Font("Arial", 24);
    EXPECT_NEAR(canvas.TextHeight("H"), 36, 1);
    EXPECT_NEAR(canvas.TextWidth("Nahr\xE1v\xE1m"), 2 * longWidth, 3);
}

TEST_F(Text, DrawsGlyphsInTheFontColourInsideTheTextBox) {
    TSurface s = FilledSurface(200, 40, 0x0842);
    TCanvas canvas(s);
    canvas.Font = Font("Arial", 12);
    canvas.Font.Color = RGB(255, 0, 0);
    canvas.TransparentBackground = true;
    canvas.TextOut(10, 5, "\x8Elu\x9Dou\xE8k\xFD");
    const int w = canvas.TextWidth("\x8Elu\x9Dou\xE8k\xFD");
    const int h = canvas.TextHeight("H");
    int full = 0;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) {
            const uint16_t p = s.Pixel(x, y);
            if (p == 0x0842) continue;
            EXPECT_TRUE(x >= 10 && x < 10 + w && y >= 5 && y < 5 + h) << x << "," << y;
            full += p == 0xF800;
        }
    EXPECT_GT(full, 30);

    // Opaque: the box behind the text takes the brush colour.
    canvas.TransparentBackground = false;
    canvas.Brush.Color = RGB(0, 0, 255);
    canvas.TextOut(150, 5, "i");
    EXPECT_EQ(s.Pixel(150, 5), 0x001F);
    // Clipped at every edge.
    for (TPoint at : {TPoint{-20, -10}, TPoint{190, 30}, TPoint{-5, 35}, TPoint{195, -15}})
        canvas.TextOut(at.X, at.Y, "W\xC8");
}

TEST_F(Text, CentredTextIsCentredInTheRectangle) {
    TSurface s = FilledSurface(300, 30, 0);
    TCanvas canvas(s);
    canvas.Font = Font("Arial", 14, fsBold);
    canvas.Font.Color = RGB(255, 255, 255);
    canvas.TransparentBackground = true;
    const std::string text = "Dal\x9A\xED";
    canvas.DrawTextCentered(text, Rect(50, 2, 250, 28));
    int left = 300, right = -1;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 300; ++x)
            if (s.Pixel(x, y) != 0) left = std::min(left, x), right = std::max(right, x);
    const int width = canvas.TextWidth(text);
    EXPECT_NEAR(left, 50 + (200 - width) / 2.0, 2);
    EXPECT_NEAR((left + right) / 2.0, 150, 3);
}

// Only TrueType and OpenType data reaches the font library: a damaged PostScript font of a few
// bytes made it ask for gigabytes.
TEST(FontCheck, DataOtherThanTrueTypeOrOpenTypeIsRefusedUnread) {
    const uint8_t postScript[] = {0x80, 0x01, 0x00, 0x18, 0x18, 0xf1, '%', '!', 'P', 'S', '-',
                                  'A',  'd',  'o',  'b',  'e',  'F',  'o', 'n', 't', 0,   0};
    EXPECT_FALSE(FontDataDrawsInk(postScript, sizeof postScript));
    const uint8_t truncatedTrueType[] = {0, 1, 0, 0, 0, 0};
    EXPECT_FALSE(FontDataDrawsInk(truncatedTrueType, sizeof truncatedTrueType));
    EXPECT_FALSE(FontDataDrawsInk(postScript, 0));
}
