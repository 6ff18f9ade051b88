// The equipment screen: selecting kit and shop rows, selling and buying, faces, shop scrolling,
// and the member's name field, the only thing in a game that takes keys.
#include <string>
#include <vector>

#include "app/Game.h"
#include "data/GameTexts.h"
#include "ingame/IngameC.h"
#include "ingame/Items.h"
#include "platform/Display.h"
#include "platform/Picture.h"
#include "platform/Sound.h"
#include "widgets/DXMenu.h"
#include "widgets/Look.h"
#include "widgets/Panels.h"

namespace {

// Equipment buttons.
constexpr int32_t ButtonBack = 1;
constexpr int32_t ButtonEditName = 2;
constexpr int32_t ButtonPrevFace = 3;
constexpr int32_t ButtonNextFace = 4;
// The range 5 to 22 covers every button that can be selected, but only 5 to 8 and 14 to 17 have an
// item behind them. The others can be framed, yet show no figures and trade nothing.
constexpr int32_t FirstItemButton = 5;
constexpr int32_t LastItemButton = 22;
// Of the item buttons, these trade: the kit's armour, then weapon slot j at ButtonKitArmor + j;
// the shop's armour row, then its weapon rows from WeaponTop on.
constexpr int32_t ButtonKitArmor = 5;
constexpr int32_t ButtonShopArmor = 14;
constexpr int32_t ButtonShopWeapons = 15;
constexpr int32_t ShopWeaponRowsShown = 3;
constexpr int32_t ButtonPrevArmor = 23;
constexpr int32_t ButtonNextArmor = 24;
constexpr int32_t ButtonWeaponsUp = 25;
constexpr int32_t ButtonWeaponsDown = 26;

constexpr const char* FontFigures = "Arial CE";

// True for buttons 6 to 8, so the button less ButtonKitArmor is a kit slot from 1 to 3.
bool IsKitWeapon(int32_t button) {
    return button > ButtonKitArmor && button <= ButtonKitArmor + KitWeaponSlots;
}

bool IsShopWeapon(int32_t button) {
    return button >= ButtonShopWeapons && button < ButtonShopWeapons + ShopWeaponRowsShown;
}

} // namespace

// Replacing the panel frees the old one and makes a fresh field, filled from BaseData. Editing is
// cleared at the end, so the screen opens with the name at rest until ButtonEditName starts it.
void TIngame::EnterEquipment() {
    TDXEdit* e = ReplacePanel<TDXEdit>(NameFieldBox);
    e->StartEdit();
    Menu->LoadDefinition(Game->FindMenu("Equip"));
    e->Text = BaseData.MemberName[Member];
    e->FontName = Menu->CaptionFont.Name;
    e->Editing = false;
    Menu->Active = true;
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
    box.StretchDraw(surface, RectOf(FinanceStripBox), 0);
    box.StretchDraw(surface, RectOf(SelectedStripBox), 0);
    const TPictureItem& bar = CommonImages->Find("scrollbar");
    bar.StretchDraw(surface, Rect(477, 30, 497, 90), 0);
    bar.StretchDraw(surface, Rect(477, 140, 497, 400), 0);

    // Fetched even with nothing selected, because the name line below is written every time and
    // then takes the NoItem text.
    const TItemFigures figures = SelectedItemFigures();
    if (SelectedItem != 0) {
        DrawSelectionFrame(SelectedItem);
        canvas.Font.Name = FontFigures;
        canvas.Font.Size = 8;
        canvas.Font.Style = fsBold;
        canvas.Font.Color = Yellow;
        canvas.TransparentBackground = true;
        const TDXBut& b = Menu->Button(SelectedItem);
        for (size_t i = 0; i < figures.Lines.size(); ++i)
            canvas.TextOut(b.Left + ItemFiguresInset, b.Top + 52 + 15 * static_cast<int>(i),
                           figures.Lines[i]);
    }
    // This call also sets the font for the next line: it copies button 1's font over the yellow
    // figures font, and the name line then changes only the size. Swapping the two would change
    // how the name looks.
    DrawFinanceLine();
    canvas.Font.Size = 10;
    const std::string line = GameText(TGameText::Selected) + figures.Name;
    DrawCentredInStrip(231, line);
    DxDraw->ReleaseCanvas();

    // Armour shares the picture list with the weapons, so armour kind 1 takes picture 51. Item
    // pictures go straight to the surface, after the canvas has been released.
    if (kit.Armor != 0) DrawItemPicture(kit.Armor + ArmorPictureOffset, ButtonKitArmor);
    for (int j = 1; j <= KitWeaponSlots; ++j)
        if (kit.Weapons[j] != 0) DrawItemPicture(kit.Weapons[j], ButtonKitArmor + j);
    // The shop's armour row is drawn even when empty.
    DrawItemPicture(ShopArmor(ArmorIndex) + ArmorPictureOffset, ButtonShopArmor);
    // The three buttons are a window on the shop list: with WeaponTop 2 they show rows 2, 3 and 4.
    // ShopWeapon returns 0 past the last row, so the window needs no check of its own.
    for (int k = 0; k < ShopWeaponRowsShown; ++k) {
        const int32_t kind = ShopWeapon(WeaponTop + k);
        if (kind != 0) DrawItemPicture(kind, ButtonShopWeapons + k);
    }
}

