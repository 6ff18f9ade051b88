#include "platform/Picture.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <future>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <optional>
#include <system_error>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/Blit.h"
#include "platform/PictureFile.h"
#include "platform/VectorLevel.h"
#include "platform/core/ByteStream.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Errors.h"
#include "platform/core/Locations.h"

void TPictureItem::WorkOutLayout() const {
    const int pw = EffectivePatternWidth();
    const int ph = EffectivePatternHeight();
    FLayout = TPatternLayout{.PatternWidth = PatternWidth,
                             .PatternHeight = PatternHeight,
                             .Width = Width(),
                             .Height = Height(),
                             .Columns = pw > 0 ? Width() / pw : 0,
                             .Count = pw > 0 && ph > 0 ? (Width() / pw) * (Height() / ph) : 0};
}

TRect TPictureItem::PatternRect(int pattern) const {
    const TPatternLayout& layout = Layout();
    if (pattern < 0 || pattern >= layout.Count) return TRect{};
    const int pw = EffectivePatternWidth();
    const int ph = EffectivePatternHeight();
    return Bounds((pattern % layout.Columns) * pw, (pattern / layout.Columns) * ph, pw, ph);
}

namespace {

// All pictures of one list together: far above what any screen needs (a full screen is 0.3
// megapixels), low enough that a damaged list cannot take the memory.
constexpr uint64_t MaxListPixels = uint64_t{64} << 20;
constexpr const char* SPictureListTooLarge =
    "Picture list %s is too large: more than 64 megapixels in all";

// Largest scaled pattern kept, in pixels (twice the screen), and how many sizes each picture
// keeps; a larger stretch is scaled row by row each time instead.
constexpr int64_t MaxScaledPixels = 2 * 640 * 480;
constexpr size_t MaxScaledPerPicture = 4;

#if defined(__x86_64__)
// The rows of a colour-keyed blit (as CopyRowKeyedSpan) where the processor has 512-bit
// vectors: 32 pixels at a time, the key colour's left out by a masked store, so the
// destination is not read and merged as in SSE2, and the row's end needs no loop of its own.
[[gnu::target("avx512bw")]] void CopyRowsKeyedAvx512(uint16_t* out, ptrdiff_t outPitch,
                                                     const uint16_t* in, ptrdiff_t inPitch,
                                                     int from, int to, const TSpan* keys, int rows,
                                                     uint16_t key) {
    const __m512i k = _mm512_set1_epi16(static_cast<int16_t>(key));
    for (int row = 0; row < rows; ++row) {
        uint16_t* const outRow = out + row * outPitch;
        const uint16_t* const inRow = in + row * inPitch;
        const int a = std::clamp(keys[row].Left, from, to);
        const int b = std::clamp(keys[row].Right, a, to);
        if (a > from) CopyRow(outRow, inRow + from, a - from);
        for (int i = a; i < b; i += 32) {
            const int n = std::min(32, b - i);
            const __mmask32 live = n == 32 ? ~__mmask32{0} : (__mmask32{1} << n) - 1;
            const __m512i s = _mm512_maskz_loadu_epi16(live, inRow + i);
            _mm512_mask_storeu_epi16(outRow + (i - from), _mm512_mask_cmpneq_epi16_mask(live, s, k),
                                     s);
        }
        if (to > b) CopyRow(outRow + (b - from), inRow + b, to - b);
    }
}
// The rows of a plain blit the same way: short rows (tiles, sprites) cost more in calls to
// memcpy than in the copy.
[[gnu::target("avx512bw")]] void CopyRowsAvx512(uint16_t* out, ptrdiff_t outPitch,
                                                const uint16_t* in, ptrdiff_t inPitch, int count,
                                                int rows) {
    for (int row = 0; row < rows; ++row) {
        uint16_t* const outRow = out + row * outPitch;
        const uint16_t* const inRow = in + row * inPitch;
        for (int i = 0; i < count; i += 32) {
            const int n = std::min(32, count - i);
            const __mmask32 live = n == 32 ? ~__mmask32{0} : (__mmask32{1} << n) - 1;
            _mm512_mask_storeu_epi16(outRow + i, live, _mm512_maskz_loadu_epi16(live, inRow + i));
        }
    }
}
#endif

// Copies the source rectangle of the picture unscaled with its top-left corner at (x, y). With
// keys (the key colour's extent in every row of pic) the key colour is left undrawn.
void BlitRect(const TSurface& pic, const TSpan* keys, uint16_t key, TSurface& dest, int x, int y,
              const TRect& source) {
    // 64-bit, so that positions far off the surface cannot overflow.
    int64_t sx = source.Left, sy = source.Top;
    int64_t w = int64_t{source.Right} - source.Left, h = int64_t{source.Bottom} - source.Top;
    int64_t dx = x, dy = y;
    const TRect clip = dest.Clip();
    if (dx < clip.Left) sx += clip.Left - dx, w -= clip.Left - dx, dx = clip.Left;
    if (dy < clip.Top) sy += clip.Top - dy, h -= clip.Top - dy, dy = clip.Top;
    w = std::min<int64_t>(w, clip.Right - dx);
    h = std::min<int64_t>(h, clip.Bottom - dy);
    if (w <= 0 || h <= 0) return;
    x = static_cast<int>(dx), y = static_cast<int>(dy);
    const int from = static_cast<int>(sx), to = static_cast<int>(sx + w);
    // Rows follow each other a surface's width apart: each surface told once that it is read
    // or written, not once a row.
    uint16_t* const out = dest.Row(y) + x;
    const uint16_t* const in = pic.Row(static_cast<int>(sy));
    const ptrdiff_t outPitch = dest.Width(), inPitch = pic.Width();
#if defined(__x86_64__)
    const bool avx512 = VectorLevel() == TVectorLevel::Avx512;
    if (keys && avx512)
        return CopyRowsKeyedAvx512(out, outPitch, in, inPitch, from, to, keys + sy,
                                   static_cast<int>(h), key);
    if (!keys && avx512 && w <= 256)
        return CopyRowsAvx512(out, outPitch, in + from, inPitch, static_cast<int>(w),
                              static_cast<int>(h));
#endif
    for (int row = 0; row < h; ++row) {
        uint16_t* const outRow = out + row * outPitch;
        const uint16_t* const inRow = in + row * inPitch;
        if (keys)
            CopyRowKeyedSpan(outRow, inRow, from, to, keys[sy + row], key);
        else
            CopyRow(outRow, inRow + from, to - from);
    }
}

// Nearest-neighbour scaling of the source rectangle into dest, one destination row per row of
// out: destination pixel (left + i, y) takes source column source.Left + (left + i) * sw / dw
// and row source.Top + y * sh / dh. Each source row is scaled once; the destination rows that
// repeat it are copies of the first, or drawn with put(destinationRow, scaledRow, count).
template <typename Put>
void ScaleRows(const TSurface& pic, const TRect& source, int64_t dw, int64_t dh, int64_t left,
               int count, int64_t top, int64_t bottom, Put put) {
    const int64_t sw = int64_t{source.Right} - source.Left;
    const int64_t sh = int64_t{source.Bottom} - source.Top;
    thread_local std::vector<int32_t> columns;
    thread_local std::vector<uint16_t> scaled;
    columns.resize(static_cast<size_t>(count));
    scaled.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        columns[i] = static_cast<int32_t>((left + i) * sw / dw);
    int64_t scaledRow = -1;
    for (int64_t y = top; y < bottom; ++y) {
        const int64_t sy = source.Top + y * sh / dh;
        if (sy != scaledRow) {
            StretchRow(scaled.data(), pic.Row(static_cast<int>(sy)) + source.Left, columns.data(),
                       count);
            scaledRow = sy;
        }
        put(y, scaled.data(), count);
    }
}

struct TTurn {
    double Cos, Sin;
};

// Quarter turns are exact, so that a picture turned by 64 lands on whole pixels.
TTurn TurnOf(int angle) {
    angle = ((angle % 256) + 256) % 256;
    switch (angle) {
    case 0:
        return {1, 0};
    case 64:
        return {0, 1};
    case 128:
        return {-1, 0};
    case 192:
        return {0, -1};
    default: {
        const double a = angle * (2.0 * M_PI / 256.0);
        return {std::cos(a), std::sin(a)};
    }
    }
}

// The pixels a box of width x height turned by t about (px, py) inside it, with that point at
// (x, y), may cover; none when it lies too far off for exact arithmetic.
std::optional<TRect> TurnedBounds(int x, int y, int width, int height, double px, double py,
                                  TTurn t) {
    // A box point (a, b) relative to the pivot lands on (a cos - b sin, a sin + b cos),
    // clockwise on a screen whose y runs down.
    double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
    const double cornersA[2] = {-px, width - px};
    const double cornersB[2] = {-py, height - py};
    for (double a : cornersA)
        for (double b : cornersB) {
            const double cx = a * t.Cos - b * t.Sin, cy = a * t.Sin + b * t.Cos;
            minX = std::min(minX, cx), maxX = std::max(maxX, cx);
            minY = std::min(minY, cy), maxY = std::max(maxY, cy);
        }
    const double limit = 1 << 20;
    if (std::abs(minX + x) > limit || std::abs(maxX + x) > limit || std::abs(minY + y) > limit ||
        std::abs(maxY + y) > limit)
        return std::nullopt;
    return TRect{static_cast<int>(std::floor(x + minX)), static_cast<int>(std::floor(y + minY)),
                 static_cast<int>(std::ceil(x + maxX)), static_cast<int>(std::ceil(y + maxY))};
}

} // namespace

