/*
 * Draws SVG text into straight RGBA pixels and reduces their alpha to what a picture needs.
 * RasterizeSvg parses the text, settles the size, renders onto a Cairo surface and converts the
 * surface's words to bytes. KeyTransparency and FlattenOverBlack rewrite such an image in place;
 * they are alternatives, since after either one no partly transparent pixel is left for the other.
 */
#include "tools/databuilder/SvgRaster.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/core/Errors.h"

namespace {

// These deleters let unique_ptr drop the one reference that each create call hands out.
struct TGObjectFree {
    void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
struct TSurfaceFree {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct TContextFree {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// Takes over the error and frees it, so the text is copied first; a null error gives a stock
// message.
std::string TakeMessage(GError* error) {
    std::string message = error && error->message ? error->message : "unknown error";
    if (error) g_error_free(error);
    return message;
}

} // namespace

TRgbaImage RasterizeSvg(const std::string& svgText, int width, int height,
                        const std::string& source) {
    GError* error = nullptr;
    std::unique_ptr<RsvgHandle, TGObjectFree> handle(rsvg_handle_new_from_data(
        reinterpret_cast<const guint8*>(svgText.data()), svgText.size(), &error));
    if (!handle) RaiseError(source + ": not a valid SVG: " + TakeMessage(error));
    // Fixes the size of physical units, so that 1in is 96 pixels; it must come before the size is
    // asked for.
    rsvg_handle_set_dpi(handle.get(), 96.0);

    if (width <= 0 || height <= 0) {
        gdouble w = 0, h = 0;
        if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &w, &h) || w < 1 || h < 1)
            RaiseError(source + ": the SVG has no size of its own; give the picture a size");
        // Only the missing side comes from the document, without keeping proportions: a 100 x 50
        // document asked for at 200 x 0 gets a 200 x 50 canvas.
        width = width > 0 ? width : static_cast<int>(std::lround(w));
        height = height > 0 ? height : static_cast<int>(std::lround(h));
    }
    if (width > 8192 || height > 8192) RaiseError(source + ": picture larger than 8192 pixels");

    std::unique_ptr<cairo_surface_t, TSurfaceFree> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        RaiseError(source + ": cannot create a " + std::to_string(width) + " x " +
                   std::to_string(height) + " picture");
    {
        // The inner scope destroys the drawing context before the pixels are read.
        std::unique_ptr<cairo_t, TContextFree> cr(cairo_create(surface.get()));
        RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
        if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error))
            RaiseError(source + ": cannot render the SVG: " + TakeMessage(error));
    }
    // Cairo requires a flush before its pixel memory is read directly.
    cairo_surface_flush(surface.get());

    // Cairo keeps premultiplied 0xAARRGGBB words; the pictures want straight RGBA bytes.
    TRgbaImage image;
    image.Width = width;
    image.Height = height;
    image.Rgba.resize(static_cast<size_t>(width) * height * 4);
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    // Rows may be padded beyond width * 4 bytes, so they are stepped by stride.
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            uint32_t p = row[x];
            unsigned a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // Alpha 0 would divide by zero and 255 changes nothing. Adding a / 2 rounds to
            // nearest: a stored 64 at alpha 128 becomes (16320 + 64) / 128 = 128.
            if (a != 0 && a != 255) {
                r = std::min(255u, (r * 255 + a / 2) / a);
                g = std::min(255u, (g * 255 + a / 2) / a);
                b = std::min(255u, (b * 255 + a / 2) / a);
            }
            uint8_t* out = &image.Rgba[(static_cast<size_t>(y) * width + x) * 4];
            out[0] = static_cast<uint8_t>(r);
            out[1] = static_cast<uint8_t>(g);
            out[2] = static_cast<uint8_t>(b);
            out[3] = static_cast<uint8_t>(a);
        }
    }
    return image;
}

void KeyTransparency(TRgbaImage& image) {
    for (size_t i = 0; i + 3 < image.Rgba.size(); i += 4) {
        uint8_t* p = &image.Rgba[i];
        if (p[3] < 128) {
            // The colour is cleared along with the alpha, so the pixel is exactly the black key.
            p[0] = p[1] = p[2] = p[3] = 0;
            continue;
        }
        p[3] = 255;
        // RGB565 keeps 5, 6 and 5 bits: anything darker than one step of each would be the key.
        if (p[0] < 8 && p[1] < 4 && p[2] < 8) {
            // 8 survives in each channel, as 1, 2 and 1 after the reduction. A pixel of 7, 4, 7 is
            // left alone, since its green already keeps 1.
            p[0] = 8;
            p[1] = 8;
            p[2] = 8;
        }
    }
}

void FlattenOverBlack(TRgbaImage& image) {
    for (size_t i = 0; i + 3 < image.Rgba.size(); i += 4) {
        uint8_t* p = &image.Rgba[i];
        unsigned a = p[3];
        // Black adds nothing, so compositing is just scaling by alpha: 200 at alpha 128 gives
        // (25600 + 127) / 255 = 100.
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<uint8_t>((p[c] * a + 127) / 255);
        p[3] = 255;
    }
}
