#include "tools/databuilder/TextFit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "data/GameTexts.h"
#include "platform/Text.h"
#include "platform/TextRender.h"
#include "platform/core/CodePage.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Errors.h"
#include "tools/databuilder/MenuSource.h"
#include "tools/databuilder/PoFile.h"
#include "tools/databuilder/TextSource.h"
#include "widgets/Layout.h"
#include "widgets/TextLooks.h"

namespace {

constexpr const char* GameFace = "StarTrekGen HV BT";
// A caption keeps this far from either side of its button, clear of the button's rim.
constexpr int CaptionRim = 6;

bool GameFontRegistered = false;

// A line the program composes, as wide as it can get, and the room it has on the screen: Width,
// or for a line of a text table the table's text area clear of its scroll buttons.
// {Key} stands for a text of the program's table; {Name} for every item name in turn.
struct TTextFit {
    const char* Shown; // where the line is, for the translators
    const char* Face;
    int Size;
    TFontStyles Style;
    int Width;
    const char* Line;
    const TPanelBox* Table = nullptr;
};

// Each line as wide as the program makes it: the largest figures the catalogue and the
// settings give, in the font and the room of the place it is drawn.
constexpr TTextFit GameTextFits[] = {
    // Banners in the middle of the screen, which widen for their text up to the screen's width.
    {"the loading banner", GameFace, 24, fsBold,
     PlaqueTextRoom(BannerBoxFor(FullScreenBox.Width).Width), "{Loading}"},
    {"the closing banner", GameFace, 24, fsBold,
     PlaqueTextRoom(BannerBoxFor(FullScreenBox.Width).Width), "{Closing}"},
    // The member's name field in its condensed face, less its margins.
    {"the equipment screen's name field", "PT Sans Narrow Bold", 14, 0,
     NameFieldBox.Width - 2 * NameFieldMargin, "{FirstMemberName}"},
    {"the equipment screen's name field", "PT Sans Narrow Bold", 14, 0,
     NameFieldBox.Width - 2 * NameFieldMargin, "{SecondMemberName}"},
    // The finance and name lines of the equipment screen's strips.
    {"the equipment screen's credits line", GameFace, 12, 0, FinanceStripBox.Width,
     "{Finance}999999{MoneyUnit}"},
    {"the equipment screen's selected item", GameFace, 10, 0, SelectedStripBox.Width,
     "{Selected}{Name}"},
    {"the equipment screen's selected item", GameFace, 10, 0, SelectedStripBox.Width,
     "{Selected}{NoItem}"},
    // The research table's lines.
    {"the research table", "Arial CE", 10, 0, 0, "{ExpectedProtection}51 - 119", &ResearchTableBox},
    {"the research table", "Arial CE", 10, 0, 0, "{ExpectedDamage}27 - 63", &ResearchTableBox},
    {"the research table", "Arial CE", 10, 0, 0, "{ExpectedPrice}9000 - 21000", &ResearchTableBox},
    {"the research table", "Arial CE", 10, 0, 0, "{ResearchCost}10000", &ResearchTableBox},
    // The options screen's group boxes, clear of their plaque's corner brackets, and each label
    // with the value on its line.
    {"the options screen's heading", GameFace, 14, fsBold, PlaqueTextRoom(SpeedGroupBox.Width),
     "{SpeedGroup}"},
    {"the options screen's heading", GameFace, 14, fsBold, PlaqueTextRoom(VolumeGroupBox.Width),
     "{VolumeGroup}"},
    {"the options screen's heading", GameFace, 14, fsBold, PlaqueTextRoom(DisplayGroupBox.Width),
     "{DisplayGroup}"},
    {"the options screen's speed group", "Arial Black", 12, fsItalic,
     SpeedValueRight - SpeedGroupBox.Left, "{Movement}  10"},
    {"the options screen's speed group", "Arial Black", 12, fsItalic,
     SpeedValueRight - SpeedGroupBox.Left, "{Animation}  10"},
    {"the options screen's display group", "Arial Black", 12, fsItalic,
     DisplayValueRight - DisplayGroupBox.Left, "{Acceleration}  {Off}"},
    {"the options screen's display group", "Arial Black", 12, fsItalic,
     DisplayValueRight - DisplayGroupBox.Left, "{FullScreen}  {Off}"},
    {"the options screen's display group", "Arial Black", 12, fsItalic,
     DisplayValueRight - DisplayGroupBox.Left, "{FrameRate}  {Off}"},
    {"the options screen's display group", "Arial Black", 12, fsItalic,
     DisplayValueRight - DisplayGroupBox.Left, "{Acceleration}  {On}"},
    {"the options screen's display group", "Arial Black", 12, fsItalic,
     DisplayValueRight - DisplayGroupBox.Left, "{FullScreen}  {On}"},
    {"the options screen's display group", "Arial Black", 12, fsItalic,
     DisplayValueRight - DisplayGroupBox.Left, "{FrameRate}  {On}"},
    {"the options screen's volume group", "Arial Black", 12, fsItalic,
     VolumeValueRight - VolumeGroupBox.Left, "{Sound}  10"},
    {"the options screen's volume group", "Arial Black", 12, fsItalic,
     VolumeValueRight - VolumeGroupBox.Left, "{Music}  10"},
    // The overlays.
    {"the frame-rate overlay", GameFace, 12, 0, FrameRateOverlayLine.Width,
     "{FrameRateOverlay}1000"},
    {"the actor-count overlay", GameFace, 12, 0, ActorCountOverlayLine.Width,
     "{ActorCountOverlay}4096"},
    {"the full-screen hint", "Arial", 10, 0, FullScreenHintLine.Width, "{FullScreenHint}"},
};

// A line the program draws in buttons of a menu: in the button's own caption font when Face is
// null, within the button's width less Inset.
struct TButtonTextFit {
    const char* Shown;
    const char* Menu;
    std::span<const char* const> Buttons;
    const char* Face;
    int Size;
    TFontStyles Style;
    int Inset;
    const char* Line;
};

constexpr const char* StoryButton[] = {"ok"};
constexpr const char* ArmourButtons[] = {"armor", "shoparmor"};
constexpr const char* WeaponButtons[] = {"weapon1",     "weapon2",     "weapon3",
                                         "shopweapon1", "shopweapon2", "shopweapon3"};

constexpr TButtonTextFit ButtonTextFits[] = {
    // The caption the story and the briefing give their button, clear of its rim.
    {"the story's and briefing's button", "okbut", StoryButton, nullptr, 0, 0, 2 * CaptionRim,
     "{Next}"},
    // The selected item's figures inside its button.
    {"the equipment screen's armour button", "equip", ArmourButtons, "Arial CE", 8, fsBold,
     ItemFiguresInset, "{Protection}85"},
    {"the equipment screen's armour button", "equip", ArmourButtons, "Arial CE", 8, fsBold,
     ItemFiguresInset, "{Price}15000"},
    {"the equipment screen's weapon button", "equip", WeaponButtons, "Arial CE", 8, fsBold,
     ItemFiguresInset, "{Damage}45"},
    {"the equipment screen's weapon button", "equip", WeaponButtons, "Arial CE", 8, fsBold,
     ItemFiguresInset, "{FireRate}10{FireRateUnit}"},
    {"the equipment screen's weapon button", "equip", WeaponButtons, "Arial CE", 8, fsBold,
     ItemFiguresInset, "{Price}15000"},
};

// A word a picture draws, and the room the picture leaves it, in the picture's pixels: the
// game's face (Play Bold) at a pixel size, with the SVG's letter spacing.
struct TPictureTextFit {
    const char* List;
    const char* Picture;
    const char* Param;
    int PixelSize;
    int LetterSpacing;
    int Room;
};

constexpr TPictureTextFit PictureTextFits[] = {
    // The base screen's status panel: the heading centred in it, the labels from its left.
    {"ig", "mainbkg", "status", 11, 0, 124},
    {"ig", "mainbkg", "energy", 9, 0, 116},
    {"ig", "mainbkg", "shields", 9, 0, 116},
    {"ig", "mainbkg", "supplies", 9, 0, 116},
    {"ig", "mainbkg", "link", 9, 0, 116},
    // The options screen's captions: before the ship's fin, and from the ship to the edge.
    {"ig", "optbkg", "diagnostics", 9, 0, 150},
    {"ig", "optbkg", "reactor", 9, 0, 180},
    // The trade plaques of the editions: the label from just under the arrow to the rim.
    {"ig", "sell", "label", 10, 0, 53},
    {"ig", "buy", "label", 10, 0, 53},
    // The main menu's title over the logo, as wide as the rule beneath it.
    {"ng", "menubkg", "operation", 20, 12, 392},
    // The portraits' ID tag, from 6 pixels in to as far from the right edge.
    {"faces", "1", "tag", 9, 0, 98},
    {"faces", "2", "tag", 9, 0, 98},
    {"faces", "3", "tag", 9, 0, 98},
    {"faces", "4", "tag", 9, 0, 98},
    {"faces", "5", "tag", 9, 0, 98},
    {"faces", "6", "tag", 9, 0, 98},
};

TFont FontOf(const std::string& face, int size, TFontStyles style) {
    return TFont{.Name = face, .Size = size, .Style = style};
}

std::string Quoted(const std::string& text) {
    return PoExcerpt(TextCodePage().ToUtf8(text));
}

void CheckWidth(const std::string& face, int size, TFontStyles style, const std::string& text,
                int room, const std::string& where, const std::string& what) {
    const int width = MeasuredWidth(face, size, style, text);
    if (width > room)
        RaiseError(where + ": " + what + " " + Quoted(text) + " is " + std::to_string(width) +
                   " pixels wide; it has room for " + std::to_string(room));
}

const TTextLook& LookOfTable(const std::string& name, TPanelBox& box) {
    const std::string lower = AnsiLowerCase(name);
    if (lower == "story") {
        box = StoryTableBox;
        return TextLooks[StoryLook];
    }
    if (lower == "info") {
        box = InfoTableBox;
        return TextLooks[InfoLook];
    }
    box = BriefingTableBox;
    return TextLooks[BriefingLook];
}

// The room of a table's lines, laid out as the table draws itself: rows from one and a half "M"
// in, one "H" and a third apart; when they do not all fit, the scroll buttons take the right of
// the text area.
int TableRoom(const TFont& font, TPanelBox box, int margin, size_t lines) {
    const int h = FontHeight(font);
    const int lineHeight = h + h / 3;
    const int visible = lineHeight > 0 ? (box.Height - 2 * margin) / lineHeight : 0;
    const int indent = margin + static_cast<int>(std::nearbyint(1.5 * MeasureText(font, "M")));
    const bool scrolls = lines > static_cast<size_t>(std::max(visible, 0));
    return box.Width - margin - indent - (scrolls ? ScrollColumn : 0);
}

// {Key} by its text, the key's Czech text when texts lacks it; {Name} by name.
std::string Expand(const std::string& line, const std::map<std::string, std::string>& texts,
                   const std::string& name) {
    std::string out;
    for (size_t i = 0; i < line.size();) {
        const size_t close = line[i] == '{' ? line.find('}', i) : std::string::npos;
        if (close == std::string::npos) {
            out += line[i++];
            continue;
        }
        const std::string key = line.substr(i + 1, close - i - 1);
        i = close + 1;
        if (key == "Name") {
            out += name;
        } else if (auto found = texts.find(key); found != texts.end()) {
            out += found->second;
        } else if (const TGameTextEntry* entry = FindGameText(key)) {
            out += entry->Czech;
        } else {
            RaiseError("the program's line \"" + line + "\" names an unknown text {" + key + "}");
        }
    }
    return out;
}

// The origin of the line's first text that has one, else the fallback.
std::string OriginOf(const std::string& line, const TTextOrigins& origins) {
    for (const auto& [key, origin] : origins.ByKey)
        if (line.find("{" + key + "}") != std::string::npos) return origin;
    return origins.Fallback;
}

} // namespace

