// Drawing of the base screens; the main and options backgrounds are composed once and then
// restored every frame from the background panel.
#include <array>
#include <string>

#include "engine/Engine.h"
#include "ingame/IngameC.h"
#include "ingame/ItemRows.h"
#include "platform/Display.h"
#include "platform/Picture.h"
#include "widgets/DXMenu.h"
#include "widgets/Panels.h"

namespace {

constexpr const char* FontFigures = "Arial CE";
constexpr const char* FontOptions = "Arial Black";
constexpr const char* LabelProtection = "Ochrana: ";
constexpr const char* LabelDamage = "\xDA\xE8innost: ";
constexpr const char* LabelFireRate = "Kadence: ";
constexpr const char* UnitFireRate = " ran/s";
constexpr const char* LabelPrice = "Cena: ";
constexpr const char* LabelFinance = "FINANCE:  ";
constexpr const char* UnitMoney = " Cr";
constexpr const char* LabelSelected = "Vybran\xE9:  ";
constexpr const char* NoItem = "nil";

// Armour pictures follow the weapon pictures in the gun list.
constexpr int ArmorPictureOffset = 50;

// The centre strip of the equipment and research screens that the finance and name lines share.
constexpr int StripLeft = 190;
constexpr int StripWidth = 260;

const TColor Red = RGB(255, 0, 0);
const TColor Yellow = RGB(255, 255, 0);
const TColor White = RGB(255, 255, 255);

int CentredInStrip(TCanvas& canvas, const std::string& text) {
    return StripLeft + (StripWidth - canvas.TextWidth(text)) / 2;
}

void TextRightAligned(TCanvas& canvas, int right, int y, const std::string& text) {
    canvas.TextOut(right - canvas.TextWidth(text), y, text);
}

const char* BoolText(bool value) {
    return value ? "true" : "false";
}

} // namespace

void TIngame::ComposeMainBackground() {
    TSurface& surface = DxDraw->Surface;
    IGImages->Find("mainbkg").Draw(surface, 0, 0, 0);
    surface.FillRectAdd(Rect(0, 0, 170, 480), RGB(95, 95, 0));
    surface.FillRectAdd(Rect(470, 0, 640, 480), RGB(95, 95, 0));
    const TPictureItem& title = IGImages->Find("Kelvora");
    title.Draw(surface, 35, 325, 0);
    title.Draw(surface, 505, 75, 0);
}

