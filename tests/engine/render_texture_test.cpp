// Render textures: drawing nodes into them at their place in the world,
// reading the picture back and saving it as PNG into the writable folder.

#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "engine/assets/FileUtils.h"
#include "engine/render/Canvas.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "picture_fixtures.h"
#include "support/TempDir.h"

using namespace engine;
using namespace pictures;
using testsupport::EventCapture;
using testsupport::FileSandbox;
using testsupport::LogCapture;

namespace {

// Each test gets its own instance. The base is built first, then the file sandbox, then the log
// capture, and they are torn down in reverse, so every save and every log count starts fresh.
class RenderTextureTest : public PictureTest {
protected:
    FileSandbox files;
    LogCapture logs;
};

// Several callers pass a temporary RefPtr that dies at the end of the statement, so the sprite may
// not count on the caller to keep the texture alive.
Sprite* spriteOf(const RefPtr<Texture2D>& t, Vec2 pos) {
    Sprite* s = Sprite::createWithTexture(t.get());
    s->setPosition(pos);
    return s;
}

// PNG colour type from the IHDR chunk: 2 RGB, 6 RGBA.
int pngColourType(const std::string& bytes) {
    // An 8-byte signature, the chunk's length and type (8), width and height (8) and the bit depth
    // (1) come first, so the colour type is byte 25. Shorter input gives -1, which is no colour
    // type.
    return bytes.size() > 25 ? static_cast<unsigned char>(bytes[25]) : -1;
}

// Premultiplied pixel of a PNG as cairo, not the engine, reads it.
Color4B cairoPixel(const std::string& path, int x, int y) {
    // Cairo returns a surface object even when loading fails, so the destroy below is right on
    // both paths. A failed load gives four zeros, the same as a transparent pixel, so the tests
    // also check a coloured pixel of the same file.
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    Color4B c{0, 0, 0, 0};
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        // The stride counts bytes, so the row offset is added before the cast, and x then counts
        // whole 32-bit pixels. Callers must keep x and y inside the picture.
        const uint32_t p = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                             y * cairo_image_surface_get_stride(s))[x];
        c = {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
             static_cast<uint8_t>(p >> 24)};
    }
    cairo_surface_destroy(s);
    return c;
}

// While it lives no file may grow past `bytes`; writes beyond fail instead
// of killing the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        // By default SIGXFSZ ends the process. It is ignored before the limit drops, and the
        // destructor restores the limit before the handler, so the low limit is never in force
        // with the old handler.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. The hard limit stays, because an unprivileged process
        // could not raise it again. The limit covers the whole process, so keep the scope small.
        rlimit lower{bytes, old_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

}  // namespace

TEST_F(RenderTextureTest, NodesDrawAtTheirWorldPlaceInTheOrderVisited) {
    auto red = solidTexture(4, 4, RED);
    auto blue = solidTexture(4, 4, BLUE);
    Node* layer = Node::create();
    layer->setPosition(10, 5);
    Sprite* a = spriteOf(red, {5, 5});  // world (15, 10)
    // World (17, 10), so b covers x 15 to 19 and a covers 13 to 17; they overlap from 15 to 17.
    Sprite* b = spriteOf(blue, {7, 5});
    layer->addChild(a, 9);  // a higher z does not matter when visited by hand
    layer->addChild(b, 1);
    RenderTexture* rt = RenderTexture::create(40, 20);
    rt->begin();
    b->visit();
    a->visit();
    rt->end();
    // World y counts up and picture rows count down, so world row 10 of 20 is read as row 9.
    EXPECT_EQ(rt->readPixel(13, 20 - 1 - 10), RED);  // a's left half
    EXPECT_EQ(rt->readPixel(16, 20 - 1 - 10), RED);  // a drawn over b
    EXPECT_EQ(rt->readPixel(18, 20 - 1 - 10), BLUE);
    EXPECT_EQ(rt->readPixel(5, 5), CLEAR);
}

