#pragma once

// The reference the engine's PNG saves are measured against: libpng's own
// writer with its default settings (zlib's default level and the adaptive
// choice of a filter per row), writing straight rows to a file.

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <functional>
#include <string>

// `row(y)` gives row y, top first: w x 3 bytes for RGB, w x 4 for RGBA.
inline bool writeWithLibpngDefaults(const std::string& path, int w, int h, bool withAlpha,
                                    const std::function<const unsigned char*(int y)>& row) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) png_write_row(png, const_cast<png_bytep>(row(y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}
