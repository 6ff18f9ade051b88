/*
 * Turns the bytes of a picture list into records and back, and single pictures between PNG or JPEG
 * data and RGBA, with RGB565 as the last step for drawing. Reading a list leaves each picture
 * compressed in its record; DecodePicture and ReadPictureSize later choose the codec by the
 * record's encoding. PNG goes through libpng's simplified interface. JPEG goes through two helpers
 * that turn libjpeg's errors into a false result, which their callers raise as SInvalidImage.
 */
#include "platform/PictureFile.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

#include "platform/core/ByteStream.h"
#include "platform/core/Errors.h"

namespace {

constexpr char Magic[4] = {'D', 'G', 'R', '1'};
// Larger pictures are refused before anything is allocated for them.
constexpr uint32_t MaxSide = 16384;
// 67,108,864 pixels: 16384 x 4096 just fits, while 16384 x 16384 passes the side limit and fails
// here.
constexpr uint64_t MaxPixels = 1u << 26;

// The sides are tested before the product, so it cannot overflow. A negative int passed in becomes
// a huge unsigned value and fails the side limit.
bool SizeAcceptable(uint64_t width, uint64_t height) {
    return width > 0 && height > 0 && width <= MaxSide && height <= MaxSide &&
           width * height <= MaxPixels;
}

} // namespace

std::vector<TPictureRecord> ReadPictureFile(const std::string& fileName) {
    return ReadPictureStream(ReadWholeFile(fileName));
}

// Checks the structure only. The picture data is copied as it stands, so damage inside it shows up
// when that picture is decoded.
std::vector<TPictureRecord> ReadPictureStream(const std::vector<uint8_t>& bytes) {
    TByteReader in(bytes);
    if (std::memcmp(in.Take(4), Magic, 4) != 0) RaiseError(SInvalidImage);
    const uint32_t count = in.U32();
    std::vector<TPictureRecord> pictures;
    // The smallest record is 19 bytes; a count beyond that is not trusted for the reservation.
    if (count <= in.Remaining() / 19) pictures.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        TPictureRecord p;
        p.Name = in.ShortString();
        p.PatternWidth = in.I32();
        p.PatternHeight = in.I32();
        p.Transparent = in.U8() != 0;
        // Keeps the three colour bytes and clears the top one: 0x010000FF becomes 0x000000FF.
        p.TransparentColor = in.I32() & 0xFFFFFF;
        const uint8_t encoding = in.U8();
        // The byte is checked before it becomes an enum value, so DecodePicture can treat whatever
        // is not JPEG as PNG. A pattern size of 0 is allowed and means the whole side.
        if (encoding > 1 || p.PatternWidth < 0 || p.PatternHeight < 0) RaiseError(SInvalidImage);
        p.Encoding = static_cast<TPictureEncoding>(encoding);
        p.Data = in.Bytes(in.U32());
        pictures.push_back(std::move(p));
    }
    // The records must use up the stream exactly; bytes left over refuse the whole list.
    if (!in.AtEnd()) RaiseError(SInvalidImage);
    return pictures;
}

// The fields go out in the order and widths ReadPictureStream takes them in; a change to one needs
// the same change in the other.
std::vector<uint8_t> WritePictureStream(const std::vector<TPictureRecord>& pictures) {
    TByteWriter out;
    out.Raw(Magic, 4);
    out.U32(static_cast<uint32_t>(pictures.size()));
    for (const TPictureRecord& p : pictures) {
        out.ShortString(p.Name);
        out.I32(p.PatternWidth);
        out.I32(p.PatternHeight);
        out.U8(p.Transparent ? 1 : 0);
        out.I32(p.TransparentColor);
        out.U8(static_cast<uint8_t>(p.Encoding));
        out.U32(static_cast<uint32_t>(p.Data.size()));
        out.Raw(p.Data.data(), p.Data.size());
    }
    // Bytes is a member, not a local variable, so without the move the return would copy it.
    return std::move(out.Bytes);
}

void WritePictureFile(const std::string& fileName, const std::vector<TPictureRecord>& pictures) {
    WriteWholeFile(fileName, WritePictureStream(pictures));
}

namespace {

// The header into image; "Invalid stream format" for what is not a PNG.
void BeginPngRead(png_image& image, const std::vector<uint8_t>& bytes) {
    // libpng needs the structure zeroed and the version set before the first call; it refuses an
    // image whose internal pointer is not null.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (bytes.empty() || !png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        RaiseError(SInvalidImage);
}

TPictureSize ReadPngSize(const std::vector<uint8_t>& bytes) {
    png_image image;
    BeginPngRead(image, bytes);
    const TPictureSize size{image.width, image.height};
    // Reading the header allocates decoder state that png_image_finish_read would release. Only
    // the size is wanted here, so it is released by hand.
    png_image_free(&image);
    return size;
}

} // namespace

