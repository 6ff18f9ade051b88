// Little-endian readers and writers over whole files held in memory, for the list files.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// Largest data file read: far above any list the game ships, low enough that a link to an
// endless device cannot use up the memory.
inline constexpr size_t MaxDataFileBytes = size_t{256} << 20;

enum class TFileRead { Ok, Missing, NotRegular, TooLarge, Failed };
// A regular file, read whole into bytes if it holds at most maxBytes. Opened without blocking,
// so that a FIFO or device in its place is refused instead of waited on.
TFileRead ReadRegularFile(const std::string& fileName, size_t maxBytes,
                          std::vector<uint8_t>& bytes);

// Whole file; "Cannot open file %s" when it is missing, not a regular file or cannot be read,
// "File %s is larger than 256 MB" beyond MaxDataFileBytes.
std::vector<uint8_t> ReadWholeFile(const std::string& dataName);
// Runs read, the parsing of a data file's bytes; an error it raises is marked as one of that file
// (named as ReadWholeFile opens it) and, when it knows no byte of its own, of the byte at() gives.
void ReadingFile(const std::string& dataName, const std::function<void()>& read,
                 const std::function<size_t()>& at = nullptr);
// Told of every data file read whole, with its bytes (a recording lists them); none by default.
using TDataReadWatch = void (*)(const std::string& dataName, const std::vector<uint8_t>& bytes);
void WatchDataFileReads(TDataReadWatch watch);
bool DataFileReadsWatched();
void NoteDataFileRead(const std::string& dataName, const std::vector<uint8_t>& bytes);
// Saved as SaveFile saves (through links, a device directly, a read-only file refused);
// "Cannot create file %s: REASON".
void WriteWholeFile(const std::string& fileName, const std::vector<uint8_t>& bytes);

// The files' integers are little-endian: the four bytes at p (there, as the caller checked).
constexpr uint32_t LittleEndian32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
constexpr void StoreLittleEndian32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Every read past the end raises "Stream read error".
class TByteReader {
public:
    explicit TByteReader(const std::vector<uint8_t>& bytes) : FBytes(bytes) {}
    size_t Remaining() const { return FBytes.size() - FPos; }
    bool AtEnd() const { return FPos >= FBytes.size(); }
    const uint8_t* Take(size_t count);
    uint8_t U8() { return *Take(1); }
    uint32_t U32();
    int32_t I32() { return static_cast<int32_t>(U32()); }
    std::string ShortString();
    std::vector<uint8_t> Bytes(size_t count);

private:
    const std::vector<uint8_t>& FBytes;
    size_t FPos = 0;
};

class TByteWriter {
public:
    std::vector<uint8_t> Bytes;
    void U8(uint8_t v) { Bytes.push_back(v); }
    void U32(uint32_t v) {
        uint8_t b[4];
        StoreLittleEndian32(b, v);
        Raw(b, 4);
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void Raw(const void* data, size_t count) {
        const auto* p = static_cast<const uint8_t*>(data);
        Bytes.insert(Bytes.end(), p, p + count);
    }
    // One length byte; "Invalid property value" for a name longer than 255 bytes.
    void ShortString(const std::string& text);
};
