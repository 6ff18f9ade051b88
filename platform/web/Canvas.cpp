/*
 * Moves pixels from the program's memory to the page through an image cached on Module, which is
 * rebuilt, blank, when the canvas element or the window size differs and then holds just the
 * rectangles copied since.
 */
#include "platform/web/Canvas.h"

#include <emscripten.h>

// The canvas keeps one image of the window's size; each rectangle's rows are copied into it and
// only that part is put on the canvas.
EM_JS(void, PutRect,
      (const void* pixels, int width, int height, int pitch, int left, int top, int right,
       int bottom),
      {
          var canvas = Module['canvas'];
          var put = Module.kelvoraCanvas;
          if (!put || put.canvas != canvas || put.width != width || put.height != height) {
              var context = canvas.getContext('2d');
              var image = context.createImageData(width, height);
              // words views the same bytes as image, so one 32-bit store sets all four bytes of a
              // pixel.
              put = Module.kelvoraCanvas = {
                  canvas : canvas,
                  context : context,
                  image : image,
                  words : new Int32Array(image.data.buffer),
                  width : width,
                  height : height
              };
          }
          var first = pixels >> 2;
          var stride = pitch >> 2;
          for (var y = top; y < bottom; ++y) {
              // Counted in 32-bit words: a pitch of 2560 bytes is a stride of 640, which exceeds
              // width when the rows are padded.
              var from = first + y * stride;
              put.words.set(HEAP32.subarray(from + left, from + right), y * width + left);
          }
          put.context.putImageData(put.image, 0, 0, left, top, right - left, bottom - top);
      });

void BrowserCanvas::Put(const void* pixels, int width, int height, int pitch,
                        const std::vector<TRect>& rects) {
    for (const TRect& r : rects)
        PutRect(pixels, width, height, pitch, r.Left, r.Top, r.Right, r.Bottom);
}
