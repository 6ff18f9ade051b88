/*
 * Keeps items in two structures at once: a vector that owns them and fixes their order, and 256
 * doubly linked chains that find them by name. Each item stores its own position and bucket
 * number, so adding, renaming, moving and deleting must keep these in step with both structures.
 */
#include "data/Hash.h"

#include "platform/core/Cp1250.h"
#include "platform/core/Errors.h"

// "Next" gives 4 * 16 + 120 (x) + 110 (n) = 294, and 294 & 0xFF = 38. Names under two characters
// use the length alone, so an empty name lands in bucket 0.
int32_t HashName(std::string_view name) {
    const std::string lower = AnsiLowerCase(name);
    uint32_t h = static_cast<uint32_t>(lower.size()) * 16;
    if (lower.size() >= 2) {
        h += static_cast<uint8_t>(lower[lower.size() - 2]);
        h += static_cast<uint8_t>(lower[0]);
    }
    return static_cast<int32_t>(h & 0xFF);
}

void THashCollectionItem::Chain() {
    FHashCode = HashName(FName);
    THashCollectionItem*& head = FCollection->FBuckets[FHashCode];
    if (head) {
        head->FPrev = this;
        FNext = head;
    }
    head = this;
}

// Goes by the stored FHashCode, not FName, because SetName has already changed the name by then.
// An item without a predecessor is its bucket's head, so the bucket must move on to the next item.
void THashCollectionItem::Unchain() {
    if (FPrev) {
        FPrev->FNext = FNext;
        if (FNext) FNext->FPrev = FPrev;
    } else {
        FCollection->FBuckets[FHashCode] = FNext;
        if (FNext) FNext->FPrev = nullptr;
    }
    FPrev = nullptr;
    FNext = nullptr;
}

void THashCollectionItem::SetName(std::string_view name) {
    if (name == FName) return;
    FName = name;
    Unchain();
    Chain();
}

void THashCollectionItem::SetIndex(int32_t index) {
    if (index != FIndex) FCollection->Move(FIndex, index);
}

void THashCollectionItem::Assign(const THashCollectionItem& source) {
    SetName(source.FName);
}

std::string THashCollectionItem::DisplayName() const {
    // The generic name of an unnamed collection item is its class name.
    return FName.empty() ? std::string("THashCollectionItem") : FName;
}

THashCollection::~THashCollection() {
    Clear();
}

std::unique_ptr<THashCollectionItem> THashCollection::NewItem() {
    return std::unique_ptr<THashCollectionItem>(new THashCollectionItem());
}

THashCollectionItem* THashCollection::Item(int32_t index) const {
    if (index < 0 || index >= Count()) RaiseError(FormatMessage(SListIndexError, index));
    return FItems[static_cast<size_t>(index)].get();
}

THashCollectionItem* THashCollection::Add() {
    std::unique_ptr<THashCollectionItem> item = NewItem();
    THashCollectionItem* raw = item.get();
    raw->FCollection = this;
    FItems.push_back(std::move(item));
    raw->FIndex = Count() - 1;
    raw->Chain();
    return raw;
}

void THashCollection::Delete(int32_t index) {
    THashCollectionItem* item = Item(index);
    // Later items are renumbered while they still sit at their old positions; the item must leave
    // its chain before erase frees it.
    for (int32_t i = index + 1; i < Count(); ++i)
        FItems[static_cast<size_t>(i)]->FIndex--;
    item->Unchain();
    FItems.erase(FItems.begin() + index);
}

void THashCollection::Clear() {
    while (!FItems.empty())
        Delete(Count() - 1);
}

void THashCollection::Move(int32_t from, int32_t to) {
    // These two calls serve only as range checks, raising before anything moves.
    Item(from);
    Item(to);
    if (from == to) return;
    // The target counts after removal: moving 1 to 3 in A B C D E gives A C D B E, so only
    // positions 1 to 3 need new indices.
    std::unique_ptr<THashCollectionItem> item = std::move(FItems[static_cast<size_t>(from)]);
    FItems.erase(FItems.begin() + from);
    FItems.insert(FItems.begin() + to, std::move(item));
    const int32_t low = from < to ? from : to;
    const int32_t high = from < to ? to : from;
    for (int32_t i = low; i <= high; ++i)
        FItems[static_cast<size_t>(i)]->FIndex = i;
}

int32_t THashCollection::IndexOf(std::string_view name) const {
    for (const THashCollectionItem* item = FBuckets[HashName(name)]; item; item = item->FNext)
        if (AnsiSameText(item->FName, name)) return item->FIndex;
    return -1;
}

void THashCollection::Assign(const THashCollection& source) {
    // Clear would otherwise destroy the very items to be copied.
    if (&source == this) return;
    Clear();
    for (const auto& item : source.FItems)
        Add()->Assign(*item);
}
