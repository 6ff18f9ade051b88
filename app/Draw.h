// Bold transparent text on the back surface: a caption at a point, a banner over a picture.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Types.h"

class TDXDraw;
class TPictureItem;

void DrawCaption(TDXDraw* display, int32_t x, int32_t y, std::string_view text,
                 const std::string& fontName, TColor color, int size);
// The whole source picture stretched over rect, the text centred in it (overhanging equally
// when it is larger).
void DrawMessageBox(TDXDraw* display, const TRect& rect, std::string_view text,
                    const TPictureItem& picture, const std::string& fontName, TColor color,
                    uint16_t size);
// A banner of BannerBox over the picture, widened about its centre for a text its frame does
// not hold.
void DrawBanner(TDXDraw* display, std::string_view text, const TPictureItem& picture,
                const std::string& fontName, TColor color, uint16_t size);
