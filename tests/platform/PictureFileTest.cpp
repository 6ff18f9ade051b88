#include <gtest/gtest.h>

#include <fstream>

#include "TestSupport.h"
#include "platform/Errors.h"
#include "platform/PictureFile.h"

namespace {

TRgbaImage Image(int width, int height, uint32_t rgb) {
    TRgbaImage image{width, height, {}};
    for (int i = 0; i < width * height; ++i)
        image.Rgba.insert(image.Rgba.end(),
                          {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                           static_cast<uint8_t>(rgb), 255});
    return image;
}

std::vector<TPictureRecord> SampleRecords() {
    TRgbaImage strip = Image(4, 2, 0x000000);
    const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFF00FF,
                                0xFFFFFF, 0x808080, 0x000000, 0xFFFF00};
    for (int i = 0; i < 8; ++i)
        for (int c = 0; c < 3; ++c)
            strip.Rgba[i * 4 + c] = static_cast<uint8_t>(colours[i] >> (16 - 8 * c));
    TPictureRecord png{"Kelvora",       2, 1, true, RGB(255, 0, 255), TPictureEncoding::Png,
                       EncodePng(strip)};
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

std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EGameError& e) {
        return e.what();
    }
    return "no error";
}

} // namespace

TEST(PictureFile, RoundTripWithPngAndJpegEntries) {
    TScratchDir dir;
    const std::string file = dir.File("pics.dgr");
    WritePictureFile(file, SampleRecords());

    TDXImageList list;
    list.LoadFromFile(file);
    ASSERT_EQ(list.Count(), 2);
    TPictureItem& strip = list.Find("KELVORA");
    EXPECT_EQ(&strip, &list.Items(0));
    EXPECT_EQ(strip.Width(), 4);
    EXPECT_EQ(strip.PatternWidth, 2);
    EXPECT_EQ(strip.PatternCount(), 4);
    EXPECT_TRUE(strip.Transparent);
    EXPECT_EQ(strip.TransparentColor, RGB(255, 0, 255));
    EXPECT_EQ(strip.Picture.Pixels(), (std::vector<uint16_t>{0xF800, 0x07E0, 0x001F, 0xF81F, 0xFFFF,
                                                             0x8410, 0x0000, 0xFFE0}));

    TPictureItem& photo = list.Find("\xE8"
                                    "ERN\xDD"); // found whatever the case of Č and Ý
    EXPECT_EQ(photo.Width(), 16);
    EXPECT_EQ(photo.Height(), 8);
    EXPECT_EQ(photo.EffectivePatternWidth(), 16);
    const TColor c = RGB565ToColor(photo.Picture.Pixel(5, 5));
    EXPECT_NEAR(GetRValue(c), 0x33, 10);
    EXPECT_NEAR(GetGValue(c), 0x66, 10);
    EXPECT_NEAR(GetBValue(c), 0xCC, 10);

    EXPECT_EQ(ErrorOf([&] { list.Find("nothing"); }), "Image 'nothing' not found");
    EXPECT_EQ(ErrorOf([&] { list.Items(2); }), "List index out of bounds (2)");
    EXPECT_EQ(ErrorOf([&] { list.Items(-1); }), "List index out of bounds (-1)");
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

TEST(PictureFile, BadFilesGiveTheStreamErrors) {
    TScratchDir dir;
    const std::string missing = dir.File("missing.dgr");
    EXPECT_EQ(ErrorOf([&] { ReadPictureFile(missing); }), "Cannot open file " + missing);
    EXPECT_EQ(ErrorOf([&] { ReadPictureFile(dir.Path.string()); }),
              "Cannot open file " + dir.Path.string());

    const std::vector<uint8_t> good = WritePictureStream(SampleRecords());
    using Bytes = std::vector<uint8_t>;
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
        EXPECT_THROW(ReadPictureStream(cut), EGameError) << length;
    }
}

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
        for (size_t length = 0; length < complete; length += 3) {
            const std::vector<uint8_t> cut(r.Data.begin(),
                                           r.Data.begin() + static_cast<ptrdiff_t>(length));
            EXPECT_EQ(ErrorOf([&] { decode(cut); }), SInvalidImage) << length;
        }
        std::vector<uint8_t> garbage(r.Data.size(), 0xA5);
        EXPECT_EQ(ErrorOf([&] { decode(garbage); }), SInvalidImage);
    }
    EXPECT_EQ(ErrorOf([] { ImageToSurface(TRgbaImage{2, 2, {1, 2, 3}}); }), SInvalidImage);
}
