#include "platform/core/ByteStream.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ScratchDir.h"

namespace {

const char* ResultName(TFileRead result) {
    switch (result) {
    case TFileRead::Ok:
        return "Ok";
    case TFileRead::TooLarge:
        return "TooLarge";
    default:
        return "another failure";
    }
}

// The limit is the largest size read: a file of exactly that many bytes is read whole, one byte
// more is refused, both by the size the file shows and by the bytes it gives when read.
TEST(ByteStream, AFileOfTheLimitIsReadAndOneByteMoreIsRefused) {
    TScratchDir dir;
    constexpr size_t Limit = 100000; // more than one read's worth
    const std::string file = dir.File("data.bin");
    for (const size_t size : {Limit - 1, Limit, Limit + 1}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> written(size);
        for (size_t i = 0; i < size; ++i)
            written[i] = static_cast<uint8_t>(i * 7);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(written.data()),
                   static_cast<std::streamsize>(size));
        std::vector<uint8_t> read;
        const TFileRead result = ReadRegularFile(file, Limit, read);
        EXPECT_STREQ(ResultName(result), size <= Limit ? "Ok" : "TooLarge");
        if (size <= Limit) {
            EXPECT_EQ(read, written);
        }
    }

    // The kernel's files show no size: only the bytes read count. The command line of this
    // program is one that stays the same.
    const std::string growing = "/proc/self/cmdline";
    std::vector<uint8_t> whole;
    ASSERT_EQ(ReadRegularFile(growing, Limit, whole), TFileRead::Ok);
    ASSERT_FALSE(whole.empty());
    std::vector<uint8_t> read;
    EXPECT_STREQ(ResultName(ReadRegularFile(growing, whole.size(), read)), "Ok");
    EXPECT_EQ(read, whole);
    EXPECT_STREQ(ResultName(ReadRegularFile(growing, whole.size() - 1, read)), "TooLarge");
}

// The data files' own limit, on a sparse file that costs no disk: 256 MB is read (one byte more
// is refused, as the picture files' test shows).
TEST(ByteStream, ADataFileOfExactly256MBIsRead) {
    TScratchDir dir;
    const std::string file = dir.File("big.dgr");
    {
        std::ofstream out(file, std::ios::binary);
        out.seekp(static_cast<std::streamoff>(MaxDataFileBytes - 1));
        out.put('\1');
    }
    const std::vector<uint8_t> bytes = ReadWholeFile(file);
    EXPECT_EQ(bytes.size(), MaxDataFileBytes);
    EXPECT_EQ(bytes.back(), 1);
}

} // namespace
