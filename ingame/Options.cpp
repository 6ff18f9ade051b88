// The options screen: speed levels and display switches on the working copy of the settings.
#include <string>

#include "app/Draw.h"
#include "app/Game.h"
#include "app/Main.h"
#include "data/GameTexts.h"
#include "ingame/IngameC.h"
#include "platform/Display.h"
#include "platform/Picture.h"
#include "widgets/DXMenu.h"
#include "widgets/Look.h"

namespace {

constexpr const char* FontOptions = "Arial Black";
const TColor White = RGB(255, 255, 255);

// Both ends are included, so a level takes eleven values, 0 to 10. LevelDown and LevelUp stop at
// these ends instead of wrapping round.
constexpr int32_t LevelMin = 0;
constexpr int32_t LevelMax = 10;

void LevelDown(int32_t& level) {
    if (level > LevelMin) --level;
}

void LevelUp(int32_t& level) {
    if (level < LevelMax) ++level;
}

// The start is found by subtracting the text's width: with right at 200 and a text 16 wide,
// drawing begins at 184. The width is measured in the canvas's current font, so name, size and
// style must be set before the call.
void TextRightAligned(TCanvas& canvas, int right, int y, const std::string& text) {
    canvas.TextOut(right - canvas.TextWidth(text), y, text);
}

const std::string& BoolText(bool value) {
    return GameText(value ? TGameText::On : TGameText::Off);
}

} // namespace

void TIngame::EnterOptions() {
    ComposeOptionsBackground();
    ShowOverComposedBackground("Opt");
}

// Holds the parts that no setting changes. DrawOptions starts from this picture and adds the
// labels and current values on top.
void TIngame::ComposeOptionsBackground() {
    TSurface& surface = DxDraw->Surface;
    IGImages->Find("optbkg").Draw(surface, 0, 0, 0);
    // The fill adds its colour instead of covering: red stays as the picture has it, green and
    // blue rise, and the background still shows through.
    surface.FillRectAdd(Rect(30, 250, 223, 450), RGB(0, 95, 95));
    surface.FillRectAdd(Rect(443, 250, 615, 450), RGB(0, 95, 95));
    const TPictureItem& box = CommonImages->Find("menu");
    DrawMessageBox(DxDraw, RectOf(SpeedGroupBox), GameText(TGameText::SpeedGroup), box, TitleFace,
                   Yellow, 14);
    DrawMessageBox(DxDraw, RectOf(VolumeGroupBox), GameText(TGameText::VolumeGroup), box, TitleFace,
                   Yellow, 14);
    DrawMessageBox(DxDraw, RectOf(DisplayGroupBox), GameText(TGameText::DisplayGroup), box,
                   TitleFace, Yellow, 14);
}

// Values come from Options, the working copy, so a click shows at once although Game->Settings may
// still hold the old value.
void TIngame::DrawOptions() {
    DrawComposedBackground();
    TCanvas& canvas = DxDraw->Canvas;
    canvas.Font.Name = FontOptions;
    canvas.Font.Style = fsItalic;
    canvas.Font.Color = Red;
    canvas.Font.Size = 12;
    canvas.TransparentBackground = true;
    canvas.TextOut(SpeedGroupBox.Left, 290, GameText(TGameText::Movement));
    canvas.TextOut(SpeedGroupBox.Left, 310, GameText(TGameText::Animation));
    canvas.TextOut(DisplayGroupBox.Left, 385, GameText(TGameText::Acceleration));
    canvas.TextOut(DisplayGroupBox.Left, 405, GameText(TGameText::FullScreen));
    canvas.TextOut(DisplayGroupBox.Left, 425, GameText(TGameText::FrameRate));
    canvas.TextOut(VolumeGroupBox.Left, 290, GameText(TGameText::Sound));
    canvas.TextOut(VolumeGroupBox.Left, 310, GameText(TGameText::Music));

    canvas.Font.Style = fsBold;
    canvas.Font.Color = White;
    canvas.Font.Size = 14;
    // The size 14 numbers start two pixels above their size 12 labels, 288 against 290.
    TextRightAligned(canvas, SpeedValueRight, 288, std::to_string(Options.MoveLevel));
    TextRightAligned(canvas, SpeedValueRight, 308, std::to_string(Options.AnimLevel));
    TextRightAligned(canvas, VolumeValueRight, 288, std::to_string(Options.WaveLevel));
    TextRightAligned(canvas, VolumeValueRight, 308, std::to_string(Options.MidiLevel));

    canvas.Font.Size = 12;
    // Style 0 drops the bold left from the numbers. The switch texts have the size of their labels
    // and so share their rows exactly.
    canvas.Font.Style = 0;
    TextRightAligned(canvas, DisplayValueRight, 385, BoolText(Options.Acceleration));
    TextRightAligned(canvas, DisplayValueRight, 405, BoolText(Options.FullScreen));
    TextRightAligned(canvas, DisplayValueRight, 425, BoolText(Options.ShowFrameRate));
    DxDraw->ReleaseCanvas();

    Menu->Draw();
}

void TIngame::HandleOptionsMenu(int32_t button) {
    switch (button) {
    case OptionsBack:
        // Copied before saving, so the new settings hold for this run even when the file cannot be
        // written.
        Game->Settings = Options;
        // A settings file that cannot be written is reported, but the player still gets back to
        // the base: otherwise the options menu stays pressed and dead.
        try {
            Game->SaveSettings();
        } catch (...) {
            SetScreen(ScreenMain);
            throw;
        }
        SetScreen(ScreenMain);
        break;
    case OptionsMoveDown:
        LevelDown(Options.MoveLevel);
        break;
    case OptionsMoveUp:
        LevelUp(Options.MoveLevel);
        break;
    case OptionsAnimDown:
        LevelDown(Options.AnimLevel);
        break;
    case OptionsAnimUp:
        LevelUp(Options.AnimLevel);
        break;
    case OptionsAcceleration:
        Options.Acceleration = !Options.Acceleration;
        if (Options.Acceleration) {
            // Only the doHardware bit changes and the other display options are kept. Initialize
            // follows the change, as it has to see the new flag.
            DxDraw->Options |= doHardware;
        } else {
            DxDraw->Options &= ~doHardware;
        }
        DxDraw->Initialize();
        break;
    case OptionsFullScreen:
        // The shown value and the display's mode flip separately, as with Alt+Enter.
        Options.FullScreen = !Options.FullScreen;
        Game->Form->ToggleFullScreen();
        break;
    case OptionsFrameRate:
        Options.ShowFrameRate = !Options.ShowFrameRate;
        // The frame-rate overlay follows at once; the file is written only on leaving.
        Game->Settings = Options;
        break;
    default:
        break;
    }
    // Reached after every button that does not throw, unknown ones included, so that the menu
    // takes the next click.
    Menu->Active = true;
}
