// The room a text table gives its lines: the whole text area while every line has a row, less
// the scroll buttons' column once there are more lines than rows.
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
    ASSERT_TRUE(std::filesystem::exists("data/Font.ttf")) << "run in the output folder";
    UseGameFontFile("data/Font.ttf");
    const TTextLook& look = TextLooks[InfoLook];
    // The rows as the table lays them out: one "H" and a third apart, inside its margins.
    const int height = FontHeight(TFont{.Name = look.Face, .Size = look.Size, .Style = look.Style});
    const int rows = (InfoTableBox.Height - 2 * look.Margin) / (height + height / 3);
    ASSERT_GT(rows, 2);
    const int whole = InfoRoomWithLines(1);
    EXPECT_EQ(InfoRoomWithLines(rows), whole);
    EXPECT_EQ(InfoRoomWithLines(rows + 1), whole - ScrollColumn);
}
