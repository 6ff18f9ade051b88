#include "data/MenuList.h"

void TMenuD::ReadData(TStream& stream) {
    stream.ReadBuffer(Data.data(), Data.size());
}

void TMenuD::WriteData(TStream& stream) const {
    stream.Write(Data.data(), Data.size());
}

void TMenuCollectionItem::Assign(const THashCollectionItem& source) {
    TStreamedItem::Assign(source);
    if (auto* menu = dynamic_cast<const TMenuCollectionItem*>(&source)) {
        Menu->Size = menu->Menu->Size;
        Menu->Data = menu->Menu->Data;
    }
}

void TMenuCollectionItem::ReadProperty(std::string_view name, TReader& reader) {
    if (SamePropName(name, "Menu.Size")) {
        Menu->Size = reader.ReadInteger();
    } else if (SamePropName(name, "Menu.Menudef")) {
        TMemoryStream payload = reader.ReadBinary();
        Menu->ReadData(payload);
    } else {
        TStreamedItem::ReadProperty(name, reader);
    }
}

void TMenuCollectionItem::WriteProperties(TWriter& writer) const {
    TStreamedItem::WriteProperties(writer);
    writer.WritePropName("Menu.Size");
    writer.WriteInteger(Menu->Size);
    TMemoryStream payload;
    Menu->WriteData(payload);
    writer.WritePropName("Menu.Menudef");
    writer.WriteBinary(payload.Bytes().data(), payload.Bytes().size());
}
