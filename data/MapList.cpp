/*
 * Moves whole map records; Size must be set before the payload arrives.
 */
#include "data/MapList.h"

void TCMap::ReadData(TStream& stream) {
    if (Size > 0) stream.ReadBuffer(Data.data(), Data.size());
}

void TCMap::WriteData(TStream& stream) const {
    if (Size > 0) stream.Write(Data.data(), Data.size());
}
