#include "platform/Presentation.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/VectorLevel.h"

namespace {

// Whole-number scales with a row copier of their own, unrolled by the compiler.
constexpr int MaxUnrolledScale = 6;

// Along one axis: n source pixels shown on t window pixels. Target pixel d shows source pixel
// d * n / t; source pixel s is shown from target pixel ceil(s * t / n) on.
int SourceOf(int d, int n, int t) {
    // The product is taken in 64 bits because d * n can exceed an int. With n = 3 and t = 5,
    // targets 0 to 4 show sources 0, 0, 1, 1, 2.
    return static_cast<int>(static_cast<int64_t>(d) * n / t);
}
// Rounding up gives the smallest d for which SourceOf reaches s. With n = 3 and t = 5, sources 0,
// 1, 2 start at 0, 2, 4; s = n gives t, so the result also serves as an exclusive end.
int FirstTargetOf(int s, int n, int t) {
    return static_cast<int>((static_cast<int64_t>(s) * t + n - 1) / n);
}
// Floor division, so that pixels left of or above the picture map outside it.
int FloorDiv(int64_t a, int64_t b) {
    // Plain division truncates toward zero and would put -1 / 2 on pixel 0; here it becomes -((1 +
    // 1) / 2) = -1. Needs b > 0.
    return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b));
}

struct TKeep565 {
    uint16_t operator()(uint16_t pixel) const { return pixel; }
};
struct TTo32 {
    TWindowFormat Format;
    uint32_t operator()(uint16_t pixel) const { return RGB565ToWindow32(pixel, Format); }
};
// The usual layout of a 24-bit X display, with its shifts known to the compiler.
struct TToXRGB {
    uint32_t SetBits;
    uint32_t operator()(uint16_t pixel) const {
        return RGB565ToWindow32(pixel, TWindowFormat{4, 16, 8, 0, SetBits});
    }
};
// SetBits is not tested, since ScaleRowXRGB takes it as a value of its own.
constexpr bool IsXRGB(const TWindowFormat& f) {
    return f.BytesPerPixel == 4 && f.RedShift == 16 && f.GreenShift == 8 && f.BlueShift == 0;
}

// Pixels converted at a time before they are spread out: a few kilobytes, kept in the cache.
constexpr int SpreadChunk = 256;

// Four 32-bit pixels in one vector register, and the lanes that make window pixels 4m to 4m+3
// of four source pixels spread Scale times: lane j takes source pixel j / Scale.
using TLanes = uint32_t __attribute__((vector_size(16)));
// With Scale 3, M = 1 covers window pixels 4 to 7 and gives lanes 1, 1, 2, 2. The highest lane, (4
// * Scale - 1) / Scale, is 3, so the indexes stay within the vector.
template <int Scale, int M> struct TSpreadLanes {
    static constexpr int Lane0 = (4 * M) / Scale, Lane1 = (4 * M + 1) / Scale,
                         Lane2 = (4 * M + 2) / Scale, Lane3 = (4 * M + 3) / Scale;
};
#if defined(__clang__)
#define SPREAD_SHUFFLE(v, L) __builtin_shufflevector(v, v, L::Lane0, L::Lane1, L::Lane2, L::Lane3)
#else
#define SPREAD_SHUFFLE(v, L) __builtin_shuffle(v, TLanes{L::Lane0, L::Lane1, L::Lane2, L::Lane3})
#endif

