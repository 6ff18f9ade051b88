// The data-list container: a resource header, then a component stream whose root holder component
// carries the collection as its property "List".
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "data/Hash.h"
#include "data/Stream.h"

// The value tags that these files use.
enum TValueType : uint8_t {
    vaNull = 0, // end of a list
    vaList = 1, // begin of a collection item
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaString = 6,
    vaBinary = 10,
    vaLString = 12,
    vaCollection = 14,
};

class TReader {
public:
    explicit TReader(TStream& stream) : FStream(stream) {}
    TStream& Stream() { return FStream; }

    uint8_t ReadValue() { return FStream.ReadByte(); }
    // The next tag without taking it.
    uint8_t NextValue();
    bool EndOfList() { return NextValue() == vaNull; }
    void ReadListEnd();
    // A short string: a length byte and the characters.
    std::string ReadStr();
    // Typed values; a value of another tag is "Invalid property value".
    int32_t ReadInteger();
    std::string ReadString();
    // The bytes of a binary value, for a holder to read.
    TMemoryStream ReadBinary();

private:
    TStream& FStream;
};

class TWriter {
public:
    explicit TWriter(TStream& stream) : FStream(stream) {}
    TStream& Stream() { return FStream; }

    void WriteValue(TValueType value) { FStream.WriteByte(value); }
    void WriteListEnd() { WriteValue(vaNull); }
    void WriteStr(std::string_view text);
    void WritePropName(std::string_view name) { WriteStr(name); }
    // The shortest integer tag that holds the value.
    void WriteInteger(int32_t value);
    // A short string up to 255 characters, a long one beyond.
    void WriteString(std::string_view text);
    void WriteBinary(const void* data, size_t size);

private:
    TStream& FStream;
};

// An item that the component stream fills property by property and writes back.
class TStreamedItem : public THashCollectionItem {
public:
    // One property of the item by its name (holder properties as "Holder.Property", any letter
    // case); the value is read from the reader. The base knows "Name"; anything else is
    // "Property does not exist".
    virtual void ReadProperty(std::string_view name, TReader& reader);
    // The item's properties in the order a reader applies them; an empty name is not stored.
    virtual void WriteProperties(TWriter& writer) const;
};

// A collection that is kept in a data-list file.
class TStreamedCollection : public THashCollection {
public:
    TStreamedItem* Item(int32_t index) const {
        return static_cast<TStreamedItem*>(THashCollection::Item(index));
    }
    // The item of this name (any letter case; the one named last wins); a missing name fails
    // with "List index out of bounds (-1)", marked as one of the file the list was loaded from.
    TStreamedItem* Find(std::string_view name) const;

    // Empties the collection and reads it from the stream. On an error the items read completely
    // before it stay; the error goes to the caller.
    void LoadFromStream(TStream& stream);
    // "Cannot open file %s" leaves the collection untouched. Bytes after the root component are
    // "Invalid stream format": they are the rest of a file that was damaged, not ignored.
    void LoadFromFile(const std::string& fileName);
    // The resource name is stored upper-cased, at most 63 characters; readers ignore it.
    void SaveToStream(TStream& stream, const std::string& resourceName) const;
    void SaveToFile(const std::string& fileName, const std::string& resourceName) const;

    // The class name of the file's root component for this kind of list.
    virtual const char* HolderClassName() const = 0;

protected:
    virtual std::unique_ptr<TStreamedItem> NewStreamedItem() = 0;

private:
    // The data file last loaded, for the messages of lookups; empty for a list made in memory.
    std::string FFileName;

    std::unique_ptr<THashCollectionItem> NewItem() final { return NewStreamedItem(); }
    void ReadList(TReader& reader);
};

// Case-insensitive comparison of property names.
bool SamePropName(std::string_view a, std::string_view b);
