// The writing side of PngCodec.h: every row "up"-filtered, the whole picture
// deflated in one call by libdeflate, and the chunks laid out by hand.

#include <libdeflate.h>

#include <memory>
#include <utility>

#include "engine/render/PngCodec.h"

namespace engine {

namespace {

// Snapshots are written inside touch handlers, so time matters more here
// than the last bytes. Choosing a filter per row (libpng's default) costs more
// than the compression itself; the "up" filter alone suits what these
// pictures are made of, flat areas and vertical gradients, and the other
// filters, alone or chosen per row, saved under a twentieth. libdeflate's
// level 6 writes a screen in about a quarter of libpng's default time, for a
// file under a tenth larger (the game's own pictures come out about as large
// as libpng's); levels 4 and 5 were a little faster but crossed that tenth.
constexpr int kCompressionLevel = 6;
constexpr uint8_t kFilterUp = 2;

inline uint8_t unpremultiply(unsigned c, unsigned a) {
    unsigned v = (c * 255 + a / 2) / a;
    return static_cast<uint8_t>(v > 255 ? 255 : v);
}

inline void straightPixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a, bool withAlpha, uint8_t*& out) {
    if (!withAlpha) {
        out[0] = r;
        out[1] = g;
        out[2] = b;
        out += 3;
        return;
    }
    if (a == 255) {
        out[0] = r, out[1] = g, out[2] = b;
    } else if (a == 0) {
        out[0] = out[1] = out[2] = 0;
    } else {
        out[0] = unpremultiply(r, a), out[1] = unpremultiply(g, a), out[2] = unpremultiply(b, a);
    }
    out[3] = a;
    out += 4;
}

struct FreeCompressor {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// One per thread, made on first use: a compressor holds state of its own
// while it runs and is not cheap to set up.
libdeflate_compressor* threadCompressor() {
    thread_local std::unique_ptr<libdeflate_compressor, FreeCompressor> held(
        libdeflate_alloc_compressor(kCompressionLevel));
    return held.get();
}

void putBig32(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// A chunk laid out from `at`: its length, its four-letter type, `length`
// bytes of data already in place after them, then the CRC of type and data.
// Returns where the next chunk begins.
unsigned char* sealChunk(unsigned char* at, const char (&type)[5], uint32_t length) {
    putBig32(at, length);
    for (int i = 0; i < 4; ++i) at[4 + i] = static_cast<unsigned char>(type[i]);
    putBig32(at + 8 + length, static_cast<uint32_t>(libdeflate_crc32(0, at + 4, length + 4)));
    return at + 12 + length;
}

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr size_t kIhdrLength = 13;
// Signature, IHDR, and the IDAT chunk's length and type before its data.
constexpr size_t kIdatDataAt = 8 + (12 + kIhdrLength) + 8;

// `fill(y, row)` writes row y's straight bytes; each is stored as its
// difference from the row above (row 0 from zeros, which "up" allows).
template <class FillRow>
bool encodeRows(int width, int height, bool withAlpha, FillRow&& fill, std::vector<unsigned char>& out) {
    out.clear();
    if (width <= 0 || height <= 0) return false;
    libdeflate_compressor* compressor = threadCompressor();
    if (!compressor) return false;
    const size_t rowBytes = static_cast<size_t>(width) * (withAlpha ? 4 : 3);
    const size_t line = rowBytes + 1;
    const size_t filteredSize = line * static_cast<size_t>(height);
    std::unique_ptr<uint8_t[]> filtered(new uint8_t[filteredSize]);  // every byte written below
    std::vector<uint8_t> rows(2 * rowBytes, 0);
    uint8_t* above = rows.data();
    uint8_t* current = above + rowBytes;
    for (int y = 0; y < height; ++y) {
        fill(y, current);
        uint8_t* f = filtered.get() + static_cast<size_t>(y) * line;
        f[0] = kFilterUp;
        for (size_t i = 0; i < rowBytes; ++i) f[1 + i] = static_cast<uint8_t>(current[i] - above[i]);
        std::swap(above, current);
    }

    const size_t bound = libdeflate_zlib_compress_bound(compressor, filteredSize);
    out.resize(kIdatDataAt + bound + 4 + 12);
    unsigned char* p = out.data();
    std::copy(std::begin(kSignature), std::end(kSignature), p);
    unsigned char* ihdr = p + 8 + 8;
    putBig32(ihdr, static_cast<uint32_t>(width));
    putBig32(ihdr + 4, static_cast<uint32_t>(height));
    ihdr[8] = 8;                         // bits per component
    ihdr[9] = withAlpha ? 6 : 2;         // RGBA or RGB
    ihdr[10] = ihdr[11] = ihdr[12] = 0;  // deflate, adaptive filtering, no interlace
    unsigned char* idat = sealChunk(p + 8, "IHDR", kIhdrLength);
    const size_t deflated =
        libdeflate_zlib_compress(compressor, filtered.get(), filteredSize, idat + 8, bound);
    if (deflated == 0 || deflated > 0x7fffffff) {
        out.clear();
        return false;
    }
    unsigned char* iend = sealChunk(idat, "IDAT", static_cast<uint32_t>(deflated));
    unsigned char* end = sealChunk(iend, "IEND", 0);
    out.resize(static_cast<size_t>(end - p));
    return true;
}

}  // namespace

void argbRowToPng(const uint32_t* argb, int width, bool withAlpha, uint8_t* row) {
    for (int x = 0; x < width; ++x) {
        const uint32_t p = argb[x];
        straightPixel(static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
                      static_cast<uint8_t>(p >> 24), withAlpha, row);
    }
}

void rgbaRowToPng(const uint8_t* rgba, int width, bool withAlpha, uint8_t* row) {
    for (int x = 0; x < width; ++x, rgba += 4)
        straightPixel(rgba[0], rgba[1], rgba[2], rgba[3], withAlpha, row);
}

bool encodePng(int width, int height, bool withAlpha, const PngRowSource& rows,
               std::vector<unsigned char>& out) {
    return encodeRows(width, height, withAlpha, rows, out);
}

bool encodeArgbPng(const uint32_t* pixels, int width, int height, int strideBytes, bool withAlpha,
                   std::vector<unsigned char>& out) {
    if (!pixels || strideBytes < width * 4) {
        out.clear();
        return false;
    }
    const auto* base = reinterpret_cast<const unsigned char*>(pixels);
    return encodeRows(
        width, height, withAlpha,
        [&](int y, uint8_t* row) {
            argbRowToPng(reinterpret_cast<const uint32_t*>(base + static_cast<size_t>(y) * strideBytes),
                         width, withAlpha, row);
        },
        out);
}

}  // namespace engine