void UseGameFontFile(const std::string& fontFile) {
    if (!AddFontResource(fontFile)) RaiseError(fontFile + ": cannot read the font");
    GameFontRegistered = true;
}

int MeasuredWidth(const std::string& face, int size, TFontStyles style, const std::string& text) {
    if (!GameFontRegistered && AnsiLowerCase(face) == AnsiLowerCase(GameFace))
        RaiseError(std::string("texts drawn in ") + GameFace +
                   " are measured with the game's font file: give it with --font");
    return MeasureText(FontOf(face, size, style), text);
}

void CheckMenuFits(const TMenuSource& menu) {
    const TMenuDef& d = menu.Def;
    const auto where = [&](const std::string& language) {
        return language.empty() ? menu.File : language;
    };
    CheckWidth(d.FntName, d.FntSize, 0, d.MenuCap, d.Width, where(menu.MenuCapWhere), "MenuCap");
    for (int k = 0; k < d.ButtonCount && k < MaxMenuButtons; ++k) {
        const TButtonDef& b = d.Buttons[k];
        if (b.Caption.empty()) continue;
        CheckWidth(b.FntName, b.FntSize, 0, b.Caption, b.Width - 2 * CaptionRim,
                   where(menu.CaptionWhere[k]),
                   "Button " + std::to_string(k + 1) + " (" + Cp1250ToUtf8(b.Name) + ") Caption");
    }
}

