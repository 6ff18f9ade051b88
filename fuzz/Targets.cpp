/*
 * Feeds arbitrary bytes to the list, payload and recording readers and checks what they produce.
 * RunFuzzInput drops a reader's EGameError as a normal outcome, while a failed Check throws
 * std::logic_error, which passes through it to the caller. Most checks rest on a round trip: what
 * was read is written again and compared. FuzzTargetByName turns a name into a target, and
 * FuzzSeeds uses the same names to label starting inputs built with the matching writers.
 */
#include "fuzz/Targets.h"

#include <algorithm>
#include <stdexcept>

#include "app/Recording.h"
#include "data/MapList.h"
#include "data/MenuList.h"
#include "data/TextList.h"
#include "engine/Mission.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Errors.h"

namespace {

void Check(bool condition, const char* what) {
    if (!condition) throw std::logic_error(what);
}

template <class TList> std::vector<uint8_t> Saved(const TList& list) {
    TMemoryStream out;
    list.SaveToStream(out, "FUZZ");
    return out.Bytes();
}

// Whatever loaded is consistent, findable by name, and survives a write and read unchanged.
template <class TList> void FuzzList(const uint8_t* data, size_t size) {
    TList list;
    TMemoryStream in(data, size);
    try {
        list.LoadFromStream(in);
    } catch (const EGameError&) {
        // The items read before the error must still be sound.
    }
    const auto& items = *list.Items;
    for (int32_t i = 0; i < items.Count(); ++i) {
        Check(items.Item(i)->Index() == i, "Index equals position");
        // Should two items share a name, the index found may be the other one's, so only the names
        // have to agree, without regard to case.
        const int32_t found = items.IndexOf(items.Item(i)->Name());
        Check(found >= 0, "every name is found");
        Check(AnsiSameText(items.Item(found)->Name(), items.Item(i)->Name()), "found by name");
    }
    // The reference is a fresh write of what was loaded, not the input itself, which may break off
    // in the middle of an item.
    const std::vector<uint8_t> first = Saved(list);
    TList again;
    TMemoryStream back(first);
    again.LoadFromStream(back);
    Check(again.Items->Count() == items.Count(), "same item count after a round trip");
    Check(Saved(again) == first, "same bytes after a round trip");
}

// The fields a record of its kind holds in the file.
bool SameOwnFields(const TRecord& a, const TRecord& b) {
    if (a.Kind != b.Kind) return false;
    switch (a.Kind) {
    case TRecordKind::Tick:
        return a.Tick == b.Tick;
    case TRecordKind::Poll:
        return a.Poll == b.Poll;
    case TRecordKind::Quiet:
        return a.Count == b.Count;
    case TRecordKind::KeyDown:
        return a.Key == b.Key && a.Shift == b.Shift;
    case TRecordKind::KeyPress:
        return a.Char == b.Char;
    case TRecordKind::Focus:
        return a.Focused == b.Focused;
    case TRecordKind::Picture:
        return a.Picture == b.Picture;
    }
    // Reached only by a kind outside the listed ones, which then never counts as equal.
    return false;
}

} // namespace

void FuzzMenuList(const uint8_t* data, size_t size) {
    FuzzList<TMenuList>(data, size);
}
void FuzzTextList(const uint8_t* data, size_t size) {
    FuzzList<TTextList>(data, size);
}
void FuzzMapList(const uint8_t* data, size_t size) {
    FuzzList<TMapList>(data, size);
}