TRgbaImage DecodePng(const std::vector<uint8_t>& bytes) {
    png_image image;
    BeginPngRead(image, bytes);
    if (!SizeAcceptable(image.width, image.height)) {
        png_image_free(&image);
        RaiseError(SInvalidImage);
    }
    // Makes libpng convert every kind of PNG to four 8-bit channels. It must be set before
    // PNG_IMAGE_SIZE, which works out the buffer size from the format.
    image.format = PNG_FORMAT_RGBA;
    TRgbaImage result;
    result.Width = static_cast<int>(image.width);
    result.Height = static_cast<int>(image.height);
    result.Rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without gaps, top to bottom, as TRgbaImage holds them.
    if (!png_image_finish_read(&image, nullptr, result.Rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        RaiseError(SInvalidImage);
    }
    return result;
}

std::vector<uint8_t> EncodePng(const TRgbaImage& image) {
    if (!SizeAcceptable(image.Width, image.Height) ||
        image.Rgba.size() < static_cast<size_t>(image.Width) * image.Height * 4)
        RaiseError(SInvalidImage);
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.Width);
    png.height = static_cast<png_uint_32>(image.Height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call has no buffer and only reports the size needed. The second writes the data
    // and sets size to the bytes actually used, to which the vector is then cut.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.Rgba.data(), 0, nullptr))
        RaiseError(SInvalidImage);
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.Rgba.data(), 0, nullptr))
        RaiseError(SInvalidImage);
    out.resize(size);
    return out;
}