void CheckButtonTextFits(const std::vector<TMenuSource>& menus,
                         const std::map<std::string, std::string>& texts,
                         const TTextOrigins& origins) {
    for (const TButtonTextFit& fit : ButtonTextFits)
        for (const TMenuSource& menu : menus) {
            if (AnsiLowerCase(menu.Name) != fit.Menu) continue;
            const TMenuDef& d = menu.Def;
            for (int k = 0; k < d.ButtonCount && k < MaxMenuButtons; ++k) {
                const TButtonDef& b = d.Buttons[k];
                if (std::find(fit.Buttons.begin(), fit.Buttons.end(), b.Name) == fit.Buttons.end())
                    continue;
                const std::string line = fit.Line;
                CheckWidth(fit.Face ? fit.Face : b.FntName, fit.Face ? fit.Size : b.FntSize,
                           fit.Style, Expand(line, texts, ""), b.Width - fit.Inset,
                           OriginOf(line, origins),
                           "the line " + line + " in button " + std::to_string(k + 1) + " (" +
                               Cp1250ToUtf8(b.Name) + ")");
            }
        }
}

void CheckTableFits(const TTextSource& table) {
    TPanelBox box;
    const TTextLook& look = LookOfTable(table.Name, box);
    const TFont font = FontOf(look.Face, look.Size, look.Style);
    const int room = TableRoom(font, box, look.Margin, table.Lines.size());
    for (size_t i = 0; i < table.Lines.size(); ++i)
        CheckWidth(look.Face, look.Size, look.Style, table.Lines[i], room,
                   i < table.LineWhere.size() ? table.LineWhere[i]
                                              : table.File + ":" + std::to_string(i + 1),
                   "the line");
}