// Each pixel written Scale times side by side, four source pixels at a time by shuffles (the
// compiler's own code for this pattern stores a pixel or two at a time).
template <int Scale, typename Pixel>
[[gnu::always_inline]] inline void Spread(const Pixel* in, int count, Pixel* out) {
    int x = 0;
    // Only 32-bit pixels fit the four lanes; 16-bit ones go straight to the plain loop below with
    // x still 0.
    if constexpr (sizeof(Pixel) == 4) {
        for (; x + 4 <= count; x += 4) {
            TLanes v;
            // Loaded and stored by memcpy because neither side has to be aligned to 16 bytes.
            std::memcpy(&v, in + x, sizeof v);
            Pixel* to = out + static_cast<ptrdiff_t>(x) * Scale;
            // The fold expands to Scale stores, M = 0 to Scale - 1, which together write 4 * Scale
            // pixels for the four just read.
            [&]<int... M>(std::integer_sequence<int, M...>) {
                (
                    (void)[&] {
                        using TLanesOfM = TSpreadLanes<Scale, M>;
                        const TLanes spread = SPREAD_SHUFFLE(v, TLanesOfM);
                        std::memcpy(to + 4 * M, &spread, sizeof spread);
                    }(),
                    ...);
            }
            (std::make_integer_sequence<int, Scale>{});
        }
    }
    // Finishes the up to three pixels that fill no whole vector. Storing a full vector for them
    // would write past the end of the row.
    for (; x < count; ++x)
        for (int k = 0; k < Scale; ++k)
            out[x * Scale + k] = in[x];
}

// Runs of pixels converted one by one in a plain loop of fixed shape: the compiler turns it
// into vector code.
template <typename Convert> struct TEachPixel {
    Convert Each;
    template <typename Pixel>
    [[gnu::always_inline]] void operator()(const uint16_t* source, int count, Pixel* target) const {
        for (int x = 0; x < count; ++x)
            target[x] = Each(source[x]);
    }
};
template <typename Convert> TEachPixel(Convert) -> TEachPixel<Convert>;

// One source row, each pixel written Scale times side by side; ConvertRun(source, count,
// target) converts a run of pixels.
template <int Scale, typename Pixel, typename ConvertRun>
[[gnu::always_inline]] inline void ScaleRow(const uint16_t* source, int count, Pixel* target,
                                            ConvertRun convertRun) {
    if constexpr (Scale == 1) {
        convertRun(source, count, target);
    } else {
        Pixel converted[SpreadChunk];
        for (int start = 0; start < count; start += SpreadChunk) {
            const int n = std::min(SpreadChunk, count - start);
            convertRun(source + start, n, converted);
            Spread<Scale>(converted, n, target + static_cast<ptrdiff_t>(start) * Scale);
        }
    }
}

template <typename Pixel, typename ConvertRun>
[[gnu::always_inline]] inline void ScaleRowBy(int scale, const uint16_t* source, int count,
                                              Pixel* target, ConvertRun convertRun) {
    switch (scale) {
    case 1:
        return ScaleRow<1>(source, count, target, convertRun);
    case 2:
        return ScaleRow<2>(source, count, target, convertRun);
    case 3:
        return ScaleRow<3>(source, count, target, convertRun);
    case 4:
        return ScaleRow<4>(source, count, target, convertRun);
    case 5:
        return ScaleRow<5>(source, count, target, convertRun);
    case 6:
        return ScaleRow<6>(source, count, target, convertRun);
    default:
        break;
    }
}

// RGB565 to XRGB, the conversion that every frame of a 24-bit display goes through. Written
// out in vector instructions: each channel by one 16-bit multiply, add and shift (the
// compiler's own code builds each multiply from shifts and adds and widens every channel to 32
// bits on its own, twice the instructions), 8, 16 or 32 pixels at a time as the processor
// allows.
#if defined(__x86_64__)
// Hides a constant from the compiler, which would turn its multiply into shifts and adds.
// Green in one step: the high half of ((pixel & 0x07E0) | 4) * 8289 is (g * 259 + 33) >> 6
// for every 6-bit g (found by trying every constant; the tests compare every pixel value).
constexpr int16_t GreenMultiplier = 8289, GreenRounding = 4;
#define OPAQUE(v) asm("" : "+x"(v))

