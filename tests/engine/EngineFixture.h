// A small engine for the tests: handmade tile layer, pictures made in memory, a fixed frame time
// and the input state set driven by the test.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <memory>

#include "engine/Actor.h"
#include "engine/Background.h"
#include "engine/Bounce.h"
#include "engine/Engine.h"
#include "engine/Mover.h"
#include "engine/Random.h"
#include "platform/Display.h"
#include "platform/Input.h"
#include "platform/Picture.h"

// Pictures with one colour per pattern, so that a test can tell which pattern was drawn.
inline TColor PatternColor(int picture, int pattern) {
    return RGB(40 + picture * 9 % 200, 30 + pattern * 60, 100 + picture % 7 * 20);
}

inline void AddPicture(TDXImageList& list, int width, int height, int patternWidth) {
    auto item = std::make_unique<TPictureItem>();
    item->PatternWidth = patternWidth;
    item->PatternHeight = height;
    item->Transparent = false;
    item->Picture.SetSize(width, height);
    const int picture = list.Count();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            item->Picture.SetPixel(x, y, ColorToRGB565(PatternColor(picture, x / patternWidth)));
    list.Add(std::move(item));
}

class EngineTest : public ::testing::Test {
protected:
    static constexpr int Start = 37;
    static constexpr int Origin = Start * TileSize; // map pixel of the player's start cell

    TDXImageList Base;
    TDXImageList Agents;
    TDXImageList Guns;
    TDXInput Input;
    uint16_t GameFrameTime = 20;
    std::array<uint8_t, MapCells> Tiles{};
    std::unique_ptr<TDXDraw> Display;
    std::unique_ptr<TEngine> Engine;

    void SetUp() override {
        ViewColumns = 9;
        ViewRows = 7;
        ResetRandom();
        // Tiles 0 .. 100: floor 0, wall top 99, wall 100; the rest tiny.
        for (int i = 0; i <= 100; ++i) {
            const int side = i == 0 || i >= 99 ? TileSize : 1;
            AddPicture(Base, side, side, side);
        }
        // The player's and enemies' set: four facings of 4 patterns and a dying strip of 3.
        for (int i = 0; i < 4; ++i)
            AddPicture(Agents, 4 * TileSize, TileSize, TileSize);
        AddPicture(Agents, 3 * TileSize, TileSize, TileSize);
        // Flight pictures 20 .. 40 and the explosion strip 41 of 3 patterns.
        for (int i = 0; i <= 40; ++i) {
            if (i < 20)
                AddPicture(Guns, 1, 1, 1);
            else
                AddPicture(Guns, 16, 8, 16);
        }
        AddPicture(Guns, 3 * 32, 32, 32);
    }

    void Wall(int x, int y) { Tiles[(x - 1) * MapSize + (y - 1)] = FirstWallTile; }

    TEngine& MakeEngine(bool withDisplay = false) {
        if (withDisplay) Display = std::make_unique<TDXDraw>(nullptr, 641, 481);
        const TEngineSetup setup{Display.get(), &Input,       &Base,         &Agents,
                                 &Guns,         Tiles.data(), &GameFrameTime};
        Engine = std::make_unique<TEngine>(nullptr, setup);
        Engine->FrameTime = GameFrameTime;
        return *Engine;
    }

    // Background and player as the mission start makes them, without the enemies.
    TPlayer& MakeSmallMission(bool withDisplay = false) {
        TEngine& engine = MakeEngine(withDisplay);
        new TBackGround(&engine, Rect(0, 0, 400, 400));
        auto* player = new TPlayer(&engine);
        player->TileX = Start;
        player->TileY = Start;
        player->SetImageBase(0);
        player->Weapon = WeaponTable[7];
        return *player;
    }

    TEnemy& AddEnemy(int tileX, int tileY) {
        auto* enemy = new TEnemy(Engine.get());
        enemy->Image = Agents.ItemOrNull(0);
        enemy->TileX = tileX;
        enemy->TileY = tileY;
        enemy->SetHealth(20);
        return *enemy;
    }

    void Hold(std::initializer_list<TDXInputState> states) {
        Input.States.reset();
        for (TDXInputState s : states)
            Input.States.set(s);
    }

    // One frame as the game runs it: drawing first, then the logic.
    void Tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            Engine->Draw();
            Engine->Update();
        }
    }

    TBounce* LastBounce() const {
        TActor* last = Engine->GetActor(Engine->ActorCount() - 1);
        return last && last->IsBounce() ? static_cast<TBounce*>(last) : nullptr;
    }
};
