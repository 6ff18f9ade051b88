// The text table list: named tables of up to 256 lines of up to 101 characters ("com.dtx").
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "data/ComponentStream.h"
#include "data/DataList.h"

class TCustomTextList;
class TTextCollectionItem;

// Holder of one text table. Payload: int32 count N, then N slots of 101 bytes.
class TStr {
public:
    static constexpr int32_t MaxLines = 256;
    static constexpr size_t SlotSize = 101;

    explicit TStr(TTextCollectionItem* owner = nullptr) : Owner(owner) {}
    virtual ~TStr() { Owner = nullptr; }
    TStr(const TStr&) = delete;
    TStr& operator=(const TStr&) = delete;

    // A count below 0 or above 256 is "Invalid stream format"; fewer slot bytes than the count
    // needs is "Stream read error". Either way the table keeps what it held.
    virtual void ReadData(TStream& stream);
    virtual void WriteData(TStream& stream);

    // Line i, 0 <= i < Count: the slot up to its first 0 byte, or all 101 bytes.
    // "List index out of bounds (%d)" otherwise.
    std::string Line(int32_t i) const;
    // Appends a line, for the tools that make text files: "List index out of bounds (256)" when
    // the table is full, "Invalid property value" for a text longer than a slot.
    void AddLine(std::string_view text);
    // Count and slots from another table.
    void Assign(const TStr& source);

    int32_t Count = 0;
    // The count as last written, kept beside the slots it describes.
    int32_t StoredCount = 0;
    std::array<std::array<uint8_t, SlotSize>, MaxLines> Slots{};
    TTextCollectionItem* Owner;
};

inline constexpr THolderProperties TextItemProperties{nullptr, "Strings.Textdata"};

class TTextCollectionItem : public TDataItem<TStr, TextItemProperties> {
public:
    TTextCollectionItem() : TDataItem(std::make_unique<TStr>(this)) {}

    const std::unique_ptr<TStr>& Strings = FHolder;
};

class TTextCollection : public TDataCollection<TTextCollectionItem, TCustomTextList> {
public:
    using TDataCollection::TDataCollection;
    const char* HolderClassName() const override { return "TTextCollectionComponent"; }
};

class TCustomTextList : public TDataList<TTextCollection> {
public:
    TCustomTextList() : TDataList(std::make_unique<TTextCollection>(this)) {}
};

class TTextList : public TCustomTextList {};
