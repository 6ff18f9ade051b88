/*
 * Draws text, polygons and bitmaps onto an RGB565 surface using the canvas's current font, pen and
 * brush. TextOut and Polygon first describe themselves to a TDrawScope; if the scope reports the
 * operation held they return without touching a pixel, otherwise they draw at once through the
 * helpers below. The background or fill goes down before the glyphs or outline, because the later
 * step must lie on top. Multi-line text passes through TextOut line by line, while bitmap drawing
 * and copying are left to TDIB.
 */
#include "platform/Canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Blit.h"
#include "platform/TextRender.h"

namespace {

// Blends a coverage mask in one colour onto the surface, clipped at its edges; only the inked
// columns of each row are visited.
void BlendMask(TSurface& dest, const TTextMask& mask, int x, int y, uint16_t color) {
    const TRect clip = dest.Clip();
    // Sums are made in 64 bits so that a position near the int limit cannot wrap before it is
    // clipped. With x = -3, a mask 10 wide and a clip of 0 to 100, columns 0 to 6 remain.
    const int64_t left = std::max<int64_t>(x, clip.Left);
    const int64_t right = std::min<int64_t>(int64_t{x} + mask.Width, clip.Right);
    const int64_t top = std::max<int64_t>(y, clip.Top);
    const int64_t bottom = std::min<int64_t>(int64_t{y} + mask.Height, clip.Bottom);
    if (left >= right || top >= bottom) return;
    for (int64_t row = top; row < bottom; ++row) {
        const TSpan& ink = mask.Ink[static_cast<size_t>(row - y)];
        // Ink columns count from the mask's left edge, so x moves them onto the surface. With x =
        // 10, ink 2 to 7 and a clip starting at 14, from is 14, to is 17 and coverage is read from
        // mask column 4.
        const int64_t from = std::max<int64_t>(left, int64_t{x} + ink.Left);
        const int64_t to = std::min<int64_t>(right, int64_t{x} + ink.Right);
        if (from >= to) continue;
        const uint8_t* cov = mask.Coverage.data() + static_cast<size_t>(row - y) * mask.Width;
        BlendRow565(dest.Row(static_cast<int>(row)) + from, cov + (from - x),
                    static_cast<int>(to - from), color);
    }
}

// Fills a half-open box: right and bottom are not painted. The 64-bit edges let callers add a
// width to any int position without overflow.
void FillBox(TSurface& dest, int64_t left, int64_t top, int64_t right, int64_t bottom,
             uint16_t color) {
    const TRect clip = dest.Clip();
    left = std::max<int64_t>(left, clip.Left), top = std::max<int64_t>(top, clip.Top);
    right = std::min<int64_t>(right, clip.Right), bottom = std::min<int64_t>(bottom, clip.Bottom);
    // An inverted width must stop here, since std::fill would run past the row; an inverted height
    // just gives the loop no rows.
    if (left >= right) return;
    for (int64_t y = top; y < bottom; ++y)
        std::fill(dest.Row(static_cast<int>(y)) + left, dest.Row(static_cast<int>(y)) + right,
                  color);
}

// The pen as a round dot of its width: the offsets of its pixels from the stamped point.
std::vector<TPoint> PenDot(int width) {
    if (width <= 1) return {TPoint{0, 0}};
    std::vector<TPoint> dot;
    // An even width has no middle pixel, so the dot extends one pixel further left and up. Width 4
    // gives offsets -2 to 1 with the centre at -0.5; its four corners are at squared distance 4.5,
    // beyond the limit of 4.25, which leaves 12 pixels.
    const int lo = -(width / 2), hi = width - 1 - width / 2;
    const double radius = width / 2.0;
    const double centre = (lo + hi) / 2.0;
    for (int dy = lo; dy <= hi; ++dy)
        for (int dx = lo; dx <= hi; ++dx) {
            const double fx = dx - centre, fy = dy - centre;
            if (fx * fx + fy * fy <= radius * radius + 0.25) dot.push_back(TPoint{dx, dy});
        }
    return dot;
}

// The dot stamped along the line from a to b.
void PenLine(TSurface& dest, TPoint a, TPoint b, int width, const std::vector<TPoint>& dot,
             uint16_t color) {
    // Far-off points are pulled in, so that a stray coordinate cannot make a huge loop.
    const int64_t limit = 1 << 16;
    int64_t x0 = std::clamp<int64_t>(a.X, -limit, limit),
            y0 = std::clamp<int64_t>(a.Y, -limit, limit);
    const int64_t x1 = std::clamp<int64_t>(b.X, -limit, limit),
                  y1 = std::clamp<int64_t>(b.Y, -limit, limit);
    // dy is kept negative, so err holds the balance between the two axes and one loop serves all
    // slopes.
    const int64_t dx = std::llabs(x1 - x0), dy = -std::llabs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int64_t err = dx + dy;
    // The margin exceeds the dot's reach, so a point is skipped only when none of its dot could
    // touch the clip. Dots straddling the edge still go to SetPixel pixel by pixel.
    const int64_t margin = width + 1;
    const TRect clip = dest.Clip();
    for (;;) {
        if (x0 >= clip.Left - margin && y0 >= clip.Top - margin && x0 < clip.Right + margin &&
            y0 < clip.Bottom + margin)
            for (const TPoint& d : dot)
                dest.SetPixel(static_cast<int>(x0) + d.X, static_cast<int>(y0) + d.Y, color);
        // Tested after stamping, so the end point is drawn and a line from a point to itself
        // leaves one dot.
        if (x0 == x1 && y0 == y1) break;
        // Both tests use the same e2, taken before either update, so one pass may step diagonally.
        // From (0,0) to (3,1) the stamps fall on (0,0), (1,0), (2,1) and (3,1).
        const int64_t e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}

// The pixels the polygon's fill and its pen may cover.
TRect PolygonBounds(std::span<const TPoint> points, int penWidth) {
    // Starts inside out so that the first point sets all four edges; the caller must pass at least
    // one point.
    TRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const TPoint& p : points)
        box = TRect{std::min(box.Left, p.X), std::min(box.Top, p.Y), std::max(box.Right, p.X),
                    std::max(box.Bottom, p.Y)};
    // The pen's dot reaches its width around each point, and the pixel of the far edge counts.
    const int64_t reach = std::clamp(penWidth, 1, 64) + 1;
    // Half the int range on each side keeps right minus left within an int, even for the most
    // extreme points.
    const auto widen = [](int64_t v) {
        return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
    };
    return TRect{widen(box.Left - reach), widen(box.Top - reach), widen(box.Right + reach),
                 widen(box.Bottom + reach)};
}

// Even-odd fill at pixel centres, as the default polygon fill mode does.
void FillPolygon(TSurface& dest, std::span<const TPoint> points, uint16_t color) {
    int minY = INT32_MAX, maxY = INT32_MIN;
    for (const TPoint& p : points)
        minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
    const TRect clip = dest.Clip();
    minY = std::max(minY, clip.Top), maxY = std::min(maxY, clip.Bottom);
    std::vector<double> crossings;
    for (int y = minY; y < maxY; ++y) {
        // Vertices have whole coordinates, so a centre line at a half never meets one. Each edge
        // that passes the test below therefore has different end heights, the division is never by
        // zero, and a closed outline gives an even number of crossings.
        const double cy = y + 0.5;
        crossings.clear();
        for (size_t i = 0; i < points.size(); ++i) {
            const TPoint& p = points[i];
            const TPoint& q = points[(i + 1) % points.size()];
            if ((p.Y <= cy) == (q.Y <= cy)) continue;
            const double px = p.X, py = p.Y, qx = q.X, qy = q.Y;
            crossings.push_back(px + (cy - py) * (qx - px) / (qy - py));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            const double limit = 1 << 20;
            // Rounds to the first pixel whose centre is at or right of the crossing, so a centre
            // on the left edge is filled and one on the right edge is not. For the triangle (0,0),
            // (4,0), (0,4), row 0 crosses at 0 and 3.5 and fills columns 0 to 2.
            const auto from =
                static_cast<int64_t>(std::ceil(std::clamp(crossings[i], -limit, limit) - 0.5));
            const auto to =
                static_cast<int64_t>(std::ceil(std::clamp(crossings[i + 1], -limit, limit) - 0.5));
            FillBox(dest, from, y, to, y + 1, color);
        }
    }
}

} // namespace