TDrawOp TPictureItem::Op(DrawOps::TCall call) const {
    TDrawOp op{std::move(call)};
    op.Tag = &Picture.Tag();
    return op;
}

DrawOps::TPictureSource TPictureItem::OpSource() const {
    return DrawOps::TPictureSource{.Item = this,
                                   .PictureId = Picture.Tag().Id(),
                                   .PictureVersion = Picture.Version(),
                                   .PatternWidth = PatternWidth,
                                   .PatternHeight = PatternHeight,
                                   .Transparent = Transparent,
                                   .TransparentColor = TransparentColor};
}

void TPictureItem::Draw(TSurface& dest, int x, int y, int pattern) const {
    const TRect source = PatternRect(pattern);
    if (source.Width() <= 0) return;
    const TDrawScope scope(dest, [&] {
        TDrawOp op = Op(DrawOps::TPicture{OpSource(), x, y, pattern});
        op.Box = Bounds(x, y, source.Width(), source.Height());
        return op;
    });
    if (scope.Held()) return;
    DrawRect(dest, x, y, source);
}

const TSpan* TPictureItem::KeySpans(const TSurface& surface, uint16_t key, TKeyRows& rows) {
    if (!rows.Valid || rows.Version != surface.Version() || rows.Key != key) {
        FindKeySpans(surface, key, rows.Rows);
        rows.Valid = true;
        rows.Version = surface.Version();
        rows.Key = key;
    }
    return rows.Rows.data();
}

