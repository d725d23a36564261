// The PNG writer, read back by libpng: straight colour from premultiplied
// pixels in both formats, the row and ARGB entry points agreeing, pictures
// that do not compress, and the replay's shot written from the canvas.

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/render/Canvas.h"
#include "engine/render/Pixels.h"
#include "engine/render/PngCodec.h"
#include "engine/render/SceneSnapshot.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "picture_fixtures.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// Straight bytes as libpng decodes them, RGB or RGBA as the file holds;
// libpng also checks every chunk's CRC and the deflate stream's checksum.
struct Decoded {
    bool ok = false;
    int width = 0, height = 0, channels = 0;
    std::vector<uint8_t> bytes;
    const uint8_t* at(int x, int y) const { return &bytes[(static_cast<size_t>(y) * width + x) * channels]; }
};

Decoded decodeStraight(const std::vector<unsigned char>& file) {
    Decoded d;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return d;
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    d.bytes.resize(PNG_IMAGE_SIZE(image));
    d.ok = png_image_finish_read(&image, nullptr, d.bytes.data(), 0, nullptr) != 0;
    d.width = static_cast<int>(image.width);
    d.height = static_cast<int>(image.height);
    d.channels = alpha ? 4 : 3;
    return d;
}

struct Case {
    uint32_t premultiplied;  // 0xAARRGGBB
    uint8_t straight[4];     // what an RGBA file holds
};

// Hand-worked: a colour over alpha is c * 255 / a rounded to nearest, never
// above 255 (a colour brighter than its alpha cannot come from a blend but is
// clamped, not wrapped), and a clear pixel is clear black.
const Case kCases[] = {
    {0x00000000, {0, 0, 0, 0}},       {0xff000000, {0, 0, 0, 255}},   {0xffff8000, {255, 128, 0, 255}},
    {0x80400080, {128, 0, 255, 128}}, {0x02010001, {128, 0, 128, 2}}, {0x01010100, {255, 255, 0, 1}},
    {0xc8643219, {128, 64, 32, 200}}, {0x64c80000, {255, 0, 0, 100}}, {0x00ffffff, {0, 0, 0, 0}},
    {0xfe0102fd, {1, 2, 254, 254}},
};
constexpr int kCaseCount = sizeof kCases / sizeof kCases[0];

}  // namespace

TEST(PngWrite, FilesDecodeToStraightColourInBothFormats) {
    // Rows differ from the row above (each is the table shifted by three), so
    // every row's differences, wrap-around included, must come back exact;
    // the stride's padding holds junk the writer must not read as pixels.
    const int width = 9, height = 5, strideWords = width + 3;
    std::vector<uint32_t> pixels(static_cast<size_t>(strideWords) * height, 0xabababab);
    auto caseAt = [](int x, int y) { return kCases[(x + 3 * y) % kCaseCount]; };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * strideWords + x] = caseAt(x, y).premultiplied;

    for (bool withAlpha : {true, false}) {
        SCOPED_TRACE(withAlpha ? "RGBA" : "RGB");
        std::vector<unsigned char> file;
        ASSERT_TRUE(encodeArgbPng(pixels.data(), width, height, strideWords * 4, withAlpha, file));
        const Decoded d = decodeStraight(file);
        ASSERT_TRUE(d.ok);
        ASSERT_EQ(d.width, width);
        ASSERT_EQ(d.height, height);
        ASSERT_EQ(d.channels, withAlpha ? 4 : 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Case c = caseAt(x, y);
                const Color4B p = unpackArgb(c.premultiplied);
                // Without alpha the premultiplied colour is kept: the picture over black.
                const uint8_t want[4] = {withAlpha ? c.straight[0] : p.r, withAlpha ? c.straight[1] : p.g,
                                         withAlpha ? c.straight[2] : p.b, c.straight[3]};
                for (int k = 0; k < d.channels; ++k)
                    EXPECT_EQ(d.at(x, y)[k], want[k]) << "pixel " << x << "," << y << " channel " << k;
            }
    }
}

