/*
 * Registers each actor in its engine's table and carries a map-placed sprite from animation to
 * removal. SetHealth switches a decor to its dying strip, Draw steps that strip through
 * StepAnimation, and once it has ended Draw takes the actor out of the table. A removed actor can
 * still finish its Draw, because the engine frees it only after the pass.
 */
#include "engine/Actor.h"

#include <climits>

#include "engine/Engine.h"
#include "platform/Display.h"
#include "platform/Picture.h"
#include "platform/core/Errors.h"

TActor::TActor(TEngine* engine) : Engine(engine) {
    if (engine && !engine->AddActor(this)) {
        Engine = nullptr;
        RaiseError(FormatMessage(SListIndexError, MaxActors));
    }
}

TActor::~TActor() {
    Engine = nullptr;
}

TDecor::TDecor(TEngine* engine) : TActorSprite(engine) {
    FKind |= KindDecor;
}

void TDecor::SetHealth(int32_t value) {
    if (Alive != 1 || Finished != 0) return;
    Health = value;
    if (value <= 0) {
        Alive = 0;
        // The sum is made in 64 bits so that a large ImageBase cannot wrap; with ImageBase 8 the
        // dying strip is picture 12.
        Image = PictureOf(Engine ? Engine->AgentFrames : nullptr, int64_t{ImageBase} + 4);
        AnimTimer = 0;
        Frame = 0;
    }
}

void TDecor::Draw() {
    if (!Engine) return;
    if (!Image) {
        // Without a dying picture there is no strip to wait for: the actor leaves at once.
        if (Alive == 0) {
            Finished = 1;
            Engine->RemoveActor(this);
        }
        return;
    }
    const TDecor* p = Engine->Player();
    if (!p) return;
    const int c = ViewColumns / 2;
    const int r = ViewRows / 2;
    if (TileX < p->TileX - c - 2 || TileX > p->TileX + c + 2 || TileY < p->TileY - r - 2 ||
        TileY > p->TileY + r + 2)
        return;
    // With 9 columns c is 4, so a decor on the player's tile with equal offsets lands at 4 * 64 =
    // 256.
    const int sx = (TileX - p->TileX + c) * TileSize + X - p->X;
    const int sy = (TileY - p->TileY + r) * TileSize + Y - p->Y;
    if (StepAnimation(*Image, FrameCount, Frame, AnimTimer, Engine->AnimPeriod,
                      Engine->FrameTime)) {
        Frame = 0;
        if (Alive == 0 && Finished == 0) Finished = 1;
    }
    if (Alive == 0 && Finished == 1) Engine->RemoveActor(this);
    if (TSurface* surface = Engine->Surface()) Image->Draw(*surface, sx, sy, Frame);
}

TPictureItem* PictureOf(TDXImageList* list, int64_t index) {
    if (!list || index < 0 || index > INT_MAX) return nullptr;
    return list->ItemOrNull(static_cast<int>(index));
}

bool StepAnimation(const TPictureItem& image, int32_t& frameCount, int32_t& frame,
                   int32_t& animTimer, int32_t animPeriod, int32_t frameTime) {
    const int patternWidth = image.EffectivePatternWidth();
    frameCount = patternWidth > 0 ? image.Width() / patternWidth : 0;
    if (animTimer < 0) animTimer = 0;
    // The advance comes on the call after the period is reached: with period 150 and frame time
    // 50, three calls fill the timer and the fourth steps the frame.
    if (animTimer < animPeriod) {
        animTimer += frameTime;
        return false;
    }
    animTimer = 0;
    if (frame < frameCount - 1) {
        ++frame;
        return false;
    }
    return true;
}
