// What the three data-list families (menu definitions, text tables, maps) share: a collection of
// one item class that knows its owning list, and the list object that owns that collection.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "data/ComponentStream.h"

template <typename TItem, typename TOwner> class TDataCollection : public TStreamedCollection {
public:
    explicit TDataCollection(TOwner* owner = nullptr) : FOwner(owner) {}
    TOwner* Owner() const { return FOwner; }

    TItem* Add() { return static_cast<TItem*>(THashCollection::Add()); }
    TItem* Item(int32_t index) const { return static_cast<TItem*>(THashCollection::Item(index)); }
    TItem* Find(std::string_view name) const { return Item(IndexOf(name)); }

protected:
    std::unique_ptr<TStreamedItem> NewStreamedItem() override { return std::make_unique<TItem>(); }

private:
    TOwner* FOwner;
};

template <typename TCollection> class TDataList {
public:
    virtual ~TDataList() = default;
    TDataList(const TDataList&) = delete;
    TDataList& operator=(const TDataList&) = delete;

    // Copies the given items into the owned collection.
    void SetItems(const TCollection& items) { Items->Assign(items); }
    void LoadFromFile(const std::string& fileName) { Items->LoadFromFile(fileName); }
    void LoadFromStream(TStream& stream) { Items->LoadFromStream(stream); }
    void SaveToFile(const std::string& fileName, const std::string& resourceName) const {
        Items->SaveToFile(fileName, resourceName);
    }
    void SaveToStream(TStream& stream, const std::string& resourceName) const {
        Items->SaveToStream(stream, resourceName);
    }
    void Clear() { Items->Clear(); }

    const std::unique_ptr<TCollection> Items;

protected:
    // The family's list makes its collection with itself as the owner.
    explicit TDataList(std::unique_ptr<TCollection> items) : Items(std::move(items)) {}
};
