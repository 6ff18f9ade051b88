// Inner loops shared by the drawing operations; all of them work on rows already clipped.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/Surface.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

inline TRect ClipRect(const TRect& rect, const TSurface& surface) {
    return TRect{std::max(rect.Left, 0), std::max(rect.Top, 0),
                 std::min(rect.Right, surface.Width()), std::min(rect.Bottom, surface.Height())};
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

inline void StretchRow(uint16_t* __restrict dest, const uint16_t* __restrict source,
                       const int32_t* __restrict columns, int count) {
    for (int i = 0; i < count; ++i)
        dest[i] = source[columns[i]];
}
