#include "widgets/Tool.h"

TDXTool::TDXTool(TGAME* game, TRect bounds)
    : Game(game), Left(bounds.Left), Top(bounds.Top), Width(bounds.Right), Height(bounds.Bottom) {}

TDXTool::~TDXTool() {
    Game = nullptr;
}
