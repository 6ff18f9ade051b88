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

namespace {

// Whether a tile lies more than half + 2 tiles from the centre tile: 1 or 0, for combining
// without a branch.
unsigned Outside(int32_t tile, int32_t centre, int half) {
    const int64_t low = int64_t{centre} - half - 2;
    return static_cast<uint64_t>(int64_t{tile} - low) >
           static_cast<uint64_t>(2 * int64_t{half} + 4);
}

} // namespace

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
    // Both sides of both axes in one test: the actors lie all around the view, so a branch for
    // each side went the other way about every second actor.
    if ((Outside(TileX, p->TileX, c) | Outside(TileY, p->TileY, r)) != 0) return;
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
    frameCount = image.PatternColumns();
    if (animTimer < 0) animTimer = 0;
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
