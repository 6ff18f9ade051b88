// The tile map under the actors: drawn first in every drawing pass, with the wall tops drawn
// after all other actors so that they cover whoever stands just above a wall.
#pragma once
#include "engine/Actor.h"
#include "platform/Types.h"

inline constexpr int WallTopPicture = 99;
inline constexpr TColor OffMapColor = RGB(0, 0, 0);

class TBackGround : public TActor {
public:
    // The rectangle is kept in the actor's fields; drawing always covers the view.
    TBackGround(TEngine* engine, const TRect& rect);
    void Draw() override;
    void DrawWallTops();
};
