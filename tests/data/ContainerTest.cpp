/*
 * Checks the container format shared by the menu, map and text lists, in both directions. Reading
 * tests build a file byte by byte with TBytes, load it through a TMemoryStream and compare the
 * items or the error message. Writing tests compare saved bytes with a layout spelled out by hand,
 * and round trips save, load and save again. The tests that need real files put them in the
 * temporary folder and delete them at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "Bytes.h"
#include "data/MapList.h"
#include "data/MenuList.h"
#include "data/TextList.h"
#include "platform/core/ByteStream.h"
#include "platform/core/Errors.h"
#include "tests/support/ErrorOf.h"

namespace {

// Counts up from first and wraps after 255, so Filled(3, 254) is 254, 255, 0. Neighbouring bytes
// differ, which makes a shifted or cut record show up in a comparison.
std::vector<uint8_t> Filled(size_t size, uint8_t first) {
    std::vector<uint8_t> v(size);
    for (size_t i = 0; i < size; ++i)
        v[i] = static_cast<uint8_t>(first + i);
    return v;
}

// The two patterns start at 1 and 7, so their first bytes differ from each other and from the
// zeros of a record that was never read.
const std::vector<uint8_t> MenuRecord = Filled(TMenuD::RecordSize, 1);
const std::vector<uint8_t> MapRecord = Filled(TCMap::RecordSize, 7);

TEST(Container, ReadsItemsWithEveryIntegerTagAndIndexPrefix) {
    TBytes f;
    f.Begin("TmenuCollectionComponent");
    // Tag 1 opens an item and the closing zero ends its property list. The three items carry their
    // sizes under tags 2, 3 and 4, which hold 8, 16 and 32 bits.
    f.U8(1).Name("main").Int8("Menu.Size", -3).Binary("Menu.Menudef", MenuRecord).U8(0);
    // An item preceded by its index, with a 16-bit size and a long-string name.
    f.U8(3).I16(1).U8(1).Prop("Name").U8(12).I32(5).Raw("okbut");
    // Property names are matched without regard to case. 7448 is the full record length, written
    // out here because Binary is not used.
    f.Prop("menu.size").U8(3).I16(-1000).Prop("MENU.MENUDEF").U8(10).I32(7448).Raw(MenuRecord);
    f.U8(0);
    // The index prefix says 9, yet the item is expected at position 2: items are placed in the
    // order they are read.
    f.U8(2).U8(9).U8(1).Prop("Menu.Size").U8(4).I32(100000).U8(0); // unnamed, no record
    f.End();
    TMenuList list;
    TMemoryStream s = f.Stream();
    list.LoadFromStream(s);
    ASSERT_EQ(list.Items->Count(), 3);
    EXPECT_EQ(list.Items->Find("MAIN")->Menu->Size, -3);
    EXPECT_EQ(list.Items->Find("OkBut")->Menu->Size, -1000);
    EXPECT_EQ(list.Items->Item(2)->Menu->Size, 100000);
    EXPECT_TRUE(std::equal(MenuRecord.begin(), MenuRecord.end(),
                           list.Items->Find("okbut")->Menu->Data.begin()));
    // An item without a payload keeps a zeroed record.
    EXPECT_EQ(list.Items->Item(2)->Menu->Data[0], 0);
    EXPECT_EQ(ErrorOf([&] { list.Items->Find("missing"); }), "List index out of bounds (-1)");
}

TEST(Container, LaterDuplicateWinsAndReloadingKeepsOneCopy) {
    TBytes f;
    f.Begin("TMapCollectionComponent");
    // The two names differ only in case, which makes them duplicates for Find. Both items stay in
    // the list, and the lookup returns the second, at index 1.
    f.U8(1).Name("Single").Int8("Map.Size", 1).Binary("Map.Maprec", MapRecord).U8(0);
    f.U8(1).Name("SINGLE").U8(0);
    f.End();
    TMapList list;
    // The second load has to replace the first one's items; appending would leave four.
    for (int pass = 0; pass < 2; ++pass) {
        TMemoryStream s = f.Stream();
        list.LoadFromStream(s);
    }
    ASSERT_EQ(list.Items->Count(), 2);
    EXPECT_EQ(list.Items->Find("single")->Index(), 1);
}

// The reader decides at the moment it meets the record, so the order of the properties matters: in
// "late" the size of 1 comes after the record and cannot help it.
TEST(Container, MapRecordIsReadOnlyWhileSizeIsPositive) {
    std::vector<uint8_t> longer = MapRecord;
    // One byte more than a record holds. The surplus must be dropped and also skipped, or the item
    // "empty" that follows would not be read correctly.
    longer.push_back(0xEE);
    TBytes f;
    f.Begin("TMapCollectionComponent");
    f.U8(1).Name("zero").Int8("Map.Size", 0).Binary("Map.Maprec", MapRecord).U8(0);
    f.U8(1).Name("nosize").Binary("Map.Maprec", MapRecord).U8(0);
    f.U8(1).Name("late").Binary("Map.Maprec", MapRecord).Int8("Map.Size", 1).U8(0);
    f.U8(1).Name("long").Int8("Map.Size", 1).Binary("Map.Maprec", longer).U8(0);
    f.U8(1).Name("empty").Int8("Map.Size", 0).Binary("Map.Maprec", {}).U8(0);
    f.End();
    TMapList list;
    TMemoryStream s = f.Stream();
    list.LoadFromStream(s);
    // A skipped payload leaves zeros, and the items after it are still found, so its bytes were
    // passed over.
    for (const char* name : {"zero", "nosize", "late", "empty"}) {
        const auto& data = list.Items->Find(name)->Map->Data;
        EXPECT_TRUE(std::all_of(data.begin(), data.end(), [](uint8_t b) { return b == 0; }))
            << name;
    }
    const auto& data = list.Items->Find("long")->Map->Data;
    EXPECT_TRUE(std::equal(MapRecord.begin(), MapRecord.end(), data.begin()));
}

// Each malformed file gives its message; the items read before the fault stay.
TEST(Container, ErrorsKeepWhatWasReadBefore) {
    const auto good = [](TBytes& f) {
        f.U8(1).Name("good").Int8("Menu.Size", 1).Binary("Menu.Menudef", MenuRecord).U8(0);
    };
    // The tails break off or go wrong inside the second item, except the empty one, which lacks
    // the byte that closes the collection. A payload of 7447 bytes is one short of a record, and
    // the length -1 must end as a read error. No End() follows a tail.
    const struct {
        const char* What;
        std::function<void(TBytes&)> Tail; // after one good item
        const char* Message;
    } cases[] = {
        {"short payload",
         [](TBytes& f) { f.U8(1).Name("bad").Binary("Menu.Menudef", std::vector<uint8_t>(7447)); },
         "Stream read error"},
        {"ends in a name", [](TBytes& f) { f.U8(1).Prop("Name").U8(6).U8(10).Raw("abc"); },
         "Stream read error"},
        {"huge binary", [](TBytes& f) { f.U8(1).Prop("Menu.Menudef").U8(10).I32(-1).Raw("xx"); },
         "Stream read error"},
        {"ends after items", [](TBytes&) {}, "Stream read error"},
        {"unknown holder property", [](TBytes& f) { f.U8(1).Int8("Menu.Colour", 1); },
         "Property does not exist"},
        {"other family's property", [](TBytes& f) { f.U8(1).Int8("Map.Size", 1); },
         "Property does not exist"},
        {"holder without property", [](TBytes& f) { f.U8(1).Int8("Menu", 1); },
         "Property does not exist"},
        {"integer name", [](TBytes& f) { f.U8(1).Int8("Name", 1); }, "Invalid property value"},
        {"string size", [](TBytes& f) { f.U8(1).Prop("Menu.Size").U8(6).Str("1"); },
         "Invalid property value"},
        {"integer payload", [](TBytes& f) { f.U8(1).Int8("Menu.Menudef", 1); },
         "Invalid property value"},
        {"item without list tag", [](TBytes& f) { f.U8(6).Str("x"); }, "Invalid property value"},
    };
    for (const auto& c : cases) {
        TBytes f;
        f.Begin("TmenuCollectionComponent");
        good(f);
        c.Tail(f);
        TMenuList list;
        TMemoryStream s = f.Stream();
        EXPECT_EQ(ErrorOf([&] { list.LoadFromStream(s); }), c.Message) << c.What;
        // The broken item must not stay behind, not even when its name had already been read, as
        // in "short payload".
        ASSERT_EQ(list.Items->Count(), 1) << c.What;
        EXPECT_EQ(list.Items->Item(0)->Name(), "good") << c.What;
    }
}

// These faults come before any item is read. Unlike in ErrorsKeepWhatWasReadBefore, the list ends
// up empty, because its former items are gone as well.
TEST(Container, HeaderAndRootErrors) {
    // Lets a whole file be built inside the initialiser of the table below.
    const auto file = [](const std::function<void(TBytes&)>& make) {
        TBytes f;
        make(f);
        return f;
    };
    const struct {
        const char* What;
        TBytes File;
        const char* Message;
    } cases[] = {
        {"empty file", TBytes{}, "Invalid stream format"},
        {"not 0xFF", file([](TBytes& f) { f.U8(0xFE).I16(10).U8(0).I16(0).I32(0); }),
         "Invalid stream format"},
        {"type not 10", file([](TBytes& f) { f.U8(0xFF).I16(11).U8(0).I16(0).I32(0); }),
         "Invalid stream format"},
        {"no signature",
         file([](TBytes& f) { f.U8(0xFF).I16(10).U8(0).I16(0).I32(0).Raw("TPF1"); }),
         "Invalid stream format"},
        {"name without end", file([](TBytes& f) { f.U8(0xFF).I16(10).Raw("MENU"); }),
         "Stream read error"},
        {"unknown root property", file([](TBytes& f) {
             // After the signature come the root's class and name, then its properties. Left is
             // not among those the root accepts.
             f.U8(0xFF).I16(10).U8(0).I16(0).I32(0).Raw("TPF0").Str("T").Str("").Int8("Left", 0);
         }),
         "Property does not exist"},
        {"list not a collection", file([](TBytes& f) {
             // List carries an 8-bit integer here where the tag 14 of a collection is required.
             f.U8(0xFF).I16(10).U8(0).I16(0).I32(0).Raw("TPF0").Str("T").Str("").Int8("List", 0);
         }),
         "Invalid property value"},
        {"a child component", file([](TBytes& f) {
             // The zero ends the root's properties. The next byte should be the zero of an empty
             // child list, but a class name starts there.
             f.U8(0xFF).I16(10).U8(0).I16(0).I32(0).Raw("TPF0").Str("T").Str("").U8(0).Str(
                 "TChild");
         }),
         "Invalid stream format"},
    };
    for (const auto& c : cases) {
        TTextList list;
        // Gives the load something to discard, so that a count of 0 means the list was cleared.
        list.Items->Add()->SetName("before");
        TMemoryStream s = c.File.Stream();
        EXPECT_EQ(ErrorOf([&] { list.LoadFromStream(s); }), c.Message) << c.What;
        EXPECT_EQ(list.Items->Count(), 0) << c.What;
    }
}

TEST(Container, RootNameTagAndRepeatedListFollowTheReadRules) {
    TBytes f;
    f.U8(0xFF)
        .I16(10)
        .Raw("X")
        .U8(0)
        .I16(0)
        .I32(0)
        .Raw("TPF0")
        .Str("TTextCollectionComponent")
        .Str("Root");
    // The root also takes Tag and Name, the latter repeating the name given in its header.
    f.Prop("Tag").U8(2).U8(5).Prop("Name").U8(6).Str("Root");
    // The two zeros at the end close the item and then the collection. The root's own property
    // list stays open, so List can come again.
    f.Prop("List").U8(14).U8(1).Name("first").U8(0).U8(0);
    f.Prop("List").U8(14).U8(0);                            // empty: keeps "first"
    f.Prop("List").U8(14).U8(1).Name("second").U8(0).U8(0); // not empty: replaces it
    f.U8(0).U8(0);
    TTextList list;
    TMemoryStream s = f.Stream();
    list.LoadFromStream(s);
    ASSERT_EQ(list.Items->Count(), 1);
    EXPECT_EQ(list.Items->Item(0)->Name(), "second");
}

// Opening fails before the list is cleared, so the old item survives, while a file that opens but
// has a bad header empties the list.
TEST(Container, MissingFileLeavesTheListUntouched) {
    TMapList list;
    list.Items->Add()->SetName("kept");
    EXPECT_EQ(ErrorOf([&] { list.LoadFromFile("no/such/maps.dma"); }),
              "Cannot open file no/such/maps.dma");
    EXPECT_EQ(list.Items->Count(), 1);
}

// The writer's bytes, spelled out for one table of one line.
TEST(Container, WriterProducesTheExactLayout) {
    TTextList list;
    TTextCollectionItem* item = list.Items->Add();
    item->SetName("Story");
    item->Strings->AddLine("Ahoj");
    item->Strings->Slots[0][10] = 'z'; // after the end of the line: written as held
    TMemoryStream out;
    // The name is stored in capitals, but only its ASCII letters change: the byte 0xE1 stays as it
    // is.
    list.SaveToStream(out, "com_t\xE1");

    // The payload is a 4-byte line count followed by 101 bytes for the line. The character put
    // into slot position 10 therefore lands at 4 + 10 = 14.
    std::vector<uint8_t> payload(4 + 101, 0);
    payload[0] = 1;
    payload[4] = 'A', payload[5] = 'h', payload[6] = 'o', payload[7] = 'j', payload[14] = 'z';
    // The body is built apart from the header because the header ends with the body's length.
    TBytes body;
    body.Raw("TPF0").Str("TTextCollectionComponent").Str("").Str("List").U8(14);
    body.U8(1).Name("Story").Binary("Strings.Textdata", payload).U8(0);
    body.End();
    TBytes expected;
    expected.U8(0xFF)
        .I16(10)
        .Raw("COM_T\xE1")
        .U8(0)
        .I16(0x1030)
        .I32(static_cast<int32_t>(body.B.size()));
    expected.Raw(body.B);
    EXPECT_EQ(out.Bytes(), expected.B);
}

TEST(Container, WriterUsesEachFamilysNamesAndShortestTags) {
    TMapList maps;
    auto* m = maps.Items->Add();
    // A short string has one byte for its length and so stops at 255. 300 needs the long form with
    // a 4-byte length: 0x012C, stored as 2C 01 00 00.
    m->SetName(std::string(300, 'n')); // a long string
    // 200 is above 127, the largest signed 8-bit value, so it is written under tag 3 as C8 00.
    m->Map->Size = 200;                // needs 16 bits
    maps.Items->Add();                 // unnamed, Size 0: no name, an empty record
    TMemoryStream out;
    maps.SaveToStream(out, std::string(70, 'm'));
    const std::vector<uint8_t>& b = out.Bytes();
    ASSERT_GT(b.size(), 80u);
    // Three bytes precede the name, the 0xFF and the 16-bit type, so the zero that ends a name of
    // 63 characters is at index 66.
    EXPECT_EQ(b[3 + 63], 0); // the resource name stops at 63 characters
    const std::string text(b.begin(), b.end());
    EXPECT_NE(text.find("\x17TMapCollectionComponent"), std::string::npos);
    // The lengths are passed explicitly because the patterns contain zero bytes, at which a plain
    // literal would be cut.
    EXPECT_NE(text.find(std::string("\x04Name\x0C\x2C\x01\0\0", 10)), std::string::npos);
    EXPECT_NE(text.find(std::string("\x08Map.Size\x03\xC8\x00", 12)), std::string::npos);
    // The item's opening tag is followed directly by Map.Size, which shows that no Name is written
    // for an unnamed item.
    EXPECT_NE(text.find(std::string("\x01\x08Map.Size\x02\x00\x0AMap.Maprec\x0A\0\0\0\0\x00", 29)),
              std::string::npos);

    TMenuList menus;
    menus.Items->Add()->SetName("main");
    TMemoryStream menuOut;
    menus.SaveToStream(menuOut, "menudef");
    const std::string menuText(menuOut.Bytes().begin(), menuOut.Bytes().end());
    EXPECT_NE(menuText.find("\x18TmenuCollectionComponent"), std::string::npos);
    // A new menu item is written with its whole record: 18 1D 00 00 is 0x1D18, or 7448. A new map
    // item, in contrast, gets a payload of length 0.
    EXPECT_NE(menuText.find(std::string("\x0CMenu.Menudef\x0A\x18\x1D\0\0", 18)),
              std::string::npos);
}

// The resource name is fixed, so two results can differ only through the content of the lists.
template <class TList> std::vector<uint8_t> Saved(const TList& list) {
    TMemoryStream out;
    list.SaveToStream(out, "DATA");
    return out.Bytes();
}

// Compares the bytes of two saves. Something the writer leaves out would be missing from both and
// go unnoticed, which is why RoundTripsKeepItemsAndBytes also compares the items themselves.
template <class TList> void ExpectByteRoundTrip(const TList& list) {
    const std::vector<uint8_t> first = Saved(list);
    TList again;
    TMemoryStream in(first);
    again.LoadFromStream(in);
    EXPECT_EQ(Saved(again), first);
}

TEST(Container, RoundTripsKeepItemsAndBytes) {
    TMenuList menus;
    for (const char* n : {"main", "newgame", "okbut"}) {
        auto* item = menus.Items->Add();
        item->SetName(n);
        item->Menu->Size = 7448;
        std::copy(MenuRecord.begin(), MenuRecord.end(), item->Menu->Data.begin());
        // Gives the records different first bytes, m, n and o, so that records swapped between
        // items would be noticed.
        item->Menu->Data[0] = static_cast<uint8_t>(n[0]);
    }
    ExpectByteRoundTrip(menus);

    TTextList texts;
    auto* story = texts.Items->Add();
    story->SetName("Story");
    // The lengths run from 0 to 101, the full width of a line's slot, and then start again. The
    // letter changes from line to line, so lines out of order would show.
    for (int i = 0; i < 256; ++i)
        story->Strings->AddLine(std::string(i % 102, static_cast<char>('a' + i % 26)));
    texts.Items->Add()->SetName("Empty");
    ExpectByteRoundTrip(texts);

    TMapList maps;
    auto* single = maps.Items->Add();
    single->SetName("Single");
    single->Map->Size = 14804;
    std::copy(MapRecord.begin(), MapRecord.end(), single->Map->Data.begin());
    // Covers the map that is stored with an empty payload.
    maps.Items->Add()->SetName("C1"); // Size 0
    ExpectByteRoundTrip(maps);

    // Write, then read: the same items.
    TMapList readMaps;
    TMemoryStream in(Saved(maps));
    readMaps.LoadFromStream(in);
    ASSERT_EQ(readMaps.Items->Count(), 2);
    EXPECT_EQ(readMaps.Items->Find("single")->Map->Size, 14804);
    EXPECT_EQ(readMaps.Items->Find("single")->Map->Data, single->Map->Data);
    EXPECT_EQ(readMaps.Items->Find("c1")->Map->Size, 0);

    TTextList readTexts;
    TMemoryStream tin(Saved(texts));
    readTexts.LoadFromStream(tin);
    // The reference points into readTexts, which has to outlive the comparisons below.
    const TStr& lines = *readTexts.Items->Find("STORY")->Strings;
    ASSERT_EQ(lines.Count, 256);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(lines.Line(i), story->Strings->Line(i));
    EXPECT_EQ(readTexts.Items->Find("empty")->Strings->Count, 0);
}

// The user's message stays the reader's; the error also says which file and where, for the log.
TEST(Container, AnErrorOfAFileNamesItAndTheByteWhereReadingStopped) {
    const std::string path = testing::TempDir() + "data_container_cut.dmn";
    TMenuList menus;
    auto* item = menus.Items->Add();
    item->SetName("main");
    std::copy(MenuRecord.begin(), MenuRecord.end(), item->Menu->Data.begin());
    menus.SaveToFile(path, "menudef");
    std::vector<uint8_t> bytes = ReadWholeFile(path);
    // Finds the payload by its content, so the test does not depend on the length of the header or
    // of the names before it.
    const auto record =
        std::search(bytes.begin(), bytes.end(), MenuRecord.begin(), MenuRecord.end());
    ASSERT_NE(record, bytes.end());
    const size_t payloadAt = static_cast<size_t>(record - bytes.begin());
    // Leaves 100 bytes of the record while the length in front of it still promises 7448, so
    // reading the payload runs out of data.
    bytes.resize(payloadAt + 100);
    WriteWholeFile(path, bytes);
    try {
        TMenuList().LoadFromFile(path);
        // ADD_FAILURE lets the test go on, so the temporary file is still deleted.
        ADD_FAILURE() << "no error";
    } catch (const EGameError& e) {
        EXPECT_STREQ(e.what(), "Stream read error");
        // The position is where the failed read began, the first byte of the payload, and not the
        // end of the file 100 bytes later.
        EXPECT_EQ(e.Located(), path + ": Stream read error at byte " + std::to_string(payloadAt));
    }
    std::remove(path.c_str());
    // An error that was given no file or position has just its message to show.
    EXPECT_EQ(EGameError("Invalid stream format").Located(), "Invalid stream format");
}

// Bytes put into a payload shift its tail out of it, where its zero bytes end every list early:
// the file would load with its later items missing, and a lookup fail far from the cause.
TEST(Container, ADamagedFileIsRefusedAndALookupNamesTheFileItSearched) {
    const std::string path = testing::TempDir() + "data_container_grown.dtx";
    TTextList texts;
    for (const char* name : {"first", "second"}) {
        auto* item = texts.Items->Add();
        item->SetName(name);
        // The line repeats the item's name, so "first" occurs in the file twice: as the name and
        // inside the payload.
        item->Strings->AddLine(name);
    }
    texts.SaveToFile(path, "texts");
    const std::vector<uint8_t> saved = ReadWholeFile(path);
    {
        TTextList read;
        read.LoadFromFile(path);
        try {
            read.Items->Find("third");
            ADD_FAILURE() << "no error";
        } catch (const EGameError& e) {
            EXPECT_STREQ(e.what(), "List index out of bounds (-1)");
            // The text for the user stays general, while the located form adds the file the list
            // was loaded from and the name that was looked up.
            EXPECT_EQ(e.Located(),
                      path + ": List index out of bounds (-1) (no item named 'third')");
        }
    }
    const std::string line = "first";
    // Stops one character past the start of the first match, which is the item's name. The next
    // search can then only find the line inside the payload.
    const auto text = std::search(saved.begin(), saved.end(), line.begin(), line.end() - 1) + 1;
    const auto firstLine = std::search(text, saved.end(), line.begin(), line.end());
    ASSERT_NE(firstLine, saved.end());
    // Cuts right after the five letters of the line, well inside its 101-byte slot.
    std::vector<uint8_t> grown(saved.begin(), firstLine + 5);
    // None of these 59 bytes is zero. The stored payload length does not change, so the last 59 of
    // the 96 zeros after "first" are pushed out behind the payload.
    for (int i = 0; i < 59; ++i)
        grown.push_back(static_cast<uint8_t>(0xA5 ^ i));
    grown.insert(grown.end(), firstLine + 5, saved.end());
    WriteWholeFile(path, grown);
    try {
        TTextList().LoadFromFile(path);
        ADD_FAILURE() << "no error";
    } catch (const EGameError& e) {
        // Searching backwards from position 0 can match only at the start, so this checks the
        // beginning of the text and leaves the exact byte open.
        EXPECT_EQ(e.Located().rfind(path + ": Invalid stream format at byte ", 0), 0u)
            << e.Located();
    }
    std::remove(path.c_str());
}

TEST(Container, FileRoundTripAndItemsCopy) {
    const std::string path = testing::TempDir() + "data_container_test.dmn";
    TMenuList menus;
    auto* item = menus.Items->Add();
    item->SetName("info");
    item->Menu->Data[5] = 9;
    menus.SaveToFile(path, "menudef");
    TMenuList loaded;
    loaded.LoadFromFile(path);
    // The file can go before the check because the loaded list no longer needs it.
    std::remove(path.c_str());
    EXPECT_EQ(loaded.Items->Find("Info")->Menu->Data[5], 9);

    TMenuList copy;
    copy.SetItems(*loaded.Items);
    EXPECT_EQ(copy.Items->Find("INFO")->Menu->Data[5], 9);
    // Items taken over from another list must belong to the new one, not to the list they came
    // from.
    EXPECT_EQ(copy.Items->Owner(), &copy);
}

} // namespace
