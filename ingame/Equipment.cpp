// The equipment screen: selecting kit and shop rows, selling and buying, faces, shop scrolling.
#include "ingame/IngameC.h"
#include "ingame/ItemRows.h"
#include "platform/Picture.h"
#include "platform/Sound.h"
#include "widgets/DXMenu.h"
#include "widgets/Panels.h"

namespace {

// Equipment buttons.
constexpr int32_t ButtonBack = 1;
constexpr int32_t ButtonEditName = 2;
constexpr int32_t ButtonPrevFace = 3;
constexpr int32_t ButtonNextFace = 4;
constexpr int32_t FirstItemButton = 5;
constexpr int32_t LastItemButton = 22;
constexpr int32_t ButtonPrevArmor = 23;
constexpr int32_t ButtonNextArmor = 24;
constexpr int32_t ButtonWeaponsUp = 25;
constexpr int32_t ButtonWeaponsDown = 26;

} // namespace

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
        if (ArmorIndex > 1 && ShopArmor(ArmorIndex - 1) != 0) --ArmorIndex;
        break;
    case ButtonNextArmor:
        if (ArmorIndex < ShopArmorRows && ShopArmor(ArmorIndex + 1) != 0) ++ArmorIndex;
        break;
    case ButtonWeaponsUp:
        if (WeaponTop > 1 && ShopWeapon(WeaponTop - 1) != 0) --WeaponTop;
        break;
    case ButtonWeaponsDown:
        if (WeaponTop + 3 <= ShopWeaponRows && ShopWeapon(WeaponTop + 3) != 0) ++WeaponTop;
        break;
    default:
        if (button >= FirstItemButton && button <= LastItemButton) {
            // The first click selects, the second on the same button trades.
            if (button == SelectedItem) {
                Trade();
            } else {
                SelectedItem = static_cast<uint8_t>(button);
            }
        }
        break;
    }
    Menu->Active = true;
    if (button < FirstItemButton || button > LastItemButton) SelectedItem = 0;
}

void TIngame::Trade() {
    TKit& kit = BaseData.Kit[Member];
    int32_t& money = BaseData.Money[Member];
    bool traded = false;
    switch (SelectedItem) {
    case 5:
        if (kit.Armor != 0) {
            money += ArmorOf(kit.Armor).Price;
            kit.Armor = 0;
            traded = true;
        }
        break;
    case 6:
    case 7:
    case 8: {
        int32_t& slot = kit.Weapons[SelectedItem - 5];
        if (slot != 0) {
            money += WeaponOf(slot).Price;
            slot = 0;
            traded = true;
        }
        break;
    }
    case 14: {
        const int32_t kind = ShopArmor(ArmorIndex);
        // An empty shop row has nothing to sell.
        if (kit.Armor == 0 && kind != 0 && ArmorOf(kind).Price <= money) {
            money -= ArmorOf(kind).Price;
            kit.Armor = ArmorOf(kind).ID;
            traded = true;
        }
        break;
    }
    case 15:
    case 16:
    case 17: {
        const int32_t kind = ShopWeapon(WeaponTop + SelectedItem - 15);
        int free = 0;
        for (int j = 1; j <= KitWeaponSlots && free == 0; ++j)
            if (kit.Weapons[j] == 0) free = j;
        if (free != 0 && kind != 0 && WeaponOf(kind).Price <= money) {
            money -= WeaponOf(kind).Price;
            kit.Weapons[free] = WeaponOf(kind).ID;
            traded = true;
        }
        break;
    }
    default:
        break;
    }
    if (traded) IGSounds->Find("BuySell").Play();
}
