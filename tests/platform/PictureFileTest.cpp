/*
 * Builds small pictures in memory, packs them into picture list files in a scratch folder, and
 * checks what reading, looking up and decoding them give. Most tests start from the same two
 * records, one lossless PNG and one JPEG, and then damage, cut or enlarge them to reach one
 * particular refusal. PNGs that an encoder would not readily give, such as ones with false or
 * extreme sizes, are put together byte by byte, while special JPEGs come from the fixtures folder
 * under GAME_SOURCE_DIR. Errors are compared by their exact text, so a change of wording in the
 * platform code fails here too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <tuple>

#include "platform/Picture.h"
#include "platform/PictureFile.h"
#include "platform/core/ByteStream.h"
#include "platform/core/Errors.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/ScratchDir.h"

namespace {

// Fills a width x height picture with one opaque colour given as 0xRRGGBB. Four bytes are appended
// for each pixel in the order red, green, blue, alpha, so 0x3366CC becomes 0x33, 0x66, 0xCC, 255.
TRgbaImage Image(int width, int height, uint32_t rgb) {
    TRgbaImage image{width, height, {}};
    for (int i = 0; i < width * height; ++i)
        image.Rgba.insert(image.Rgba.end(),
                          {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                           static_cast<uint8_t>(rgb), 255});
    return image;
}

// The two records that most tests share. Their order matters: callers take [0] for the PNG strip
// and [1] for the JPEG, and the byte offsets worked out in later tests rest on the PNG record
// coming first with its seven-letter name.
std::vector<TPictureRecord> SampleRecords() {
    TRgbaImage strip = Image(4, 2, 0x000000);
    const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFF00FF,
                                0xFFFFFF, 0x808080, 0x000000, 0xFFFF00};
    // Recolours the black strip pixel by pixel, row after row. The shift picks red, green and blue
    // in turn (16, 8, 0), and the fourth byte of each pixel is left at 255, so the strip stays
    // opaque.
    for (int i = 0; i < 8; ++i)
        for (int c = 0; c < 3; ++c)
            strip.Rgba[i * 4 + c] = static_cast<uint8_t>(colours[i] >> (16 - 8 * c));
    TPictureRecord png{"Kelvora",       2, 1, true, RGB(255, 0, 255), TPictureEncoding::Png,
                       EncodePng(strip)};
    // The name is split after \xC8 because a hex escape takes in every hex digit that follows, and
    // the "e" of "ern" is one. The same split is needed wherever this name is spelled in either
    // case. Pattern sizes of 0 mean that the whole picture is one pattern.
    TPictureRecord jpeg{"\xC8"
                        "ern\xFD",
                        0,
                        0,
                        false,
                        0,
                        TPictureEncoding::Jpeg,
                        EncodeJpeg(Image(16, 8, 0x3366CC), 95)};
    return {png, jpeg};
}

// Reads a fixture whole, from the source folder in GAME_SOURCE_DIR or, when that is unset, from
// the working folder. A file that cannot be opened fails the running test but still returns, with
// an empty vector, so the caller goes on with no bytes.
std::vector<uint8_t> Fixture(const char* name) {
    const char* source = std::getenv("GAME_SOURCE_DIR");
    const auto path =
        std::filesystem::path(source ? source : ".") / "tests/platform/fixtures" / name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// The checksum that PNG chunks carry, worked out bit by bit without a table. It starts from all
// ones and is inverted at the end, as PNG requires.
uint32_t Crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < size; ++i) {
        // The subtraction turns the lowest bit into a mask: 0 - 1 wraps to all ones and lets the
        // polynomial through, 0 - 0 stays zero and leaves a plain shift.
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// A PNG of the given header and compressed pixel data, its chunks' checksums right.
std::vector<uint8_t> PngOf(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType,
                           const std::vector<uint8_t>& pixelData) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // PNG stores its numbers with the highest byte first, so 16384 goes out as 00 00 40 00.
    const auto be = [](std::vector<uint8_t>& out, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(v >> shift));
    };
    // Appends one chunk: length, type, body, checksum. The length is written before the type is
    // put in front of the body because it counts the body alone, whereas the checksum covers type
    // and body together. The body is taken by value so that it can be altered here.
    const auto chunk = [&](const char* type, std::vector<uint8_t> body) {
        be(png, static_cast<uint32_t>(body.size()));
        body.insert(body.begin(), type, type + 4);
        png.insert(png.end(), body.begin(), body.end());
        be(png, Crc32(body.data(), body.size()));
    };
    std::vector<uint8_t> header;
    be(header, width);
    be(header, height);
    // The three zeros are the compression, filter and interlace methods. With the two sizes before
    // them they make up the 13 bytes that IHDR must have.
    header.insert(header.end(), {depth, colourType, 0, 0, 0});
    chunk("IHDR", header);
    chunk("IDAT", pixelData);
    chunk("IEND", {});
    return png;
}

// A PNG whose header claims width x height over a few bytes of pixel data: enough for its size
// to be read, far too little to decode.
std::vector<uint8_t> PngHeaderOnly(uint32_t width, uint32_t height) {
    return PngOf(width, height, 8, 6, {0x78, 0x9C, 0x03, 0x00}); // 8-bit RGBA
}

// A black PNG of one bit a pixel that decodes whole: large pictures in small data, stored
// without compression so that no compressor is needed.
std::vector<uint8_t> BlackPng(uint32_t width, uint32_t height) {
    // Each row is padded to whole bytes: 16384 pixels take 1 + 2048 = 2049 bytes, and 16385 take
    // one more. A zero filter byte means unfiltered and zero bits mean black, so the raw data is
    // nothing but zeros.
    const size_t row = 1 + (width + 7) / 8; // the filter byte, then the bits
    const std::vector<uint8_t> raw(row * height, 0);
    std::vector<uint8_t> zlib = {0x78, 0x01};
    constexpr size_t MaxStoredBlock = 65535;
    // A stored block has a 16-bit length, so the data is cut into pieces of at most 65535 bytes.
    // Each piece is preceded by a flag byte, its length and the inverted length, both with the low
    // byte first. The height must be at least 1, as without data there would be no last block to
    // end the stream.
    for (size_t at = 0; at < raw.size(); at += MaxStoredBlock) {
        const auto length = static_cast<uint16_t>(std::min(MaxStoredBlock, raw.size() - at));
        const auto inverse = static_cast<uint16_t>(~length);
        // Only the block that reaches the end of the data carries the final flag; a decoder stops
        // at the first block that has it.
        const bool last = at + length == raw.size();
        zlib.insert(zlib.end(), {static_cast<uint8_t>(last), static_cast<uint8_t>(length),
                                 static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(inverse),
                                 static_cast<uint8_t>(inverse >> 8)});
        zlib.insert(zlib.end(), raw.begin() + static_cast<ptrdiff_t>(at),
                    raw.begin() + static_cast<ptrdiff_t>(at + length));
    }
    uint32_t a = 1, b = 0; // Adler-32 of the raw bytes, all zero
    // With zero bytes the first sum stays at 1, so the second grows by 1 for each byte. A 16384 x
    // 1 picture has 2049 raw bytes and ends with the checksum 0x08010001.
    for (size_t i = 0; i < raw.size(); ++i)
        b = (b + a) % 65521;
    const uint32_t adler = b << 16 | a;
    // Unlike the block lengths, the checksum goes out with its highest byte first.
    for (int shift = 24; shift >= 0; shift -= 8)
        zlib.push_back(static_cast<uint8_t>(adler >> shift));
    return PngOf(width, height, 1, 0, zlib); // 1-bit grey
}

} // namespace

// Takes both records through the file and back, then checks lookup, the errors for bad names and
// indexes, and what a second load does to the list.
TEST(PictureFile, RoundTripWithPngAndJpegEntries) {
    TScratchDir dir;
    const std::string file = dir.File("pics.dgr");
    WritePictureFile(file, SampleRecords());

    TDXImageList list;
    list.LoadFromFile(file);
    ASSERT_EQ(list.Count(), 2);
    TPictureItem& strip = list.Find("KELVORA");
    // Comparing addresses shows that the lookup hands out the list's own item and not a copy of
    // it.
    EXPECT_EQ(&strip, &list.Items(0));
    EXPECT_EQ(strip.Width(), 4);
    EXPECT_EQ(strip.PatternWidth, 2);
    // Patterns of 2 x 1 in a picture of 4 x 2 give two columns and two rows.
    EXPECT_EQ(strip.PatternCount(), 4);
    EXPECT_TRUE(strip.Transparent);
    EXPECT_EQ(strip.TransparentColor, RGB(255, 0, 255));
    // PNG loses nothing, so the 16-bit pixels can be compared exactly. Grey 0x808080 keeps 5, 6
    // and 5 bits as 16, 32 and 16, which pack into 0x8410.
    EXPECT_EQ(strip.Picture.Pixels(), (std::vector<uint16_t>{0xF800, 0x07E0, 0x001F, 0xF81F, 0xFFFF,
                                                             0x8410, 0x0000, 0xFFE0}));

    TPictureItem& photo = list.Find("\xE8"
                                    "ERN\xDD"); // found whatever the case of Č and Ý
    EXPECT_EQ(photo.Width(), 16);
    EXPECT_EQ(photo.Height(), 8);
    EXPECT_EQ(photo.EffectivePatternWidth(), 16);
    const TColor c = RGB565ToColor(photo.Picture.Pixel(5, 5));
    // The tolerance covers two losses: the JPEG's own and the rounding to 5 or 6 bits a channel.
    EXPECT_NEAR(GetRValue(c), 0x33, 10);
    EXPECT_NEAR(GetGValue(c), 0x66, 10);
    EXPECT_NEAR(GetBValue(c), 0xCC, 10);

    EXPECT_EQ(ErrorOf([&] { list.Find("nothing"); }), "Image 'nothing' not found");
    EXPECT_EQ(ErrorOf([&] { list.Items(2); }), "List index out of bounds (2)");
    EXPECT_EQ(ErrorOf([&] { list.Items(-1); }), "List index out of bounds (-1)");
    // The index that makes Items throw gives a null pointer here.
    EXPECT_EQ(list.ItemOrNull(2), nullptr);
    EXPECT_EQ(list.IndexOf("kelvora"), 0);

    // Loading replaces; a failed load keeps what was there.
    WritePictureFile(file, {SampleRecords()[1]});
    list.LoadFromFile(file);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_THROW(list.LoadFromFile(dir.File("missing.dgr")), EGameError);
    EXPECT_EQ(list.Count(), 1);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

// A list decoded ahead loads what its file holds when it is loaded: the pictures a plain load
// gives, the new ones when the file changed after the decoding began, and a damaged file's
// error.
TEST(PictureFile, ListsDecodedAheadLoadWhatTheirFilesHoldWhenLoaded) {
    TScratchDir dir;
    const std::string same = dir.File("same.dgr");
    const std::string changed = dir.File("changed.dgr");
    const std::string damaged = dir.File("damaged.dgr");
    WritePictureFile(same, SampleRecords());
    WritePictureFile(changed, SampleRecords());
    std::vector<uint8_t> bad = WritePictureStream(SampleRecords());
    // Offset 29, the first record's encoding: 8 bytes ahead of the records, the name's length
    // byte, the 7 letters of "Kelvora", two 4-byte pattern sizes, the transparency flag and the
    // 4-byte colour. A change of the sample name or of the record layout must be carried over here
    // and to the same sum in BadFilesGiveTheStreamErrors.
    const size_t encodingAt = 8 + 1 + 7 + 4 + 4 + 1 + 4;
    bad[encodingAt + 4 + 20] = 0x55; // inside the first PNG
    WriteWholeFile(damaged, bad);
    TDXImageList plain;
    plain.LoadFromFile(same);
    const std::string damagedError = ErrorOf([&] { TDXImageList().LoadFromFile(damaged); });
    // Without an error here, the comparison at the end of the test would hold for two empty
    // strings and prove nothing.
    ASSERT_NE(damagedError, "");

    TDXImageList::DecodeAhead({same, changed, damaged});
    // Rewritten after decoding ahead was asked for, with the JPEG alone. A list still served from
    // the earlier decoding would show two pictures, the first 4 wide, instead of one that is 16
    // wide.
    WritePictureFile(changed, {SampleRecords()[1]});
    TDXImageList ahead;
    ahead.LoadFromFile(same);
    ASSERT_EQ(ahead.Count(), plain.Count());
    for (int i = 0; i < plain.Count(); ++i) {
        const TPictureItem& a = ahead.Items(i);
        const TPictureItem& b = plain.Items(i);
        EXPECT_EQ(a.Name, b.Name);
        EXPECT_EQ(std::tie(a.PatternWidth, a.PatternHeight, a.Transparent, a.TransparentColor),
                  std::tie(b.PatternWidth, b.PatternHeight, b.Transparent, b.TransparentColor));
        EXPECT_EQ(a.Width(), b.Width());
        EXPECT_EQ(a.Picture.Pixels(), b.Picture.Pixels()) << a.Name;
    }
    TDXImageList later;
    later.LoadFromFile(changed);
    ASSERT_EQ(later.Count(), 1);
    EXPECT_EQ(later.Items(0).Width(), 16);
    EXPECT_EQ(ErrorOf([&] { TDXImageList().LoadFromFile(damaged); }), damagedError);
}

// Names are found in any letter case of the code page, the first of equal names first, and
// every change of the list is seen by the next lookup.
TEST(PictureFile, ListLookupTakesTheFirstNameInAnyCaseAfterEveryChange) {
    // The width serves as a mark: items whose names differ only in case can still be told apart by
    // it.
    const auto named = [](const std::string& name, int width) {
        auto item = std::make_unique<TPictureItem>();
        item->Name = name;
        item->Picture.SetSize(width, 1);
        return item;
    };
    TDXImageList list;
    // Asked while the list is still empty, so that a lookup result kept from this moment would
    // show up as wrong once items are added.
    EXPECT_EQ(list.IndexOf("butn"), -1);
    list.Add(named("Butn", 1));
    list.Add(named("BUTN", 2));
    list.Add(named("\xC8"
                   "ern\xFD",
                   3));
    list.Add(named("", 4));
    const struct {
        const char* Name;
        int Index;
    } cases[] = {
        {"butn", 0},
        {"BuTn", 0},
        {"butn_o", -1},
        {"but", -1},
        {"\xE8"
         "ERN\xDD",
         2},
        {"", 3},
        {"cern", -1},
        {"Butn ", -1},
        {"menu", -1},
    };
    // Besides the matches, these cover near misses: a longer name, a mere beginning, a trailing
    // blank and a plain "c" for the accented one. The empty string is an ordinary name here and
    // finds the item that bears it.
    for (const auto& c : cases)
        EXPECT_EQ(list.IndexOf(c.Name), c.Index) << c.Name;
    EXPECT_EQ(list.Find("bUTN").Width(), 1);

    list.Add(named("menu", 5));
    EXPECT_EQ(list.IndexOf("MENU"), 4);
    TScratchDir dir;
    WritePictureFile(dir.File("pics.dgr"), SampleRecords());
    // The load drops all five items added by hand, so "menu" must vanish and "kelvora" must take
    // index 0.
    list.LoadFromFile(dir.File("pics.dgr"));
    EXPECT_EQ(list.IndexOf("menu"), -1);
    EXPECT_EQ(list.IndexOf("kelvora"), 0);
    list.Clear();
    EXPECT_EQ(list.IndexOf("kelvora"), -1);
}

// Covers three layers in turn: files that cannot be opened, containers with one wrong byte, and
// pictures that are broken inside a sound container.
TEST(PictureFile, BadFilesGiveTheStreamErrors) {
    TScratchDir dir;
    const std::string missing = dir.File("missing.dgr");
    EXPECT_EQ(ErrorOf([&] { ReadPictureFile(missing); }), "Cannot open file " + missing);
    EXPECT_EQ(ErrorOf([&] { ReadPictureFile(dir.Path.string()); }),
              "Cannot open file " + dir.Path.string());

    const std::vector<uint8_t> good = WritePictureStream(SampleRecords());
    using Bytes = std::vector<uint8_t>;
    // Works on a fresh copy each time, so every case differs from the good stream in a single
    // byte.
    auto withByte = [&](size_t at, uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    Bytes trailing = good;
    trailing.push_back(0);
    const size_t encodingAt = 8 + 1 + 7 + 4 + 4 + 1 + 4;
    struct {
        const char* What;
        Bytes Data;
        const char* Message;
    } const cases[] = {
        {"empty", {}, SReadError},
        {"other magic", withByte(0, 'X'), SInvalidImage},
        {"huge count", withByte(7, 0x7F), SReadError},
        {"unknown encoding", withByte(encodingAt, 7), SInvalidImage},
        {"bytes after the last picture", trailing, SInvalidImage},
        {"broken PNG", withByte(encodingAt + 4 + 20, 0x55), SInvalidImage},
    };
    for (const auto& c : cases) {
        // The container is read first and its pictures are decoded afterwards, because damage
        // inside a picture only comes to light in the decoder.
        EXPECT_EQ(ErrorOf([&] {
                      for (const TPictureRecord& r : ReadPictureStream(c.Data))
                          r.Encoding == TPictureEncoding::Png ? DecodePng(r.Data)
                                                              : DecodeJpeg(r.Data);
                  }),
                  c.Message)
            << c.What;
    }
    // Cut anywhere, the container never reads past its end.
    for (size_t length = 0; length < good.size(); ++length) {
        const Bytes cut(good.begin(), good.begin() + static_cast<ptrdiff_t>(length));
        // The full length is left out of the loop, as it is the one that reads without an error.
        // Every shorter one must throw, including length 0.
        EXPECT_THROW(ReadPictureStream(cut), EGameError) << length;
    }
}

// Feeds each decoder its own good data first, then the same data cut short, then noise of equal
// length, so that a refusal can only come from the damage.
TEST(PictureFile, DecodersRejectCutAndGarbageData) {
    const auto records = SampleRecords();
    for (const TPictureRecord& r : records) {
        const auto decode = [&](const std::vector<uint8_t>& d) {
            return r.Encoding == TPictureEncoding::Png ? DecodePng(d) : DecodeJpeg(d);
        };
        EXPECT_NO_THROW(decode(r.Data));
        // A PNG cut only in its closing chunk still holds the whole picture.
        const size_t complete =
            r.Encoding == TPictureEncoding::Png ? r.Data.size() - 12 : r.Data.size();
        // The 12 bytes left off a PNG are its IEND chunk: length, type and checksum of 4 bytes
        // each, with no body. A JPEG has no such allowance and must be refused at any cut tried.
        // The step of 3 keeps the number of decodes down.
        for (size_t length = 0; length < complete; length += 3) {
            const std::vector<uint8_t> cut(r.Data.begin(),
                                           r.Data.begin() + static_cast<ptrdiff_t>(length));
            EXPECT_EQ(ErrorOf([&] { decode(cut); }), SInvalidImage) << length;
        }
        std::vector<uint8_t> garbage(r.Data.size(), 0xA5);
        EXPECT_EQ(ErrorOf([&] { decode(garbage); }), SInvalidImage);
    }
    // A picture of 2 x 2 needs 16 bytes of pixels but holds 3, so the conversion must check the
    // size before it reads.
    EXPECT_EQ(ErrorOf([] { ImageToSurface(TRgbaImage{2, 2, {1, 2, 3}}); }), SInvalidImage);
}

// Lists a modder's broken build may produce: each is refused whole when it is loaded, before
// anything large is allocated, and the list keeps what it held.
TEST(PictureFile, ListsBeyondTheirPicturesOrTheBudgetAreRefused) {
    TScratchDir dir;
    const std::string file = dir.File("pics.dgr");
    const TPictureRecord good = SampleRecords()[0]; // 4 x 2, patterns 2 x 1
    const auto withPattern = [&](int32_t width, int32_t height) {
        TPictureRecord r = good;
        r.PatternWidth = width;
        r.PatternHeight = height;
        return r;
    };
    // Exactly 64 megapixels (16384 x 4096 = 67108864), so one alone stays within the budget and
    // any further picture breaks it. Its pixel data cannot be decoded, so getting the budget's
    // message and not SInvalidImage shows that the sizes are added up before decoding starts.
    const TPictureRecord huge{
        "huge", 0, 0, false, 0, TPictureEncoding::Png, PngHeaderOnly(16384, 4096)};
    const TPictureRecord manyScans{
        "scans", 0, 0, false, 0, TPictureEncoding::Jpeg, Fixture("jpeg-100-scans.jpg")};
    const std::string tooLarge =
        "Picture list " + file + " is too large: more than 64 megapixels in all";
    struct {
        const char* What;
        std::vector<TPictureRecord> Records;
        std::string Message;
    } const cases[] = {
        {"pattern wider than the picture", {withPattern(5, 1)}, SInvalidImage},
        {"pattern higher than the picture", {withPattern(2, 3)}, SInvalidImage},
        {"pattern of the largest width", {withPattern(0x7FFFFFFF, 1)}, SInvalidImage},
        {"pattern of 12000 x 12000", {withPattern(12000, 12000)}, SInvalidImage},
        {"two pictures of 64 megapixels", {huge, huge}, tooLarge},
        {"a small picture past the budget", {huge, good}, tooLarge},
        {"a JPEG of 100 scans", {manyScans}, SInvalidImage},
    };
    // Holds one good picture before the refusals begin; no reload happens between the cases, so
    // that picture has to outlast them all.
    TDXImageList list;
    WritePictureFile(file, {good});
    list.LoadFromFile(file);
    for (const auto& c : cases) {
        WritePictureFile(file, c.Records);
        EXPECT_EQ(ErrorOf([&] { list.LoadFromFile(file); }), c.Message) << c.What;
        EXPECT_EQ(list.Count(), 1) << c.What;
    }

    // The largest pattern, the whole picture, and a progressive JPEG of the usual few scans.
    const TPictureRecord progressive{
        "progressive", 16, 16, false, 0, TPictureEncoding::Jpeg, Fixture("jpeg-progressive.jpg")};
    WritePictureFile(file, {withPattern(4, 2), progressive});
    list.LoadFromFile(file);
    ASSERT_EQ(list.Count(), 2);
    // A pattern of 4 x 2 on a picture of 4 x 2 is allowed and counts as one: the limit is the
    // picture's own size, inclusive.
    EXPECT_EQ(list.Items(0).PatternCount(), 1);
    EXPECT_EQ(list.Items(1).Width(), 16);
}

// Three files that a plain read would wait on or read at length: a pipe without a writer blocks
// when opened for reading, /dev/zero never ends, and the last is over the size limit.
TEST(PictureFile, SpecialAndOversizedFilesAreRefusedWithoutWaiting) {
    TScratchDir dir;
    const std::string fifo = dir.File("fifo.dgr");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = dir.File("zero.dgr");
    std::filesystem::create_symlink("/dev/zero", link);
    const std::string big = dir.File("big.dgr");
    {
        // The stream lives in its own block so that it is closed, and the file has its full
        // length, before the read below.
        std::ofstream out(big, std::ios::binary);
        out.seekp(static_cast<std::streamoff>(MaxDataFileBytes));
        out.put('\0'); // sparse: one byte past the limit costs no disk
    }
    EXPECT_EQ(ErrorOf([&] { ReadPictureFile(fifo); }), "Cannot open file " + fifo);
    EXPECT_EQ(ErrorOf([&] { ReadPictureFile(link); }), "Cannot open file " + link);
    EXPECT_EQ(ErrorOf([&] { ReadPictureFile(big); }), "File " + big + " is larger than 256 MB");
}

// Each decoder refuses one picture past a side of 16384 or 64 megapixels by itself, whoever
// calls it, and decodes one at the sides' limit.
TEST(PictureFile, DecodersRefuseAPictureOverTheSizeLimits) {
    const TPictureRecord wideJpeg{
        "wide", 0, 0, false, 0, TPictureEncoding::Jpeg, Fixture("jpeg-16385-wide.jpg")};
    const TPictureRecord widestJpeg{"widest",
                                    0,
                                    0,
                                    false,
                                    0,
                                    TPictureEncoding::Jpeg,
                                    EncodeJpeg(Image(16384, 8, 0x3366CC), 75)};
    // Pictures that decode whole are needed here: with a header alone, a refusal could come from
    // the missing pixels and not from the size.
    const auto png = [](uint32_t width, uint32_t height) {
        return TPictureRecord{
            "png", 0, 0, false, 0, TPictureEncoding::Png, BlackPng(width, height)};
    };
    // Each side is tried at 16384 and one past it. The 16384 x 4097 case keeps both sides within
    // their limit, so only the area, one row over 67108864 pixels, can refuse it.
    struct {
        const char* What;
        TPictureRecord Picture;
        bool Decoded;
    } const cases[] = {
        {"PNG 16384 wide", png(16384, 1), true},
        {"PNG 16384 high", png(1, 16384), true},
        {"PNG 16385 wide", png(16385, 1), false},
        {"PNG 16385 high", png(1, 16385), false},
        {"PNG 16384 x 4097: past 64 megapixels", png(16384, 4097), false},
        {"JPEG 16384 wide", widestJpeg, true},
        {"JPEG 16385 wide", wideJpeg, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // The size is read for the refused pictures as well and must not throw: reading a size and
        // refusing it are separate steps.
        const TPictureSize size = ReadPictureSize(c.Picture);
        if (c.Decoded) {
            const TRgbaImage image = DecodePicture(c.Picture);
            EXPECT_EQ(image.Width, static_cast<int>(size.Width));
            EXPECT_EQ(image.Height, static_cast<int>(size.Height));
        } else {
            EXPECT_EQ(ErrorOf([&] { DecodePicture(c.Picture); }), SInvalidImage);
        }
    }
}

// The scans a JPEG holds: its start-of-scan markers (a 0xFF in the coded data is followed by 0).
int ScanMarkers(const std::vector<uint8_t>& jpeg) {
    // Stops one byte short of the end because each test looks at a pair; the sum in the condition
    // also keeps empty data from wrapping around.
    int scans = 0;
    for (size_t i = 0; i + 1 < jpeg.size(); ++i)
        scans += jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA;
    return scans;
}

// A JPEG of more scans than the cap costs the cap's worth of work: the decoder gives up at the
// first scan past it instead of reading them all and refusing at the end.
TEST(PictureFile, AJpegOfTooManyScansIsStoppedAtTheFirstScanPastTheCap) {
    const std::vector<uint8_t> usual = Fixture("jpeg-progressive.jpg");
    int begun = 0;
    EXPECT_EQ(DecodeJpeg(usual, &begun).Width, 16);
    // Makes sure that the fixture really has several scans, as the equality below would say little
    // about a JPEG with just one.
    EXPECT_GT(ScanMarkers(usual), 1);
    EXPECT_EQ(begun, ScanMarkers(usual)) << "an ordinary progressive JPEG is read whole";

    const std::vector<uint8_t> many = Fixture("jpeg-100-scans.jpg");
    // Pins the fixture down first: the test only means something if the file has far more scans
    // than the decoder is willing to begin.
    ASSERT_EQ(ScanMarkers(many), 100);
    begun = 0;
    EXPECT_EQ(ErrorOf([&] { DecodeJpeg(many, &begun); }), SInvalidImage);
    // The count is filled in even though the call throws. The one scan past the cap is begun,
    // which is how the decoder notices the excess, and none of the later ones are.
    EXPECT_EQ(begun, MaxJpegScans + 1);
}
