// Inner loops shared by the drawing operations; all of them work on rows already clipped.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/Surface.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The part of rect inside bounds; empty (Right <= Left or Bottom <= Top) when none is.
inline TRect ClipRect(const TRect& rect, const TRect& bounds) {
    return TRect{std::max(rect.Left, bounds.Left), std::max(rect.Top, bounds.Top),
                 std::min(rect.Right, bounds.Right), std::min(rect.Bottom, bounds.Bottom)};
}
// The part of rect that drawing on the surface may change.
inline TRect ClipRect(const TRect& rect, const TSurface& surface) {
    return ClipRect(rect, surface.Clip());
}

// Saturating per-channel add of one RGB565 value. The three fields are spread over 32 bits with
// a gap above each one, so a single addition adds all three and leaves each overflow in its gap.
inline uint16_t AddSaturate565(uint16_t pixel, uint32_t addSpread) {
    constexpr uint32_t FieldMask = 0x07E0F81F; // G in bits 21-26, R 11-15, B 0-4
    const uint32_t p = (pixel | (static_cast<uint32_t>(pixel) << 16)) & FieldMask;
    const uint32_t sum = p + addSpread;
    const uint32_t overRB = sum & 0x00010020; // carries out of R and B
    const uint32_t overG = sum & 0x08000000;  // carry out of G
    const uint32_t saturated =
        (sum | (overRB - (overRB >> 5)) | (overG - (overG >> 6))) & FieldMask;
    return static_cast<uint16_t>(saturated | (saturated >> 16));
}

inline uint32_t Spread565(uint16_t pixel) {
    return (pixel | (static_cast<uint32_t>(pixel) << 16)) & 0x07E0F81F;
}

inline void AddSaturateRow(uint16_t* __restrict row, int count, uint16_t add) {
    int i = 0;
#if defined(__SSE2__)
    // Each field moved to the top of a 16-bit lane, where the unsigned saturating add clamps
    // it; eight pixels a step.
    const __m128i addR = _mm_set1_epi16(static_cast<int16_t>(add & 0xF800));
    const __m128i addG = _mm_set1_epi16(static_cast<int16_t>((add << 5) & 0xFC00));
    const __m128i addB = _mm_set1_epi16(static_cast<int16_t>(add << 11));
    const __m128i maskR = _mm_set1_epi16(static_cast<int16_t>(0xF800));
    const __m128i maskG = _mm_set1_epi16(static_cast<int16_t>(0xFC00));
    for (; i + 8 <= count; i += 8) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i r = _mm_and_si128(_mm_adds_epu16(_mm_and_si128(p, maskR), addR), maskR);
        const __m128i g = _mm_srli_epi16(
            _mm_and_si128(_mm_adds_epu16(_mm_and_si128(_mm_slli_epi16(p, 5), maskG), addG), maskG),
            5);
        const __m128i b = _mm_srli_epi16(_mm_adds_epu16(_mm_slli_epi16(p, 11), addB), 11);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_or_si128(_mm_or_si128(r, g), b));
    }
#endif
    const uint32_t spread = Spread565(add);
    for (; i < count; ++i)
        row[i] = AddSaturate565(row[i], spread);
}

inline void CopyRow(uint16_t* __restrict dest, const uint16_t* __restrict source, int count) {
    std::memcpy(dest, source, static_cast<size_t>(count) * sizeof(uint16_t));
}

inline void CopyRowKeyed(uint16_t* __restrict dest, const uint16_t* __restrict source, int count,
                         uint16_t key) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i k = _mm_set1_epi16(static_cast<int16_t>(key));
    for (; i + 8 <= count; i += 8) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dest + i));
        const __m128i hole = _mm_cmpeq_epi16(s, k);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i),
                         _mm_or_si128(_mm_and_si128(hole, d), _mm_andnot_si128(hole, s)));
    }
#endif
    for (; i < count; ++i) {
        const uint16_t s = source[i];
        if (s != key) dest[i] = s;
    }
}

// Per row of the surface, the columns outside which no pixel has the key colour.
inline void FindKeySpans(const TSurface& surface, uint16_t key, std::vector<TSpan>& rows) {
    rows.assign(static_cast<size_t>(surface.Height()), TSpan{});
    for (int y = 0; y < surface.Height(); ++y) {
        const uint16_t* row = surface.Row(y);
        int left = 0, right = surface.Width();
        while (left < right && row[left] != key)
            ++left;
        while (right > left && row[right - 1] != key)
            --right;
        rows[static_cast<size_t>(y)] = TSpan{left, right};
    }
}

