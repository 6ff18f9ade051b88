/*
 * Keeps the built-in Czech texts in a constant table and the texts now in use in one array of
 * strings, both indexed by TGameText. GameText reads that array, which starts out Czech;
 * UseGameTexts and UseCzechGameTexts overwrite it in place. A change of language therefore shows
 * at the next GameText call, while a copy taken earlier keeps the old words.
 */
#include "data/GameTexts.h"

#include <algorithm>

#include "data/TextList.h"
#include "platform/core/CodePage.h"

namespace {

using T = TGameText;

// Rows must stand in the order of TGameText. Some literals are split because a hex escape takes
// every hex digit after it: in "P\xF8" "edpokl" the e and d would otherwise join the escape.
constexpr std::array<TGameTextEntry, GameTextCount> Entries{{
    {T::Loading, "Loading", "Nahr\xE1v\xE1m"},
    {T::Closing, "Closing", "KONEC HRY"},
    {T::Next, "Next", "Dal\x9A\xED"},
    {T::FirstMemberName, "FirstMemberName", "Bezejmenn\xFD V\xFDsadk\xE1\xF8"},
    {T::SecondMemberName, "SecondMemberName", "Nezn\xE1m\xE1 Osoba"},
    {T::Protection, "Protection", "Ochrana: "},
    {T::Damage, "Damage", "\xDA\xE8innost: "},
    {T::FireRate, "FireRate", "Kadence: "},
    {T::FireRateUnit, "FireRateUnit", " ran/s"},
    {T::Price, "Price", "Cena: "},
    {T::Finance, "Finance", "FINANCE:  "},
    {T::MoneyUnit, "MoneyUnit", " Cr"},
    {T::Selected, "Selected", "Vybran\xE9:  "},
    {T::NoItem, "NoItem", "nil"},
    {T::ExpectedProtection, "ExpectedProtection",
     "P\xF8"
     "edpokl\xE1"
     "dan\xE1 ochrana: "},
    {T::ExpectedDamage, "ExpectedDamage",
     "P\xF8"
     "edpokl\xE1"
     "dan\xE1 \xFA\xE8innost: "},
    {T::ExpectedPrice, "ExpectedPrice",
     "P\xF8"
     "edpokl\xE1"
     "dan\xE1 cena: "},
    {T::ResearchCost, "ResearchCost", "N\xE1klady na v\xFDzkum: "},
    {T::SpeedGroup, "SpeedGroup", "Rychlost"},
    {T::VolumeGroup, "VolumeGroup", "Hlasitost"},
    {T::DisplayGroup, "DisplayGroup", "DirectX"},
    {T::Movement, "Movement", "Pohyb"},
    {T::Animation, "Animation", "Animace"},
    {T::Acceleration, "Acceleration", "Akcelerace"},
    {T::FullScreen, "FullScreen", "FullScreen"},
    {T::FrameRate, "FrameRate", "FPS"},
    {T::Sound, "Sound", "Zvuk"},
    {T::Music, "Music", "Midi"},
    {T::On, "On", "true"},
    {T::Off, "Off", "false"},
    {T::FrameRateOverlay, "FrameRateOverlay", "FPS: "},
    {T::ActorCountOverlay, "ActorCountOverlay", "count: "},
    {T::FullScreenHint, "FullScreenHint", "Alt+Enter =Toggle FullScreen"},
}};

// Also catches a forgotten row: the array would be filled up with a zeroed entry at its end, whose
// Id 0 does not match its position.
constexpr bool EntriesInOrder() {
    for (size_t i = 0; i < Entries.size(); ++i)
        if (static_cast<size_t>(Entries[i].Id) != i) return false;
    return true;
}
static_assert(EntriesInOrder(), "the entries follow the order of TGameText");

// The Czech texts are filled in once, on the first call; later calls return the same array with
// whatever has replaced them.
std::array<std::string, GameTextCount>& CurrentTexts() {
    static std::array<std::string, GameTextCount> texts = [] {
        std::array<std::string, GameTextCount> czech;
        for (const TGameTextEntry& e : GameTextEntries)
            czech[static_cast<size_t>(e.Id)] = e.Czech;
        return czech;
    }();
    return texts;
}

} // namespace

// Has external linkage despite being const, because the header declares it extern.
const std::array<TGameTextEntry, GameTextCount> GameTextEntries = Entries;

// The id must be a real text; Count would index one past the end.
const std::string& GameText(TGameText id) {
    return CurrentTexts()[static_cast<size_t>(id)];
}

// Letter case counts here, unlike in the IndexOf lookups of a list's tables. The pointer leads
// into the constant table and stays valid.
const TGameTextEntry* FindGameText(std::string_view key) {
    const auto* found = std::find_if(GameTextEntries.begin(), GameTextEntries.end(),
                                     [&](const TGameTextEntry& e) { return key == e.Key; });
    return found == GameTextEntries.end() ? nullptr : &*found;
}

const TCodePage* TextsCodePage(const TCustomTextList& list) {
    const int32_t index = list.Items->IndexOf(CodePageTable);
    if (index < 0) return &CentralEuropeanCodePage();
    const TStr& table = *list.Items->Item(index)->Strings;
    // A CodePage table without lines gives nullptr, not the default page that a missing table
    // gives.
    return table.Count > 0 ? FindCodePage(std::string_view(table.Line(0))) : nullptr;
}

void UseGameTexts(const TCustomTextList& list) {
    // Going back to Czech first keeps texts of the previous language from surviving: if that one
    // had "Price" and this list lacks it, the text is "Cena: " again.
    UseCzechGameTexts();
    for (const TGameTextEntry& e : GameTextEntries) {
        const int32_t index = list.Items->IndexOf(e.Key);
        if (index < 0) continue;
        const TStr& table = *list.Items->Item(index)->Strings;
        // Only the first line counts, and it is taken as it stands, without a look at the code
        // page. A table with no lines is treated like a missing one.
        if (table.Count > 0) CurrentTexts()[static_cast<size_t>(e.Id)] = table.Line(0);
    }
}

void UseCzechGameTexts() {
    for (const TGameTextEntry& e : GameTextEntries)
        CurrentTexts()[static_cast<size_t>(e.Id)] = e.Czech;
}
