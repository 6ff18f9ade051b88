/*
 * Reads whole files into memory under a size limit, decodes them with a bounds-checked cursor and
 * writes byte buffers out. ReadWholeFile turns a failed read into an error naming the file and
 * reports a successful one to the registered watcher. Every TByteReader read goes through Take,
 * which checks the length before moving; ReadingFile wraps the parsing to add the file and
 * position to its errors.
 */
#include "platform/core/ByteStream.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Cp1250.h"
#include "platform/core/Errors.h"
#include "platform/core/Locations.h"
#include "platform/core/SaveFile.h"

namespace {
TDataReadWatch DataReadWatch = nullptr;
}

void WatchDataFileReads(TDataReadWatch watch) {
    DataReadWatch = watch;
}

bool DataFileReadsWatched() {
    return DataReadWatch != nullptr;
}

void NoteDataFileRead(const std::string& dataName, const std::vector<uint8_t>& bytes) {
    if (DataReadWatch) DataReadWatch(dataName, bytes);
}

// After TooLarge or Failed, bytes can hold part of the file; only Ok means it is whole.
TFileRead ReadRegularFile(const std::string& fileName, size_t maxBytes,
                          std::vector<uint8_t>& bytes) {
    bytes.clear();
    const int fd = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // A path through a regular file (ENOTDIR) leads to no file either.
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? TFileRead::Missing : TFileRead::Failed;
    const auto done = [fd](TFileRead result) {
        close(fd);
        return result;
    };
    // Checks the open descriptor, not the path, so the file tested is the one read even if the
    // name is replaced meanwhile.
    struct stat st;
    if (fstat(fd, &st) != 0) return done(TFileRead::Failed);
    if (!S_ISREG(st.st_mode)) return done(TFileRead::NotRegular);
    if (static_cast<uint64_t>(st.st_size) > maxBytes) return done(TFileRead::TooLarge);
    bytes.reserve(static_cast<size_t>(st.st_size));
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return done(TFileRead::Failed);
        if (got == 0) break;
        // A file that grows while it is read is held to the same limit.
        if (bytes.size() + static_cast<size_t>(got) > maxBytes) return done(TFileRead::TooLarge);
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return done(TFileRead::Ok);
}

std::vector<uint8_t> ReadWholeFile(const std::string& dataName) {
    // The game's "data/..." names are read from the data folder the program chose.
    const std::string fileName = Locations::DataPath(dataName);
    std::vector<uint8_t> bytes;
    const TFileRead result = ReadRegularFile(fileName, MaxDataFileBytes, bytes);
    const std::string name = FileNameToCp1250(fileName);
    if (result == TFileRead::TooLarge) RaiseError(FormatMessage(SFileTooLarge, name.c_str()));
    if (result != TFileRead::Ok) RaiseError(FormatMessage(SFOpenError, name.c_str()));
    NoteDataFileRead(dataName, bytes);
    return bytes;
}

void ReadingFile(const std::string& dataName, const std::function<void()>& read,
                 const std::function<size_t()>& at) {
    try {
        read();
    } catch (EGameError& e) {
        // The error is caught by reference, so the plain throw passes on the same object with
        // these fields filled in.
        e.File = FileNameToCp1250(Locations::DataPath(dataName));
        if (!e.Offset && at) e.Offset = at();
        throw;
    }
}

void WriteWholeFile(const std::string& fileName, const std::vector<uint8_t>& bytes) {
    const std::string problem = SaveFile(fileName, bytes.data(), bytes.size());
    if (!problem.empty())
        RaiseError(FormatMessage("Cannot create file %s", FileNameToCp1250(fileName).c_str()) +
                   ": " + problem);
}

const uint8_t* TByteReader::Take(size_t count) {
    // Compared with what is left, since FPos + count could wrap for a huge count. On failure FPos
    // stays put, so the error carries the start of the read that did not fit.
    if (count > Remaining()) RaiseErrorAt(SReadError, FPos);
    const uint8_t* p = FBytes.data() + FPos;
    FPos += count;
    return p;
}

uint32_t TByteReader::U32() {
    return LittleEndian32(Take(4));
}

// For the bytes 03 41 42 the length 3 is taken, then Take(3) finds 2 left and raises at offset 1.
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
    // Refused before anything is appended: a length of 256 would be stored as 0.
    if (text.size() > 255) RaiseError(SInvalidPropertyValue);
    U8(static_cast<uint8_t>(text.size()));
    Raw(text.data(), text.size());
}