void TPictureItem::DrawRect(TSurface& dest, int x, int y, const TRect& source) const {
    const uint16_t key = ColorToRGB565(TransparentColor);
    BlitRect(Picture, Transparent ? KeySpans(Picture, key, FPictureKeys) : nullptr, key, dest, x, y,
             source);
}

void TPictureItem::StretchDraw(TSurface& dest, const TRect& rect, int pattern) const {
    const TRect source = PatternRect(pattern);
    if (source.Width() <= 0) return;
    const TDrawScope scope(dest, [&] {
        TDrawOp op = Op(DrawOps::TStretchPicture{OpSource(), rect, pattern});
        op.Box = rect;
        return op;
    });
    if (scope.Held()) return;
    StretchRect(dest, rect, source);
}

void TPictureItem::StretchDrawWhole(TSurface& dest, const TRect& rect) const {
    if (Picture.Empty()) return;
    const TDrawScope scope(dest, [&] {
        TDrawOp op = Op(DrawOps::TStretchWholePicture{OpSource(), rect});
        op.Box = rect;
        return op;
    });
    if (scope.Held()) return;
    StretchRect(dest, rect, Bounds(0, 0, Width(), Height()));
}

TPictureItem::TScaled& TPictureItem::ScaledPattern(const TRect& source, int width,
                                                   int height) const {
    const uint64_t version = Picture.Version();
    ++FUseClock;
    // Sizes made from an older picture count as the oldest; the least recently used goes.
    const auto age = [&](const TScaled& s) { return s.Version == version ? s.LastUse : 0; };
    TScaled* slot = nullptr;
    for (TScaled& s : FScaled) {
        if (s.Version == version && s.Source == source && s.Width == width && s.Height == height) {
            s.LastUse = FUseClock;
            return s;
        }
        if (!slot || age(s) < age(*slot)) slot = &s;
    }
    if (FScaled.size() < MaxScaledPerPicture) slot = &FScaled.emplace_back();
    slot->Source = source;
    slot->Width = width;
    slot->Height = height;
    slot->Version = version;
    slot->LastUse = FUseClock;
    TSurface& out = slot->Pixels;
    out.SetSize(width, height);
    ScaleRows(Picture, source, width, height, 0, width, 0, height,
              [&](int64_t y, const uint16_t* row, int count) {
                  CopyRow(out.Row(static_cast<int>(y)), row, count);
              });
    return *slot;
}