void TCanvas::TextOut(int x, int y, std::string_view text) {
    // The operation takes its own string, because the caller's view need not outlive this call.
    const TDrawScope scope(*FSurface, [&] {
        TDrawOp op{DrawOps::TText{x, y, std::string(text), Font, Brush, TransparentBackground}};
        // Its pixels are found only when the list needs them: most frames repeat their texts.
        op.BoxKnown = false;
        // The glyphs' edges blend with what is below.
        op.Blends = true;
        return op;
    });
    if (scope.Held()) return;
    if (!TransparentBackground && Brush.Style == TBrushStyle::bsSolid)
        FillBox(*FSurface, x, y, int64_t{x} + MeasureText(Font, text),
                int64_t{y} + FontHeight(Font), ColorToRGB565(Brush.Color));
    if (const TTextMask* mask = RenderText(Font, text))
        BlendMask(*FSurface, *mask, x, y, ColorToRGB565(Font.Color));
}

// Follows the same two steps as TextOut, background box and then glyph mask, under the same
// conditions; a change to what one covers must be made in the other.
TRect TCanvas::TextBounds(int x, int y, std::string_view text) {
    TRect box{};
    if (!TransparentBackground && Brush.Style == TBrushStyle::bsSolid)
        box = TRect{x, y, x + MeasureText(Font, text), y + FontHeight(Font)};
    if (const TTextMask* mask = RenderText(Font, text))
        box = UnionRect(box, Bounds(x, y, mask->Width, mask->Height));
    return box;
}

