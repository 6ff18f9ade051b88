// Where the panels and banners lie on the 640 x 480 back surface: read by the screens that place
// them and by the data builder, which measures every text against the room its box gives it.
#pragma once
#include <cstdint>

#include "platform/Types.h"

// A panel's place: its left and top edge and its size, in back-surface pixels.
struct TPanelBox {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};

// The rectangle a box covers, for drawing.
constexpr TRect RectOf(TPanelBox box) {
    return TRect{box.Left, box.Top, box.Left + box.Width, box.Top + box.Height};
}

inline constexpr TPanelBox FullScreenBox{0, 0, 640, 480};
// The text tables: information, story, mission briefing and the research entry.
inline constexpr TPanelBox InfoTableBox{240, 0, 400, 480};
inline constexpr TPanelBox StoryTableBox{30, 50, 610, 400};
inline constexpr TPanelBox BriefingTableBox = FullScreenBox;
inline constexpr TPanelBox ResearchTableBox{210, 45, 380, 110};
// The scroll buttons' column at the right of a table's text area.
inline constexpr int32_t ScrollColumn = 38;
// The member's name field of the equipment screen, its text kept this far from either side.
inline constexpr TPanelBox NameFieldBox{170, 120, 300, 60};
inline constexpr int32_t NameFieldMargin = 15;
// The equipment screen's strips in one column: the finance line over the selected item's name.
inline constexpr TPanelBox FinanceStripBox{190, 180, 260, 40};
inline constexpr TPanelBox SelectedStripBox{190, 220, 260, 40};
// The options screen's group headings.
inline constexpr TPanelBox SpeedGroupBox{40, 255, 173, 30};
inline constexpr TPanelBox VolumeGroupBox{453, 255, 152, 30};
inline constexpr TPanelBox DisplayGroupBox{40, 350, 173, 30};
// The loading and closing banners, in the middle of the screen.
inline constexpr TPanelBox BannerBox{150, 200, 340, 80};
// The plaque the banners and the group headings stretch over their box (com/menu.svg): the arms
// of its corner brackets stand 5 of its 256 pixels in from either side, and a text keeps this
// far clear of them.
inline constexpr int32_t PlaquePictureWidth = 256;
inline constexpr int32_t PlaqueBracketArm = 5;
inline constexpr int32_t PlaqueTextRim = 6;
// The room a plaque this wide leaves its text.
constexpr int32_t PlaqueTextRoom(int32_t width) {
    const int32_t arm = (PlaqueBracketArm * width + PlaquePictureWidth - 1) / PlaquePictureWidth;
    return width - 2 * (arm + PlaqueTextRim);
}
// The banner of a text this wide: BannerBox, or for a text its room does not hold, as much
// wider about its centre as the text needs, at most the screen's width.
constexpr TPanelBox BannerBoxFor(int32_t textWidth) {
    TPanelBox box = BannerBox;
    while (PlaqueTextRoom(box.Width) < textWidth && box.Left > 0) {
        --box.Left;
        box.Width += 2;
    }
    return box;
}
// The selected item's figures inside its button: from this far in, one line under another.
inline constexpr int32_t ItemFiguresInset = 5;
// A text table's frame: its text area lies this far inside the box.
inline constexpr int32_t TableMargin = 10;
// The options screen's rows: a label from its group's left edge, its value right-aligned here.
inline constexpr int32_t SpeedValueRight = 170;
inline constexpr int32_t VolumeValueRight = 565;
inline constexpr int32_t DisplayValueRight = 190;

// A line of text: where it starts and how wide it may get.
struct TTextLine {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
};

// The overlays over every screen: the frame rate and the actor count at the left, the full-screen
// hint from the middle, each this far from the screen's edge and from the next text.
inline constexpr int32_t OverlayMargin = 5;
inline constexpr int32_t FullScreenHintLeft = 305;
inline constexpr TTextLine FrameRateOverlayLine{OverlayMargin, OverlayMargin,
                                                FullScreenHintLeft - 2 * OverlayMargin};
inline constexpr TTextLine ActorCountOverlayLine{OverlayMargin, 45,
                                                 FullScreenBox.Width - 2 * OverlayMargin};
inline constexpr TTextLine FullScreenHintLine{
    FullScreenHintLeft, OverlayMargin, FullScreenBox.Width - FullScreenHintLeft - OverlayMargin};
