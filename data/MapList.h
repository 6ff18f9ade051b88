// The map list: named 14804-byte map records, loaded from "maps.dma".
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "data/ComponentStream.h"
#include "data/DataList.h"

class TCustomMapList;

// Holder of one map record; the record is read and written only while Size > 0.
class TCMap : public TSizedRecord<14804> {
public:
    // Size > 0: exactly RecordSize bytes ("Stream read error" if fewer, the record unchanged);
    // otherwise the payload is ignored.
    void ReadData(TStream& stream) override;
    // The record if Size > 0, otherwise nothing.
    void WriteData(TStream& stream) const override;
};

inline constexpr THolderProperties MapItemProperties{"Map.Size", "Map.Maprec"};

class TMapCollectionItem : public TDataItem<TCMap, MapItemProperties> {
public:
    TMapCollectionItem() : TDataItem(std::make_unique<TCMap>()) {}

    const std::unique_ptr<TCMap>& Map = FHolder;
};

class TMapCollection : public TDataCollection<TMapCollectionItem, TCustomMapList> {
public:
    using TDataCollection::TDataCollection;
    const char* HolderClassName() const override { return "TMapCollectionComponent"; }
};

class TCustomMapList : public TDataList<TMapCollection> {
public:
    // The list's collection is published as "items" (lower case) where the other lists say
    // "Items"; the data files name only their root's "List", so the C++ member is Items for all.
    static constexpr const char* ItemsPropertyName = "items";

    TCustomMapList() : TDataList(std::make_unique<TMapCollection>(this)) {}
};

class TMapList : public TCustomMapList {};