void FuzzTextPayload(const uint8_t* data, size_t size) {
    TStr table;
    // A known line put in first shows whether a failed read left the table alone.
    table.AddLine("before");
    TMemoryStream in(data, size);
    try {
        table.ReadData(in);
    } catch (const EGameError&) {
        Check(table.Count == 1 && table.Line(0) == "before", "a rejected payload changes nothing");
        throw;
    }
    Check(table.Count >= 0 && table.Count <= TStr::MaxLines, "count within the slots");
    for (int32_t i = 0; i < table.Count; ++i)
        Check(table.Line(i).size() <= TStr::SlotSize, "line fits");
    TMemoryStream out;
    table.WriteData(out);
    // A 4-byte head, then one fixed slot per line whatever its length: three lines take 4 + 3 *
    // SlotSize bytes.
    Check(out.Size() == 4 + static_cast<size_t>(table.Count) * TStr::SlotSize, "payload size");
    // Only as many bytes as were written are compared, so input left over after the last slot is
    // allowed.
    Check(std::equal(out.Bytes().begin(), out.Bytes().end(), data), "written as read");
}

// The first byte chooses the holder's Size sign; the rest is the payload.
void FuzzMapPayload(const uint8_t* data, size_t size) {
    if (size == 0) return;
    TCMap holder;
    holder.Size = data[0] & 1 ? 14804 : 0;
    TMemoryStream in(data + 1, size - 1);
    holder.ReadData(in);
    TMap map(nullptr);
    map.LoadFromRecord(holder.Data.data());
    Check(map.TextName.size() <= TMap::TextNameSize, "text name fits its field");
    // Cells count from 1, so 0 and MapSize + 1 form a ring one cell wide around the map. Tile must
    // answer there too, with 100 or more; inside it must return the record's own byte.
    for (int x = 0; x <= MapSize + 1; ++x)
        for (int y = 0; y <= MapSize + 1; ++y) {
            const bool inside = x >= 1 && x <= MapSize && y >= 1 && y <= MapSize;
            const uint8_t tile = map.Tile(x, y);
            Check(inside ? tile == holder.Data[TMap::TilesAt + CellOffset(x, y)] : tile >= 100,
                  "tile of a cell");
        }
}

void RunFuzzInput(TFuzzTarget target, const uint8_t* data, size_t size) {
    try {
        target(data, size);
    } catch (const EGameError&) {
    }
}

// A recording that reads is consistent and reads back the same after it is written again. Only
// each record's own fields are compared: the state a record holds besides them may come from a
// block's sync, which the new file, split into other blocks, does not repeat.
void FuzzRecording(const uint8_t* data, size_t size) {
    const TRecording recording = ReadRecording(std::vector<uint8_t>(data, data + size));
    // A recording may lack its end, and then there is no stored count to compare.
    if (recording.End)
        Check(recording.End->Ticks == recording.TickCount(), "the end counts the ticks");
    const TRecording again = ReadRecording(EncodeRecording(recording));
    Check(again.FirstTick == recording.FirstTick, "same first tick after a round trip");
    Check(again.TickCount() == recording.TickCount(), "same ticks after a round trip");
    Check(again.Header == recording.Header, "same header after a round trip");
    // Has to pass before the loop below, which indexes both lists by the size of one.
    Check(again.Records.size() == recording.Records.size(), "same records after a round trip");
    for (size_t i = 0; i < again.Records.size(); ++i) {
        Check(SameOwnFields(again.Records[i], recording.Records[i]),
              "every record the same after a round trip");
    }
}