template <bool Set>
void ToXRGBSse2(const uint16_t* source, int count, uint32_t* target, uint32_t setBits) {
    const TToXRGB one{setBits};
    int x = 0;
    __m128i mul5 = _mm_set1_epi16(527), mulG = _mm_set1_epi16(GreenMultiplier);
    OPAQUE(mul5);
    OPAQUE(mulG);
    const __m128i add5 = _mm_set1_epi16(23), roundG = _mm_set1_epi16(GreenRounding);
    const __m128i low5 = _mm_set1_epi16(0x1F), fieldG = _mm_set1_epi16(0x07E0);
    const __m128i setLow = _mm_set1_epi16(static_cast<int16_t>(setBits & 0xFFFF));
    const __m128i setHigh = _mm_set1_epi16(static_cast<int16_t>(setBits >> 16));
    for (; x + 8 <= count; x += 8) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
        const __m128i r =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(p, 11), mul5), add5), 6);
        const __m128i g = _mm_mulhi_epu16(_mm_or_si128(_mm_and_si128(p, fieldG), roundG), mulG);
        const __m128i b =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(p, low5), mul5), add5), 6);
        __m128i gb = _mm_or_si128(_mm_slli_epi16(g, 8), b), rh = r;
        if constexpr (Set) {
            gb = _mm_or_si128(gb, setLow);
            rh = _mm_or_si128(rh, setHigh);
        }
        const __m128i first = _mm_unpacklo_epi16(gb, rh), second = _mm_unpackhi_epi16(gb, rh);
        auto* to = reinterpret_cast<__m128i*>(target + x);
        _mm_storeu_si128(to, first);
        _mm_storeu_si128(to + 1, second);
    }
    for (; x < count; ++x)
        target[x] = one(source[x]);
}

template <bool Set>
[[gnu::target("avx2")]] void ToXRGBAvx2(const uint16_t* source, int count, uint32_t* target,
                                        uint32_t setBits) {
    const TToXRGB one{setBits};
    int x = 0;
    __m256i mul5 = _mm256_set1_epi16(527), mulG = _mm256_set1_epi16(GreenMultiplier);
    OPAQUE(mul5);
    OPAQUE(mulG);
    const __m256i add5 = _mm256_set1_epi16(23), roundG = _mm256_set1_epi16(GreenRounding);
    const __m256i low5 = _mm256_set1_epi16(0x1F), fieldG = _mm256_set1_epi16(0x07E0);
    const __m256i setLow = _mm256_set1_epi16(static_cast<int16_t>(setBits & 0xFFFF));
    const __m256i setHigh = _mm256_set1_epi16(static_cast<int16_t>(setBits >> 16));
    for (; x + 16 <= count; x += 16) {
        // Pixels 0-3 and 8-11 in the low half, 4-7 and 12-15 in the high one, so that the
        // interleaves below, which stay within each half, give pixels 0-7 and 8-15 in order.
        const __m256i p = _mm256_permute4x64_epi64(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + x)), 0xD8);
        const __m256i r = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(p, 11), mul5), add5), 6);
        const __m256i g =
            _mm256_mulhi_epu16(_mm256_or_si256(_mm256_and_si256(p, fieldG), roundG), mulG);
        const __m256i b = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(p, low5), mul5), add5), 6);
        __m256i gb = _mm256_or_si256(_mm256_slli_epi16(g, 8), b), rh = r;
        if constexpr (Set) {
            gb = _mm256_or_si256(gb, setLow);
            rh = _mm256_or_si256(rh, setHigh);
        }
        const __m256i first = _mm256_unpacklo_epi16(gb, rh), second = _mm256_unpackhi_epi16(gb, rh);
        auto* to = reinterpret_cast<__m256i*>(target + x);
        _mm256_storeu_si256(to, first);
        _mm256_storeu_si256(to + 1, second);
    }
    for (; x < count; ++x)
        target[x] = one(source[x]);
}

