/*
 * Checks the binary form of a text table: a four-byte count followed by one fixed slot of 101
 * bytes per line. Payloads are built by hand, read through a memory stream and compared with the
 * table's lines, and tables are also written out and read back. The limits of 256 lines and 101
 * characters are tested at or just past their edges.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Bytes.h"
#include "data/TextList.h"
#include "platform/core/Errors.h"

namespace {

// The count and the number of slot bytes are independent, so a test can make them disagree. The
// filler repeats a to z and contains no zero, so an untouched slot has no terminator.
std::vector<uint8_t> Payload(int32_t count, size_t slotBytes) {
    TBytes b;
    b.I32(count);
    for (size_t i = 0; i < slotBytes; ++i)
        b.U8(static_cast<uint8_t>('a' + i % 26));
    return b.B;
}

void Read(TStr& table, const std::vector<uint8_t>& payload) {
    TMemoryStream s(payload);
    table.ReadData(s);
}

TEST(TextTable, EmptyTableIsAFourBytePayload) {
    TStr table;
    Read(table, Payload(0, 0));
    EXPECT_EQ(table.Count, 0);
    TMemoryStream out;
    table.WriteData(out);
    EXPECT_EQ(out.Bytes(), Payload(0, 0));
}

TEST(TextTable, ThreeLinesAreWrittenAs307Bytes) {
    TStr table;
    for (const char* line : {"one", "two", "three"})
        table.AddLine(line);
    TMemoryStream out;
    table.WriteData(out);
    ASSERT_EQ(out.Bytes().size(), 307u);
    EXPECT_EQ(table.StoredCount, 3);
    EXPECT_EQ(out.Bytes()[0], 3);
    // 4 + 2 * 101 = 206 is where the third slot starts; comparing six bytes includes the
    // terminating zero.
    EXPECT_EQ(std::memcmp(out.Bytes().data() + 4 + 101 * 2, "three", 6), 0);

    TStr back;
    Read(back, out.Bytes());
    ASSERT_EQ(back.Count, 3);
    EXPECT_EQ(back.Line(0), "one");
    EXPECT_EQ(back.Line(2), "three");
}

TEST(TextTable, LineEndsAtTheFirstZeroOrFillsTheSlot) {
    TStr table;
    std::vector<uint8_t> p = Payload(2, 202);
    // Overwrites the start of the second slot only. The letters after the zero must not show up in
    // the line.
    std::memcpy(p.data() + 4 + 101, "Ahoj\0xyz", 8);
    Read(table, p);
    EXPECT_EQ(table.Line(0).size(), 101u);
    EXPECT_EQ(table.Line(0).substr(0, 3), "abc");
    EXPECT_EQ(table.Line(1), "Ahoj");
    // cp1250 bytes pass through unchanged.
    table.AddLine("P\xF8\xEDli\x9A");
    EXPECT_EQ(table.Line(2), "P\xF8\xEDli\x9A");
}

TEST(TextTable, ShorterTableReplacesTheCountOnly) {
    TStr table;
    for (int i = 0; i < 5; ++i)
        table.AddLine("old" + std::to_string(i));
    Read(table, Payload(2, 202));
    EXPECT_EQ(table.Count, 2);
    // The second slot starts at filler byte 101, and 101 % 26 = 23 is the letter x.
    EXPECT_EQ(table.Line(1).substr(0, 3), "xyz");
    EXPECT_THROW(table.Line(2), EGameError);
    // Slots past the new count keep their old bytes, although Line refuses to return them.
    EXPECT_EQ(reinterpret_cast<const char*>(table.Slots[4].data()), std::string("old4"));
}

// A bad payload is rejected whole: the table keeps its count and lines.
TEST(TextTable, BadPayloadsAreRejectedWithoutTouchingTheTable) {
    const struct {
        const char* What;
        std::vector<uint8_t> Bytes;
        const char* Message;
    } cases[] = {
        {"negative count", Payload(-1, 0), "Invalid stream format"},
        {"count above 256", Payload(257, 257 * 101), "Invalid stream format"},
        {"huge count", Payload(0x7FFFFFFF, 0), "Invalid stream format"},
        {"one byte short", Payload(2, 201), "Stream read error"},
        {"shorter than the count", {1, 0, 0}, "Stream read error"},
    };
    for (const auto& c : cases) {
        TStr table;
        table.AddLine("kept");
        try {
            Read(table, c.Bytes);
            ADD_FAILURE() << c.What;
        } catch (const EGameError& e) {
            EXPECT_EQ(std::string(e.what()), c.Message) << c.What;
        }
        EXPECT_EQ(table.Count, 1) << c.What;
        EXPECT_EQ(table.Line(0), "kept") << c.What;
    }
    TStr full;
    Read(full, Payload(256, 256 * 101));
    EXPECT_EQ(full.Count, 256);
    EXPECT_THROW(full.AddLine("one more"), EGameError);
    // One character more than a slot holds; a line of exactly 101 would fill it without a
    // terminator.
    EXPECT_THROW(TStr().AddLine(std::string(102, 'x')), EGameError);
}

TEST(TextTable, ItemOwnsItsTable) {
    TTextList list;
    TTextCollectionItem* item = list.Items->Add();
    EXPECT_EQ(item->Strings->Owner, item);
    EXPECT_EQ(item->Strings->Count, 0);
}

} // namespace
