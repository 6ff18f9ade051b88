/*
 * Checks a case-insensitive name index: a list of items that are also linked into 256 hash
 * buckets. Tests build small lists through a helper that adds and then names an item, change them
 * by renaming, deleting, moving or assigning, and look positions up by name. After most changes
 * one shared check walks the buckets and the list and compares the two views. Names such as "C1"
 * and "C2" are used because they share a bucket.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/Hash.h"
#include "platform/core/Errors.h"

namespace {

class TNames : public THashCollection {
public:
    // Adding comes before naming, so each item is first linked under the empty name in bucket 0
    // and then moves to the bucket of its real name.
    THashCollectionItem* Named(const std::string& name) {
        THashCollectionItem* item = Add();
        item->SetName(name);
        return item;
    }
};

// Every item is in the chain of its bucket, the chains are doubly linked, Index is the position.
void ExpectConsistent(const TNames& c) {
    int chained = 0;
    for (int b = 0; b < 256; ++b) {
        const THashCollectionItem* prev = nullptr;
        for (const THashCollectionItem* it = c.Bucket(b); it; it = it->Next()) {
            EXPECT_EQ(it->Prev(), prev);
            EXPECT_EQ(it->HashCode(), b);
            EXPECT_EQ(HashName(it->Name()), b);
            prev = it;
            ++chained;
        }
    }
    // The walk proves that linked items sit in the right bucket; this total also catches an item
    // that is in the list but in no chain.
    EXPECT_EQ(chained, c.Count());
    for (int i = 0; i < c.Count(); ++i)
        EXPECT_EQ(c.Item(i)->Index(), i);
}

TEST(HashName, Buckets) {
    // The expected values fit 16 * length + first character + last but one, folded to lower case,
    // modulo 256. "main" gives 64 + 109 + 105 = 278, so 22. The last character does not count, so
    // "C1" and "C2" both give 32 + 99 + 99 = 230. A single character gives just 16.
    const struct {
        const char* Name;
        int Bucket;
    } cases[] = {
        {"", 0},
        {"a", 16},
        {"Z", 16},
        {"main", 22},
        {"MAIN", 22},
        {"okbut", 52},
        {"info", 15},
        {"Info", 15},
        {"C10", 196},
        {"C1", 230},
        {"C2", 230},
        {"c9", 230},
        // 16 characters: the length adds 256, nothing modulo 256.
        {"abcdefghijklmnop", ('o' + 'a') & 0xFF},
        // Accented capitals fold like plain ones: Č (0xC8) -> č (0xE8).
        {"\xC8x", (32 + 0xE8 + 0xE8) & 0xFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HashName(c.Name), c.Bucket) << c.Name;
}

TEST(HashCollection, NewItemStartsUnnamedInBucketZeroAndMovesWhenNamed) {
    TNames c;
    THashCollectionItem* item = c.Add();
    EXPECT_EQ(item->HashCode(), 0);
    EXPECT_EQ(c.Bucket(0), item);
    EXPECT_EQ(c.IndexOf(""), 0);
    item->SetName("main");
    EXPECT_EQ(item->HashCode(), 22);
    EXPECT_EQ(c.Bucket(0), nullptr);
    EXPECT_EQ(c.IndexOf(""), -1);
    EXPECT_EQ(c.IndexOf("MaIn"), 0);
    EXPECT_EQ(c.IndexOf("mai"), -1);
    ExpectConsistent(c);
}

TEST(HashCollection, NameSetLastWinsAmongDuplicatesAndSharedBuckets) {
    TNames c;
    c.Named("C1");
    c.Named("c1");
    c.Named("C2"); // same bucket, other name
    // A new name goes to the head of its chain and the lookup takes the first match, so position 1
    // hides the equal name at 0.
    EXPECT_EQ(c.IndexOf("C1"), 1);
    EXPECT_EQ(c.IndexOf("C2"), 2);
    // Renaming the first to another case makes it the head again.
    c.Item(0)->SetName("c1");
    EXPECT_EQ(c.IndexOf("C1"), 0);
    // The same name in the same case changes nothing.
    c.Item(1)->SetName("c1");
    EXPECT_EQ(c.IndexOf("C1"), 0);
    ExpectConsistent(c);
}

TEST(HashCollection, DeleteInTheMiddleKeepsPositionsAndChains) {
    TNames c;
    for (const char* n : {"C1", "C2", "C3", "main", "C4", "okbut"})
        c.Named(n);
    // Newest first, the chain is C4, C3, C2, C1, so the deleted item has neighbours on both sides
    // to relink.
    c.Delete(2); // "C3", in the middle of bucket 230's chain
    EXPECT_EQ(c.Count(), 5);
    EXPECT_EQ(c.IndexOf("C3"), -1);
    EXPECT_EQ(c.IndexOf("C1"), 0);
    EXPECT_EQ(c.IndexOf("C2"), 1);
    EXPECT_EQ(c.IndexOf("main"), 2);
    EXPECT_EQ(c.IndexOf("C4"), 3);
    EXPECT_EQ(c.IndexOf("okbut"), 4);
    ExpectConsistent(c);
    c.Delete(3); // the head of bucket 230
    EXPECT_EQ(c.IndexOf("C2"), 1);
    EXPECT_EQ(c.IndexOf("okbut"), 3);
    ExpectConsistent(c);
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(c.Bucket(b), nullptr);
}

TEST(HashCollection, MoveRenumbersEveryShiftedItem) {
    TNames c;
    for (const char* n : {"a", "b", "c", "d"})
        c.Named(n);
    // The order becomes b, c, d, a; the second move below makes it b, a, c, d.
    c.Item(0)->SetIndex(3);
    EXPECT_EQ(c.Item(3)->Name(), "a");
    EXPECT_EQ(c.IndexOf("a"), 3);
    EXPECT_EQ(c.IndexOf("b"), 0);
    c.Item(3)->SetIndex(1);
    EXPECT_EQ(c.IndexOf("a"), 1);
    EXPECT_EQ(c.IndexOf("c"), 2);
    ExpectConsistent(c);
}

TEST(HashCollection, BadPositionIsAListIndexError) {
    TNames c;
    c.Named("x");
    // With one item, these are the nearest invalid positions on either side of 0.
    for (int i : {-1, 1}) {
        try {
            c.Item(i);
            FAIL();
        } catch (const EGameError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "List index out of bounds (" + std::to_string(i) + ")");
        }
    }
}

TEST(HashCollection, AssignTakesNamesAndDisplayNameFallsBack) {
    TNames a, b;
    a.Named("Story");
    a.Add();
    b.Named("old");
    b.Assign(a);
    ASSERT_EQ(b.Count(), 2);
    EXPECT_EQ(b.IndexOf("story"), 0);
    EXPECT_EQ(b.Item(0)->DisplayName(), "Story");
    EXPECT_FALSE(b.Item(1)->DisplayName().empty());
    ExpectConsistent(b);
}

} // namespace
