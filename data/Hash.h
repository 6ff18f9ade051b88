// Ordered collection of named items with a 256-bucket name hash for case-insensitive lookup.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class THashCollection;

// Bucket of a name: 16 x its length plus the codes of its first and second-to-last characters,
// all of the lower-cased name, modulo 256. Cheap, and stable across letter case.
int32_t HashName(std::string_view name);

class THashCollectionItem {
public:
    virtual ~THashCollectionItem() = default;
    THashCollectionItem(const THashCollectionItem&) = delete;
    THashCollectionItem& operator=(const THashCollectionItem&) = delete;

    THashCollection* Collection() const { return FCollection; }
    int32_t HashCode() const { return FHashCode; }
    int32_t Index() const { return FIndex; }
    THashCollectionItem* Prev() const { return FPrev; }
    THashCollectionItem* Next() const { return FNext; }

    const std::string& Name() const { return FName; }
    // Only an exact change (letter case counts) rechains, which makes the item its bucket's head.
    void SetName(std::string_view name);
    // Moves the item to another position; every Index stays equal to its position.
    void SetIndex(int32_t index);
    // Takes the source's name only; derived items add their own contents.
    virtual void Assign(const THashCollectionItem& source);
    virtual std::string DisplayName() const;

protected:
    THashCollectionItem() = default;

private:
    friend class THashCollection;
    void Chain();
    void Unchain();

    THashCollection* FCollection = nullptr;
    int32_t FHashCode = 0;
    int32_t FIndex = 0;
    std::string FName;
    THashCollectionItem* FPrev = nullptr;
    THashCollectionItem* FNext = nullptr;
};

class THashCollection {
public:
    THashCollection() = default;
    virtual ~THashCollection();
    THashCollection(const THashCollection&) = delete;
    THashCollection& operator=(const THashCollection&) = delete;

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // Fails with "List index out of bounds (%d)" outside 0..Count-1.
    THashCollectionItem* Item(int32_t index) const;
    // Appends a new item of the collection's item class, unnamed, in bucket 0.
    THashCollectionItem* Add();
    // Removes and frees the item at index; the items after it move down by one.
    void Delete(int32_t index);
    // Frees the items from the last to the first.
    void Clear();
    void Move(int32_t from, int32_t to);
    // Position of the item of this name (any letter case) whose name was set last, or -1.
    int32_t IndexOf(std::string_view name) const;
    // Replaces the contents with copies of the source's items (through the items' Assign).
    void Assign(const THashCollection& source);

    THashCollectionItem* Bucket(int32_t hashCode) const { return FBuckets[hashCode & 0xFF]; }

protected:
    // The item class of the collection; derived collections create derived items.
    virtual std::unique_ptr<THashCollectionItem> NewItem();

private:
    friend class THashCollectionItem;
    std::vector<std::unique_ptr<THashCollectionItem>> FItems;
    std::array<THashCollectionItem*, 256> FBuckets{};
};
