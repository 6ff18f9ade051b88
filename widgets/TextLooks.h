// The text tables' looks, shared by the table panel and the data builder, which measures every
// line against the room its table gives it (the places are in widgets/Layout.h).
#pragma once
#include <array>
#include <cstdint>

#include "platform/Types.h"

// The look of a text table: pictures, margin and font; and the table it shows.
struct TTextLook {
    const char* OuterPicture;
    const char* InnerPicture;
    int32_t Margin;
    const char* Face;
    int Size;
    TFontStyles Style;
    const char* Table;
};

inline constexpr uint8_t InfoLook = 0;
inline constexpr uint8_t StoryLook = 1;
inline constexpr uint8_t BriefingLook = 2;
// The briefing's lines are filled by the owner afterwards.
inline constexpr std::array<TTextLook, 3> TextLooks{{
    {"hull", "console", 20, "Arial Black", 12, fsItalic, "Info"},
    {"", "", 0, "Arial", 12, fsBold | fsItalic, "Story"},
    {"hull", "console", 50, "Arial", 12, fsBold | fsItalic, "Story"},
}};