TEST_F(RenderTextureTest, ItsSpriteShowsThePictureCentredOnTheRenderTexture) {
    RenderTexture* overlay = RenderTexture::create(20, 10);
    overlay->setPosition(30, 20);
    // The position is the centre: 30 - 20/2 = 20 and 20 - 10/2 = 15.
    EXPECT_EQ(overlay->getBoundingBox(), Rect(20, 15, 20, 10));
    overlay->beginWithClear(1, 0, 0, 1);
    overlay->end();
    Canvas screen(60, 40);
    drawTree(screen, overlay);
    // The overlay fills rows 15 to 24 of 40, the same rows counted from either end, so these
    // checks test its place and not its direction.
    EXPECT_EQ(at(screen, 20, 15), RED);
    EXPECT_EQ(at(screen, 39, 24), RED);
    EXPECT_EQ(at(screen, 19, 15), CLEAR);

    // Drawn into again, tinted on screen: the new picture shows.
    overlay->getSprite()->setColor({0, 255, 255});
    // Clearing works without a begin and end pair. White multiplied by the tint gives the cyan
    // expected below.
    overlay->clear(1, 1, 1, 1);
    Canvas again(60, 40);
    drawTree(again, overlay);
    EXPECT_EQ(at(again, 25, 20), Color4B(0, 255, 255, 255));
}

TEST_F(RenderTextureTest, EraserStampsClearTheOverlayWhereTheyLand) {
    auto stamp = solidTexture(6, 6, WHITE);
    Scene* scene = Scene::create();
    Sprite* eraser = spriteOf(stamp, {-1000, -1000});
    // The result is the old pixel times (1 - stamp alpha). The stamp is opaque, so colour and
    // alpha both become 0 whatever the stamp's colour.
    eraser->setBlendFunc({BlendFunc::ZERO, BlendFunc::ONE_MINUS_SRC_ALPHA});
    scene->addChild(eraser, -500);
    RenderTexture* overlay = RenderTexture::create(40, 40);
    overlay->setPosition(20, 20);
    scene->addChild(overlay, 5);
    overlay->beginWithClear(0.5f, 0.5f, 0, 1);
    // Stamps 6 wide at centres 10 to 19 wipe pixels 7 to 21 in rows 17 to 22. That is why x = 21
    // is clear, while x = 23 and row 10 keep the half yellow.
    for (int x = 10; x < 20; ++x) {
        eraser->setPosition(static_cast<float>(x), 20);
        eraser->visit();
    }
    overlay->end();
    EXPECT_EQ(overlay->readPixel(12, 19), CLEAR);
    EXPECT_EQ(overlay->readPixel(21, 19), CLEAR);
    EXPECT_TRUE(near(overlay->readPixel(23, 19), {128, 128, 0, 255}));
    EXPECT_TRUE(near(overlay->readPixel(12, 10), {128, 128, 0, 255}));
}

TEST_F(RenderTextureTest, SavedWithoutAlphaIsRgbAsIfOverBlack) {
    RenderTexture* rt = RenderTexture::create(8, 4);
    rt->beginWithClear(0, 0, 0, 0);
    Sprite* top = spriteOf(solidTexture(8, 2, {255, 0, 0, 128}), {4, 3});  // upper half, half red
    top->visit();
    rt->end();
    EventCapture events;
    ASSERT_TRUE(rt->saveToFile("Image_Save_A.png", false));
    const std::string bytes = files.read("writable/Image_Save_A.png");
    EXPECT_EQ(pngColourType(bytes), 2);
    // Red at alpha 128 over black is 128 red. Dropping the alpha must leave the premultiplied
    // colour as it is, and the untouched lower rows become opaque black.
    EXPECT_TRUE(near(cairoPixel(files.writablePath() + "Image_Save_A.png", 0, 0), {128, 0, 0, 255}));
    EXPECT_EQ(cairoPixel(files.writablePath() + "Image_Save_A.png", 0, 3), Color4B(0, 0, 0, 255));
    // One save sends one event, with the plain name and not the full path.
    ASSERT_EQ(events.of("file").size(), 1u);
    EXPECT_EQ(events.of("file")[0].get("name").asString(), "Image_Save_A.png");
}