// The same 32 pixels at a time, where the processor has 512-bit vectors. The tail of a row,
// under 32 pixels, goes to the AVX2 copier.
template <bool Set>
[[gnu::target("avx512bw")]] void ToXRGBAvx512(const uint16_t* source, int count, uint32_t* target,
                                              uint32_t setBits) {
    int x = 0;
    __m512i mul5 = _mm512_set1_epi16(527), mulG = _mm512_set1_epi16(GreenMultiplier);
    OPAQUE(mul5);
    OPAQUE(mulG);
    const __m512i add5 = _mm512_set1_epi16(23), roundG = _mm512_set1_epi16(GreenRounding);
    const __m512i low5 = _mm512_set1_epi16(0x1F), fieldG = _mm512_set1_epi16(0x07E0);
    const __m512i setLow = _mm512_set1_epi16(static_cast<int16_t>(setBits & 0xFFFF));
    const __m512i setHigh = _mm512_set1_epi16(static_cast<int16_t>(setBits >> 16));
    // Quarter k of the vector: pixels 4k to 4k+3 and 16+4k to 19+4k, so that the interleaves,
    // which stay within each quarter, give pixels 0-15 and 16-31 in order.
    const __m512i order = _mm512_set_epi64(7, 3, 6, 2, 5, 1, 4, 0);
    for (; x + 32 <= count; x += 32) {
        // (The masked form: the plain one's undefined filler trips the compiler's warning.)
        const __m512i p =
            _mm512_maskz_permutexvar_epi64(0xFF, order, _mm512_loadu_si512(source + x));
        const __m512i r = _mm512_srli_epi16(
            _mm512_add_epi16(_mm512_mullo_epi16(_mm512_srli_epi16(p, 11), mul5), add5), 6);
        const __m512i g =
            _mm512_mulhi_epu16(_mm512_or_si512(_mm512_and_si512(p, fieldG), roundG), mulG);
        const __m512i b = _mm512_srli_epi16(
            _mm512_add_epi16(_mm512_mullo_epi16(_mm512_and_si512(p, low5), mul5), add5), 6);
        __m512i gb = _mm512_or_si512(_mm512_slli_epi16(g, 8), b), rh = r;
        if constexpr (Set) {
            gb = _mm512_or_si512(gb, setLow);
            rh = _mm512_or_si512(rh, setHigh);
        }
        _mm512_storeu_si512(target + x, _mm512_unpacklo_epi16(gb, rh));
        _mm512_storeu_si512(target + x + 16, _mm512_unpackhi_epi16(gb, rh));
    }
    ToXRGBAvx2<Set>(source + x, count - x, target + x, setBits);
}

void ToXRGB(const uint16_t* source, int count, uint32_t* target, uint32_t setBits) {
    const TVectorLevel level = VectorLevel();
    if (level == TVectorLevel::Avx512)
        (setBits ? ToXRGBAvx512<true> : ToXRGBAvx512<false>)(source, count, target, setBits);
    else if (level == TVectorLevel::Avx2)
        (setBits ? ToXRGBAvx2<true> : ToXRGBAvx2<false>)(source, count, target, setBits);
    else
        (setBits ? ToXRGBSse2<true> : ToXRGBSse2<false>)(source, count, target, setBits);
}
#else
void ToXRGB(const uint16_t* source, int count, uint32_t* target, uint32_t setBits) {
    TEachPixel{TToXRGB{setBits}}(source, count, target);
}
#endif

// The row copiers of the 32-bit formats, built once for the wider vectors of newer processors
// and once for any; the processor picks at start.
#if defined(__x86_64__)
#define VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VECTOR_CLONES
#endif
VECTOR_CLONES void ScaleRowXRGB(int scale, const uint16_t* source, int count, uint32_t* target,
                                uint32_t setBits) {
    ScaleRowBy(scale, source, count, target, [setBits](const uint16_t* from, int n, uint32_t* to) {
        ToXRGB(from, n, to, setBits);
    });
}
VECTOR_CLONES void ScaleRow32(int scale, const uint16_t* source, int count, uint32_t* target,
                              TWindowFormat format) {
    ScaleRowBy(scale, source, count, target, TEachPixel{TTo32{format}});
}

// Every target column of the rectangle from its own source column: any scale, any clipping.
template <typename Pixel, typename Convert>
void MapRow(const uint16_t* sourceRow, const std::vector<int>& columns, Pixel* target,
            Convert convert) {
    for (size_t i = 0; i < columns.size(); ++i)
        target[i] = convert(sourceRow[columns[i]]);
}

