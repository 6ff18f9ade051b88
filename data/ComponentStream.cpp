/*
 * Loads and saves data-list files by walking tagged values in the exact order of their bytes.
 * LoadFromFile takes the whole file into memory and hands it to LoadFromStream, which checks the
 * header and signature and passes the property "List" to ReadList; there each new item reads its
 * own properties through the shared TReader. Saving mirrors this with a TWriter and
 * WriteProperties. Reader and writer hold nothing but a reference to the stream, so its position
 * is the only state, and a value read too far or too short shifts everything after it.
 */
#include "data/ComponentStream.h"

#include <cstring>

#include "platform/core/ByteStream.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Errors.h"
#include "platform/core/Locations.h"

namespace {
constexpr uint8_t ResourceMarker = 0xFF;
constexpr int16_t RawDataType = 10;
constexpr int16_t ResourceFlags = 0x1030;
constexpr size_t MaxResourceName = 63;
constexpr char Signature[4] = {'T', 'P', 'F', '0'};

// Header: 0xFF, type 10, the name up to a 0 byte, flags and length (neither is used).
void ReadResourceHeader(TStream& stream) {
    uint8_t head[3];
    // The type is a 16-bit number, low byte first: 10 arrives as 0A 00, so the third byte has to
    // be 0.
    if (stream.Read(head, 3) != 3 || head[0] != ResourceMarker || head[1] != RawDataType ||
        head[2] != 0)
        RaiseError(SInvalidImage);
    // The name is skipped at whatever length it has; MaxResourceName limits only what is written.
    while (stream.ReadByte() != 0) {
    }
    uint8_t flagsAndLength[6];
    stream.ReadBuffer(flagsAndLength, sizeof flagsAndLength);
}

[[noreturn]] void PropertyNotFound() {
    RaiseError(SUnknownProperty);
}
} // namespace

bool SamePropName(std::string_view a, std::string_view b) {
    return AnsiSameText(a, b);
}

// Reads the tag and steps back one byte, so the stream must allow setting its position. EndOfList
// rests on this, which is why the end tag is still there when it returns true.
uint8_t TReader::NextValue() {
    const uint8_t value = ReadValue();
    FStream.SetPosition(FStream.Position() - 1);
    return value;
}

// Has to follow every loop over EndOfList, which sees the 0 byte but leaves it in the stream.
void TReader::ReadListEnd() {
    if (ReadValue() != vaNull) RaiseError(SInvalidPropertyValue);
}

// Carries no tag, unlike ReadString. In a property list an empty name cannot occur, as its length
// byte 0 is the same byte as vaNull and ends the list.
std::string TReader::ReadStr() {
    const uint8_t length = ReadValue();
    std::string text(length, '\0');
    FStream.ReadBuffer(text.data(), length);
    return text;
}

int32_t TReader::ReadInteger() {
    switch (ReadValue()) {
    case vaInt8: {
        const uint8_t b = ReadValue();
        return static_cast<int8_t>(b);
    }
    case vaInt16: {
        uint8_t b[2];
        FStream.ReadBuffer(b, 2);
        // The low byte comes first and the sign is restored last: 18 FC gives 0xFC18, which is
        // -1000.
        return static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
    }
    case vaInt32:
        return FStream.ReadInt32();
    default:
        RaiseError(SInvalidPropertyValue);
    }
}

std::string TReader::ReadString() {
    size_t length = 0;
    switch (ReadValue()) {
    case vaString:
        length = ReadValue();
        break;
    case vaLString:
        // Read as unsigned, so a stored -1 becomes 4294967295 and is caught by the check against
        // the remaining bytes.
        length = static_cast<uint32_t>(FStream.ReadInt32());
        break;
    default:
        RaiseError(SInvalidPropertyValue);
    }
    // Checked before allocating: the length comes from the file.
    if (length > FStream.Remaining()) RaiseError(SReadError);
    std::string text(length, '\0');
    FStream.ReadBuffer(text.data(), length);
    return text;
}

