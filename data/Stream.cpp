/*
 * Builds checked, little-endian reads and writes on a stream's own Read and Write. Typed reads go
 * through ReadBuffer, which either fills the whole buffer or raises.
 */
#include "data/Stream.h"

#include <cstring>

#include "platform/core/ByteStream.h"
#include "platform/core/Errors.h"

void TStream::ReadBuffer(void* buffer, size_t count) {
    if (count == 0) return;
    // Testing the length before reading keeps the position unchanged on a short stream; the second
    // test catches a Read that delivers less than Remaining promised.
    if (Remaining() < count) RaiseError(SReadError);
    if (Read(buffer, count) != count) RaiseError(SReadError);
}

uint8_t TStream::ReadByte() {
    uint8_t value = 0;
    ReadBuffer(&value, 1);
    return value;
}

int32_t TStream::ReadInt32() {
    uint8_t b[4];
    ReadBuffer(b, 4);
    return static_cast<int32_t>(LittleEndian32(b));
}

void TStream::WriteInt16(int16_t value) {
    const uint16_t v = static_cast<uint16_t>(value);
    const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    Write(b, 2);
}

void TStream::WriteInt32(int32_t value) {
    uint8_t b[4];
    StoreLittleEndian32(b, static_cast<uint32_t>(value));
    Write(b, 4);
}

TMemoryStream::TMemoryStream(const void* data, size_t size)
    : FBytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size) {}

size_t TMemoryStream::Read(void* buffer, size_t count) {
    const size_t n = count < Remaining() ? count : Remaining();
    if (n) std::memcpy(buffer, FBytes.data() + FPosition, n);
    FPosition += n;
    return n;
}

void TMemoryStream::Write(const void* buffer, size_t count) {
    if (count == 0) return;
    // SetPosition accepts positions past the end, so a write there fills the gap with zeros: size
    // 4, position 6 and count 2 give 8 bytes.
    if (FPosition + count > FBytes.size()) FBytes.resize(FPosition + count);
    std::memcpy(FBytes.data() + FPosition, buffer, count);
    FPosition += count;
}

void TMemoryStream::Clear() {
    FBytes.clear();
    FPosition = 0;
}
