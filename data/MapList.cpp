#include "data/MapList.h"

void TCMap::ReadData(TStream& stream) {
    if (Size > 0) stream.ReadBuffer(Data.data(), Data.size());
}

void TCMap::WriteData(TStream& stream) const {
    if (Size > 0) stream.Write(Data.data(), Data.size());
}

void TMapCollectionItem::Assign(const THashCollectionItem& source) {
    TStreamedItem::Assign(source);
    if (auto* map = dynamic_cast<const TMapCollectionItem*>(&source)) {
        Map->Size = map->Map->Size;
        Map->Data = map->Map->Data;
    }
}

void TMapCollectionItem::ReadProperty(std::string_view name, TReader& reader) {
    if (SamePropName(name, "Map.Size")) {
        Map->Size = reader.ReadInteger();
    } else if (SamePropName(name, "Map.Maprec")) {
        TMemoryStream payload = reader.ReadBinary();
        Map->ReadData(payload);
    } else {
        TStreamedItem::ReadProperty(name, reader);
    }
}

void TMapCollectionItem::WriteProperties(TWriter& writer) const {
    TStreamedItem::WriteProperties(writer);
    writer.WritePropName("Map.Size");
    writer.WriteInteger(Map->Size);
    TMemoryStream payload;
    Map->WriteData(payload);
    writer.WritePropName("Map.Maprec");
    writer.WriteBinary(payload.Bytes().data(), payload.Bytes().size());
}