TMemoryStream TReader::ReadBinary() {
    if (ReadValue() != vaBinary) RaiseError(SInvalidPropertyValue);
    const size_t length = static_cast<uint32_t>(FStream.ReadInt32());
    if (length > FStream.Remaining()) RaiseError(SReadError);
    std::vector<uint8_t> bytes(length);
    FStream.ReadBuffer(bytes.data(), length);
    return TMemoryStream(std::move(bytes));
}

// The length has one byte, so a longer text is cut: of 300 characters the first 255 are written.
// WriteString avoids the cut by calling this only for texts that fit.
void TWriter::WriteStr(std::string_view text) {
    const size_t length = text.size() < 255 ? text.size() : 255;
    FStream.WriteByte(static_cast<uint8_t>(length));
    FStream.Write(text.data(), length);
}

void TWriter::WriteInteger(int32_t value) {
    // The ranges are signed because ReadInteger extends the sign. 200 therefore goes out as
    // vaInt16; in a single byte it would come back as -56.
    if (value >= -128 && value <= 127) {
        WriteValue(vaInt8);
        FStream.WriteByte(static_cast<uint8_t>(static_cast<int8_t>(value)));
    } else if (value >= -32768 && value <= 32767) {
        WriteValue(vaInt16);
        FStream.WriteInt16(static_cast<int16_t>(value));
    } else {
        WriteValue(vaInt32);
        FStream.WriteInt32(value);
    }
}

void TWriter::WriteString(std::string_view text) {
    if (text.size() <= 255) {
        WriteValue(vaString);
        WriteStr(text);
    } else {
        WriteValue(vaLString);
        FStream.WriteInt32(static_cast<int32_t>(text.size()));
        FStream.Write(text.data(), text.size());
    }
}

void TWriter::WriteBinary(const void* data, size_t size) {
    WriteValue(vaBinary);
    FStream.WriteInt32(static_cast<int32_t>(size));
    FStream.Write(data, size);
}

// Derived items try their own names first and pass the rest here. An override must read the value
// completely, or its remaining bytes would be taken for the next property name.
void TStreamedItem::ReadProperty(std::string_view name, TReader& reader) {
    if (!SamePropName(name, "Name")) PropertyNotFound();
    SetName(reader.ReadString());
}

void TStreamedItem::WriteProperties(TWriter& writer) const {
    // Nothing is lost by leaving the name out, since a newly added item is unnamed.
    if (Name().empty()) return;
    writer.WritePropName("Name");
    writer.WriteString(Name());
}

// The collection value: items, each perhaps after an index integer, each a list of properties.
void TStreamedCollection::ReadList(TReader& reader) {
    if (reader.ReadValue() != vaCollection) RaiseError(SInvalidPropertyValue);
    // Matters when a root has "List" twice: a later list with items replaces the earlier ones, an
    // empty one leaves them.
    if (!reader.EndOfList()) Clear();
    while (!reader.EndOfList()) {
        const uint8_t next = reader.NextValue();
        // The index is read and dropped; items are numbered in the order they arrive. NextValue
        // left the tag in place, so ReadInteger still finds it.
        if (next == vaInt8 || next == vaInt16 || next == vaInt32) reader.ReadInteger();
        if (reader.ReadValue() != vaList) RaiseError(SInvalidPropertyValue);
        // The cast holds because NewItem is final and returns what NewStreamedItem makes.
        TStreamedItem* item = static_cast<TStreamedItem*>(Add());
        try {
            while (!reader.EndOfList()) {
                const std::string name = reader.ReadStr();
                item->ReadProperty(name, reader);
            }
            reader.ReadListEnd();
        } catch (...) {
            // A half-read item is not kept: it would be found by name with a partial record.
            Delete(item->Index());
            throw;
        }
    }
    reader.ReadListEnd();
}