int TCanvas::TextWidth(std::string_view text) {
    return MeasureText(Font, text);
}

int TCanvas::TextHeight(std::string_view text) {
    (void)text;
    // Depends on the font alone, so text with line breaks still measures as one line.
    return FontHeight(Font);
}

void TCanvas::DrawTextCentered(std::string_view text, const TRect& rect) {
    int y = rect.Top;
    const int lineHeight = FontHeight(Font);
    for (;;) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A line wider than the rectangle starts left of it: 140 pixels in a width of 100 begin 20
        // before the left edge. An empty line still takes up its height.
        TextOut(rect.Left + (rect.Width() - TextWidth(line)) / 2, y, line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
        y += lineHeight;
    }
}

void TCanvas::Polygon(std::span<const TPoint> points) {
    if (points.empty()) return;
    const TDrawScope scope(*FSurface, [&] {
        TDrawOp op{DrawOps::TPolygon{{points.begin(), points.end()}, Pen, Brush}};
        op.Box = PolygonBounds(points, Pen.Width);
        return op;
    });
    if (scope.Held()) return;
    // Any brush style but clear fills solidly here, whereas TextOut paints its box only for
    // bsSolid. Fewer than three points enclose nothing and get just the outline.
    if (Brush.Style != TBrushStyle::bsClear && points.size() >= 3)
        FillPolygon(*FSurface, points, ColorToRGB565(Brush.Color));
    const uint16_t color = ColorToRGB565(Pen.Color);
    // The same limits as in PolygonBounds, which must agree or the recorded box could be too
    // small. A width of 0 draws one pixel.
    const int width = std::clamp(Pen.Width, 1, 64);
    const std::vector<TPoint> dot = PenDot(width);
    for (size_t i = 0; i < points.size(); ++i)
        PenLine(*FSurface, points[i], points[(i + 1) % points.size()], width, dot, color);
}

void TCanvas::CopyRectTo(TDIB& dest, const TRect& destRect, const TRect& sourceRect) const {
    // The rectangles change places: this method takes the destination first, CopyFromSurface the
    // source.
    dest.CopyFromSurface(*FSurface, sourceRect, destRect);
}

void TCanvas::Draw(int x, int y, const TDIB& bitmap) {
    // No scope is opened here because DrawOn opens its own.
    bitmap.DrawOn(*FSurface, x, y);
}