// Rectangles of at least this many window bytes are written with streaming stores. The window's
// pixels are only written here and read by the display server afterwards, from another core:
// ordinary stores first fetch every line they write (from that core's cache), streaming ones
// do not. Small rectangles stay in the cache, where the next frame's writes find them.
constexpr size_t StreamBytes = 64 * 1024;

// One finished row into the window, streamed where asked. Streamed all through: an ordinary
// store to a line at either end of a row would fetch it, one wait for each row.
#if defined(__x86_64__)
// Whole lines to a 32-byte boundary, streamed in 32-byte stores: half the stores of SSE2's for
// the same lines, measurably quicker where the lines are already held in the cache.
[[gnu::target("avx2")]] void StreamAvx2(uint8_t* to, const uint8_t* from, size_t bytes) {
    for (size_t i = 0; i < bytes; i += 64) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i + 32));
        _mm256_stream_si256(reinterpret_cast<__m256i*>(to + i), a);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(to + i + 32), b);
    }
}
#endif

void CopyRow(uint8_t* to, const uint8_t* from, size_t bytes, bool stream) {
#if defined(__x86_64__)
    if (stream) {
        // Bytes until the next 4-byte boundary (only where a 16-bit pixel starts off it), then
        // 4-byte words until a 16-byte one.
        for (; bytes >= 2 && reinterpret_cast<uintptr_t>(to) % 4 != 0;
             bytes -= 2, to += 2, from += 2)
            std::memcpy(to, from, 2);
        for (; bytes >= 4 && reinterpret_cast<uintptr_t>(to) % 16 != 0;
             bytes -= 4, to += 4, from += 4) {
            int word;
            std::memcpy(&word, from, 4);
            _mm_stream_si32(reinterpret_cast<int*>(to), word);
        }
        if (VectorLevel() >= TVectorLevel::Avx2) {
            if (bytes >= 16 && reinterpret_cast<uintptr_t>(to) % 32 != 0) {
                _mm_stream_si128(reinterpret_cast<__m128i*>(to),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
                bytes -= 16, to += 16, from += 16;
            }
            const size_t whole = bytes / 64 * 64;
            StreamAvx2(to, from, whole);
            bytes -= whole, to += whole, from += whole;
        }
        for (; bytes >= 64; bytes -= 64, to += 64, from += 64) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 32));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 48));
            _mm_stream_si128(reinterpret_cast<__m128i*>(to), a);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + 16), b);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + 32), c);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + 48), d);
        }
        for (; bytes >= 16; bytes -= 16, to += 16, from += 16)
            _mm_stream_si128(reinterpret_cast<__m128i*>(to),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
        for (; bytes >= 4 && reinterpret_cast<uintptr_t>(to) % 4 == 0;
             bytes -= 4, to += 4, from += 4) {
            int word;
            std::memcpy(&word, from, 4);
            _mm_stream_si32(reinterpret_cast<int*>(to), word);
        }
    }
#else
    (void)stream;
#endif
    std::memcpy(to, from, bytes);
}

// Streamed stores are seen by other cores in order with what follows (handing the window over).
void EndStreaming() {
#if defined(__x86_64__)
    _mm_sfence();
#endif
}

