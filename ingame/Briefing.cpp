// The briefing screen: the current map's text, left by any button.
#include <string>

#include "app/Game.h"
#include "data/GameTexts.h"
#include "data/TextList.h"
#include "engine/Mission.h"
#include "ingame/IngameC.h"
#include "widgets/DXMenu.h"
#include "widgets/Panels.h"

namespace {

constexpr int32_t BriefingButtonTop = 437;

// The list must hold an item of this name. The result refers to the list's own table, so it is
// valid only as long as that item.
const TStr& TextTable(TTextList* list, const std::string& name) {
    return *list->Items->Find(name)->Strings;
}

} // namespace

void TIngame::EnterBriefing() {
    TDXTable* t = ReplacePanel<TDXTable>(BriefingTableBox);
    Menu->LoadDefinition(Game->FindMenu("OKBut"));
    // Caption and position are set after LoadDefinition so that they replace what the shared OKBut
    // definition brings.
    Menu->Buttons[1].Caption = GameText(TGameText::Next);
    Menu->Buttons[1].Top = BriefingButtonTop;
    t->LoadText(2);
    t->Fill(TextTable(CommonTexts, Mission->Map.TextName));
    Menu->Active = true;
}

void TIngame::DrawBriefing() {
    // The cast gives null for an empty panel or one of another type, and then only the menu is
    // drawn.
    if (auto* table = dynamic_cast<TDXTable*>(Panel.get())) table->Draw();
    Menu->Draw();
}

void TIngame::HandleBriefingMenu() {
    SetScreen(ScreenMain);
}