namespace {

// Manager comes first so that the jpeg_error_mgr pointer libjpeg hands back can be cast to the
// whole structure. TJpegProgress relies on the same order.
struct TJpegError {
    jpeg_error_mgr Manager;
    jmp_buf Jump;
};

// libjpeg does not expect this to return, and its own handler ends the process; the jump leads
// back to the setjmp of the helper that is running.
void JpegErrorExit(j_common_ptr info) {
    auto* error = reinterpret_cast<TJpegError*>(info->err);
    std::longjmp(error->Jump, 1);
}

// Warnings (a truncated file among them) count; nothing is printed.
void JpegEmitMessage(j_common_ptr info, int level) {
    // Negative levels are warnings, the others trace messages. DecodeJpegInto reads the count at
    // the end.
    if (level < 0) ++info->err->num_warnings;
}

void JpegOutputMessage(j_common_ptr) {}

// The decoder's progress monitor, with where it reports the scans begun (or nowhere).
struct TJpegProgress {
    jpeg_progress_mgr Manager;
    int* ScansBegun;
};

// Called by the decoder as it goes; past the last scan worth reading the decoding fails.
void JpegProgress(j_common_ptr info) {
    if (!info->is_decompressor) return;
    const int scan = reinterpret_cast<j_decompress_ptr>(info)->input_scan_number;
    // Recorded before the limit is tested, so a picture refused at its 65th scan reports 65.
    if (int* begun = reinterpret_cast<TJpegProgress*>(info->progress)->ScansBegun)
        *begun = std::max(*begun, scan);
    if (scan > MaxJpegScans) info->err->error_exit(info);
}

// Plain C-style code between setjmp and longjmp: nothing here has a destructor to skip. Without
// rgb only the header is read, for the picture's size.
bool DecodeJpegInto(const uint8_t* data, size_t size, std::vector<uint8_t>* rgb, uint32_t* width,
                    uint32_t* height, int* scansBegun) {
    jpeg_decompress_struct info;
    TJpegError error;
    // jpeg_std_error fills in the whole manager, so the handlers are replaced after it. They must
    // be in place before the decoder is created, since creating it can already report an error.
    info.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = JpegErrorExit;
    error.Manager.emit_message = JpegEmitMessage;
    error.Manager.output_message = JpegOutputMessage;
    TJpegProgress progress{{}, scansBegun};
    progress.Manager.progress_monitor = JpegProgress;
    if (setjmp(error.Jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    // Set after jpeg_create_decompress, which clears the structure except for its error manager.
    info.progress = &progress.Manager;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    const bool header = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK;
    *width = info.image_width;
    *height = info.image_height;
    // Three cases end here: no usable header gives false, a header-only call gives true, and a
    // picture over the limits gives false. The size limits do not affect a header-only call.
    if (!header || !rgb || !SizeAcceptable(*width, *height)) {
        jpeg_destroy_decompress(&info);
        return header && !rgb;
    }
    // jpeg_read_header chooses a default output colour space, so this comes after it and before
    // the start. Greyscale is expanded to RGB; a conversion libjpeg lacks, such as from CMYK, ends
    // in the error handler.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    *width = info.output_width;
    *height = info.output_height;
    rgb->resize(static_cast<size_t>(*width) * *height * 3);
    while (info.output_scanline < info.output_height) {
        // The row is decoded straight into its place in rgb. libjpeg advances output_scanline
        // itself, which ends the loop.
        JSAMPROW row = rgb->data() + static_cast<size_t>(info.output_scanline) * *width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    // libjpeg fills in the missing part of a truncated file and merely warns, so reaching the end
    // is not enough: a single warning fails the picture.
    const bool clean = info.err->num_warnings == 0;
    jpeg_destroy_decompress(&info);
    return clean;
}

// The rgb rows are prepared by the caller so that no vector is created between setjmp and longjmp.
// libjpeg allocates *buffer, and the caller frees it.
bool EncodeJpegInto(const TRgbaImage& image, int quality, const std::vector<uint8_t>& rgb,
                    unsigned char** buffer, unsigned long* size) {
    jpeg_compress_struct info;
    TJpegError error;
    info.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = JpegErrorExit;
    error.Manager.output_message = JpegOutputMessage;
    if (setjmp(error.Jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = static_cast<JDIMENSION>(image.Width);
    info.image_height = static_cast<JDIMENSION>(image.Height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, which must be set first, and they include a quality,
    // so the wanted one is set afterwards.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto* row = const_cast<JSAMPROW>(rgb.data() +
                                         static_cast<size_t>(info.next_scanline) * image.Width * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

TRgbaImage DecodeJpeg(const std::vector<uint8_t>& bytes, int* scansBegun) {
    std::vector<uint8_t> rgb;
    uint32_t width = 0, height = 0;
    // Reset first, so that data failing before any scan leaves 0 and not an earlier count.
    if (scansBegun) *scansBegun = 0;
    if (bytes.empty() ||
        !DecodeJpegInto(bytes.data(), bytes.size(), &rgb, &width, &height, scansBegun))
        RaiseError(SInvalidImage);
    TRgbaImage result;
    result.Width = static_cast<int>(width);
    result.Height = static_cast<int>(height);
    result.Rgba.resize(static_cast<size_t>(width) * height * 4);
    // JPEG carries no alpha, so every pixel becomes opaque.
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
        result.Rgba[i * 4 + 0] = rgb[i * 3 + 0];
        result.Rgba[i * 4 + 1] = rgb[i * 3 + 1];
        result.Rgba[i * 4 + 2] = rgb[i * 3 + 2];
        result.Rgba[i * 4 + 3] = 255;
    }
    return result;
}

TRgbaImage DecodePicture(const TPictureRecord& picture) {
    return picture.Encoding == TPictureEncoding::Jpeg ? DecodeJpeg(picture.Data)
                                                      : DecodePng(picture.Data);
}

TPictureSize ReadPictureSize(const TPictureRecord& picture) {
    if (picture.Encoding == TPictureEncoding::Png) return ReadPngSize(picture.Data);
    TPictureSize size;
    // The null rgb stops DecodeJpegInto after the header. The size may therefore be one that
    // DecodePicture refuses.
    if (picture.Data.empty() || !DecodeJpegInto(picture.Data.data(), picture.Data.size(), nullptr,
                                                &size.Width, &size.Height, nullptr))
        RaiseError(SInvalidImage);
    return size;
}

std::vector<uint8_t> EncodeJpeg(const TRgbaImage& image, int quality) {
    const size_t pixels = static_cast<size_t>(image.Width) * image.Height;
    if (!SizeAcceptable(image.Width, image.Height) || image.Rgba.size() < pixels * 4)
        RaiseError(SInvalidImage);
    std::vector<uint8_t> rgb(pixels * 3);
    // Alpha is dropped, not blended: a transparent pixel keeps its stored colour.
    for (size_t i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c)
            rgb[i * 3 + c] = image.Rgba[i * 4 + c];
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Quality outside 1 to 100 is pulled to the nearer end: 0 becomes 1 and 150 becomes 100.
    const bool ok = EncodeJpegInto(image, std::clamp(quality, 1, 100), rgb, &buffer, &size);
    std::vector<uint8_t> out;
    if (ok && buffer) out.assign(buffer, buffer + size);
    std::free(buffer);
    if (!ok) RaiseError(SInvalidImage);
    return out;
}

namespace {

// The pixel count of an image that holds its pixels; "Invalid stream format" otherwise.
size_t CheckedPixels(const TRgbaImage& image) {
    // Negative sides count as 0, so they are refused and cannot wrap to a huge size_t.
    const size_t pixels = static_cast<size_t>(std::max(image.Width, 0)) * std::max(image.Height, 0);
    if (pixels == 0 || image.Rgba.size() < pixels * 4) RaiseError(SInvalidImage);
    return pixels;
}

void ToRgb565(const TRgbaImage& image, size_t pixels, uint16_t* out) {
    const uint8_t* in = image.Rgba.data();
    // The low bits are cut off, not rounded, and alpha is ignored: (255, 128, 64) gives 31, 32 and
    // 8, packed as 0xFC08.
    for (size_t i = 0; i < pixels; ++i, in += 4)
        out[i] = static_cast<uint16_t>(((in[0] >> 3) << 11) | ((in[1] >> 2) << 5) | (in[2] >> 3));
}

} // namespace

TSurface ImageToSurface(const TRgbaImage& image) {
    const size_t pixels = CheckedPixels(image);
    TSurface surface(image.Width, image.Height);
    ToRgb565(image, pixels, surface.Pixels().data());
    return surface;
}

std::vector<uint16_t> ImageToRgb565(const TRgbaImage& image) {
    const size_t pixels = CheckedPixels(image);
    std::vector<uint16_t> out(pixels);
    ToRgb565(image, pixels, out.data());
    return out;
}