// Convert makes one window pixel; ScaleRowOf(scale, source, count, target) a whole row at a
// whole-number scale; WriteRow(source, count, windowRow) (or nullptr) one at scale 1 straight
// into the window, for rectangles that are not streamed. Otherwise each row is made once in a
// small buffer that stays in the cache and copied from there to every window row that shows
// it: in bursts of whole lines, which streaming stores need (mixed with the conversion they
// cost more than they save), and without reading back the window row just written.
template <typename Pixel, typename Convert, typename ScaleRowOf, typename WriteRow>
void CopyScaled(const TSurface& surface, const TPresentLayout& layout, const TRect& source,
                const TRect& target, uint8_t* pixels, int pitch, Convert convert,
                ScaleRowOf scaleRow, WriteRow writeRow) {
    const TRect& t = layout.Target;
    const int width = t.Width(), height = t.Height();
    const int scale = width % layout.SourceWidth == 0 ? width / layout.SourceWidth : 0;
    // The whole-number copier needs whole scaled pixels at both ends of every row.
    const bool unrolled = scale >= 1 && scale <= MaxUnrolledScale &&
                          target.Left - t.Left == source.Left * scale &&
                          target.Right - t.Left == source.Right * scale;
    std::vector<int> columns;
    if (!unrolled) {
        columns.resize(static_cast<size_t>(target.Width()));
        for (int x = target.Left; x < target.Right; ++x)
            columns[static_cast<size_t>(x - target.Left)] =
                SourceOf(x - t.Left, layout.SourceWidth, width);
    }
    const size_t rowBytes = static_cast<size_t>(target.Width()) * sizeof(Pixel);
    const bool stream = rowBytes * static_cast<size_t>(target.Height()) >= StreamBytes;
    // A 16-bit window at scale 1 shows the source row as it is.
    const bool asItIs = std::is_same_v<Pixel, uint16_t> && unrolled && scale == 1;
    std::vector<Pixel> made;
    for (int y = target.Top; y < target.Bottom;) {
        const int sourceRow = SourceOf(y - t.Top, layout.SourceHeight, height);
        // The window rows that show this source row.
        const int end = std::min(target.Bottom,
                                 t.Top + FirstTargetOf(sourceRow + 1, layout.SourceHeight, height));
        const uint16_t* from = surface.Row(sourceRow);
        auto windowRow = [&](int row) {
            return pixels + static_cast<ptrdiff_t>(row) * pitch +
                   static_cast<ptrdiff_t>(target.Left) * sizeof(Pixel);
        };
        const void* row = from + source.Left;
        if constexpr (!std::is_same_v<WriteRow, std::nullptr_t>) {
            if (unrolled && scale == 1 && end - y == 1 && !stream) {
                writeRow(from + source.Left, source.Width(),
                         reinterpret_cast<Pixel*>(windowRow(y)));
                ++y;
                continue;
            }
        }
        if (!asItIs) {
            made.resize(static_cast<size_t>(target.Width()));
            if (unrolled)
                scaleRow(scale, from + source.Left, source.Width(), made.data());
            else
                MapRow(from, columns, made.data(), convert);
            row = made.data();
        }
        for (; y < end; ++y)
            CopyRow(windowRow(y), static_cast<const uint8_t*>(row), rowBytes, stream);
    }
    if (stream) EndStreaming();
}

} // namespace

int LargestFittingScale(int width, int height, int areaWidth, int areaHeight) {
    if (width <= 0 || height <= 0) return 0;
    // Integer division drops partial scales: 640 x 480 in 1920 x 1080 gives min(3, 2) = 2. The max
    // keeps a negative area from giving a negative scale.
    return std::max(0, std::min(areaWidth / width, areaHeight / height));
}

TPresentLayout WindowLayout(int sourceWidth, int sourceHeight, int scale, int windowWidth,
                            int windowHeight) {
    // Target may be larger than the window; it is not clipped here but in SourceToWindow and
    // PaintBorders, so the scale stays exact.
    return TPresentLayout{sourceWidth, sourceHeight, windowWidth, windowHeight,
                          Bounds(0, 0, sourceWidth * scale, sourceHeight * scale)};
}

TPresentLayout FullScreenLayout(int sourceWidth, int sourceHeight, int screenWidth,
                                int screenHeight) {
    // Target stays empty for sizes that are not positive, which makes Empty() true and protects
    // the divisions in the mapping functions.
    TPresentLayout layout{sourceWidth, sourceHeight, screenWidth, screenHeight, TRect{}};
    if (sourceWidth <= 0 || sourceHeight <= 0 || screenWidth <= 0 || screenHeight <= 0)
        return layout;
    int width = 0, height = 0;
    const int scale = LargestFittingScale(sourceWidth, sourceHeight, screenWidth, screenHeight);
    // Scale 1 also takes the branches below, which fill the screen in one direction. For 800 x 600
    // on 1920 x 1080, 1920 * 600 is more than 1080 * 800, so the height becomes 1080 and the width
    // 1080 * 800 / 600 = 1440, with Target starting at X = 240.
    if (scale >= 2) {
        width = sourceWidth * scale;
        height = sourceHeight * scale;
    } else if (static_cast<int64_t>(screenWidth) * sourceHeight <=
               static_cast<int64_t>(screenHeight) * sourceWidth) {
        width = screenWidth;
        height = static_cast<int>(static_cast<int64_t>(screenWidth) * sourceHeight / sourceWidth);
    } else {
        height = screenHeight;
        width = static_cast<int>(static_cast<int64_t>(screenHeight) * sourceWidth / sourceHeight);
    }
    layout.Target = Bounds((screenWidth - width) / 2, (screenHeight - height) / 2, width, height);
    return layout;
}

