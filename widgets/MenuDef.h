// The menu definition record: 7448 bytes, little-endian, cp1250 text fields.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

inline constexpr int MenuRecordSize = 7448;
inline constexpr int MenuButtonRecordSize = 236;
inline constexpr int MenuButtonsOffset = 368;
inline constexpr int MaxMenuButtons = 30;

using TMenuRecordBytes = std::array<uint8_t, MenuRecordSize>;

struct TButtonDef {
    int32_t Left = 0; // relative to the menu's Left
    int32_t Top = 0;  // relative to the menu's Top
    int32_t Width = 0;
    int32_t Height = 0;
    std::string DefIm;   // 21
    std::string MouseIm; // 21
    std::string ClckIm;  // 21
    std::string MouseSn; // 21
    std::string ClcSn;   // 21
    std::string Caption; // 41
    std::string Name;    // 21
    std::string FntName; // 41
    int32_t FntSize = 0;
    int32_t FntColor = 0;
};

// The decoded record. Text fields end at their first 0 byte or fill their field.
struct TMenuDef {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    std::string MenuBackName; // 21
    std::string MenuCap;      // 41
    std::string FntName;      // 41
    int32_t FntSize = 0;
    int32_t FntColor = 0;
    int32_t ButtonCount = 0;                          // as stored; the widget clamps it to 0..30
    std::array<TButtonDef, MaxMenuButtons> Buttons{}; // Buttons[0] is button 1
};

// What a definition may ask for. Fonts far above any menu's cost memory for every caption drawn
// in them, and boxes far off the screen show nothing.
inline constexpr int32_t MaxMenuFontPoints = 100;
inline constexpr int32_t MenuReach = 4096; // pixels from the screen's origin, either way

TMenuDef DecodeMenuRecord(const TMenuRecordBytes& bytes);
// The buttons in use: the record has room for 30, a count outside 0..30 is taken as the nearest.
inline int ButtonsInUse(const TMenuDef& def) {
    return std::clamp(def.ButtonCount, 0, MaxMenuButtons);
}
// The first thing the definition asks beyond those bounds ("a caption font of 5000 points"),
// or "" when it asks nothing beyond them. Only the buttons in use count.
std::string MenuDefinitionExcess(const TMenuDef& def);
// The inverse, for the data tool and test fixtures: texts longer than their field are cut.
TMenuRecordBytes EncodeMenuRecord(const TMenuDef& def);
