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