// The names must match the labels in FuzzSeeds, because the seed writer uses those as folder
// names.
TFuzzTarget FuzzTargetByName(std::string_view name) {
    if (name == "menu_list") return FuzzMenuList;
    if (name == "text_list") return FuzzTextList;
    if (name == "map_list") return FuzzMapList;
    if (name == "text_payload") return FuzzTextPayload;
    if (name == "map_payload") return FuzzMapPayload;
    if (name == "recording") return FuzzRecording;
    // The fuzzer's entry code takes a null target as an unknown name and aborts.
    return nullptr;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> FuzzSeeds() {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;

    TMenuList menus;
    auto* menu = menus.Items->Add();
    menu->SetName("main");
    menu->Menu->Size = 7448;
    menu->Menu->Data[128] = 2;
    // Only the name is set here, so the seed mixes a filled item with one left as Add made it.
    menus.Items->Add()->SetName("okbut");
    seeds.emplace_back("menu_list", Saved(menus));

    TTextList texts;
    auto* story = texts.Items->Add();
    story->SetName("Story");
    // The literal is split because d and e are hex digits and would otherwise be read as part of
    // the \xE1 escape.
    story->Strings->AddLine("Prvn\xED \xF8\xE1"
                            "dek");
    story->Strings->AddLine("");
    texts.Items->Add()->SetName("Info");
    seeds.emplace_back("text_list", Saved(texts));
    TMemoryStream payload;
    // story is used after a second item was added, so Add must leave earlier items where they are;
    // the same holds for single below.
    story->Strings->WriteData(payload);
    seeds.emplace_back("text_payload", payload.Bytes());
    // A full table, so that mutated counts near the limit come with enough bytes.
    TStr full;
    // Lengths run from 0 to 101 and start over: i = 101 gives 101 characters, i = 102 an empty
    // line.
    for (int32_t i = 0; i < TStr::MaxLines; ++i)
        full.AddLine(std::string(static_cast<size_t>(i % 102), 'w'));
    TMemoryStream fullPayload;
    full.WriteData(fullPayload);
    seeds.emplace_back("text_payload", fullPayload.Bytes());
    // Spare bytes after a full table: a count mutated past 256 then has the lines it claims.
    std::vector<uint8_t> spare = fullPayload.Bytes();
    // The 48 extra slots cover counts up to 48 above that of the full table.
    spare.resize(spare.size() + 48 * TStr::SlotSize, 'v');
    seeds.emplace_back("text_payload", spare);

    TMapList maps;
    auto* single = maps.Items->Add();
    single->SetName("Single");
    single->Map->Size = 14804;
    // Bytes 0, 7, 14 and so on become 100 and the rest 1, so the layer holds values on both sides
    // of the limit FuzzMapPayload tests.
    for (size_t i = 0; i < TMap::LayerSize; ++i)
        single->Map->Data[TMap::TilesAt + i] = static_cast<uint8_t>(i % 7 == 0 ? 100 : 1);
    maps.Items->Add()->SetName("C1");
    seeds.emplace_back("map_list", Saved(maps));
    // A leading size byte, then the record.
    std::vector<uint8_t> record(1 + single->Map->Data.size(), 1);
    std::copy(single->Map->Data.begin(), single->Map->Data.end(), record.begin() + 1);
    seeds.emplace_back("map_payload", record);

    // A short game: the pointer moving to a button, a press, quiet ticks, a key and a character.
    TRecording game;
    game.Header.ProgramVersion = "0";
    game.Header.Language = "cs";
    game.Header.Files = {{"data/com.dgr", 10, 0x1234}};
    // The returned reference is for use in the same statement, as adding the next record may move
    // the earlier ones.
    const auto add = [&game](TRecordKind kind) -> TRecord& {
        game.Records.emplace_back().Kind = kind;
        return game.Records.back();
    };
    // The press starts at i = 5, with the pointer at (50, 25); each tick is followed by a poll
    // with the same position and button state.
    for (int i = 0; i < 8; ++i) {
        add(TRecordKind::Tick).Tick = {{10 * i, 5 * i}, i > 4, 100};
        add(TRecordKind::Poll).Poll = {static_cast<uint64_t>(i & 3), {10 * i, 5 * i}, i > 4};
    }
    add(TRecordKind::Quiet).Count = 40;
    add(TRecordKind::KeyDown).Key = 27;
    add(TRecordKind::KeyPress).Char = 'a';
    // The 8 single ticks and the 40 quiet ones make 48. FuzzRecording compares this number with
    // TickCount, so it must change along with the records above.
    game.End = TRecordingEnd{48, 0, 0xABCD};
    seeds.emplace_back("recording", EncodeRecording(game));
    return seeds;
}
