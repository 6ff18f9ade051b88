// The actor base classes: every actor of the engine's table, the sprite with a picture, and the
// map-placed, animated decor with health from which the movers derive.
#pragma once
#include <cstdint>

class TEngine;
class TDXImageList;
class TPictureItem;

class TActor {
public:
    // Stores itself at the end of the engine's table; raises the list index error when the table
    // is full (nothing is stored then).
    explicit TActor(TEngine* engine);
    virtual ~TActor();
    TActor(const TActor&) = delete;
    TActor& operator=(const TActor&) = delete;

    virtual void Draw() {}
    virtual void Update() {}
    virtual void Hit(TActor* target) { (void)target; }

    int32_t X = 0;
    int32_t Y = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Index = -1; // the slot received at creation; not renumbered when the table closes up
    TEngine* Engine;

    bool IsBackGround() const { return FKind & KindBackGround; }
    bool IsDecor() const { return FKind & KindDecor; }
    bool IsBounce() const { return FKind & KindBounce; }
    // Decor that changes its position in its own Update (the player).
    bool IsWalker() const { return FKind & KindWalker; }

protected:
    enum : uint8_t { KindBackGround = 1, KindDecor = 2, KindBounce = 4, KindWalker = 8 };
    uint8_t FKind = 0;
};

class TActorSprite : public TActor {
public:
    using TActor::TActor;
    TPictureItem* Image = nullptr;
};

class TDecor : public TActorSprite {
public:
    explicit TDecor(TEngine* engine);

    void Draw() override;
    // Ignored once dying; 0 or less starts the dying strip.
    void SetHealth(int32_t value);

    int32_t TileX = 0;
    int32_t TileY = 0;
    int32_t ImageBase = 0; // +0 up, +1 right, +2 down, +3 left, +4 dying in AgentFrames
    int32_t Health = 0;
    int32_t FrameCount = 0;
    int32_t Frame = 0;
    int32_t AnimTimer = 0;
    uint8_t Alive = 1;
    uint8_t Finished = 0;
};

// A picture of a list by number; none for a missing list or number.
TPictureItem* PictureOf(TDXImageList* list, int64_t index);

// One frame of the shared animation stepping of a pattern strip; true when the strip has ended
// (the caller decides what follows).
bool StepAnimation(const TPictureItem& image, int32_t& frameCount, int32_t& frame,
                   int32_t& animTimer, int32_t animPeriod, int32_t frameTime);
