// The menu definition list: named 7448-byte menu records, loaded from "menudef.dmn".
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "data/ComponentStream.h"

class TCustomMenuList;

// Holder of one menu definition record.
class TMenuD {
public:
    static constexpr size_t RecordSize = 7448;
    virtual ~TMenuD() = default;
    // Exactly RecordSize bytes, whatever Size says; a shorter payload is "Stream read error"
    // and leaves the record as it was.
    virtual void ReadData(TStream& stream);
    virtual void WriteData(TStream& stream) const;

    int32_t Size = 0;
    std::array<uint8_t, RecordSize> Data{};
};

class TMenuCollectionItem : public TStreamedItem {
public:
    TMenuCollectionItem() : Menu(std::make_unique<TMenuD>()) {}
    // From another menu item: the name and the record.
    void Assign(const THashCollectionItem& source) override;
    void ReadProperty(std::string_view name, TReader& reader) override;
    void WriteProperties(TWriter& writer) const override;

    const std::unique_ptr<TMenuD> Menu;
};

class TMenuCollection : public TStreamedCollection {
public:
    explicit TMenuCollection(TCustomMenuList* owner = nullptr) : FOwner(owner) {}
    TCustomMenuList* Owner() const { return FOwner; }

    TMenuCollectionItem* Add() { return static_cast<TMenuCollectionItem*>(THashCollection::Add()); }
    TMenuCollectionItem* Item(int32_t index) const {
        return static_cast<TMenuCollectionItem*>(THashCollection::Item(index));
    }
    TMenuCollectionItem* Find(std::string_view name) const { return Item(IndexOf(name)); }
    const char* HolderClassName() const override { return "TmenuCollectionComponent"; }

protected:
    std::unique_ptr<TStreamedItem> NewStreamedItem() override {
        return std::make_unique<TMenuCollectionItem>();
    }

private:
    TCustomMenuList* FOwner;
};

class TCustomMenuList {
public:
    TCustomMenuList() : Items(std::make_unique<TMenuCollection>(this)) {}
    virtual ~TCustomMenuList() = default;
    TCustomMenuList(const TCustomMenuList&) = delete;
    TCustomMenuList& operator=(const TCustomMenuList&) = delete;

    // Copies the given items into the owned collection.
    void SetItems(const TMenuCollection& items) { Items->Assign(items); }
    void LoadFromFile(const std::string& fileName) { Items->LoadFromFile(fileName); }
    void LoadFromStream(TStream& stream) { Items->LoadFromStream(stream); }
    void SaveToFile(const std::string& fileName, const std::string& resourceName) const {
        Items->SaveToFile(fileName, resourceName);
    }
    void SaveToStream(TStream& stream, const std::string& resourceName) const {
        Items->SaveToStream(stream, resourceName);
    }
    void Clear() { Items->Clear(); }

    const std::unique_ptr<TMenuCollection> Items;
};

class TMenuList : public TCustomMenuList {};
