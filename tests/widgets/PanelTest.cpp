/*
 * Drives tables, background snapshots and the edit field on a headless surface and judges them by
 * single pixels and by their public fields. Mouse input takes effect at the next Update, while the
 * edit field is sent its keys directly through KeyPress and KeyDown. What Draw measures (line
 * height, overflow, the longest text) feeds later calls, so many tests need a Draw before the step
 * they check. Expected colours come from the pictures of the fixture data.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/TextList.h"
#include "platform/Keys.h"
#include "platform/Mouse.h"
#include "platform/core/Errors.h"
#include "tests/widgets/WidgetTest.h"
#include "widgets/Panels.h"

namespace {

class PanelTest : public WidgetTest {
protected:
    // Blackens the surface, so that pixels of an earlier Draw cannot satisfy a later check.
    void Clear() { DxDraw.Surface.Fill(0); }
    // Compares in the surface's 16-bit format, so colours that differ only in the bits lost by the
    // conversion count as equal.
    bool Is(int x, int y, TColor c) const { return PixelAt(x, y) == Px(c); }
};

TEST_F(PanelTest, BoundsAreLeftTopWidthHeight) {
    // Four different values, so that two swapped fields cannot pass.
    TDXTool tool(Game, TPanelBox{170, 120, 300, 60});
    EXPECT_EQ(tool.Left, 170);
    EXPECT_EQ(tool.Top, 120);
    EXPECT_EQ(tool.Width, 300);
    EXPECT_EQ(tool.Height, 60);
    TDXTool* panel = new TDXTable(Game, StoryTableBox);
    EXPECT_NE(dynamic_cast<TDXTable*>(panel), nullptr);
    EXPECT_EQ(dynamic_cast<TDXBkg*>(panel), nullptr);
    delete panel; // through the base: the table's lines go with it (checked by the sanitizer)
}

// The scroll controls of the main menu's two tables, where their pictures and hot boxes lie.
TEST_F(PanelTest, ScrollControlsOfTheStoryAndInformationTables) {
    // Down and Up are the top left corners of 32 x 32 pictures; Track leaves out its right and
    // bottom edges, as the pixel checks below show.
    struct TCase {
        TPanelBox Box;
        uint8_t Kind;
        TPoint Down, Up;
        TRect Track;
    } cases[] = {
        {StoryTableBox, 1, {602, 412}, {602, 56}, Rect(608, 88, 628, 412)},
        {InfoTableBox, 0, {582, 422}, {582, 26}, Rect(588, 58, 608, 422)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.Kind));
        TDXTable table(Game, c.Box);
        table.LoadText(c.Kind);
        Clear();
        table.Draw(); // finds that the lines do not fit
        ASSERT_TRUE(table.Scrollable);
        // The Draw that discovers the overflow does not show the controls yet; they appear from
        // the next Draw on.
        EXPECT_FALSE(Is(c.Down.X, c.Down.Y, Fx::ScrollDown));
        Clear();
        table.Draw();
        EXPECT_TRUE(Is(c.Down.X, c.Down.Y, Fx::ScrollDown));
        EXPECT_TRUE(Is(c.Down.X + 31, c.Down.Y + 31, Fx::ScrollDown));
        EXPECT_FALSE(Is(c.Down.X - 1, c.Down.Y, Fx::ScrollDown));
        // At the first line there is nothing to scroll back to, so the upper control stays hidden.
        EXPECT_FALSE(Is(c.Up.X, c.Up.Y, Fx::ScrollUp));
        EXPECT_TRUE(Is(c.Track.Left, c.Track.Top, Fx::ScrollBar));
        EXPECT_TRUE(Is(c.Track.Right - 1, c.Track.Bottom - 1, Fx::ScrollBar));
        // A hundred pixels down the track the row is clear of both pictures: in the first case y
        // is 188, between 88 and 412.
        EXPECT_FALSE(Is(c.Track.Right, c.Track.Top + 100, Fx::ScrollBar));
        EXPECT_FALSE(Is(c.Track.Left - 1, c.Track.Top + 100, Fx::ScrollBar));

        // The hot box of "scrolldown": 32 x 32 from the picture's corner, right and bottom out.
        SimulateMouse({c.Down.X + 32, c.Down.Y + 31}, true);
        table.Update();
        EXPECT_EQ(table.TopLine, 0);
        // The last pixel inside the hot box, (633, 443) in the first case; one Update with the
        // button held scrolls one line.
        SimulateMouse({c.Down.X + 31, c.Down.Y + 31}, true);
        table.Update();
        EXPECT_EQ(table.TopLine, 1);
        // Pointing at the control without the button must not scroll.
        SimulateMouse({c.Down.X, c.Down.Y}, false);
        table.Update();
        EXPECT_EQ(table.TopLine, 1);
        Clear();
        table.Draw();
        EXPECT_TRUE(Is(c.Up.X, c.Up.Y, Fx::ScrollUp));
        // One row below the upper hot box, which ends at Up.Y + 31.
        SimulateMouse({c.Up.X, c.Up.Y + 32}, true);
        table.Update();
        EXPECT_EQ(table.TopLine, 1);
        SimulateMouse({c.Up.X, c.Up.Y}, true);
        table.Update();
        EXPECT_EQ(table.TopLine, 0);
        // The simulated mouse outlives this table, so the button is released before the next case.
        SimulateMouse({0, 0}, false);
    }
}

TEST_F(PanelTest, TwentyLinesInSixteenRows) {
    TStr text;
    for (int i = 0; i < 20; ++i)
        text.AddLine("line " + std::to_string(i));
    TDXTable table(Game, TPanelBox{0, 0, 600, 100});
    table.OuterPicture = table.InnerPicture = "";
    // Without a margin, sixteen line heights hold exactly sixteen rows.
    table.Margin = 0;
    table.Font.Size = 12;
    table.Fill(text);
    // Drawn once at a provisional height only to measure LineHeight, from which the real height is
    // then set.
    table.Draw();
    ASSERT_GT(table.LineHeight, 0);
    table.Height = 16 * table.LineHeight;
    // Filling again clears the Scrollable flag that the measuring Draw may have set.
    table.Fill(text);
    ASSERT_FALSE(table.Scrollable);
    // The 32-pixel pictures stand 6 pixels in from the edges, hence 38: downX is 600 - 38 = 562.
    const int downX = 600 - 38, downY = table.Height - 38, upY = 6;

    Clear();
    table.Draw();
    EXPECT_EQ(table.VisibleLines, 16);
    EXPECT_TRUE(table.Scrollable);
    EXPECT_FALSE(Is(downX, downY, Fx::ScrollDown));
    Clear();
    table.Draw();
    EXPECT_TRUE(Is(downX, downY, Fx::ScrollDown));
    EXPECT_FALSE(Is(downX, upY, Fx::ScrollUp));

    SimulateMouse({downX + 5, downY + 5}, true);
    // Six frames ask for two lines more than the 20 - 16 = 4 that can scroll, so the last two must
    // change nothing.
    for (int frame = 0; frame < 6; ++frame)
        table.Update();
    EXPECT_EQ(table.TopLine, 4); // stops where the last line is in the last row
    Clear();
    table.Draw();
    EXPECT_TRUE(Is(downX, upY, Fx::ScrollUp));
    EXPECT_FALSE(Is(downX, downY, Fx::ScrollDown));
    SimulateMouse({0, 0}, false);

    // Lines that fit: no controls, however often it is drawn; Fill clears the flag.
    TStr few;
    few.AddLine("one");
    table.Fill(few);
    table.Draw();
    table.Draw();
    EXPECT_FALSE(table.Scrollable);
    // A table without lines must survive a Draw as well.
    table.Fill(TStr{});
    table.Draw();
    EXPECT_TRUE(table.Lines.empty());
}

TEST_F(PanelTest, LoadTextOfAMissingTableFailsAfterTheLookIsSet) {
    TDXTable table(Game, FullScreenBox);
    // A marker line that shows whether the failed load touched the old text.
    table.Lines = {"kept"};
    // Kind 0 looks up the table "Info"; once it is gone, the lookup ends in the index -1 named in
    // the message.
    Game->CommonTexts->Items->Delete(Game->CommonTexts->Items->IndexOf("Info"));
    try {
        table.LoadText(0);
        FAIL() << "no error";
    } catch (const EGameError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (-1)");
    }
    EXPECT_EQ(table.Margin, 20);
    EXPECT_EQ(table.Font.Name, "Arial Black");
    EXPECT_EQ(table.Lines, std::vector<std::string>{"kept"});
}

TEST_F(PanelTest, BackgroundSnapshotRedrawsTheSurfaceAsItWas) {
    // 248 is 31 * 8, so it passes through a five-bit channel unchanged.
    DxDraw.Surface.Fill(RGB(0, 0, 248));
    DxDraw.Surface.FillRectAdd(Rect(100, 100, 200, 200), RGB(248, 0, 0));
    // The picture is taken on construction, so the surface must be painted before this line and
    // may be wiped after it.
    TDXBkg bkg(Game, FullScreenBox);
    DxDraw.Surface.Fill(0);
    bkg.Draw();
    EXPECT_EQ(PixelAt(0, 0), Px(RGB(0, 0, 248)));
    EXPECT_EQ(PixelAt(639, 479), Px(RGB(0, 0, 248)));
    // Inside the square the red was added to the blue, which gives (248, 0, 248).
    EXPECT_EQ(PixelAt(150, 150), Px(RGB(248, 0, 248)));
}

class EditTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        if (!Game) return;
        // Built after the base set-up, which fills in the game object that the constructor
        // receives.
        Edit = std::make_unique<TDXEdit>(Game, NameFieldBox);
    }
    // As a member of the derived class it is destroyed before the game object and display it was
    // built on.
    std::unique_ptr<TDXEdit> Edit;
};

TEST_F(EditTest, KeysEditTheTextAtTheCaret) {
    EXPECT_EQ(Edit->MaxLength, 0);
    Edit->StartEdit();
    Edit->KeyPress('A'); // nothing fits before the first Draw
    EXPECT_EQ(Edit->Text, "");
    Edit->Draw();
    ASSERT_GT(Edit->MaxLength, 10);

    // One key per step, either Typed or Key, with the state expected after it. The steps share one
    // field, so each starts from the result of the one before.
    struct TStep {
        char Typed;   // or 0
        uint16_t Key; // or 0
        const char* Text;
        // Counted from 1: with "AB" it runs from 1, before the A, to 3, after the B. Backspace at
        // 2 removes the A and leaves 1.
        int32_t Caret;
    } steps[] = {
        {'A', 0, "A", 2},
        {'B', 0, "AB", 3},
        {0, VK_LEFT, "AB", 2},
        {0, VK_BACK, "B", 1},
        {0, VK_BACK, "B", 1},
        {0, VK_LEFT, "B", 1},
        {0, VK_DELETE, "", 1},
        {0, VK_DELETE, "", 1},
        {0, VK_RIGHT, "", 1},
        {'a', 0, "a", 2},
        {'\x9A', 0, "a\x9A", 3}, // cp1250 s with caron
        {0, VK_LEFT, "a\x9A", 2},
        {'-', 0, "a-\x9A", 3},
        {0, VK_RIGHT, "a-\x9A", 4},
        {0, VK_RIGHT, "a-\x9A", 4},
        // Keys that type nothing insert nothing: no code of a key ever becomes a character.
        {0, VK_UP, "a-\x9A", 4},
        {0, VK_F1, "a-\x9A", 4},
        {0, 'Q', "a-\x9A", 4},
        {0, VK_SPACE, "a-\x9A", 4},
        {0, VK_TAB, "a-\x9A", 4},
        {0, VK_SHIFT, "a-\x9A", 4},
        {'\r', 0, "a-\x9A", 4},
        {'\b', 0, "a-\x9A", 4},
        {'\x7F', 0, "a-\x9A", 4},
        {' ', 0, "a-\x9A ", 5},
        // Home and End move the caret to either end and insert nothing.
        {0, VK_HOME, "a-\x9A ", 1},
        {0, VK_HOME, "a-\x9A ", 1},
        {'<', 0, "<a-\x9A ", 2},
        {0, VK_END, "<a-\x9A ", 6},
        {0, VK_END, "<a-\x9A ", 6},
        {'>', 0, "<a-\x9A >", 7},
        {0, VK_PRIOR, "<a-\x9A >", 7},
        {0, VK_INSERT, "<a-\x9A >", 7},
    };
    for (const TStep& s : steps) {
        if (s.Typed)
            Edit->KeyPress(s.Typed);
        else
            Edit->KeyDown(s.Key);
        // Stops at the first wrong step, since the later ones build on it.
        ASSERT_EQ(Edit->Text, s.Text) << int(s.Typed) << " " << s.Key;
        ASSERT_EQ(Edit->CaretPos, s.Caret) << int(s.Typed) << " " << s.Key;
    }
    // Return ends editing; the two keys after it must leave the text alone.
    Edit->KeyDown(VK_RETURN);
    EXPECT_FALSE(Edit->Editing);
    Edit->KeyPress('z');
    Edit->KeyDown(VK_BACK);
    EXPECT_EQ(Edit->Text, "<a-\x9A >");
    Edit->StartEdit();
    // Starting again keeps the text and puts the caret before its first character.
    EXPECT_EQ(Edit->CaretPos, 1);
    Edit->KeyPress('z');
    EXPECT_EQ(Edit->Text, "z<a-\x9A >");
}

TEST_F(EditTest, MaxLengthLimitsTheCaretAndTheText) {
    Edit->StartEdit();
    // Set by hand, as no Draw measures the field here. Position 5 is already refused, so "abcd"
    // cannot grow at its end; an insertion at 2 still makes five characters, and the next one is
    // refused.
    Edit->MaxLength = 5;
    Edit->Text = "abcd";
    Edit->CaretPos = 5;
    Edit->KeyPress('X');
    EXPECT_EQ(Edit->Text, "abcd");
    Edit->CaretPos = 2;
    Edit->KeyPress('X');
    EXPECT_EQ(Edit->Text, "aXbcd");
    EXPECT_EQ(Edit->CaretPos, 3);
    Edit->KeyPress('Y');
    EXPECT_EQ(Edit->Text, "aXbcd");
}

TEST_F(EditTest, ACaretBeyondTheTextIsSafe) {
    Edit->StartEdit();
    // Measures MaxLength, without which the 'c' typed at the end would be refused.
    Edit->Draw();
    Edit->Text = "ab";
    Edit->CaretPos = 9; // the owner shortened the text
    Edit->Draw();
    // Delete finds no character at 9, and Backspace only moves the caret to 8. The 'c' typed there
    // is appended to "ab" without a gap.
    Edit->KeyDown(VK_DELETE);
    Edit->KeyDown(VK_BACK);
    EXPECT_EQ(Edit->Text, "ab");
    EXPECT_EQ(Edit->CaretPos, 8);
    Edit->KeyPress('c');
    EXPECT_EQ(Edit->Text, "abc");
}

TEST_F(EditTest, DrawShowsTheFieldAndTheInnerPictureOnlyWhileEditing) {
    DxDraw.Surface.Fill(0);
    Edit->Text = "";
    Edit->Draw();
    EXPECT_TRUE(Is(171, 121, Fx::Banner));
    EXPECT_TRUE(Is(170 + 16, 120 + 16, Fx::Banner));
    Edit->StartEdit();
    // Drawn over the first image without clearing, so the inner picture has to cover the outer one
    // 16 pixels in.
    Edit->Draw();
    EXPECT_TRUE(Is(171, 121, Fx::Banner));
    EXPECT_TRUE(Is(170 + 16, 120 + 16, Fx::Console));
}

} // namespace