void CheckPictureTextFit(const std::string& list, const std::string& picture,
                         const std::string& param, const std::string& utf8,
                         const std::string& where) {
    for (const TPictureTextFit& fit : PictureTextFits) {
        if (list != fit.List || picture != fit.Picture || param != fit.Param) continue;
        std::string text;
        if (!TextCodePage().FromUtf8(utf8, text))
            RaiseError(where + ": " + PoExcerpt(utf8) + " holds a character that code page " +
                       std::to_string(TextCodePage().Number()) + " cannot hold");
        // Points are 4/3 pixels: three times the pixel size in points is four times as wide.
        const int width = (MeasuredWidth(GameFace, 3 * fit.PixelSize, 0, text) + 2) / 4 +
                          fit.LetterSpacing * static_cast<int>(text.size());
        if (width > fit.Room)
            RaiseError(where + ": the picture's text " + Quoted(text) + " is " +
                       std::to_string(width) + " pixels wide; it has room for " +
                       std::to_string(fit.Room));
    }
}

void CheckGameTextFits(const std::map<std::string, std::string>& texts,
                       const std::vector<std::string>& names, const TTextOrigins& origins) {
    for (const TTextFit& fit : GameTextFits) {
        const std::string line = fit.Line;
        const bool perName = line.find("{Name}") != std::string::npos;
        // A table's line keeps clear of the scroll buttons, whether or not the table shows them.
        const int room = fit.Table ? TableRoom(FontOf(fit.Face, fit.Size, fit.Style), *fit.Table,
                                               TableMargin, std::numeric_limits<size_t>::max())
                                   : fit.Width;
        const std::string where = OriginOf(line, origins);
        for (const std::string& name : perName ? names : std::vector<std::string>{""}) {
            const auto named = origins.ByName.find(name);
            CheckWidth(fit.Face, fit.Size, fit.Style, Expand(line, texts, name), room,
                       named != origins.ByName.end() ? named->second : where, "the line " + line);
        }
    }
}

