/*
 * Reads and writes whole files, and takes binary values from a byte buffer or adds them to one.
 * The reader's methods here get their bytes through Take, which checks the bounds and moves the
 * position. Failures end in RaiseError.
 */
#include "platform/ByteStream.h"

#include <cstdio>
#include <unistd.h>

#include "platform/Errors.h"

std::vector<uint8_t> ReadWholeFile(const std::string& fileName) {
    FILE* file = std::fopen(fileName.c_str(), "rb");
    if (!file) RaiseError(FormatMessage(SFOpenError, fileName.c_str()));
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    // fread returns 0 both at the end and on an error, so the flag is asked, before fclose ends
    // the stream.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    // A folder opens but does not read.
    if (failed) RaiseError(FormatMessage(SFOpenError, fileName.c_str()));
    return bytes;
}

void WriteWholeFile(const std::string& fileName, const std::vector<uint8_t>& bytes) {
    // Written beside the target and then renamed over it, so a failed write leaves the old file
    // whole. The process id keeps two running programs apart.
    const std::string temp = fileName + ".tmp" + std::to_string(getpid());
    FILE* file = std::fopen(temp.c_str(), "wb");
    bool ok = file != nullptr;
    if (ok) {
        ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        // The call stands before "&& ok" so that it runs even after a failed write; likewise
        // fclose below.
        ok = std::fflush(file) == 0 && ok;
        ok = std::fclose(file) == 0 && ok;
    }
    if (ok) ok = std::rename(temp.c_str(), fileName.c_str()) == 0;
    if (!ok) {
        std::remove(temp.c_str());
        RaiseError(FormatMessage("Cannot create file %s", fileName.c_str()));
    }
}

const uint8_t* TByteReader::Take(size_t count) {
    // Compared with what remains, as adding count to the position could overflow.
    if (count > Remaining()) RaiseError(SReadError);
    const uint8_t* p = FBytes.data() + FPos;
    FPos += count;
    return p;
}

uint32_t TByteReader::U32() {
    // Lowest byte first: 1, 2, 0, 0 gives 513.
    const uint8_t* p = Take(4);
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

std::string TByteReader::ShortString() {
    const size_t length = U8();
    const uint8_t* p = Take(length);
    return std::string(reinterpret_cast<const char*>(p), length);
}

std::vector<uint8_t> TByteReader::Bytes(size_t count) {
    const uint8_t* p = Take(count);
    return std::vector<uint8_t>(p, p + count);
}

void TByteWriter::ShortString(const std::string& text) {
    // The length must fit its single byte; checked before anything is written.
    if (text.size() > 255) RaiseError(SInvalidPropertyValue);
    U8(static_cast<uint8_t>(text.size()));
    Raw(text.data(), text.size());
}
