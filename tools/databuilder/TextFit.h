// Whether texts fit where the game draws them, measured with the fonts the screen uses: menu
// captions in their buttons, text table lines in their tables, the program's own lines in
// their boxes. Each check raises an error that names the source file and the field.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/Canvas.h"

struct TMenuDef;
struct TMenuSource;
struct TTextSource;

// Registers the game's own font file, so that its face measures as on the screen. Until then a
// check that needs that face raises an error instead of measuring another font.
void UseGameFontFile(const std::string& fontFile);

int MeasuredWidth(const std::string& face, int size, TFontStyles style, const std::string& text);

// Every button's caption within its button less a rim, the caption within the menu's width.
void CheckMenuFits(const TMenuSource& menu);
// Where the program's texts came from, for the errors: by key and by item name (cp1250), and
// the source of all the others.
struct TTextOrigins {
    std::map<std::string, std::string> ByKey;
    std::map<std::string, std::string> ByName;
    std::string Fallback;
};
// The program's lines drawn in menus' buttons (its caption of the story's button, an item's
// figures), each within its button as the menu definition places it; texts and origins as for
// CheckGameTextFits.
void CheckButtonTextFits(const std::vector<TMenuSource>& menus,
                         const std::map<std::string, std::string>& texts,
                         const TTextOrigins& origins);
// Every line within the text area of the table that shows it ("Story", "Info", or a briefing),
// clear of the scroll buttons when the table needs them.
void CheckTableFits(const TTextSource& table);
// A word that picture of the list draws for param (UTF-8), within the room the picture leaves
// it; where names its source.
void CheckPictureTextFit(const std::string& list, const std::string& picture,
                         const std::string& param, const std::string& utf8,
                         const std::string& where);
// The program's lines with these texts (by key, cp1250; a key not given takes its Czech text)
// and item names, each in its box. An error names the origin of the line's item name, else of
// its first text that has one.
void CheckGameTextFits(const std::map<std::string, std::string>& texts,
                       const std::vector<std::string>& names, const TTextOrigins& origins);

// The room of a text as the translators' comments give it, from the tables the checks measure
// with: where the game shows it and how many pixels it has there.
// A program's text by key, each line that shows it ("" when none is measured); the menus give
// the buttons' widths.
std::string ProgramTextRoom(const std::string& key, const std::vector<TMenuSource>& menus);
// An item's name, in the lines that show item names.
std::string ItemNameRoom();
// A menu's heading (button -1) or a button's caption.
std::string MenuTextRoom(const TMenuDef& menu, int button);
// A line of a text table of so many lines.
std::string TableLineRoom(const std::string& table, size_t lines);
// A word a picture draws ("" when it is not measured).
std::string PictureTextRoom(const std::string& list, const std::string& picture,
                            const std::string& param);
