// The room texts have where the game draws them: a text table's lines the whole text area while
// every line has a row, less the scroll buttons' column once there are more lines than rows; a
// word drawn into a picture its letters and the spacing between them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/TextRender.h"
#include "tests/support/ErrorOf.h"
#include "tools/databuilder/TextFit.h"
#include "tools/databuilder/TextSource.h"
#include "widgets/Layout.h"
#include "widgets/TextLooks.h"

namespace {

void UseTheGamesFont() {
    ASSERT_TRUE(std::filesystem::exists("data/Font.ttf")) << "run in the output folder";
    UseGameFontFile("data/Font.ttf");
}

// The room the check names for a table of the information screen with this many lines, the
// last one far too wide.
int InfoRoomWithLines(int lines) {
    std::string text;
    for (int i = 1; i < lines; ++i)
        text += "x\n";
    text += std::string(100, 'W') + "\n";
    const std::string error =
        ErrorOf([&] { CheckTableFits(ParseTextSource(text, "Info", "Info.txt")); });
    const std::string marker = "room for ";
    const size_t at = error.find(marker);
    EXPECT_NE(at, std::string::npos) << error;
    return at == std::string::npos ? -1 : std::stoi(error.substr(at + marker.size()));
}

} // namespace

TEST(TableFit, TheScrollColumnIsTakenOnlyPastTheRowsTheTableShows) {
    UseTheGamesFont();
    const TTextLook& look = TextLooks[InfoLook];
    // The rows as the table lays them out: one "H" and a third apart, inside its margins.
    const int height = FontHeight(TFont{.Name = look.Face, .Size = look.Size, .Style = look.Style});
    const int rows = (InfoTableBox.Height - 2 * look.Margin) / (height + height / 3);
    ASSERT_GT(rows, 2);
    const int whole = InfoRoomWithLines(1);
    EXPECT_EQ(InfoRoomWithLines(rows), whole);
    EXPECT_EQ(InfoRoomWithLines(rows + 1), whole - ScrollColumn);
}

// The main menu's title is drawn 20 pixels high with 12 pixels between its letters, over a rule
// 392 pixels long: a word that fits only without the spacing is refused, at its spaced width.
TEST(PictureTextFit, ALetterSpacedWordIsMeasuredWithItsSpacing) {
    UseTheGamesFont();
    constexpr int Room = 392, Spacing = 12, PixelSize = 20;
    const auto plain = [](int letters) {
        // Points are 4/3 pixels, as the picture's text is drawn.
        return (MeasuredWidth("StarTrekGen HV BT", 3 * PixelSize, 0, std::string(letters, 'I')) +
                2) /
               4;
    };
    int letters = 1;
    while (plain(letters) + Spacing * letters <= Room)
        ++letters;
    ASSERT_LT(plain(letters), Room - Spacing) << "the word fits without its spacing too";
    const auto check = [](int n) {
        return ErrorOf([&] {
            CheckPictureTextFit("ng", "menubkg", "operation", std::string(n, 'I'), "x.po:7");
        });
    };
    EXPECT_EQ(check(letters - 1), "");
    EXPECT_NE(check(letters).find("is " + std::to_string(plain(letters) + Spacing * letters) +
                                  " pixels wide; it has room for 392"),
              std::string::npos)
        << check(letters);
}