void TIngame::Draw() {
    // A panel of another kind than the screen expects (a screen change that failed half-way)
    // is skipped rather than drawn as the wrong kind.
    switch (Screen) {
    case ScreenBriefing:
        if (auto* table = dynamic_cast<TDXTable*>(Panel.get())) table->Draw();
        Menu->Draw();
        break;
    case ScreenMain:
        if (auto* bkg = dynamic_cast<TDXBkg*>(Panel.get())) bkg->Draw();
        Menu->Draw();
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

void TIngame::DrawFinanceLine() {
    TCanvas& canvas = DxDraw->Canvas;
    canvas.Font = Menu->Button(1).Font;
    canvas.Font.Size = 12;
    canvas.TransparentBackground = true;
    const std::string text = LabelFinance + std::to_string(BaseData.Money[Member]) + UnitMoney;
    canvas.TextOut(CentredInStrip(canvas, text), 189, text);
}

void TIngame::DrawItemPicture(int pictureIndex, int button) {
    const TDXBut& b = Menu->Button(button);
    GEImages->Items(pictureIndex)
        .StretchDraw(DxDraw->Surface, Rect(b.Left + 10, b.Top + 3, b.Left + 120, b.Top + 53), 0);
}

void TIngame::DrawEquipment() {
    TSurface& surface = DxDraw->Surface;
    TCanvas& canvas = DxDraw->Canvas;
    const TKit& kit = BaseData.Kit[Member];

    IGImages->Find("equipbkg").Draw(surface, 0, 0, 0);
    Menu->Draw();
    if (auto* field = dynamic_cast<TDXEdit*>(Panel.get())) field->Draw();
    Faces->Find(std::to_string(BaseData.Face[Member]))
        .StretchDraw(surface, Rect(270, 5, 380, 115), 0);
    IGImages->Find("sell").StretchDraw(surface, Rect(165, 10, 215, 110), 0);
    IGImages->Find("buy").StretchDraw(surface, Rect(425, 10, 475, 110), 0);
    const TPictureItem& box = CommonImages->Find("menu");
    box.StretchDraw(surface, Rect(190, 180, 450, 220), 0);
    box.StretchDraw(surface, Rect(190, 220, 450, 260), 0);
    const TPictureItem& bar = CommonImages->Find("scrollbar");
    bar.StretchDraw(surface, Rect(477, 30, 497, 90), 0);
    bar.StretchDraw(surface, Rect(477, 140, 497, 400), 0);

    // The item behind the selected button: kit slots 5..8, the shop rows 14..17.
    std::string name = NoItem;
    if (SelectedItem != 0) {
        DrawSelectionFrame(SelectedItem);
        canvas.Font.Name = FontFigures;
        canvas.Font.Size = 8;
        canvas.Font.Style = fsBold;
        canvas.Font.Color = Yellow;
        canvas.TransparentBackground = true;
        const TDXBut& b = Menu->Button(SelectedItem);
        const int x = b.Left + 5;
        int armor = -1;
        int weapon = -1;
        if (SelectedItem == 5) armor = kit.Armor;
        if (SelectedItem >= 6 && SelectedItem <= 8) weapon = kit.Weapons[SelectedItem - 5];
        if (SelectedItem == 14) armor = ShopArmor(ArmorIndex);
        if (SelectedItem >= 15 && SelectedItem <= 17)
            weapon = ShopWeapon(WeaponTop + SelectedItem - 15);
        if (armor >= 0) {
            const TArmor& a = ArmorOf(armor);
            canvas.TextOut(x, b.Top + 52, LabelProtection + std::to_string(a.Protection));
            canvas.TextOut(x, b.Top + 67, LabelPrice + std::to_string(a.Price));
            name = a.Name;
        } else if (weapon >= 0) {
            const TWeapon& w = WeaponOf(weapon);
            canvas.TextOut(x, b.Top + 52, LabelDamage + std::to_string(w.Damage));
            canvas.TextOut(x, b.Top + 67,
                           LabelFireRate + std::to_string(w.FireRate) + UnitFireRate);
            canvas.TextOut(x, b.Top + 82, LabelPrice + std::to_string(w.Price));
            name = WeaponName(w);
        }
    }
    DrawFinanceLine();
    canvas.Font.Size = 10;
    const std::string line = LabelSelected + name;
    canvas.TextOut(CentredInStrip(canvas, line), 231, line);
    DxDraw->ReleaseCanvas();

    if (kit.Armor != 0) DrawItemPicture(kit.Armor + ArmorPictureOffset, 5);
    for (int j = 1; j <= KitWeaponSlots; ++j)
        if (kit.Weapons[j] != 0) DrawItemPicture(kit.Weapons[j], 5 + j);
    // The shop's armour row is drawn even when empty.
    DrawItemPicture(ShopArmor(ArmorIndex) + ArmorPictureOffset, 14);
    for (int k = 0; k <= 2; ++k) {
        const int32_t kind = ShopWeapon(WeaponTop + k);
        if (kind != 0) DrawItemPicture(kind, 15 + k);
    }
}

void TIngame::DrawResearch() {
    TSurface& surface = DxDraw->Surface;
    IGImages->Find("equipbkg").Draw(surface, 0, 0, 0);
    Menu->Draw();
    if (auto* table = dynamic_cast<TDXTable*>(Panel.get())) table->Draw();
    CommonImages->Find("menu").StretchDraw(surface, Rect(190, 180, 450, 220), 0);
    CommonImages->Find("scrollbar").StretchDraw(surface, Rect(185, 70, 205, 130), 0);
    if (ResearchSelected) DrawSelectionFrame(2);
    DrawFinanceLine();
    DxDraw->ReleaseCanvas();

    const TResearchEntry& e = Research[ResearchIndex];
    int picture = -1;
    if (e.Kind == ResearchArmor) picture = e.Value + ArmorPictureOffset;
    if (e.Kind == ResearchWeapon) picture = e.Value;
    if (picture >= 0) {
        const TDXBut& b = Menu->Button(2);
        GEImages->Items(picture).StretchDraw(
            surface, Rect(b.Left + 1, b.Top + 15, b.Left + 129, b.Top + 85), 0);
    }
}

void TIngame::DrawOptions() {
    if (auto* bkg = dynamic_cast<TDXBkg*>(Panel.get())) bkg->Draw();
    TCanvas& canvas = DxDraw->Canvas;
    canvas.Font.Name = FontOptions;
    canvas.Font.Style = fsItalic;
    canvas.Font.Color = Red;
    canvas.Font.Size = 12;
    canvas.TransparentBackground = true;
    canvas.TextOut(40, 290, "Pohyb");
    canvas.TextOut(40, 310, "Animace");
    canvas.TextOut(40, 385, "Akcelerace");
    canvas.TextOut(40, 405, "FullScreen");
    canvas.TextOut(40, 425, "FPS");
    canvas.TextOut(453, 290, "Zvuk");
    canvas.TextOut(453, 310, "Midi");

    canvas.Font.Style = fsBold;
    canvas.Font.Color = White;
    canvas.Font.Size = 14;
    TextRightAligned(canvas, 170, 288, std::to_string(Options.MoveLevel));
    TextRightAligned(canvas, 170, 308, std::to_string(Options.AnimLevel));
    TextRightAligned(canvas, 565, 288, std::to_string(Options.WaveLevel));
    TextRightAligned(canvas, 565, 308, std::to_string(Options.MidiLevel));

    canvas.Font.Size = 12;
    canvas.Font.Style = 0;
    TextRightAligned(canvas, 190, 385, BoolText(Options.Acceleration));
    TextRightAligned(canvas, 190, 405, BoolText(Options.FullScreen));
    TextRightAligned(canvas, 190, 425, BoolText(Options.ShowFrameRate));
    DxDraw->ReleaseCanvas();

    Menu->Draw();
}