void TStreamedCollection::LoadFromStream(TStream& stream) {
    // Comes before any check, so even a stream with a bad header costs the old items.
    Clear();
    ReadResourceHeader(stream);
    char signature[4];
    stream.ReadBuffer(signature, 4);
    if (std::memcmp(signature, Signature, 4) != 0) RaiseError(SInvalidImage);
    TReader reader(stream);
    reader.ReadStr(); // class name of the root
    reader.ReadStr(); // object name of the root
    // The root's own properties: its collection, and a plain component's Name and Tag.
    while (!reader.EndOfList()) {
        const std::string name = reader.ReadStr();
        if (SamePropName(name, "List"))
            ReadList(reader);
        else if (SamePropName(name, "Name"))
            reader.ReadString();
        else if (SamePropName(name, "Tag"))
            reader.ReadInteger();
        else
            PropertyNotFound();
    }
    reader.ReadListEnd();
    // The root holds no child components.
    if (!reader.EndOfList()) RaiseError(SInvalidImage);
    reader.ReadListEnd();
}

TStreamedItem* TStreamedCollection::Find(std::string_view name) const {
    const int32_t index = IndexOf(name);
    // IndexOf gives -1 for a missing name. A list made in memory then lets Item(-1) raise the
    // plain error; otherwise the error below also carries the file and the missing name.
    if (index >= 0 || FFileName.empty()) return Item(index);
    EGameError error(FormatMessage(SListIndexError, index));
    error.File = FileNameToCp1250(Locations::DataPath(FFileName));
    error.Missing = std::string(name);
    throw error;
}

void TStreamedCollection::LoadFromFile(const std::string& fileName) {
    TMemoryStream stream(ReadWholeFile(fileName));
    // Set after the file is read but before it is parsed, so lookups in a partly loaded list name
    // the damaged file.
    FFileName = fileName;
    ReadingFile(
        fileName,
        [&] {
            LoadFromStream(stream);
            if (stream.Position() != stream.Size()) RaiseError(SInvalidImage);
        },
        [&] { return stream.Position(); });
}

void TStreamedCollection::SaveToStream(TStream& stream, const std::string& resourceName) const {
    std::string name = resourceName.substr(0, MaxResourceName);
    // Plain letters only, as resource tools upper-case names.
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    stream.WriteByte(ResourceMarker);
    stream.WriteInt16(RawDataType);
    stream.Write(name.data(), name.size());
    stream.WriteByte(0);
    stream.WriteInt16(ResourceFlags);
    // The length is known only at the end, so its place is remembered and filled with 0 for now.
    const size_t lengthAt = stream.Position();
    stream.WriteInt32(0);
    const size_t start = stream.Position();

    stream.Write(Signature, 4);
    TWriter writer(stream);
    writer.WriteStr(HolderClassName());
    // The empty object name is a single 0 byte, which loading takes with ReadStr and not as a list
    // end.
    writer.WriteStr("");
    writer.WritePropName("List");
    writer.WriteValue(vaCollection);
    // No index integers are written; ReadList accepts items without them.
    for (int32_t i = 0; i < Count(); ++i) {
        writer.WriteValue(vaList);
        Item(i)->WriteProperties(writer);
        writer.WriteListEnd();
    }
    writer.WriteListEnd(); // the collection
    writer.WriteListEnd(); // the root's properties
    writer.WriteListEnd(); // the root's children

    const size_t end = stream.Position();
    stream.SetPosition(lengthAt);
    // Counts from the signature on, without the header. An empty list with a 9-character class
    // name gives 4 + 10 + 1 + 5 + 1 + 3 = 24.
    stream.WriteInt32(static_cast<int32_t>(end - start));
    // Returns to the end, or whatever the caller writes next would land on the signature.
    stream.SetPosition(end);
}

void TStreamedCollection::SaveToFile(const std::string& fileName,
                                     const std::string& resourceName) const {
    TMemoryStream stream;
    // Everything is built in memory first, so an error while writing the items leaves an existing
    // file as it was.
    SaveToStream(stream, resourceName);
    WriteWholeFile(fileName, stream.Bytes());
}
