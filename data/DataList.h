// What the three data-list families (menu definitions, text tables, maps) share: the item that
// owns its record holder, a collection of one item class that knows its owning list, and the list
// object that owns that collection.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "data/ComponentStream.h"

// A record of fixed size with its Size value beside it, as menu definitions and maps keep it.
template <size_t N> class TSizedRecord {
public:
    static constexpr size_t RecordSize = N;
    virtual ~TSizedRecord() = default;
    virtual void ReadData(TStream& stream) = 0;
    virtual void WriteData(TStream& stream) const = 0;
    // Size and record from another holder of the family.
    void Assign(const TSizedRecord& source) {
        Size = source.Size;
        Data = source.Data;
    }

    int32_t Size = 0;
    std::array<uint8_t, N> Data{};
};

// The property names under which an item keeps its holder: "<Holder>.Size" (for a holder with a
// Size) and "<Holder>.<Binary>" for the payload.
struct THolderProperties {
    const char* Size;
    const char* Binary;
};

// An item that owns one record holder, made with the item.
template <typename THolder, const THolderProperties& Names> class TDataItem : public TStreamedItem {
public:
    // From another item of the family: the name and the holder's contents.
    void Assign(const THashCollectionItem& source) override {
        TStreamedItem::Assign(source);
        if (auto* item = dynamic_cast<const TDataItem*>(&source)) FHolder->Assign(*item->FHolder);
    }
    void ReadProperty(std::string_view name, TReader& reader) override {
        if constexpr (HasSize) {
            if (SamePropName(name, Names.Size)) {
                FHolder->Size = reader.ReadInteger();
                return;
            }
        }
        if (SamePropName(name, Names.Binary)) {
            TMemoryStream payload = reader.ReadBinary();
            FHolder->ReadData(payload);
        } else {
            TStreamedItem::ReadProperty(name, reader);
        }
    }
    void WriteProperties(TWriter& writer) const override {
        TStreamedItem::WriteProperties(writer);
        if constexpr (HasSize) {
            writer.WritePropName(Names.Size);
            writer.WriteInteger(FHolder->Size);
        }
        TMemoryStream payload;
        FHolder->WriteData(payload);
        writer.WritePropName(Names.Binary);
        writer.WriteBinary(payload.Bytes().data(), payload.Bytes().size());
    }

protected:
    explicit TDataItem(std::unique_ptr<THolder> holder) : FHolder(std::move(holder)) {}

    const std::unique_ptr<THolder> FHolder;

private:
    static constexpr bool HasSize = requires(THolder & holder) { holder.Size; };
};

template <typename TItem, typename TOwner> class TDataCollection : public TStreamedCollection {
public:
    explicit TDataCollection(TOwner* owner = nullptr) : FOwner(owner) {}
    TOwner* Owner() const { return FOwner; }

    TItem* Add() { return static_cast<TItem*>(THashCollection::Add()); }
    TItem* Item(int32_t index) const { return static_cast<TItem*>(THashCollection::Item(index)); }
    TItem* Find(std::string_view name) const {
        return static_cast<TItem*>(TStreamedCollection::Find(name));
    }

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