// Nearest-neighbour scaling of the source rectangle over rect (right and bottom exclusive).
void TPictureItem::StretchRect(TSurface& dest, const TRect& rect, const TRect& source) const {
    const int64_t dw = int64_t{rect.Right} - rect.Left, dh = int64_t{rect.Bottom} - rect.Top;
    const int64_t sw = source.Width(), sh = source.Height();
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    const TRect clip = ClipRect(rect, dest);
    const int count = clip.Right - clip.Left;
    if (count <= 0 || clip.Bottom <= clip.Top) return;
    if (dw == sw && dh == sh) {
        DrawRect(dest, rect.Left, rect.Top, source);
        return;
    }
    const uint16_t key = ColorToRGB565(TransparentColor);
    // The whole pattern is scaled once for the size and kept; the visible part of it is copied.
    if (dw * dh <= MaxScaledPixels) {
        TScaled& scaled = ScaledPattern(source, static_cast<int>(dw), static_cast<int>(dh));
        BlitRect(scaled.Pixels, Transparent ? KeySpans(scaled.Pixels, key, scaled.Keys) : nullptr,
                 key, dest, rect.Left, rect.Top,
                 Bounds(0, 0, static_cast<int>(dw), static_cast<int>(dh)));
        return;
    }
    const TSurface& pic = Picture;
    const bool transparent = Transparent;
    ScaleRows(pic, source, dw, dh, int64_t{clip.Left} - rect.Left, count,
              int64_t{clip.Top} - rect.Top, int64_t{clip.Bottom} - rect.Top,
              [&](int64_t y, const uint16_t* row, int n) {
                  uint16_t* dst = dest.Row(static_cast<int>(rect.Top + y)) + clip.Left;
                  if (transparent)
                      CopyRowKeyed(dst, row, n, key);
                  else
                      CopyRow(dst, row, n);
              });
}

void TPictureItem::DrawRotate(TSurface& dest, int x, int y, int width, int height, int pattern,
                              double centerX, double centerY, int angle) const {
    const TRect source = PatternRect(pattern);
    if (source.Width() <= 0 || width <= 0 || height <= 0 || dest.Empty()) return;
    if (!std::isfinite(centerX) || !std::isfinite(centerY)) return;
    const TTurn t = TurnOf(angle);
    const double px = centerX * width, py = centerY * height;
    const std::optional<TRect> bounds = TurnedBounds(x, y, width, height, px, py, t);
    const TDrawScope scope(dest, [&] {
        TDrawOp op = Op(DrawOps::TRotatedPicture{OpSource(), x, y, width, height, pattern, centerX,
                                                 centerY, angle});
        op.Box = bounds.value_or(TRect{});
        return op;
    });
    if (scope.Held() || !bounds) return;
    const TRect area = ClipRect(*bounds, dest);
    const int left = area.Left, right = area.Right, top = area.Top, bottom = area.Bottom;
    if (left >= right || top >= bottom) return;

    const double scaleX = static_cast<double>(source.Width()) / width;
    const double scaleY = static_cast<double>(source.Height()) / height;
    const uint16_t key = ColorToRGB565(TransparentColor);
    for (int row = top; row < bottom; ++row) {
        const double b = row + 0.5 - y;
        uint16_t* dst = dest.Row(row);
        for (int col = left; col < right; ++col) {
            const double a = col + 0.5 - x;
            // Inverse turn of the pixel centre back into the box.
            const double u = a * t.Cos + b * t.Sin + px;
            const double v = -a * t.Sin + b * t.Cos + py;
            if (u < 0 || v < 0 || u >= width || v >= height) continue;
            const int sx = std::min(source.Width() - 1, static_cast<int>(u * scaleX));
            const int sy = std::min(source.Height() - 1, static_cast<int>(v * scaleY));
            const uint16_t s = Picture.Row(source.Top + sy)[source.Left + sx];
            if (!Transparent || s != key) dst[col] = s;
        }
    }
}

