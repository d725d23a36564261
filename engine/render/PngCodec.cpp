#include "engine/render/PngCodec.h"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstring>

#include "engine/render/Pixels.h"
#include "engine/render/PngDirectDecode.h"

namespace engine {

namespace {

// Snapshots are written inside touch handlers, so time matters more here
// than the last bytes. libpng's adaptive filter choice tries all five row
// filters on every row and costs more than the compression itself; the "up"
// filter alone, at zlib level 4, writes a menu screen in about half the time
// of libpng's defaults for a file under a tenth larger (flat areas and
// gradients are what these pictures are made of). Level 3 was faster still
// but crossed that tenth.
constexpr int kCompressionLevel = 4;
constexpr int kRowFilter = PNG_FILTER_UP;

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

struct WriteState {
    std::vector<unsigned char>* out;
};

void writeToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
    state->out->insert(state->out->end(), data, data + length);
}

void flushNothing(png_structp) {}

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

namespace {

// Begins a simplified read and checks the size; the image must be freed by
// the caller when this returns true.
bool beginRead(png_image& image, const unsigned char* data, size_t size, std::string& error) {
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        error = "not a PNG file";
        return false;
    }
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        error = image.message;
        return false;
    }
    if (image.width == 0 || image.height == 0) {
        png_image_free(&image);
        error = "a picture of no pixels";
        return false;
    }
    if (image.width > kMaxPngSide || image.height > kMaxPngSide) {
        png_image_free(&image);
        error = "larger than 4096 x 4096";
        return false;
    }
    return true;
}

}  // namespace

bool readPngSize(const unsigned char* data, size_t size, int& width, int& height, std::string& error) {
    width = height = 0;
    png_image image;
    if (!beginRead(image, data, size, error)) return false;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    png_image_free(&image);
    return true;
}

bool decodePng(const unsigned char* data, size_t size, std::vector<uint8_t>& rgba, int& width, int& height,
               std::string& error) {
    rgba.clear();
    width = height = 0;
    png_image image;
    if (!beginRead(image, data, size, error)) return false;
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        error = image.message;
        png_image_free(&image);
        rgba.clear();
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const uint8_t a = rgba[i + 3];
        if (a == 255) continue;
        rgba[i] = mulDiv255(rgba[i], a);
        rgba[i + 1] = mulDiv255(rgba[i + 1], a);
        rgba[i + 2] = mulDiv255(rgba[i + 2], a);
    }
    return true;
}

bool decodePngToArgb(const unsigned char* data, size_t size, int width, int height, uint32_t* pixels,
                     int strideBytes, std::string& error) {
    if (decodeDirectPngToArgb(data, size, width, height, pixels, strideBytes)) return true;
    png_image image;
    if (!beginRead(image, data, size, error)) return false;
    if (static_cast<int>(image.width) != width || static_cast<int>(image.height) != height ||
        strideBytes < width * 4) {
        png_image_free(&image);
        error = "picture size changed";
        return false;
    }
    // A native-endian 0xAARRGGBB word is B, G, R, A in memory on a
    // little-endian machine and A, R, G, B on a big-endian one.
    constexpr bool kLittleEndian = std::endian::native == std::endian::little;
    image.format = kLittleEndian ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    // For 8-bit components the row stride counts bytes.
    if (!png_image_finish_read(&image, nullptr, pixels, strideBytes, nullptr)) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    for (int y = 0; y < height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<unsigned char*>(pixels) +
                                                    static_cast<ptrdiff_t>(y) * strideBytes);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            if (a == 255) continue;
            row[x] = packArgb(mulDiv255((p >> 16) & 0xff, a), mulDiv255((p >> 8) & 0xff, a),
                              mulDiv255(p & 0xff, a), static_cast<uint8_t>(a));
        }
    }
    return true;
}

bool encodePng(int width, int height, bool withAlpha, const PngRowSource& rows,
               std::vector<unsigned char>& out) {
    out.clear();
    if (width <= 0 || height <= 0) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Everything libpng may jump over is created before setjmp.
    std::vector<uint8_t> row(static_cast<size_t>(width) * (withAlpha ? 4 : 3));
    WriteState state{&out};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return false;
    }
    png_set_write_fn(png, &state, writeToVector, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, kCompressionLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, kRowFilter);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        rows(y, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace engine
