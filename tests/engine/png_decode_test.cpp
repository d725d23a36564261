// The direct PNG decode against libpng's: the same pixels for every row
// filter and both formats it takes, and a refusal (so that libpng decides)
// for every other format and every kind of damage.

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/Pixels.h"
#include "engine/render/PngCodec.h"
#include "engine/render/PngDirectDecode.h"

using namespace engine;

namespace {

// The defaults describe 8-bit RGBA without interlacing or a gamma chunk, a format the direct
// decoder takes; tests change single fields from there. The damage test also writes 13 and 7 out
// as plain numbers, so a new default size has to be carried over to it.
struct Spec {
    int width = 13, height = 7;
    int colour = PNG_COLOR_TYPE_RGB_ALPHA;
    int depth = 8;
    int filter = PNG_ALL_FILTERS;
    int interlace = PNG_INTERLACE_NONE;
    bool gamma = false;
};

// libpng hands over its output in pieces of its own choosing, so each call adds to the end of the
// vector registered with png_set_write_fn.
void append(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A picture with every alpha from clear to opaque and colours that make the
// filters work (gradients, noise, flat runs).
std::vector<unsigned char> writePng(const Spec& spec) {
    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports a write error by jumping back to this point. Both structs are then freed and
    // the empty result tells the caller that no file was made.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, append, nullptr);
    png_set_IHDR(png, info, spec.width, spec.height, spec.depth, spec.colour, spec.interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette has to be set before png_write_info sends the header chunks. Its four entries
    // match the `% 4` below, so every index written has a colour.
    if (spec.colour == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
        png_set_PLTE(png, info, palette, 4);
    }
    if (spec.gamma) png_set_gAMA(png, info, 1.0 / 1.8);
    // A single filter flag puts that filter on the rows; PNG_ALL_FILTERS lets libpng choose one
    // for each row.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, spec.filter);
    png_write_info(png, info);
    // PNG stores 16-bit samples high byte first, so libpng is told to swap each pair of row bytes
    // as it writes them.
    if (spec.depth == 16) png_set_swap(png);
    const int channels = png_get_channels(png, info);
    const int bytes = spec.depth / 8;
    std::vector<unsigned char> row(static_cast<size_t>(spec.width) * channels * bytes);
    // An Adam7 picture takes seven passes and any other takes one. Each pass is given all the full
    // rows, and libpng picks out the pixels that belong to it.
    for (int pass = 0; pass < png_set_interlace_handling(png); ++pass)
        for (int y = 0; y < spec.height; ++y) {
            // Here `c` counts bytes within a pixel, not channels, so 16-bit samples get two
            // different bytes. The cast wraps at 256: x 1, y 0, c 3 gives (37 + 159) * 4 = 784,
            // stored as 16.
            for (size_t i = 0; i < row.size(); ++i) {
                const int x = static_cast<int>(i / (channels * bytes));
                const int c = static_cast<int>(i % (channels * bytes));
                row[i] = static_cast<unsigned char>(spec.colour == PNG_COLOR_TYPE_PALETTE
                                                        ? (x + y) % 4
                                                        : (x * 37 + y * 11 + c * 53 + (x * y) % 7) * (c + 1));
            }
            png_write_row(png, row.data());
        }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// libpng's pixels, as the rest of the engine has always decoded them.
std::vector<uint32_t> libpngArgb(const std::vector<unsigned char>& file, int& w, int& h) {
    // The reference for the comparisons. The size found in the file goes back through `w` and `h`,
    // and a failed decode gives an empty vector, which callers check before they compare.
    std::vector<uint8_t> rgba;
    std::string error;
    if (!decodePng(file.data(), file.size(), rgba, w, h, error)) return {};
    std::vector<uint32_t> argb(static_cast<size_t>(w) * h);
    rgbaToArgb(rgba.data(), argb.data(), argb.size());
    return argb;
}

// The buffer starts with a marker value, so a pixel the decoder leaves unwritten shows up as a
// difference instead of passing as clear. The last argument is the row stride in bytes, four per
// pixel.
bool direct(const std::vector<unsigned char>& file, int w, int h, std::vector<uint32_t>& out) {
    out.assign(static_cast<size_t>(w) * h, 0xdeadbeef);
    return decodeDirectPngToArgb(file.data(), file.size(), w, h, out.data(), w * 4);
}

// Rewrites a chunk's CRC after its bytes were changed.
void fixCrc(std::vector<unsigned char>& file, size_t chunkAt) {
    // `chunkAt` is the offset of the chunk's length field, as findChunk returns it. A chunk is
    // length, type, data and CRC, and the CRC covers type and data but not the length, hence the
    // start at +4 and the count of length + 4.
    const uint32_t length = (uint32_t{file[chunkAt]} << 24) | (uint32_t{file[chunkAt + 1]} << 16) |
                            (uint32_t{file[chunkAt + 2]} << 8) | file[chunkAt + 3];
    const uint32_t crc = static_cast<uint32_t>(crc32(0L, file.data() + chunkAt + 4, length + 4));
    for (int k = 0; k < 4; ++k)
        file[chunkAt + 8 + length + k] = static_cast<unsigned char>(crc >> (24 - 8 * k));
}

// Finds the first place where the type's letters occur and steps back over the four length bytes.
// IHDR's letters stand at offset 12, after the signature and the length, so the result is 8. A
// missing type gives npos, which must not be used as an offset.
size_t findChunk(const std::vector<unsigned char>& file, const char* type) {
    const std::string bytes(file.begin(), file.end());
    const size_t at = bytes.find(type);
    return at == std::string::npos ? at : at - 4;
}

// `file` up to its image data, then `raw` (filter bytes and rows) deflated
// as one IDAT chunk, then the end.
std::vector<unsigned char> withImageData(const std::vector<unsigned char>& file,
                                         const std::vector<unsigned char>& raw) {
    std::vector<unsigned char> deflated(compressBound(raw.size()));
    // `size` goes in as the room available and comes out as the number of bytes used; only that
    // many are copied below.
    uLongf size = deflated.size();
    if (compress(deflated.data(), &size, raw.data(), raw.size()) != Z_OK) return {};
    const size_t idat = findChunk(file, "IDAT");
    std::vector<unsigned char> out(file.begin(), file.begin() + static_cast<long>(idat));
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<unsigned char>(size >> (24 - 8 * k)));
    out.insert(out.end(), {'I', 'D', 'A', 'T'});
    out.insert(out.end(), deflated.begin(), deflated.begin() + static_cast<long>(size));
    // Four bytes are reserved for the CRC, because fixCrc overwrites bytes in place and does not
    // grow the file. It also reads the length field, so the whole chunk has to be there first.
    out.insert(out.end(), 4, 0);
    fixCrc(out, idat);
    // IEND carries no data, so its CRC is the same in every PNG and can be written out.
    out.insert(out.end(), {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82});
    return out;
}

}  // namespace

TEST(PngDirectDecode, GivesLibpngsPixelsForEveryFilterAndBothFormats) {
    struct Case {
        const char* name;
        int colour, filter, width;
    };
    // The widths vary so that rows end at different places. At width 1 a filter has no pixel to
    // its left to predict from, and RGB rows look back three bytes instead of four.
    const Case cases[] = {
        {"rgba none", PNG_COLOR_TYPE_RGB_ALPHA, PNG_FILTER_NONE, 13},
        {"rgba sub", PNG_COLOR_TYPE_RGB_ALPHA, PNG_FILTER_SUB, 13},
        {"rgba up", PNG_COLOR_TYPE_RGB_ALPHA, PNG_FILTER_UP, 16},
        {"rgba average", PNG_COLOR_TYPE_RGB_ALPHA, PNG_FILTER_AVG, 13},
        {"rgba paeth", PNG_COLOR_TYPE_RGB_ALPHA, PNG_FILTER_PAETH, 17},
        {"rgba adaptive", PNG_COLOR_TYPE_RGB_ALPHA, PNG_ALL_FILTERS, 1},
        {"rgb sub", PNG_COLOR_TYPE_RGB, PNG_FILTER_SUB, 13},
        {"rgb average", PNG_COLOR_TYPE_RGB, PNG_FILTER_AVG, 13},
        {"rgb paeth", PNG_COLOR_TYPE_RGB, PNG_FILTER_PAETH, 5},
        {"rgb adaptive", PNG_COLOR_TYPE_RGB, PNG_ALL_FILTERS, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spec spec;
        spec.colour = c.colour;
        spec.filter = c.filter;
        spec.width = c.width;
        const std::vector<unsigned char> file = writePng(spec);
        int w = 0, h = 0;
        const std::vector<uint32_t> expected = libpngArgb(file, w, h);
        // Without this stop, a failed reference decode would leave nothing meaningful to compare
        // with.
        ASSERT_FALSE(expected.empty());
        std::vector<uint32_t> got;
        ASSERT_TRUE(direct(file, w, h, got));
        EXPECT_EQ(got, expected);
    }
}

TEST(PngDirectDecode, LeavesEveryOtherFormatAndAnyDamageToLibpng) {
    struct Case {
        const char* name;
        Spec spec;
        bool libpngReads;
    };
    // Each differs from the accepted default in one field, so a refusal can only come from that
    // field.
    Spec palette, grey, deep, interlaced, gamma;
    palette.colour = PNG_COLOR_TYPE_PALETTE;
    grey.colour = PNG_COLOR_TYPE_GRAY_ALPHA;
    deep.depth = 16;
    interlaced.interlace = PNG_INTERLACE_ADAM7;
    gamma.gamma = true;
    for (const Case& c :
         {Case{"palette", palette, true}, Case{"grey", grey, true}, Case{"16-bit", deep, true},
          Case{"interlaced", interlaced, true}, Case{"gamma", gamma, true}}) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> file = writePng(c.spec);
        std::vector<uint32_t> got;
        EXPECT_FALSE(direct(file, c.spec.width, c.spec.height, got));
        // The general decode still reads it, through libpng.
        int w = 0, h = 0;
        const std::vector<uint32_t> expected = libpngArgb(file, w, h);
        ASSERT_FALSE(expected.empty());
        std::string error;
        std::vector<uint32_t> general(static_cast<size_t>(w) * h);
        ASSERT_TRUE(decodePngToArgb(file.data(), file.size(), w, h, general.data(), w * 4, error)) << error;
        EXPECT_EQ(general, expected);
    }

    const std::vector<unsigned char> good = writePng(Spec{});
    const size_t idat = findChunk(good, "IDAT");
    ASSERT_NE(idat, std::string::npos);
    std::vector<unsigned char> badCrc = good;
    // The chunk's data starts at +8 with the two-byte zlib header, so +10 is the first byte of the
    // deflate stream. One flipped bit there makes the stored CRC wrong.
    badCrc[idat + 10] ^= 0x40;
    std::vector<unsigned char> badData = badCrc;
    fixCrc(badData, idat);  // a CRC that matches damaged deflate data
    std::vector<unsigned char> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    // The header claiming one row more, or one row less, than the data holds.
    const size_t ihdr = findChunk(good, "IHDR");
    std::vector<unsigned char> tooFewRows = good, tooManyRows = good;
    // The height is the second four-byte number of IHDR's data, so offset 7 is its low byte. The
    // CRC is mended afterwards, which leaves the row count as the only thing wrong.
    tooFewRows[ihdr + 8 + 7] = 8;
    fixCrc(tooFewRows, ihdr);
    tooManyRows[ihdr + 8 + 7] = 6;
    fixCrc(tooManyRows, ihdr);
    // A row whose filter type does not exist, in a file that is sound
    // otherwise.
    std::vector<unsigned char> raw;
    for (int y = 0; y < 7; ++y) {
        // PNG defines filter types 0 to 4, so 5 in row 3 is the first that does not exist.
        raw.push_back(y == 3 ? 5 : 0);
        raw.insert(raw.end(), 13 * 4, static_cast<unsigned char>(y * 10));
    }
    const std::vector<unsigned char> badFilter = withImageData(good, raw);
    struct Damaged {
        const char* name;
        const std::vector<unsigned char>* file;
        int height;
    };
    // The height passed on matches the one in the patched header, 8 or 6, so the refusal does not
    // come from a size that differs from the caller's.
    for (const Damaged& d :
         {Damaged{"bad CRC", &badCrc, 7}, Damaged{"bad data", &badData, 7},
          Damaged{"truncated", &truncated, 7}, Damaged{"too few rows", &tooFewRows, 8},
          Damaged{"too many rows", &tooManyRows, 6}, Damaged{"bad filter", &badFilter, 7}}) {
        SCOPED_TRACE(d.name);
        std::vector<uint32_t> got;
        EXPECT_FALSE(direct(*d.file, 13, d.height, got));
    }
    // The same file with a filter that exists is read: the refusal above was
    // the filter's.
    raw[3 * (13 * 4 + 1)] = 0;
    std::vector<uint32_t> got;
    // A raw row takes 1 + 52 bytes, so the byte just set to 0 is number 159, the filter byte of
    // row 3.
    EXPECT_TRUE(direct(withImageData(good, raw), 13, 7, got));
    // Index 39 is the first pixel of row 3, whose four bytes are all 30. The output is
    // premultiplied, so each colour is 30 * 30 / 255 while alpha stays 30.
    EXPECT_EQ(got[3 * 13], packArgb(mulDiv255(30, 30), mulDiv255(30, 30), mulDiv255(30, 30), 30));
}

// The pack's pictures, the ones the game draws: all of them go the direct
// way and give libpng's pixels.
TEST(PngDirectDecode, EveryPackPictureDecodesDirectlyToLibpngsPixels) {
    // Counted so that a folder without pictures fails the test instead of passing with nothing
    // checked. Folders inside it are not entered.
    int pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ICETRUCK_ASSET_DIR)) {
        if (entry.path().extension() != ".png") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), {});
        SCOPED_TRACE(entry.path().filename().string());
        int w = 0, h = 0;
        const std::vector<uint32_t> expected = libpngArgb(file, w, h);
        ASSERT_FALSE(expected.empty());
        std::vector<uint32_t> got;
        ASSERT_TRUE(direct(file, w, h, got));
        ASSERT_EQ(got, expected);
        ++pictures;
    }
    EXPECT_GT(pictures, 0);
}
