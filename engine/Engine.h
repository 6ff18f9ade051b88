// The tactical engine: the actor table of a mission, the per-frame drawing and logic passes, and
// the mission start.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/MapGeometry.h"

class TIngame;
class TDXDraw;
class TDXInput;
class TDXImageList;
class TSurface;
class TActor;
class TDecor;
class THitIndex;
class TPictureItem;
class TRotationCache;

// The view size in tiles, set by the in-game layer: 9 x 7 wide, 5 x 7 narrow.
extern uint8_t ViewColumns;
extern uint8_t ViewRows;

inline constexpr int TileSize = 64;
inline constexpr int MaxActors = 4096;

// What the in-game object hands over when it creates its engine.
struct TEngineSetup {
    TDXDraw* DxDraw;
    TDXInput* DXInput;
    TDXImageList* Base;
    TDXImageList* AgentFrames;
    TDXImageList* GEImages;
    const uint8_t* Tiles;          // MapCells bytes, by CellOffset; none: all floor 0
    const uint16_t* GameFrameTime; // read at the start of every Draw; none: FrameTime stays
};

class TEngine {
public:
    TEngine(TIngame* ingame, const TEngineSetup& setup);
    ~TEngine();
    TEngine(const TEngine&) = delete;
    TEngine& operator=(const TEngine&) = delete;

    int32_t ActorCount() const { return FActorCount; }
    // None outside 0 .. ActorCount-1.
    TActor* GetActor(int slot) const;
    // Takes the actor out of the table; it stays valid until the running pass has ended.
    void RemoveActor(TActor* actor);
    void Draw();
    void Update();
    // Background, player and 610 enemies.
    void StartMission();

    bool Full() const { return FActorCount >= MaxActors; }
    // The actor in slot 1 that the view follows; none before the mission has started.
    TDecor* Player() const;
    // Tile number of a cell; false outside the map.
    bool TileAt(int x, int y, uint8_t& tile) const {
        if (!OnMap(x, y)) return false;
        tile = Tiles[CellOffset(x, y)];
        return true;
    }
    // Cells outside 1..70 count as walls, so nothing walks or flies off the map.
    bool IsWall(int x, int y) const {
        uint8_t tile;
        return !TileAt(x, y, tile) || tile >= FirstWallTile;
    }
    // The back surface, or none without a display.
    TSurface* Surface() const;
    // The decor actor that a projectile box at map pixel (x, y) overlaps, last in the table.
    TDecor* FindDecorAt(int32_t x, int32_t y);
    // Pattern 0 turned by angle about its top-left corner, placed at (x, y) on the back surface.
    void DrawRotated(const TPictureItem& picture, int x, int y, int angle);

private:
    int32_t FActorCount = 0;
    TActor* FActors[MaxActors] = {};

public:
    TIngame* Ingame;
    TDXImageList* Base;
    TDXImageList* AgentFrames;
    TDXImageList* GEImages;
    uint8_t Tiles[MapCells] = {};
    uint8_t ViewMode = 1;
    int32_t Step = 4;
    int32_t AnimPeriod = 150;
    int32_t FrameTime = 0;
    TDXDraw* DxDraw;
    TDXInput* DXInput;

private:
    friend class TActor;
    // Called by the actor's own constructor; false when the table is full.
    bool AddActor(TActor* actor);
    template <class F> void RunPass(F&& call);
    void ReleaseRemoved();

    const uint16_t* FGameFrameTime;
    bool FInPass = false;
    int32_t FPassSlot = 0;
    int32_t FPassEnd = 0;
    // Removed actors, freed once no pass can still be using them.
    std::vector<TActor*> FRemoved;
    std::unique_ptr<THitIndex> FHitIndex;
    std::unique_ptr<TRotationCache> FRotations;
};