namespace {

// The sizes of a list's pictures from their headers, checked before anything is decoded.
std::vector<TPictureSize> CheckedSizes(const std::vector<TPictureRecord>& records,
                                       const std::string& fileName) {
    std::vector<TPictureSize> sizes;
    sizes.reserve(records.size());
    uint64_t pixels = 0;
    for (const TPictureRecord& record : records) {
        const TPictureSize size = ReadPictureSize(record);
        // A pattern larger than its picture has no pattern to draw, and every size derived
        // from it would be unbounded.
        if (static_cast<uint32_t>(record.PatternWidth) > size.Width ||
            static_cast<uint32_t>(record.PatternHeight) > size.Height)
            RaiseError(SInvalidImage);
        pixels += uint64_t{size.Width} * size.Height;
        if (pixels > MaxListPixels)
            RaiseError(FormatMessage(SPictureListTooLarge, FileNameToCp1250(fileName).c_str()));
        sizes.push_back(size);
    }
    return sizes;
}

// A list file read and decoded on a thread of its own. No pictures: it is decoded again on the
// game's thread, which then raises what there is to raise.
struct TDecodedPicture {
    int Width = 0;
    int Height = 0;
    std::vector<uint16_t> Pixels; // as ImageToSurface converts them
};

struct TDecodedAhead {
    std::vector<uint8_t> Bytes;
    std::vector<TDecodedPicture> Pictures;
};

struct TAhead {
    std::string Name;
    std::string Path;
    std::future<TDecodedAhead> Result;
};

// Started and taken on the game's thread only.
std::vector<TAhead>& Aheads() {
    static std::vector<TAhead> aheads;
    return aheads;
}

TDecodedAhead DecodeAhead(const std::string& path, const std::string& name) {
    TDecodedAhead out;
    if (ReadRegularFile(path, MaxDataFileBytes, out.Bytes) != TFileRead::Ok) return out;
    try {
        const std::vector<TPictureRecord> records = ReadPictureStream(out.Bytes);
        CheckedSizes(records, name);
        std::vector<TDecodedPicture> pictures;
        pictures.reserve(records.size());
        for (const TPictureRecord& record : records) {
            const TRgbaImage image = DecodePicture(record);
            pictures.push_back(TDecodedPicture{image.Width, image.Height, ImageToRgb565(image)});
        }
        out.Pictures = std::move(pictures);
    } catch (const std::exception&) {
    }
    return out;
}

// The pictures decoded ahead for this file, if they were decoded from these very bytes.
std::vector<TSurface> TakeDecodedAhead(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::vector<TAhead>& aheads = Aheads();
    const auto found =
        std::find_if(aheads.begin(), aheads.end(), [&](const TAhead& a) { return a.Name == name; });
    if (found == aheads.end()) return {};
    const bool samePath = found->Path == Locations::DataPath(name);
    TDecodedAhead decoded = found->Result.get();
    aheads.erase(found);
    if (!samePath || decoded.Bytes != bytes) return {};
    std::vector<TSurface> surfaces(decoded.Pictures.size());
    for (size_t i = 0; i < surfaces.size(); ++i) {
        TDecodedPicture& picture = decoded.Pictures[i];
        surfaces[i].SetSize(picture.Width, picture.Height);
        surfaces[i].Pixels().swap(picture.Pixels);
        picture.Pixels = {};
    }
    return surfaces;
}

} // namespace