TIngame::TItemFigures TIngame::SelectedItemFigures() const {
    // The item behind the selected button: the kit's or a shown shop row's.
    const TKit& kit = BaseData.Kit[Member];
    // -1 means that the button has no such item behind it, while 0 is an empty slot or row. An
    // empty slot therefore still shows row 0, with its "nil" name and zero figures, instead of the
    // NoItem text.
    int armor = -1;
    int weapon = -1;
    if (SelectedItem == ButtonKitArmor) armor = kit.Armor;
    if (IsKitWeapon(SelectedItem)) weapon = kit.Weapons[SelectedItem - ButtonKitArmor];
    if (SelectedItem == ButtonShopArmor) armor = ShopArmor(ArmorIndex);
    if (IsShopWeapon(SelectedItem))
        weapon = ShopWeapon(WeaponTop + SelectedItem - ButtonShopWeapons);
    if (armor >= 0) {
        const TArmor& a = ArmorOf(armor);
        return {ShownArmorName(armor),
                {GameText(TGameText::Protection) + std::to_string(a.Protection),
                 GameText(TGameText::Price) + std::to_string(a.Price)}};
    }
    if (weapon >= 0) {
        const TWeapon& w = WeaponOf(weapon);
        return {ShownWeaponName(weapon),
                {GameText(TGameText::Damage) + std::to_string(w.Damage),
                 GameText(TGameText::FireRate) + std::to_string(w.FireRate) +
                     GameText(TGameText::FireRateUnit),
                 GameText(TGameText::Price) + std::to_string(w.Price)}};
    }
    return {GameText(TGameText::NoItem), {}};
}

// The picture changes over the selected button only, since that is where another click trades.
void TIngame::UpdateEquipment() {
    if (SelectedItem != 0) UpdateCursorOver(SelectedItem, "curbuy");
}

TDXEdit* TIngame::NameField() const {
    if (Screen != ScreenEquipment) return nullptr;
    return dynamic_cast<TDXEdit*>(Panel.get());
}

void TIngame::EndNameEdit() {
    TDXEdit* field = NameField();
    if (field == nullptr || !field->Editing) return;
    field->Editing = false;
    BaseData.MemberName[Member] = field->Text;
}

void TIngame::KeyDown(uint16_t key, TShiftState shift) {
    (void)shift;
    // Null on every other screen, so keys pressed there are dropped.
    TDXEdit* field = NameField();
    if (field == nullptr) return;
    const bool wasEditing = field->Editing;
    field->KeyDown(key);
    // Enter ends editing inside the field; what was typed becomes the member's name.
    if (wasEditing && !field->Editing) BaseData.MemberName[Member] = field->Text;
}

// Characters change only the field's text. They reach BaseData when editing ends, through KeyDown
// or EndNameEdit.
void TIngame::KeyPress(char key) {
    if (TDXEdit* field = NameField()) field->KeyPress(key);
}