TPoint WindowToSource(const TPresentLayout& layout, TPoint window) {
    // Without a picture there is no scale to divide by, so the position comes back unchanged.
    if (layout.Empty()) return window;
    const TRect& t = layout.Target;
    // With 800 source pixels on 1440 window pixels from X = 240 on, window X 240 gives 0 and 239
    // gives -1, so the border does not count as the picture's first column.
    return TPoint{
        FloorDiv(static_cast<int64_t>(window.X - t.Left) * layout.SourceWidth, t.Width()),
        FloorDiv(static_cast<int64_t>(window.Y - t.Top) * layout.SourceHeight, t.Height())};
}

TRect SourceToWindow(const TPresentLayout& layout, const TRect& source) {
    if (layout.Empty()) return TRect{};
    const TRect s = IntersectRect(source, TRect{0, 0, layout.SourceWidth, layout.SourceHeight});
    if (s.Width() <= 0) return TRect{};
    const TRect& t = layout.Target;
    const TRect target{t.Left + FirstTargetOf(s.Left, layout.SourceWidth, t.Width()),
                       t.Top + FirstTargetOf(s.Top, layout.SourceHeight, t.Height()),
                       t.Left + FirstTargetOf(s.Right, layout.SourceWidth, t.Width()),
                       t.Top + FirstTargetOf(s.Bottom, layout.SourceHeight, t.Height())};
    return IntersectRect(target, TRect{0, 0, layout.WindowWidth, layout.WindowHeight});
}

// Compares the surface with the stored frame and updates that frame in the same pass. A second
// call on an unchanged surface returns nothing, so the caller has to present what it gets or call
// Forget. The returned reference points at a member that the next call overwrites.
const std::vector<TRect>& TFrameHistory::Changes(const TSurface& surface, int width, int height) {
    FChanges.clear();
    width = std::clamp(width, 0, surface.Width());
    height = std::clamp(height, 0, surface.Height());
    const size_t rowPixels = static_cast<size_t>(width);
    // Forget empties FLast, so its size no longer fits a picture that has pixels and the whole
    // picture is reported again. Width and height are compared too, since 4 x 6 and 6 x 4 hold
    // equally many pixels.
    if (FLast.size() != rowPixels * height || width != FWidth || height != FHeight) {
        FWidth = width;
        FHeight = height;
        FLast.resize(rowPixels * height);
        for (int y = 0; y < height; ++y)
            std::memcpy(FLast.data() + y * rowPixels, surface.Row(y), rowPixels * 2);
        if (width > 0 && height > 0) FChanges.push_back(TRect{0, 0, width, height});
        return FChanges;
    }
    bool inRun = false;
    for (int y = 0; y < height; ++y) {
        const uint16_t* now = surface.Row(y);
        uint16_t* last = FLast.data() + y * rowPixels;
        // An unchanged row ends the run, so changes above and below it become separate rectangles.
        // At width 0 no bytes are compared and the row counts as equal.
        if (std::memcmp(now, last, rowPixels * 2) == 0) {
            inRun = false;
            continue;
        }
        // Neither search needs a bound: the rows are known to differ, so each stops at a differing
        // pixel, and right ends above left.
        int left = 0, right = width;
        while (now[left] == last[left])
            ++left;
        while (now[right - 1] == last[right - 1])
            --right;
        // Pixels outside left to right are equal already, so this brings the whole stored row up
        // to date.
        std::memcpy(last + left, now + left, static_cast<size_t>(right - left) * 2);
        if (inRun) {
            TRect& run = FChanges.back();
            // The run grows to cover both rows: columns 5 to 8 in row 10 and 20 to 30 in row 11
            // give {5, 10, 30, 12}. Unchanged pixels inside it are merely copied again.
            run.Left = std::min(run.Left, left);
            run.Right = std::max(run.Right, right);
            run.Bottom = y + 1;
        } else {
            FChanges.push_back(TRect{left, y, right, y + 1});
            inRun = true;
        }
    }
    return FChanges;
}

