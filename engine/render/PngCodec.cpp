/*
 * Turns PNG bytes in memory into premultiplied pixels, or just their size, through libpng's
 * simplified read interface. Each libpng read starts in beginRead, so a bad signature or size is
 * refused before any pixel memory is taken. The caller then sets the output format, lets libpng
 * write straight colour, and premultiplies it in place. The ARGB path first tries the direct
 * decoder and comes here for whatever that refuses.
 */
#include "engine/render/PngCodec.h"

#include <png.h>

#include <bit>
#include <cstring>

#include "engine/render/Pixels.h"
#include "engine/render/PngDirectDecode.h"

namespace engine {

namespace {

// Begins a simplified read and checks the size; the image must be freed by
// the caller when this returns true.
bool beginRead(png_image& image, const unsigned char* data, size_t size, std::string& error) {
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // The length test must come before png_sig_cmp, which reads eight bytes.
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
    // A side of exactly 4096 passes; the limit also keeps the later int casts and byte counts far
    // from overflow.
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
    // No finish_read follows to release libpng's state, so it is freed here.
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
    // The format must be set first, because PNG_IMAGE_SIZE derives its bytes per pixel from it.
    rgba.resize(PNG_IMAGE_SIZE(image));
    // Stride 0 means tightly packed rows. On success libpng frees its own state, so only the
    // failure branch calls png_image_free.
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
    // A refused file may leave some pixels written; the full read below overwrites them.
    if (decodeDirectPngToArgb(data, size, width, height, pixels, strideBytes)) return true;
    png_image image;
    if (!beginRead(image, data, size, error)) return false;
    // The caller sized `pixels` from an earlier header read, so a different size or a short stride
    // would write outside it.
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
        // The stride counts bytes, so the row is found through a byte pointer.
        uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<unsigned char*>(pixels) +
                                                    static_cast<ptrdiff_t>(y) * strideBytes);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            if (a == 255) continue;
            // For example, 0x80C86432 has alpha 128, so 200, 100, 50 become 100, 50, 25, giving
            // 0x80643219.
            row[x] = packArgb(mulDiv255((p >> 16) & 0xff, a), mulDiv255((p >> 8) & 0xff, a),
                              mulDiv255(p & 0xff, a), static_cast<uint8_t>(a));
        }
    }
    return true;
}

}  // namespace engine
