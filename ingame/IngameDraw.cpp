// Drawing of the base: the dispatch to the screen shown and the pieces several screens share.
// The main and options backgrounds are composed once and then restored every frame from the
// background panel.
#include <array>
#include <string>

#include "data/GameTexts.h"
#include "engine/Engine.h"
#include "ingame/IngameC.h"
#include "platform/Display.h"
#include "platform/Picture.h"
#include "widgets/DXMenu.h"
#include "widgets/Look.h"
#include "widgets/Panels.h"

namespace {

// The centre strip of the equipment and research screens that the finance and name lines share.

} // namespace

void TIngame::Draw() {
    // A panel of another kind than the screen expects (a screen change that failed half-way)
    // is skipped rather than drawn as the wrong kind.
    switch (Screen) {
    case ScreenBriefing:
        DrawBriefing();
        break;
    case ScreenMain:
        DrawMain();
        break;
    case ScreenEquipment:
        DrawEquipment();
        break;
    case ScreenResearch:
        DrawResearch();
        break;
    case ScreenMission:
        Engine->Draw();
        break;
    case ScreenOptions:
        DrawOptions();
        break;
    default:
        break;
    }
}

void TIngame::DrawComposedBackground() {
    if (auto* bkg = dynamic_cast<TDXBkg*>(Panel.get())) bkg->Draw();
}

void TIngame::DrawSelectionFrame(int button) {
    const TDXBut& b = Menu->Button(button);
    TCanvas& canvas = DxDraw->Canvas;
    canvas.Pen.Color = Red;
    canvas.Pen.Width = 3;
    canvas.Brush.Style = TBrushStyle::bsClear;
    const std::array<TPoint, 4> corners{
        TPoint{b.Left - 3, b.Top - 3}, TPoint{b.Left + b.Width, b.Top - 3},
        TPoint{b.Left + b.Width, b.Top + b.Height}, TPoint{b.Left - 3, b.Top + b.Height}};
    canvas.Polygon(corners);
}

void TIngame::DrawCentredInStrip(int y, const std::string& text) {
    TCanvas& canvas = DxDraw->Canvas;
    // The strips share their column.
    canvas.TextOut(FinanceStripBox.Left + (FinanceStripBox.Width - canvas.TextWidth(text)) / 2, y,
                   text);
}

void TIngame::DrawFinanceLine() {
    TCanvas& canvas = DxDraw->Canvas;
    canvas.Font = Menu->Button(1).Font;
    canvas.Font.Size = 12;
    canvas.TransparentBackground = true;
    DrawCentredInStrip(189, GameText(TGameText::Finance) + std::to_string(BaseData.Money[Member]) +
                                GameText(TGameText::MoneyUnit));
}

void TIngame::DrawItemPicture(int pictureIndex, int button) {
    const TDXBut& b = Menu->Button(button);
    GEImages->Items(pictureIndex)
        .StretchDraw(DxDraw->Surface, Rect(b.Left + 10, b.Top + 3, b.Left + 120, b.Top + 53), 0);
}
