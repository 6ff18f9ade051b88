// The base's main screen: the way to every other screen, to the mission and out of the game.
#include "app/Game.h"
#include "ingame/IngameC.h"
#include "platform/Display.h"
#include "platform/Picture.h"
#include "widgets/DXMenu.h"

void TIngame::EnterMain() {
    ComposeMainBackground();
    ShowOverComposedBackground("IngameMain");
}

void TIngame::ComposeMainBackground() {
    TSurface& surface = DxDraw->Surface;
    IGImages->Find("mainbkg").Draw(surface, 0, 0, 0);
    surface.FillRectAdd(Rect(0, 0, 170, 480), RGB(95, 95, 0));
    surface.FillRectAdd(Rect(470, 0, 640, 480), RGB(95, 95, 0));
    const TPictureItem& title = IGImages->Find("Kelvora");
    title.Draw(surface, 35, 325, 0);
    title.Draw(surface, 505, 75, 0);
}

void TIngame::DrawMain() {
    DrawComposedBackground();
    Menu->Draw();
}

void TIngame::HandleMainMenu(int32_t button) {
    switch (button) {
    case BaseStartMission:
        SetScreen(ScreenMission);
        break;
    case BaseBriefing:
        SetScreen(ScreenBriefing);
        break;
    case BaseEquipment:
        SetScreen(ScreenEquipment);
        break;
    case BaseResearch:
        SetScreen(ScreenResearch);
        break;
    case BaseOptions:
        SetScreen(ScreenOptions);
        break;
    case BaseLeaveGame:
        // Frees this object: nothing of it may be touched afterwards.
        Game->EndGame();
        return;
    default:
        Menu->Active = true;
        break;
    }
}
