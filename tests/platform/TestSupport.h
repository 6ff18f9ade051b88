// Small helpers of the platform tests: pictures and surfaces from pixel lists.
#pragma once
#include <initializer_list>

#include <gtest/gtest.h>

#include "platform/Picture.h"
#include "platform/VectorLevel.h"

inline TPictureItem MakePicture(int width, int height, std::initializer_list<uint16_t> pixels) {
    TPictureItem item;
    item.Picture.SetSize(width, height);
    std::copy(pixels.begin(), pixels.end(), item.Picture.Pixels().begin());
    item.Transparent = false;
    return item;
}

inline TSurface FilledSurface(int width, int height, uint16_t pixel) {
    TSurface s(width, height);
    std::fill(s.Pixels().begin(), s.Pixels().end(), pixel);
    return s;
}

// Runs the check at every vector level this processor has, so that the narrower loops that
// other processors take are checked here too; the processor's own level is in force after.
template <typename Check> void AtEveryVectorLevel(Check check) {
    for (int level = 0; level <= static_cast<int>(ProcessorVectorLevel()); ++level) {
        LimitVectorLevel(static_cast<TVectorLevel>(level));
        SCOPED_TRACE(::testing::Message() << "vector level " << level);
        // The level in force, not only the one asked for: else the widest loop runs each time.
        ASSERT_EQ(VectorLevel(), static_cast<TVectorLevel>(level));
        check();
    }
    LimitVectorLevel(TVectorLevel::Avx512);
    ASSERT_EQ(VectorLevel(), ProcessorVectorLevel());
}
