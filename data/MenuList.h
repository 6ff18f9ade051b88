// The menu definition list: named 7448-byte menu records, loaded from "menudef.dmn".
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "data/ComponentStream.h"
#include "data/DataList.h"

class TCustomMenuList;

// Holder of one menu definition record.
class TMenuD : public TSizedRecord<7448> {
public:
    // Exactly RecordSize bytes, whatever Size says; a shorter payload is "Stream read error"
    // and leaves the record as it was.
    void ReadData(TStream& stream) override;
    void WriteData(TStream& stream) const override;
};

inline constexpr THolderProperties MenuItemProperties{"Menu.Size", "Menu.Menudef"};

class TMenuCollectionItem : public TDataItem<TMenuD, MenuItemProperties> {
public:
    TMenuCollectionItem() : TDataItem(std::make_unique<TMenuD>()) {}

    const std::unique_ptr<TMenuD>& Menu = FHolder;
};

class TMenuCollection : public TDataCollection<TMenuCollectionItem, TCustomMenuList> {
public:
    using TDataCollection::TDataCollection;
    const char* HolderClassName() const override { return "TmenuCollectionComponent"; }
};

class TCustomMenuList : public TDataList<TMenuCollection> {
public:
    TCustomMenuList() : TDataList(std::make_unique<TMenuCollection>(this)) {}
};

class TMenuList : public TCustomMenuList {};
