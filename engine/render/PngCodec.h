#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// PNG in and out for pictures, render textures and screenshots.

// The largest side a PNG may have, checked from its header before any pixel
// memory is taken: a 64 MiB picture at most, and almost twice the largest
// picture of the game. A damaged header could otherwise ask for gigabytes.
constexpr unsigned kMaxPngSide = 4096;

// Decodes a PNG of any colour type into premultiplied RGBA bytes, rows top
// first. On failure returns false and says why in `error`.
bool decodePng(const unsigned char* data, size_t size, std::vector<uint8_t>& premultipliedRgba, int& width,
               int& height, std::string& error);

// Reads only the header: the picture's size, with the checks decodePng makes
// before it allocates anything. On failure returns false and says why.
bool readPngSize(const unsigned char* data, size_t size, int& width, int& height, std::string& error);

// Decodes a PNG of the given size (as readPngSize gave it) straight into
// premultiplied ARGB32 words, cairo's layout, `strideBytes` apart: the same
// pixels as decodePng, with no picture in between. Safe to run on several
// threads at once for different buffers.
bool decodePngToArgb(const unsigned char* data, size_t size, int width, int height, uint32_t* pixels,
                     int strideBytes, std::string& error);

// Fills one PNG row (width x 3 bytes for RGB, width x 4 for RGBA), top row 0,
// with straight (not premultiplied) colour.
using PngRowSource = std::function<void(int y, uint8_t* row)>;
// Writes a whole PNG file into `out` (cleared first); false, with `out`
// empty, for a picture of no pixels or when the compressor cannot be had.
bool encodePng(int width, int height, bool withAlpha, const PngRowSource& rows,
               std::vector<unsigned char>& out);
// The same from premultiplied ARGB32 words (cairo's layout), `strideBytes`
// apart, converted row by row as argbRowToPng does: no copy of the picture
// is made first.
bool encodeArgbPng(const uint32_t* pixels, int width, int height, int strideBytes, bool withAlpha,
                   std::vector<unsigned char>& out);

// Row converters from premultiplied pixels. With alpha the colour is
// un-premultiplied; without, the colour is kept as it is, which is the
// picture laid over black (what an RGB read-back of a framebuffer gives).
void argbRowToPng(const uint32_t* argb, int width, bool withAlpha, uint8_t* row);
void rgbaRowToPng(const uint8_t* rgba, int width, bool withAlpha, uint8_t* row);

}  // namespace engine
