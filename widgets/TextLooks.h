// The text tables' looks and places, shared by the table panel and the data builder, which
// measures every line against the room its table gives it.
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

// Where the text tables are shown, as the panels take them: left, top, width, height.
inline constexpr TRect InfoTableBounds{240, 0, 400, 480};
inline constexpr TRect StoryTableBounds{30, 50, 610, 400};
inline constexpr TRect BriefingTableBounds{0, 0, 640, 480};
inline constexpr TRect ResearchTableBounds{210, 45, 380, 110};
// The scroll buttons' column at the right of a table's text area.
inline constexpr int32_t ScrollColumn = 38;
