// The widgets alone over the small data folder written for the test: a headless display, the
// shared pictures, texts and menu definitions, and the part of the game object that the widgets
// read, with a menu showing the main definition. No game object: nothing of app/ is linked.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "data/MenuList.h"
#include "data/TextList.h"
#include "platform/Display.h"
#include "platform/ErrorReport.h"
#include "platform/Mouse.h"
#include "platform/Picture.h"
#include "platform/Sound.h"
#include "platform/Text.h"
#include "tests/support/FixtureData.h"
#include "tests/support/ScratchDir.h"
#include "widgets/DXMenu.h"
#include "widgets/GameBase.h"

class WidgetTest : public ::testing::Test {
protected:
    // The game's frame time, as the widgets see it once the game runs.
    static constexpr uint16_t GameFrameTime = 10;

    void SetUp() override {
        EnsureHeadless();
        TakeReportedErrors();
        WriteFixtureData(FFolder.Name());
        SimulateMouse({0, 0}, false);
        // As the form does: the display ready, the game's own faces known.
        DxDraw.Initialize();
        AddFontResource("data/Font.ttf");
        AddFontResource("data/PTSansNarrow-Bold.ttf");
        CommonImages.LoadFromFile("data/com.dgr");
        MenuList.LoadFromFile("data/menudef.dmn");
        CommonTexts.LoadFromFile("data/com.dtx");
        FGame.CommonImages = &CommonImages;
        FGame.MenuList = &MenuList;
        FGame.CommonTexts = &CommonTexts;
        FGame.DxDraw = &DxDraw;
        FGame.FrameTime = GameFrameTime;
        Menu = std::make_unique<TDXMenu>(Game, &DxDraw, &Sound, FGame);
        Menu->LoadDefinition(*MenuList.Items->Find("main")->Menu);
        Menu->Active = true;
    }
    void TearDown() override { SimulateMouse({0, 0}, false); }

    TPoint Centre(const TRect& r) const { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
    uint16_t PixelAt(int x, int y) const { return DxDraw.Surface.Pixel(x, y); }
    static uint16_t Px(TColor c) { return ColorToRGB565(c); }

private:
    TScratchDir FFolder{"widget-fixture"};
    TWorkingFolder FInFolder{FFolder.Path};
    TGameBase FGame;

protected:
    TDXDraw DxDraw{nullptr, 641, 481};
    TDXSound Sound;
    TDXImageList CommonImages;
    TMenuList MenuList;
    TTextList CommonTexts;
    TGameBase* Game = &FGame;
    std::unique_ptr<TDXMenu> Menu;
};
