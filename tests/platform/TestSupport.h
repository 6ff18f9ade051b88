// Small helpers of the platform tests: pictures and surfaces from pixel lists.
#pragma once
#include <initializer_list>

#include "platform/Picture.h"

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