namespace {

// "the loading banner: 602 pixels", for each line that shows {Key} (or item names for "Name").
std::vector<std::string> LineRooms(const std::string& key, const std::vector<TMenuSource>& menus) {
    const std::string field = "{" + key + "}";
    std::vector<std::string> notes;
    const auto add = [&](const std::string& shown, const std::string& line, int room) {
        const std::string note =
            shown + ", in the line " + line + ": " + std::to_string(room) + " pixels";
        if (std::find(notes.begin(), notes.end(), note) == notes.end()) notes.push_back(note);
    };
    for (const TTextFit& fit : GameTextFits) {
        if (std::string_view(fit.Line).find(field) == std::string_view::npos) continue;
        add(fit.Shown, fit.Line,
            fit.Table ? TableRoom(FontOf(fit.Face, fit.Size, fit.Style), *fit.Table, TableMargin,
                                  std::numeric_limits<size_t>::max())
                      : fit.Width);
    }
    for (const TButtonTextFit& fit : ButtonTextFits) {
        if (std::string_view(fit.Line).find(field) == std::string_view::npos) continue;
        for (const TMenuSource& menu : menus)
            for (int k = 0; AnsiLowerCase(menu.Name) == fit.Menu && k < menu.Def.ButtonCount &&
                            k < MaxMenuButtons;
                 ++k)
                if (std::find(fit.Buttons.begin(), fit.Buttons.end(), menu.Def.Buttons[k].Name) !=
                    fit.Buttons.end())
                    add(fit.Shown, fit.Line, menu.Def.Buttons[k].Width - fit.Inset);
    }
    return notes;
}

std::string Joined(const std::vector<std::string>& notes) {
    std::string text;
    for (const std::string& note : notes)
        text += (text.empty() ? "" : "; ") + note;
    return text;
}

} // namespace

std::string ProgramTextRoom(const std::string& key, const std::vector<TMenuSource>& menus) {
    return Joined(LineRooms(key, menus));
}

std::string ItemNameRoom() {
    return Joined(LineRooms("Name", {}));
}

std::string MenuTextRoom(const TMenuDef& menu, int button) {
    if (button < 0) return "the menu's heading: " + std::to_string(menu.Width) + " pixels";
    return "a button's caption: " + std::to_string(menu.Buttons[button].Width - 2 * CaptionRim) +
           " pixels";
}

std::string TableLineRoom(const std::string& table, size_t lines) {
    TPanelBox box;
    const TTextLook& look = LookOfTable(table, box);
    const TFont font = FontOf(look.Face, look.Size, look.Style);
    const int room = TableRoom(font, box, look.Margin, lines);
    const int scrolling = TableRoom(font, box, look.Margin, std::numeric_limits<size_t>::max());
    std::string note = "each line at most " + std::to_string(room) + " pixels";
    if (scrolling != room)
        note += " (" + std::to_string(scrolling) + " once the table has more lines than it shows)";
    return note;
}

std::string PictureTextRoom(const std::string& list, const std::string& picture,
                            const std::string& param) {
    for (const TPictureTextFit& fit : PictureTextFits)
        if (list == fit.List && picture == fit.Picture && param == fit.Param)
            return std::to_string(fit.Room) + " pixels";
    return {};
}