TRect PresentRect(const TSurface& surface, const TPresentLayout& layout, const TRect& source,
                  void* pixels, int pitch, const TWindowFormat& format) {
    const TRect shown =
        IntersectRect(source, TRect{0, 0, std::min(layout.SourceWidth, surface.Width()),
                                    std::min(layout.SourceHeight, surface.Height())});
    const TRect target = SourceToWindow(layout, shown);
    if (target.Width() <= 0) return TRect{};
    auto* bytes = static_cast<uint8_t*>(pixels);
    if (format.BytesPerPixel == 2)
        CopyScaled<uint16_t>(
            surface, layout, shown, target, bytes, pitch, TKeep565{},
            [](int scale, const uint16_t* from, int count, uint16_t* to) {
                ScaleRowBy(scale, from, count, to, TEachPixel{TKeep565{}});
            },
            nullptr);
    else if (IsXRGB(format))
        CopyScaled<uint32_t>(
            surface, layout, shown, target, bytes, pitch, TTo32{format},
            [&](int scale, const uint16_t* from, int count, uint32_t* to) {
                ScaleRowXRGB(scale, from, count, to, format.SetBits);
            },
            [&](const uint16_t* from, int count, uint32_t* to) {
                ToXRGB(from, count, to, format.SetBits);
            });
    else
        CopyScaled<uint32_t>(
            surface, layout, shown, target, bytes, pitch, TTo32{format},
            [&](int scale, const uint16_t* from, int count, uint32_t* to) {
                ScaleRow32(scale, from, count, to, format);
            },
            nullptr);
    return target;
}

std::vector<uint8_t> PresentedRgba(const TSurface& surface, const TRect& area) {
    const TRect r = IntersectRect(area, TRect{0, 0, surface.Width(), surface.Height()});
    std::vector<uint8_t> rgba;
    rgba.reserve(static_cast<size_t>(r.Width()) * r.Height() * 4);
    constexpr TWindowFormat channels{4, 16, 8, 0, 0};
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) {
            const uint32_t pixel = RGB565ToWindow32(surface.Row(y)[x], channels);
            rgba.insert(rgba.end(),
                        {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
                         static_cast<uint8_t>(pixel), 0xFF});
        }
    return rgba;
}

void PaintBorders(const TPresentLayout& layout, void* pixels, int pitch,
                  const TWindowFormat& format) {
    const TRect window{0, 0, layout.WindowWidth, layout.WindowHeight};
    const TRect picture = IntersectRect(layout.Target, window);
    const uint32_t black = format.BytesPerPixel == 2 ? 0 : RGB565ToWindow32(0, format);
    auto fill = [&](int y, int left, int right) {
        uint8_t* row = static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch;
        if (format.BytesPerPixel == 2)
            std::fill(reinterpret_cast<uint16_t*>(row) + left,
                      reinterpret_cast<uint16_t*>(row) + right, static_cast<uint16_t>(black));
        else
            std::fill(reinterpret_cast<uint32_t*>(row) + left,
                      reinterpret_cast<uint32_t*>(row) + right, black);
    };
    for (int y = 0; y < window.Bottom; ++y) {
        if (y < picture.Top || y >= picture.Bottom || picture.Width() <= 0) {
            fill(y, 0, window.Right);
            continue;
        }
        fill(y, 0, picture.Left);
        fill(y, picture.Right, window.Right);
    }
}
