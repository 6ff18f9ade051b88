/*
 * Writes a small set of data files, made of one-colour pictures, plain menus and numbered text
 * lines, for tests to load in place of the built game data. WriteFixtureData builds the records in
 * memory with the local helpers and saves them in the data folder under the given directory. The
 * menus refer to their pictures by name, so the names set in Menu must match those stored in
 * com.dgr. Apart from that, the built data can be looked for and the application started without a
 * display.
 */
#include "tests/support/FixtureData.h"

#include <filesystem>

#include "data/MenuList.h"
#include "data/TextList.h"
#include "platform/Application.h"
#include "platform/PictureFile.h"
#include "platform/Sound.h"
#include "widgets/MenuDef.h"

namespace fs = std::filesystem;

namespace {

// Every pixel gets alpha 255; transparency is carried only by the record's flag, not by the image.
TPictureRecord Solid(const std::string& name, int w, int h, TColor c, bool transparent = false) {
    TRgbaImage img;
    img.Width = w;
    img.Height = h;
    // The cast comes first so that the whole product is computed as size_t; 640 x 480 gives
    // 1228800 bytes.
    img.Rgba.resize(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < img.Rgba.size(); i += 4) {
        img.Rgba[i] = static_cast<uint8_t>(GetRValue(c));
        img.Rgba[i + 1] = static_cast<uint8_t>(GetGValue(c));
        img.Rgba[i + 2] = static_cast<uint8_t>(GetBValue(c));
        img.Rgba[i + 3] = 255;
    }
    TPictureRecord r;
    r.Name = name;
    r.Transparent = transparent;
    r.Data = EncodePng(img);
    return r;
}

TMenuDef Menu(int left, int top, int width, int height, int buttons, int buttonTop, int pitch) {
    TMenuDef d;
    d.Left = left;
    d.Top = top;
    d.Width = width;
    d.Height = height;
    d.MenuBackName = "menu";
    // The literal is split because a hex escape takes in all hex digits after it, and the d would
    // count as one.
    d.MenuCap = "Nab\xED"
                "dka";
    d.FntName = "Arial";
    d.FntSize = 14;
    d.FntColor = RGB(255, 255, 0);
    d.ButtonCount = buttons;
    for (int k = 0; k < buttons; ++k) {
        TButtonDef& b = d.Buttons[k];
        b.Left = 10;
        // Buttons are pitch apart and 4 shorter, which leaves a gap: 11 buttons from 30 at pitch
        // 28 end at 310 + 24 = 334, inside a menu 360 high.
        b.Top = buttonTop + pitch * k;
        b.Width = width - 20;
        b.Height = pitch - 4;
        b.DefIm = "btn";
        b.MouseIm = "btnover";
        b.ClckIm = "btndown";
        b.Caption = "Tla\xE8\xEDtko " + std::to_string(k + 1);
        b.Name = "b" + std::to_string(k + 1);
        b.FntName = "Arial";
        b.FntSize = 10;
        b.FntColor = RGB(255, 255, 255);
    }
    return d;
}

void AddMenu(TMenuList& list, const std::string& name, const TMenuDef& def) {
    TMenuCollectionItem* item = list.Items->Add();
    item->SetName(name);
    item->Menu->Size = MenuRecordSize;
    item->Menu->Data = EncodeMenuRecord(def);
}

void AddText(TTextList& list, const std::string& name, int lines) {
    TTextCollectionItem* item = list.Items->Add();
    item->SetName(name);
    // The d and e are escapes too, since as plain letters they would extend the escape before
    // them.
    for (int i = 0; i < lines; ++i)
        item->Strings->AddLine(name + " \xF8\xE1\x64\x65k " + std::to_string(i));
}

} // namespace

void WriteFixtureData(const std::string& folder) {
    const std::string data = folder + "/data";
    fs::create_directories(data);
    WritePictureFile(
        data + "/com.dgr",
        {Solid("menu", 64, 32, Fx::Banner), Solid("hull", 32, 32, Fx::Hull),
         Solid("console", 32, 32, Fx::Console), Solid("scrollbar", 20, 32, Fx::ScrollBar),
         Solid("scrollup", 32, 32, Fx::ScrollUp), Solid("scrolldown", 32, 32, Fx::ScrollDown),
         Solid("logo", 64, 64, Fx::Logo), Solid("curdef", 16, 16, Fx::Cursor, true),
         Solid("curbuy", 96, 32, Fx::Cursor, true), Solid("btn", 16, 16, Fx::Btn),
         Solid("btnover", 16, 16, Fx::BtnOver), Solid("btndown", 16, 16, Fx::BtnDown)});
    WritePictureFile(data + "/ng.dgr", {Solid("menubkg", 640, 480, Fx::MenuBkg),
                                        Solid("storybkg", 640, 480, Fx::StoryBkg)});
    WriteSoundFile(data + "/com.dsn", {});

    TMenuList menus;
    AddMenu(menus, "main", Menu(200, 100, 240, 300, 4, 40, 60));
    AddMenu(menus, "newgame", Menu(200, 100, 240, 300, 3, 40, 60));
    AddMenu(menus, "loadgame", Menu(200, 60, 240, 360, 11, 30, 28));
    AddMenu(menus, "info", Menu(10, 100, 220, 200, 2, 40, 60));
    AddMenu(menus, "okbut", Menu(250, 0, 140, 480, 1, 10, 40));
    menus.SaveToFile(data + "/menudef.dmn", "MENUDEF");

    TTextList texts;
    AddText(texts, "Info", Fx::InfoLines);
    AddText(texts, "Story", Fx::StoryLines);
    texts.SaveToFile(data + "/com.dtx", "COM");
}

// Looks relative to the working directory and checks existence only, not content; the first
// missing file gives false.
bool HaveBuiltData() {
    for (const char* file :
         {"com.dgr", "ng.dgr", "ig.dgr", "agents.dgr", "base.dgr", "guns.dgr", "faces.dgr",
          "com.dsn", "ig.dsn", "menudef.dmn", "com.dtx", "maps.dma"})
        if (!fs::exists(std::string("data/") + file)) return false;
    return true;
}

// The static flag lets each test call this first: after the first call in a process it does
// nothing.
void EnsureHeadless() {
    static bool initialized = false;
    if (!initialized) {
        Application::Initialize(true);
        SetSleepEnabled(false);
        initialized = true;
    }
}
