// The panel kinds: the scrolling text table, the background snapshot and the one-line edit field.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Canvas.h"
#include "platform/DIB.h"
#include "widgets/TextLooks.h"
#include "widgets/Tool.h"

class TStr;

class TDXTable : public TDXTool {
public:
    TDXTable(TGameBase* game, TPanelBox box);
    ~TDXTable() override;

    std::vector<std::string> Lines;
    std::string InnerPicture = "console";
    std::string OuterPicture = "hull";
    int32_t Margin = TableMargin;
    TFont Font;
    int32_t VisibleLines = 0; // recomputed by every Draw
    int32_t TopLine = 0;
    int32_t LineHeight = 0; // recomputed by every Draw
    bool Scrollable = false;

    // kind 0 information, 1 story, 2 briefing look; shows the matching table of CommonTexts.
    void LoadText(uint8_t kind);
    void Fill(const TStr& table);
    // Never clears Scrollable; only Fill does.
    void SetTopLine(int32_t n);
    void Draw();
    // Scrolls one line a frame while the left button is held on a scroll control.
    void Update();
};

class TDXBkg : public TDXTool {
public:
    // Takes the copy of the back surface under the box, when the display can draw.
    TDXBkg(TGameBase* game, TPanelBox box);
    ~TDXBkg() override;

    TDIB Snapshot;

    void Draw();
};

class TDXEdit : public TDXTool {
public:
    TDXEdit(TGameBase* game, TPanelBox box);
    ~TDXEdit() override;

    std::string OuterPicture = "menu";
    std::string InnerPicture = "console";
    int32_t Margin = NameFieldMargin;
    int32_t CaretPos = 1; // 1-based; the next character goes in before this position
    std::string Text;     // cp1250
    bool Editing = false;
    std::string FontName = "Arial";
    TColor EditColor = RGB(255, 0, 255);
    TColor TextColor = RGB(255, 0, 0);
    int32_t FontSize = 14;
    int32_t MaxLength = 0; // recomputed by every Draw; 0 accepts nothing

    void StartEdit();
    void Draw();
    // Editing keys: Backspace, Delete, Left, Right, Home, End, Enter. Keys that type text arrive by
    // KeyPress.
    void KeyDown(uint16_t key);
    // A typed character in cp1250; control characters insert nothing.
    void KeyPress(char key);
};