void TIngame::HandleEquipmentMenu(int32_t button) {
    // Any button but the name button ends editing; the typed name is kept before a screen change
    // can free the field.
    if (button != ButtonEditName) EndNameEdit();
    TBaseData& d = BaseData;
    switch (button) {
    case ButtonBack:
        SelectedItem = 0;
        SetScreen(ScreenMain);
        break;
    case ButtonEditName:
        if (TDXEdit* field = NameField()) field->StartEdit();
        break;
    case ButtonPrevFace:
        if (d.Face[Member] > 1) --d.Face[Member];
        break;
    case ButtonNextFace:
        if (d.Face[Member] < Faces->Count()) ++d.Face[Member];
        break;
    case ButtonPrevArmor:
        // Scrolling stops at the first empty row as well as at the list's ends. With armour in
        // rows 1 and 2 only, ArmorIndex moves between 1 and 2.
        if (ArmorIndex > 1 && ShopArmor(ArmorIndex - 1) != 0) --ArmorIndex;
        break;
    case ButtonNextArmor:
        if (ArmorIndex < ShopArmorRows && ShopArmor(ArmorIndex + 1) != 0) ++ArmorIndex;
        break;
    case ButtonWeaponsUp:
        if (WeaponTop > 1 && ShopWeapon(WeaponTop - 1) != 0) --WeaponTop;
        break;
    case ButtonWeaponsDown:
        // The row tested is the one that would come into view at the bottom. With weapons in rows
        // 1 to 4, WeaponTop goes from 1 to 2 and stops, as row 5 is empty; in a full list it stops
        // at 18.
        if (WeaponTop + ShopWeaponRowsShown <= ShopWeaponRows &&
            ShopWeapon(WeaponTop + ShopWeaponRowsShown) != 0)
            ++WeaponTop;
        break;
    default:
        if (button >= FirstItemButton && button <= LastItemButton) {
            // The first click selects, the second on the same button trades.
            if (button == SelectedItem) {
                // The selection stays after a trade, so each further click on the same shop weapon
                // buys another while a slot and the money last.
                Trade();
            } else {
                SelectedItem = static_cast<uint8_t>(button);
            }
        }
        break;
    }
    Menu->Active = true;
    // Scrolling changes the item behind a shop button, so the selection is dropped and the next
    // click there selects again before it can trade.
    if (button < FirstItemButton || button > LastItemButton) SelectedItem = 0;
}

// The selected button decides the deal: kit buttons sell, shop buttons buy. Selling pays the full
// price: from 820, selling armour 1 for 600 gives 1420, and buying armour 2 for 1300 leaves 120.
void TIngame::Trade() {
    TKit& kit = BaseData.Kit[Member];
    int32_t& money = BaseData.Money[Member];
    bool traded = false;
    if (SelectedItem == ButtonKitArmor) {
        if (kit.Armor != 0) {
            money += ArmorOf(kit.Armor).Price;
            kit.Armor = 0;
            traded = true;
        }
    } else if (IsKitWeapon(SelectedItem)) {
        int32_t& slot = kit.Weapons[SelectedItem - ButtonKitArmor];
        if (slot != 0) {
            money += WeaponOf(slot).Price;
            slot = 0;
            traded = true;
        }
    } else if (SelectedItem == ButtonShopArmor) {
        const int32_t kind = ShopArmor(ArmorIndex);
        // An empty shop row has nothing to sell.
        if (kit.Armor == 0 && kind != 0 && ArmorOf(kind).Price <= money) {
            // Worn armour is not exchanged; it has to be sold before another can be bought.
            money -= ArmorOf(kind).Price;
            kit.Armor = ArmorOf(kind).ID;
            traded = true;
        }
    } else if (IsShopWeapon(SelectedItem)) {
        const int32_t kind = ShopWeapon(WeaponTop + SelectedItem - ButtonShopWeapons);
        // Slots count from 1, so 0 can mean that none is free. The lowest empty slot is taken, so
        // a gap left by a sale is filled first.
        int free = 0;
        for (int j = 1; j <= KitWeaponSlots && free == 0; ++j)
            if (kit.Weapons[j] == 0) free = j;
        if (free != 0 && kind != 0 && WeaponOf(kind).Price <= money) {
            money -= WeaponOf(kind).Price;
            kit.Weapons[free] = WeaponOf(kind).ID;
            traded = true;
        }
    }
    // A refused deal changes nothing and stays silent.
    if (traded) IGSounds->Find("BuySell").Play();
}
