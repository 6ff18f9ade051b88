// The research screen: the entry's estimated figures, and completing research into the shop.
#include <cmath>
#include <string>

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

// These numbers must match the buttons of the "Research" menu definition. ButtonEntry also places
// the selection frame, the cursor and the item picture.
constexpr int32_t ButtonBack = 1;
constexpr int32_t ButtonEntry = 2;
constexpr int32_t ButtonPrevEntry = 3;
constexpr int32_t ButtonNextEntry = 4;

constexpr const char* FontResearch = "Arial CE";

// The shown range runs from 60 % to 140 % of the true figure, the same every time.
std::string Estimate(int32_t value) {
    // Dividing by 100.0 keeps the fraction, which an integer division would lose. A value of 33
    // gives 19.8 and 46.2, shown as "20 - 46".
    const long low = std::lround(value / 100.0 * 60.0);
    const long high = std::lround(value / 100.0 * 140.0);
    return std::to_string(low) + " - " + std::to_string(high);
}

} // namespace

void TIngame::EnterResearch() {
    // The table must be in place before ShowResearch, which fills the current panel and returns
    // without a word if that is no TDXTable.
    ReplacePanel<TDXTable>(ResearchTableBox);
    ShowResearch();
    Menu->LoadDefinition(Game->FindMenu("Research"));
    Menu->Active = true;
}

void TIngame::DrawResearch() {
    TSurface& surface = DxDraw->Surface;
    IGImages->Find("equipbkg").Draw(surface, 0, 0, 0);
    Menu->Draw();
    if (auto* table = dynamic_cast<TDXTable*>(Panel.get())) table->Draw();
    CommonImages->Find("menu").StretchDraw(surface, Rect(190, 180, 450, 220), 0);
    CommonImages->Find("scrollbar").StretchDraw(surface, Rect(185, 70, 205, 130), 0);
    if (ResearchSelected) DrawSelectionFrame(ButtonEntry);
    DrawFinanceLine();
    DxDraw->ReleaseCanvas();

    const TResearchEntry& e = Research[ResearchIndex];
    // -1 means no picture. Armour and weapons share GEImages, with armour numbers shifted by
    // ArmorPictureOffset; an entry of another kind leaves the button without an image.
    int picture = -1;
    if (e.Kind == ResearchArmor) picture = e.Value + ArmorPictureOffset;
    if (e.Kind == ResearchWeapon) picture = e.Value;
    if (picture >= 0) {
        const TDXBut& b = Menu->Button(ButtonEntry);
        // The picture is stretched to 128 by 70 inside the button. For a button at 100, 50 it
        // covers 101, 65 to 229, 135.
        GEImages->Items(picture).StretchDraw(
            surface, Rect(b.Left + 1, b.Top + 15, b.Left + 129, b.Top + 85), 0);
    }
}

void TIngame::UpdateResearch() {
    if (ResearchSelected) UpdateCursorOver(ButtonEntry, "curres");
}

// Rebuilds the table from ResearchIndex, so it must be called after each change of the index.
// Price and protection or damage appear as ranges, the research cost as the exact number. An entry
// of another kind leaves the table empty.
void TIngame::ShowResearch() {
    auto* table = dynamic_cast<TDXTable*>(Panel.get());
    if (table == nullptr) return;
    table->Lines.clear();
    table->Font.Color = Yellow;
    table->Font.Size = 10;
    table->Font.Name = FontResearch;
    const TResearchEntry& e = Research[ResearchIndex];
    if (e.Kind == ResearchArmor) {
        const TArmor& a = ArmorOf(e.Value);
        table->Lines.push_back(ShownArmorName(e.Value));
        table->Lines.push_back(GameText(TGameText::ExpectedProtection) + Estimate(a.Protection));
        table->Lines.push_back(GameText(TGameText::ExpectedPrice) + Estimate(a.Price));
        table->Lines.push_back(GameText(TGameText::ResearchCost) + std::to_string(a.ResearchCost));
    } else if (e.Kind == ResearchWeapon) {
        const TWeapon& w = WeaponOf(e.Value);
        table->Lines.push_back(ShownWeaponName(e.Value));
        table->Lines.push_back(GameText(TGameText::ExpectedDamage) + Estimate(w.Damage));
        table->Lines.push_back(GameText(TGameText::ExpectedPrice) + Estimate(w.Price));
        table->Lines.push_back(GameText(TGameText::ResearchCost) + std::to_string(w.ResearchCost));
    }
}

// The entry button works in two steps: the first click selects, the next ones complete. Leaving or
// changing the entry clears the selection, so a click never completes an entry that was not
// selected first.
void TIngame::HandleResearchMenu(int32_t button) {
    switch (button) {
    case ButtonBack:
        ResearchSelected = false;
        SetScreen(ScreenMain);
        break;
    case ButtonEntry:
        if (!ResearchSelected) {
            ResearchSelected = true;
        } else {
            // Completing costs nothing and keeps the entry: each further click adds another copy.
            const TResearchEntry& e = Research[ResearchIndex];
            // Points at the first shop row holding 0, which marks it empty; rows count from 1.
            // With rows 1 and 2 taken and 3 empty, the loop stops at row 3. In a full shop it
            // stays null, and the click changes nothing and plays no sound.
            int32_t* free = nullptr;
            if (e.Kind == ResearchArmor) {
                for (int i = 1; i <= ShopArmorRows && free == nullptr; ++i)
                    if (ShopArmors[i] == 0) free = &ShopArmors[i];
            } else if (e.Kind == ResearchWeapon) {
                for (int i = 1; i <= ShopWeaponRows && free == nullptr; ++i)
                    if (ShopWeapons[i] == 0) free = &ShopWeapons[i];
            }
            if (free != nullptr) {
                *free = e.Value;
                IGSounds->Find("research").Play();
            }
        }
        break;
    case ButtonPrevEntry:
        ResearchSelected = false;
        if (ResearchIndex > 1) --ResearchIndex;
        ShowResearch();
        break;
    case ButtonNextEntry:
        ResearchSelected = false;
        // The bound is tested first, so the entry after the last is never read. An entry with
        // Value 0 ends the list early.
        if (ResearchIndex < ResearchEntries && Research[ResearchIndex + 1].Value != 0)
            ++ResearchIndex;
        ShowResearch();
        break;
    default:
        break;
    }
    Menu->Active = true;
}
