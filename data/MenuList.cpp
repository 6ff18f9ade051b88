/*
 * Copies menu records whole between holder and stream, without consulting Size.
 */
#include "data/MenuList.h"

void TMenuD::ReadData(TStream& stream) {
    stream.ReadBuffer(Data.data(), Data.size());
}

void TMenuD::WriteData(TStream& stream) const {
    stream.Write(Data.data(), Data.size());
}
