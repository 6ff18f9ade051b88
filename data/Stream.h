// Byte streams for the data-list files; files are read and written whole (platform/ByteStream.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class TStream {
public:
    virtual ~TStream() = default;
    // Up to count bytes from the position; returns how many were read.
    virtual size_t Read(void* buffer, size_t count) = 0;
    virtual void Write(const void* buffer, size_t count) = 0;
    virtual size_t Size() const = 0;
    virtual size_t Position() const = 0;
    virtual void SetPosition(size_t position) = 0;

    size_t Remaining() const { return Size() > Position() ? Size() - Position() : 0; }
    // Exactly count bytes, or "Stream read error" (the position is then left unchanged).
    void ReadBuffer(void* buffer, size_t count);
    void WriteBuffer(const void* buffer, size_t count) { Write(buffer, count); }
    uint8_t ReadByte();
    int32_t ReadInt32();
    void WriteByte(uint8_t value) { Write(&value, 1); }
    void WriteInt16(int16_t value);
    void WriteInt32(int32_t value);
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<uint8_t> bytes) : FBytes(std::move(bytes)) {}
    TMemoryStream(const void* data, size_t size);

    size_t Read(void* buffer, size_t count) override;
    // Writes at the position, growing the stream as needed.
    void Write(const void* buffer, size_t count) override;
    size_t Size() const override { return FBytes.size(); }
    size_t Position() const override { return FPosition; }
    void SetPosition(size_t position) override { FPosition = position; }

    const std::vector<uint8_t>& Bytes() const { return FBytes; }
    void Clear();

private:
    std::vector<uint8_t> FBytes;
    size_t FPosition = 0;
};