void TDXImageList::DecodeAhead(const std::vector<std::string>& dataNames) {
#ifndef __EMSCRIPTEN__
#ifdef __GLIBC__
    // Every thread allocates from the one heap: a heap of a decoding thread's own (the C
    // library's default) would keep what the thread freed, 2 MB more of the game's memory.
    mallopt(M_ARENA_MAX, 1);
#endif
    for (const std::string& name : dataNames) {
        const std::string path = Locations::DataPath(name);
        try {
            Aheads().push_back(
                TAhead{name, path, std::async(std::launch::async, ::DecodeAhead, path, name)});
        } catch (const std::system_error&) {
            // No thread to be had: the game's thread decodes the file when it loads it.
        }
    }
#else
    (void)dataNames; // the page's one thread decodes each list as it is loaded
#endif
}

void TDXImageList::LoadFromFile(const std::string& fileName) {
    const std::vector<uint8_t> bytes = ReadWholeFile(fileName);
    std::vector<TSurface> decoded = TakeDecodedAhead(fileName, bytes);
    ReadingFile(fileName, [&] { Load(bytes, fileName, decoded); });
}

void TDXImageList::LoadFromBytes(const std::vector<uint8_t>& bytes, const std::string& fileName) {
    std::vector<TSurface> none;
    Load(bytes, fileName, none);
}

void TDXImageList::Load(const std::vector<uint8_t>& bytes, const std::string& fileName,
                        std::vector<TSurface>& decoded) {
    const std::vector<TPictureRecord> records = ReadPictureStream(bytes);
    // Every size first, from the headers, so that nothing is decoded for a list that is refused.
    const std::vector<TPictureSize> sizes = CheckedSizes(records, fileName);
    const bool haveDecoded = decoded.size() == records.size();
    std::vector<std::unique_ptr<TPictureItem>> items;
    items.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const TPictureRecord& record = records[i];
        auto item = std::make_unique<TPictureItem>();
        item->Name = record.Name;
        item->PatternWidth = record.PatternWidth;
        item->PatternHeight = record.PatternHeight;
        item->Transparent = record.Transparent;
        item->TransparentColor = record.TransparentColor;
        if (haveDecoded) {
            item->Picture = std::move(decoded[i]);
        } else {
            item->Picture = ImageToSurface(DecodePicture(record));
        }
        // The header promised another size than the picture holds.
        if (static_cast<uint32_t>(item->Width()) != sizes[i].Width ||
            static_cast<uint32_t>(item->Height()) != sizes[i].Height)
            RaiseError(SInvalidImage);
        items.push_back(std::move(item));
    }
    // Only a fully read file replaces what the list held.
    FItems = std::move(items);
    Changed();
}

void TDXImageList::Clear() {
    FItems.clear();
    Changed();
}

void TDXImageList::Add(std::unique_ptr<TPictureItem> item) {
    FItems.push_back(std::move(item));
    Changed();
}

TPictureItem& TDXImageList::Items(int index) {
    if (index < 0 || index >= Count()) RaiseError(FormatMessage(SListIndexError, index));
    return *FItems[static_cast<size_t>(index)];
}

TPictureItem* TDXImageList::ItemOrNull(int index) {
    if (index < 0 || index >= Count()) return nullptr;
    return FItems[static_cast<size_t>(index)].get();
}

TPictureItem& TDXImageList::Find(std::string_view name) {
    const int index = IndexOf(name);
    if (index < 0) RaiseError(FormatMessage(SImageNotFound, std::string(name).c_str()));
    return *FItems[static_cast<size_t>(index)];
}

size_t TDXImageList::TNameHash::operator()(std::string_view name) const {
    // FNV-1a of the letters in one case.
    uint64_t hash = 14695981039346656037ull;
    for (char c : name) {
        hash ^= static_cast<uint8_t>(AnsiLowerChar(c));
        hash *= 1099511628211ull;
    }
    return static_cast<size_t>(hash);
}

bool TDXImageList::TNameEqual::operator()(std::string_view a, std::string_view b) const {
    return AnsiSameText(a, b);
}

int TDXImageList::IndexOf(std::string_view name) const {
    if (!FIndexed) {
        FIndex.clear();
        // The first of equal names keeps its place.
        for (size_t i = 0; i < FItems.size(); ++i)
            FIndex.emplace(FItems[i]->Name, static_cast<int>(i));
        FIndexed = true;
    }
    const auto found = FIndex.find(name);
    return found == FIndex.end() ? -1 : found->second;
}
