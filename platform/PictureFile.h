// The ".dgr" picture-list file: reader, writer and the PNG / JPEG codecs behind it.
// Layout (little-endian): "DGR1", uint32 count, then per picture: uint8 name length, name
// (cp1250), int32 pattern width, int32 pattern height, uint8 transparent, int32 transparent
// colour (0x00BBGGRR), uint8 encoding (0 PNG, 1 JPEG), uint32 data length, data.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Surface.h"

enum class TPictureEncoding : uint8_t { Png = 0, Jpeg = 1 };

struct TPictureRecord {
    std::string Name;
    int32_t PatternWidth = 0;
    int32_t PatternHeight = 0;
    bool Transparent = false;
    TColor TransparentColor = 0;
    TPictureEncoding Encoding = TPictureEncoding::Png;
    std::vector<uint8_t> Data;
};

std::vector<TPictureRecord> ReadPictureFile(const std::string& fileName);
std::vector<TPictureRecord> ReadPictureStream(const std::vector<uint8_t>& bytes);
void WritePictureFile(const std::string& fileName, const std::vector<TPictureRecord>& pictures);
std::vector<uint8_t> WritePictureStream(const std::vector<TPictureRecord>& pictures);

struct TRgbaImage {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Rgba; // 4 bytes a pixel, rows top to bottom
};

// Encoders write about ten scans; thousands of them only make decoding slow.
inline constexpr int MaxJpegScans = 64;

// Decoders raise "Invalid stream format" on bad data, on a side over 16384 or more than 64
// megapixels, and on a JPEG of more than MaxJpegScans scans, as soon as its next scan begins.
TRgbaImage DecodePng(const std::vector<uint8_t>& bytes);
// scansBegun, when given, is set to the number of scans the decoding began.
TRgbaImage DecodeJpeg(const std::vector<uint8_t>& bytes, int* scansBegun = nullptr);
// The decoder the record names.
TRgbaImage DecodePicture(const TPictureRecord& picture);

struct TPictureSize {
    uint32_t Width = 0;
    uint32_t Height = 0;
};
// From the header alone, before anything is decoded; "Invalid stream format" when unreadable.
TPictureSize ReadPictureSize(const TPictureRecord& picture);
std::vector<uint8_t> EncodePng(const TRgbaImage& image);
std::vector<uint8_t> EncodeJpeg(const TRgbaImage& image, int quality);

TSurface ImageToSurface(const TRgbaImage& image);
// The pixels ImageToSurface gives, row after row, for a surface made elsewhere.
std::vector<uint16_t> ImageToRgb565(const TRgbaImage& image);