// CopyRowKeyed of source columns [from, to), with the key colour known to lie only inside
// keys: the columns outside it are a plain copy.
inline void CopyRowKeyedSpan(uint16_t* __restrict dest, const uint16_t* __restrict source, int from,
                             int to, TSpan keys, uint16_t key) {
    const int a = std::clamp(keys.Left, from, to);
    const int b = std::clamp(keys.Right, a, to);
    if (a > from) CopyRow(dest, source + from, a - from);
    if (b > a) CopyRowKeyed(dest + (a - from), source + a, b - a, key);
    if (to > b) CopyRow(dest + (b - from), source + b, to - b);
}

inline void StretchRow(uint16_t* __restrict dest, const uint16_t* __restrict source,
                       const int32_t* __restrict columns, int count) {
    for (int i = 0; i < count; ++i)
        dest[i] = source[columns[i]];
}

// One pixel of a coverage mask in one colour: alpha is taken to 5 bits so that the three fields
// blend in one 32-bit multiply; nothing under 4, the colour itself from 248.
inline uint16_t BlendPixel565(uint16_t pixel, uint32_t colorSpread, uint16_t color,
                              uint32_t coverage) {
    if (coverage >= 248) return color;
    const uint32_t d = Spread565(pixel);
    const uint32_t blended = (d + (((colorSpread - d) * ((coverage + 4) >> 3)) >> 5)) & 0x07E0F81F;
    return static_cast<uint16_t>(blended | (blended >> 16));
}

#if defined(__SSE2__)
// BlendPixel565 for four pixels spread in 32-bit lanes, with alpha (5 bits) in both halves of
// each lane. The 32-bit product is put together from 16-bit ones, as SSE2 has no 32-bit
// multiply: lo(x) * a in full, plus hi(x) * a in the upper half, wrapping as the scalar does.
inline __m128i BlendSpread4(__m128i d, __m128i c, __m128i a) {
    const __m128i x = _mm_sub_epi32(c, d);
    const __m128i product =
        _mm_add_epi32(_mm_mullo_epi16(x, a), _mm_slli_epi32(_mm_mulhi_epu16(x, a), 16));
    const __m128i blended =
        _mm_and_si128(_mm_add_epi32(d, _mm_srli_epi32(product, 5)), _mm_set1_epi32(0x07E0F81F));
    // Folded to 16 bits and sign-extended, so that the signed pack keeps the low half.
    const __m128i folded = _mm_or_si128(blended, _mm_srli_epi32(blended, 16));
    return _mm_srai_epi32(_mm_slli_epi32(folded, 16), 16);
}
#endif

inline void BlendRow565(uint16_t* __restrict dest, const uint8_t* __restrict coverage, int count,
                        uint16_t color) {
    const uint32_t c = Spread565(color);
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i field = _mm_set1_epi32(0x07E0F81F);
    const __m128i cs = _mm_set1_epi32(static_cast<int32_t>(c));
    const __m128i full = _mm_set1_epi16(static_cast<int16_t>(color));
    const __m128i below248 = _mm_set1_epi16(247);
    for (; i + 8 <= count; i += 8) {
        uint64_t bytes;
        std::memcpy(&bytes, coverage + i, sizeof bytes);
        if (bytes == 0) continue; // the gaps between and around the glyphs
        const __m128i a8 = _mm_unpacklo_epi8(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(coverage + i)), zero);
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dest + i));
        const __m128i a5 = _mm_srli_epi16(_mm_add_epi16(a8, _mm_set1_epi16(4)), 3);
        const __m128i dLo = _mm_and_si128(_mm_unpacklo_epi16(p, p), field);
        const __m128i dHi = _mm_and_si128(_mm_unpackhi_epi16(p, p), field);
        const __m128i blended = _mm_packs_epi32(BlendSpread4(dLo, cs, _mm_unpacklo_epi16(a5, a5)),
                                                BlendSpread4(dHi, cs, _mm_unpackhi_epi16(a5, a5)));
        const __m128i solid = _mm_cmpgt_epi16(a8, below248);
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(dest + i),
            _mm_or_si128(_mm_and_si128(solid, full), _mm_andnot_si128(solid, blended)));
    }
#endif
    for (; i < count; ++i)
        if (coverage[i] != 0) dest[i] = BlendPixel565(dest[i], c, color, coverage[i]);
}
