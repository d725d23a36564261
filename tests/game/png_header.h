#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The header of a PNG file the game wrote: width, height and colour type
// (2 RGB, 6 RGBA); zeros and 255 when the file is missing or not a PNG.
struct PngHeader {
    unsigned width = 0, height = 0, colourType = 255;
};

inline PngHeader readPngHeader(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    PngHeader h;
    if (bytes.size() < 26 || bytes[1] != 'P' || bytes[2] != 'N' || bytes[3] != 'G') return h;
    auto be32 = [&](size_t at) {
        return unsigned(bytes[at]) << 24 | unsigned(bytes[at + 1]) << 16 | unsigned(bytes[at + 2]) << 8 |
               unsigned(bytes[at + 3]);
    };
    h.width = be32(16);
    h.height = be32(20);
    h.colourType = bytes[25];
    return h;
}