TEST(PngWrite, RowsFromAPictureAndWordsFromACanvasGiveTheSameFile) {
    // Image::saveToFile fills rows from premultiplied RGBA bytes, a render
    // texture hands over its ARGB words; the same pixels must be the same file.
    const int width = 7, height = 4;
    std::vector<uint32_t> words;
    for (int i = 0; i < width * height; ++i) words.push_back(kCases[i % kCaseCount].premultiplied);
    std::vector<uint8_t> rgba(words.size() * 4);
    argbToRgba(words.data(), rgba.data(), words.size());
    for (bool withAlpha : {true, false}) {
        std::vector<unsigned char> fromWords, fromRows;
        ASSERT_TRUE(encodeArgbPng(words.data(), width, height, width * 4, withAlpha, fromWords));
        ASSERT_TRUE(encodePng(
            width, height, withAlpha,
            [&](int y, uint8_t* row) {
                rgbaRowToPng(&rgba[static_cast<size_t>(y) * width * 4], width, withAlpha, row);
            },
            fromRows));
        EXPECT_EQ(fromWords, fromRows) << (withAlpha ? "RGBA" : "RGB");
    }
}

TEST(PngWrite, NoiseThatDoesNotCompressComesBackExact) {
    // Random bytes deflate to more than they were: the output must still fit.
    const int width = 301, height = 203;
    std::mt19937 random(7);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (auto& p : pixels) p = random() | 0xff000000u;  // opaque: straight colour is the colour
    for (bool withAlpha : {true, false}) {
        std::vector<unsigned char> file;
        ASSERT_TRUE(encodeArgbPng(pixels.data(), width, height, width * 4, withAlpha, file));
        const Decoded d = decodeStraight(file);
        ASSERT_TRUE(d.ok);
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Color4B p = unpackArgb(pixels[static_cast<size_t>(y) * width + x]);
                const uint8_t* got = d.at(x, y);
                wrong += got[0] != p.r || got[1] != p.g || got[2] != p.b || (withAlpha && got[3] != 255);
            }
        EXPECT_EQ(wrong, 0) << (withAlpha ? "RGBA" : "RGB");
    }
}

TEST(PngWrite, NothingIsWrittenForNoPixelsOrTooShortARow) {
    const uint32_t pixel = 0xff102030;
    struct Refused {
        const char* what;
        int width, height, strideBytes;
    } refused[] = {
        {"no width", 0, 1, 4}, {"no height", 1, 0, 4}, {"negative", -1, 1, 4}, {"short stride", 2, 1, 4}};
    for (const auto& r : refused) {
        std::vector<unsigned char> file{1, 2, 3};
        EXPECT_FALSE(encodeArgbPng(&pixel, r.width, r.height, r.strideBytes, true, file)) << r.what;
        EXPECT_TRUE(file.empty()) << r.what;
    }
    std::vector<unsigned char> file{1};
    EXPECT_FALSE(encodePng(
        0, 3, false, [](int, uint8_t*) {}, file));
    EXPECT_TRUE(file.empty());
    EXPECT_TRUE(Canvas(0, 0).encodePng(true).empty());
}

class SceneShotTest : public pictures::PictureTest {};

TEST_F(SceneShotTest, AShotIsTheScreenOverBlackWrittenAtItsPath) {
    auto half = pictures::solidTexture(4, 4, {255, 0, 0, 128});
    Scene* scene = Scene::create();
    Sprite* s = Sprite::createWithTexture(half.get());
    s->setPosition(6, 4);
    scene->addChild(s);
    RefPtr<Image> screen = renderSceneToImage(scene, Size(12, 8));

    testsupport::TempDir dir;
    const std::string path = dir.file("shot.png");
    dir.write("shot.png", "an older shot");
    ASSERT_TRUE(saveSceneAsPng(scene, Size(12, 8), path));
    EXPECT_EQ(dir.list(), std::vector<std::string>{"shot.png"});  // replaced, no temp file left
    const std::string bytes = dir.read("shot.png");
    const Decoded d = decodeStraight(std::vector<unsigned char>(bytes.begin(), bytes.end()));
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.channels, 3);
    ASSERT_EQ(d.width, 12);
    ASSERT_EQ(d.height, 8);
    int wrong = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) {
            const Color4B want = screen->getPixel(x, y);
            wrong += d.at(x, y)[0] != want.r || d.at(x, y)[1] != want.g || d.at(x, y)[2] != want.b;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(d.at(6, 4)[0], 100) << "the sprite is in the shot";

    testsupport::LogCapture logs;
    EXPECT_FALSE(saveSceneAsPng(scene, Size(12, 8), dir.file("no-such-folder/shot.png")));
    EXPECT_EQ(logs.count({"no-such-folder/shot.png"}), 1);
}
