// The texts the program writes itself (banners, labels, overlays), by key, in the language
// being played. Czech is compiled in and is what every text says until a language's table
// replaces it; a key that table lacks stays Czech. Texts are cp1250 bytes.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

class TCodePage;
class TCustomTextList;

enum class TGameText {
    Loading,
    Closing,
    Next,
    FirstMemberName,
    SecondMemberName,
    Protection,
    Damage,
    FireRate,
    FireRateUnit,
    Price,
    Finance,
    MoneyUnit,
    Selected,
    NoItem,
    ExpectedProtection,
    ExpectedDamage,
    ExpectedPrice,
    ResearchCost,
    SpeedGroup,
    VolumeGroup,
    DisplayGroup,
    Movement,
    Animation,
    Acceleration,
    FullScreen,
    FrameRate,
    Sound,
    Music,
    On,
    Off,
    FrameRateOverlay,
    ActorCountOverlay,
    FullScreenHint,
    Count
};

inline constexpr size_t GameTextCount = static_cast<size_t>(TGameText::Count);

struct TGameTextEntry {
    TGameText Id;
    const char* Key; // the name of its table in a language's text file
    const char* Czech;
};

extern const std::array<TGameTextEntry, GameTextCount> GameTextEntries;

// The tables of a language's text file that name the catalogue's rows, row by row.
inline constexpr const char* WeaponNamesTable = "Weapons";
inline constexpr const char* ArmorNamesTable = "Armours";
// The one-line table that names the code page of the language's texts ("1252"); without it
// they are in 1250, the game's own.
inline constexpr const char* CodePageTable = "CodePage";

// The text of the language being played.
const std::string& GameText(TGameText id);
// The entry of a key, nullptr for an unknown key.
const TGameTextEntry* FindGameText(std::string_view key);

// The code page the list's table CodePage names: 1250 without the table, nullptr for a page the
// game cannot read.
const TCodePage* TextsCodePage(const TCustomTextList& list);

// Takes each text from the one-line table of its key; keys the list lacks keep Czech.
void UseGameTexts(const TCustomTextList& list);
void UseCzechGameTexts();
