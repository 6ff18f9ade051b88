/*
 * Places a panel from its box; Game is borrowed, not freed.
 */
#include "widgets/Tool.h"

TDXTool::TDXTool(TGameBase* game, TPanelBox box)
    : Game(game), Left(box.Left), Top(box.Top), Width(box.Width), Height(box.Height) {}

TDXTool::~TDXTool() {
    Game = nullptr;
}