TEST_F(RenderTextureTest, SavedWithAlphaKeepsATransparentBackgroundAndReadsBackUpright) {
    RenderTexture* rt = RenderTexture::create(8, 4);
    rt->begin();
    spriteOf(solidTexture(8, 2, {0, 0, 255, 128}), {4, 3})->visit();
    rt->end();
    ASSERT_TRUE(rt->saveToFile("Image_Save_C.png", Image::Format::PNG, true));
    EXPECT_EQ(pngColourType(files.read("writable/Image_Save_C.png")), 6);
    const std::string path = files.writablePath() + "Image_Save_C.png";
    EXPECT_TRUE(near(cairoPixel(path, 3, 0), {0, 0, 128, 128}));
    EXPECT_EQ(cairoPixel(path, 3, 3), CLEAR);

    // The next statement can read it, by plain name, through the cache.
    Texture2D* read = TextureCache::getInstance()->addImage("Image_Save_C.png");
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(near(read->getPixel(3, 0), {0, 0, 128, 128}));
    EXPECT_EQ(read->getPixel(3, 3), CLEAR);

    // newImage hands the caller a reference, hence the release calls.
    Image* upright = rt->newImage();
    EXPECT_TRUE(near(upright->getPixel(3, 0), {0, 0, 128, 128}));
    upright->release();
    // With false the rows run bottom first, so the blue upper half is found in row 3 instead of
    // row 0.
    Image* glOrder = rt->newImage(false);
    EXPECT_TRUE(near(glOrder->getPixel(3, 3), {0, 0, 128, 128}));
    glOrder->release();
}

TEST_F(RenderTextureTest, AFailedSaveSaysSoAndKeepsTheOldFileWhole) {
    RenderTexture* rt = RenderTexture::create(64, 64);
    rt->begin();
    Sprite* noise =
        spriteOf(texture(64, 64,
                         [](int x, int y) {
                             return Color4B(static_cast<uint8_t>(x * 37 + y), static_cast<uint8_t>(y * 91),
                                            static_cast<uint8_t>(x ^ y), 255);
                         }),
                 {32, 32});
    noise->visit();
    rt->end();
    const std::string old = "an older picture";
    files.write("writable/Image_Save.png", old);
    {
        // The old text has 16 bytes, so the limit is 26. A PNG needs 33 bytes for its signature
        // and header chunk alone, so the write must fail whatever the picture. A save that wrote
        // straight over the old file would already have damaged it.
        FileSizeLimit limit(old.size() + 10);  // far below the new PNG
        EXPECT_FALSE(rt->saveToFile("Image_Save.png", false));
    }
    EXPECT_EQ(files.read("writable/Image_Save.png"), old);
    EXPECT_GE(logs.count({"Image_Save.png"}), 1);

    // A writable folder that is a regular file.
    files.write("not-a-folder", "x");
    // Nothing can be created beneath a regular file, so this save fails on opening, not on
    // writing.
    FileUtils::getInstance().setWritablePath(files.file("not-a-folder"));
    EXPECT_FALSE(rt->saveToFile("Image_Save.png", false));
}

TEST_F(RenderTextureTest, VisitingWithNothingBegunDrawsNothingAndSaysSo) {
    Sprite* s = spriteOf(solidTexture(2, 2, RED), {1, 1});
    s->visit();
    EXPECT_EQ(logs.count({"no render texture"}), 1);
    RenderTexture* rt = RenderTexture::create(4, 4);
    // An end without a begin is logged and leaves the picture alone. Pixel (1, 2) is where the
    // sprite above would have landed: 4 - 1 - 1 = 2.
    rt->end();
    EXPECT_EQ(logs.count({"begin was not called"}), 1);
    EXPECT_EQ(rt->readPixel(1, 2), CLEAR);
}
