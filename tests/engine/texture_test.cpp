// Pictures from files: decoding, the texture cache's purge rules, sprites'
// texture rectangles and frame animations.

#include <gtest/gtest.h>

#include "engine/actions/Animate.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"
#include "engine/assets/TextureCache.h"
#include "engine/render/Canvas.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "picture_fixtures.h"
#include "support/TempDir.h"

using namespace engine;
using namespace pictures;
using testsupport::FileSandbox;
using testsupport::LogCapture;

namespace {

class TextureTest : public PictureTest {
protected:
    FileSandbox files;
    LogCapture logs;
};

void step(int frames) {
    for (int i = 0; i < frames; ++i) Director::getInstance()->mainLoop(1.f / 60.f);
}

}  // namespace

TEST_F(TextureTest, PngDecodesToPremultipliedPixelsTopRowFirst) {
    files.asset("pic.png", png(3, 2, [](int x, int y) {
                    if (y == 0) return x == 0 ? RED : Color4B(0, 255, 0, 128);
                    return Color4B(10, 20, 30, 0);
                }));
    RefPtr<Image> image(Image::create());
    ASSERT_TRUE(image->initWithImageFile("pic.png"));
    EXPECT_EQ(image->getWidth(), 3);
    EXPECT_EQ(image->getHeight(), 2);
    EXPECT_EQ(image->getPixel(0, 0), RED);
    EXPECT_TRUE(near(image->getPixel(1, 0), {0, 128, 0, 128}));
    EXPECT_EQ(image->getPixel(2, 1), CLEAR);
}

TEST_F(TextureTest, MissingOrCorruptPicturesLogTheirNameAndGiveEmptyResults) {
    const std::string good = solidPng(4, 4, RED);
    files.asset("garbage.png", "this is not a picture");
    files.asset("truncated.png", good.substr(0, good.size() / 2));
    files.asset("empty.png", "");
    for (const char* name : {"nowhere.png", "garbage.png", "truncated.png", "empty.png"}) {
        SCOPED_TRACE(name);
        logs.clear();
        RefPtr<Image> image(Image::create());
        EXPECT_FALSE(image->initWithImageFile(name));
        EXPECT_TRUE(image->isEmpty());
        EXPECT_EQ(TextureCache::getInstance()->addImage(name), nullptr);

        Sprite* sprite = Sprite::create(name);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getContentSize(), Size::ZERO);
        EXPECT_EQ(sprite->getTexture(), nullptr);
        Canvas canvas(8, 8);
        sprite->setPosition(4, 4);
        drawTree(canvas, sprite);
        EXPECT_TRUE(inkBox(canvas).empty());
        EXPECT_GE(logs.count({name}), 1);
    }
}

// The decoration asks for its dot picture 143 times: a missing or damaged
// one is named once, not once per dot, and each file on its own.
TEST_F(TextureTest, APictureThatCannotBeLoadedIsNamedOncePerFile) {
    const std::string good = solidPng(4, 4, RED);
    files.asset("Dot_Garbage.png", "this is not a picture");
    files.asset("Dot_Cut.png", good.substr(0, 20));
    files.asset("Dot_Empty.png", "");
    for (const char* name : {"Dot_Missing.png", "Dot_Garbage.png", "Dot_Cut.png", "Dot_Empty.png"}) {
        SCOPED_TRACE(name);
        for (int dot = 0; dot < 143; ++dot) {
            Sprite* sprite = Sprite::create(name);
            ASSERT_NE(sprite, nullptr);
            EXPECT_EQ(sprite->getTexture(), nullptr);
        }
        EXPECT_EQ(logs.count({name}), 1);
    }
    // Once the folders are looked at afresh, a refused file is news again.
    FileUtils::getInstance().purgeCachedEntries();
    Sprite::create("Dot_Garbage.png");
    EXPECT_EQ(logs.count({"Dot_Garbage.png"}), 2);
    // Written afterwards, the picture loads like any other.
    files.asset("Dot_Missing.png", good);
    EXPECT_NE(TextureCache::getInstance()->addImage("Dot_Missing.png"), nullptr);
    TextureCache::getInstance()->removeAllTextures();
}

// A texture from a file learns its size from the header; its pixels decode
// on the workers once drawing starts them, or on the spot when needed before.
// Either way they must be exactly those of the picture decoded at once, and a
// picture whose data is damaged past its header keeps its size, draws
// nothing and is named in the log once, when its pixels are first needed,
// never earlier (the workers' timing must not show in the log).
TEST_F(TextureTest, PicturesDecodeWhenFirstNeededWithTheSamePixels) {
    auto paint = [](int x, int y) {
        return Color4B(static_cast<uint8_t>(x * 9), static_cast<uint8_t>(y * 7), 200,
                       static_cast<uint8_t>((x * 31 + y * 17) % 256));
    };
    for (int i = 0; i < 6; ++i)
        files.asset(std::string("p").append(std::to_string(i)).append(".png"), png(20 + i, 13, paint));
    std::string damaged = png(20, 13, paint);
    const size_t idat = damaged.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    for (size_t k = idat + 6; k < damaged.size() - 16; ++k) damaged[k] = static_cast<char>(0x5a);
    files.asset("damaged.png", damaged);

    TextureCache* cache = TextureCache::getInstance();
    std::vector<Texture2D*> textures;
    for (int i = 0; i < 6; ++i) {
        Texture2D* t = cache->addImage(std::string("p").append(std::to_string(i)).append(".png"));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getPixelsWide(), 20 + i);
        EXPECT_EQ(t->getPixelsHigh(), 13);
        EXPECT_TRUE(t->isDecodePending());
        textures.push_back(t);
    }
    Texture2D* broken = cache->addImage("damaged.png");
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->getContentSize(), Size(20, 13));

    // The first texture asked for its pixels decodes alone, before any start.
    (void)textures[0]->getPixel(3, 4);
    EXPECT_FALSE(textures[0]->isDecodePending());
    EXPECT_TRUE(textures[1]->isDecodePending());
    Texture2D::decodePending();
    EXPECT_TRUE(textures[1]->isDecodePending()) << "started, but its pixels are taken only when needed";
    EXPECT_TRUE(broken->isDecodePending());
    EXPECT_FALSE(logs.count({"damaged.png"}));
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        RefPtr<Image> image(Image::create());
        ASSERT_TRUE(image->initWithImageFile(std::string("p").append(std::to_string(i)).append(".png")));
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 20 + i; ++x) ASSERT_EQ(textures[i]->getPixel(x, y), image->getPixel(x, y));
        EXPECT_FALSE(textures[i]->isDecodePending());
    }
    EXPECT_FALSE(logs.count({"damaged.png"}));
    EXPECT_EQ(broken->getSurface(), nullptr);
    EXPECT_FALSE(broken->isDecodePending());
    EXPECT_EQ(logs.count({"damaged.png"}), 1);
    Sprite* sprite = Sprite::create("damaged.png");
    EXPECT_EQ(sprite->getContentSize(), Size(20, 13));
    Canvas canvas(32, 32);
    sprite->setPosition(16, 16);
    drawTree(canvas, sprite);
    EXPECT_TRUE(inkBox(canvas).empty());
    EXPECT_EQ(logs.count({"damaged.png"}), 1) << "logged once, however often it is drawn";
}

// Drawing waits only for the pictures it draws: a started texture that is
// not drawn keeps decoding on its own, whether it is hidden or not on screen.
TEST_F(TextureTest, DrawingTakesThePixelsOfWhatItDrawsOnly) {
    files.asset("shown.png", solidPng(4, 4, RED));
    files.asset("hidden.png", solidPng(4, 4, BLUE));
    Node* root = Node::create();
    Sprite* shown = Sprite::create("shown.png");
    Sprite* hidden = Sprite::create("hidden.png");
    shown->setPosition(4, 4);
    hidden->setPosition(4, 4);
    hidden->setVisible(false);
    root->addChild(shown);
    root->addChild(hidden);
    Canvas canvas(8, 8);
    Texture2D::decodePending();
    drawTree(canvas, root);
    EXPECT_EQ(at(canvas, 4, 4), RED);
    EXPECT_FALSE(shown->getTexture()->isDecodePending());
    EXPECT_TRUE(hidden->getTexture()->isDecodePending());

    hidden->setVisible(true);
    drawTree(canvas, root);
    EXPECT_EQ(at(canvas, 4, 4), BLUE);
}

// A texture may die while a worker decodes it (a purged cache, a scene left
// before its first draw): the worker finishes with the job alone, and a
// texture a node holds survives the purge and draws its picture.
TEST_F(TextureTest, PurgingTexturesWhoseDecodesAreUnderWayKeepsTheHeldOnes) {
    for (int i = 0; i < 24; ++i) files.asset("big" + std::to_string(i) + ".png", solidPng(256, 256, GREEN));
    files.asset("held.png", solidPng(8, 8, RED));
    TextureCache* cache = TextureCache::getInstance();
    for (int i = 0; i < 24; ++i) ASSERT_NE(cache->addImage("big" + std::to_string(i) + ".png"), nullptr);
    RefPtr<Sprite> holder(Sprite::create("held.png"));
    AutoreleasePool::getInstance().clear();
    // Two frames drawn: what was loaded before the first starts with the second.
    Texture2D::decodePending();
    Texture2D::decodePending();
    cache->removeAllTextures();
    EXPECT_EQ(cache->getTextureCount(), 0u);
    Canvas canvas(8, 8);
    holder->setPosition(4, 4);
    drawTree(canvas, holder.get());
    EXPECT_EQ(at(canvas, 4, 4), RED);
    // Loaded again after the purge: read and decoded afresh.
    Texture2D* again = cache->addImage("big3.png");
    ASSERT_NE(again, nullptr);
    Texture2D::finishPendingDecodes();
    EXPECT_EQ(again->getPixel(100, 100), GREEN);
}

TEST_F(TextureTest, CacheReadsAFileOnceUntilItIsPurged) {
    files.asset("shot.png", solidPng(4, 4, RED));
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* first = cache->addImage("shot.png");
    ASSERT_NE(first, nullptr);
    Sprite* holder = Sprite::create("shot.png");
    EXPECT_EQ(holder->getTexture(), first);

    // Rewritten under the same name: still the cached picture...
    files.asset("shot.png", solidPng(4, 4, BLUE));
    EXPECT_EQ(cache->addImage("shot.png"), first);
    EXPECT_EQ(Sprite::create("shot.png")->getTexture()->getPixel(0, 0), RED);

    // ...until the cache forgets it; the holder keeps and draws the old one.
    cache->removeAllTextures();
    EXPECT_EQ(cache->getTextureForKey("shot.png"), nullptr);
    Canvas canvas(8, 8);
    holder->setPosition(4, 4);
    drawTree(canvas, holder);
    EXPECT_EQ(at(canvas, 4, 4), RED);
    Texture2D* fresh = cache->addImage("shot.png");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getPixel(0, 0), BLUE);
    EXPECT_EQ(holder->getTexture()->getPixel(0, 0), RED);
}

TEST_F(TextureTest, RemovingUnusedTexturesKeepsThoseANodeHolds) {
    files.asset("held.png", solidPng(2, 2, RED));
    files.asset("loose.png", solidPng(2, 2, BLUE));
    TextureCache* cache = TextureCache::getInstance();
    RefPtr<Sprite> holder(Sprite::create("held.png"));
    Texture2D* loose = cache->addImage("loose.png");
    ASSERT_NE(loose, nullptr);
    AutoreleasePool::getInstance().clear();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey("loose.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("held.png"), holder->getTexture());

    cache->removeTextureForKey("held.png");
    EXPECT_EQ(cache->getTextureCount(), 0u);
    EXPECT_EQ(holder->getTexture()->getPixel(0, 0), RED);
}

TEST_F(TextureTest, TextureByFileTakesItsFullSizeAndTextureObjectKeepsTheRectangle) {
    files.asset("frame.png", solidPng(30, 20, RED));
    files.asset("snapshot.png", png(60, 80, [](int x, int y) { return x < 30 && y < 20 ? GREEN : BLUE; }));
    Sprite* holder = Sprite::create("frame.png");
    EXPECT_EQ(holder->getContentSize(), Size(30, 20));

    // The photo holder: a new picture as an object, same rectangle.
    holder->setTexture(TextureCache::getInstance()->addImage("snapshot.png"));
    EXPECT_EQ(holder->getTextureRect(), Rect(0, 0, 30, 20));
    EXPECT_EQ(holder->getContentSize(), Size(30, 20));
    Canvas canvas(30, 20);
    holder->setPosition(15, 10);
    drawTree(canvas, holder);
    EXPECT_EQ(at(canvas, 0, 0), GREEN);
    EXPECT_EQ(at(canvas, 29, 19), GREEN);

    holder->setTexture("snapshot.png");
    EXPECT_EQ(holder->getTextureRect(), Rect(0, 0, 60, 80));
    EXPECT_EQ(holder->getContentSize(), Size(60, 80));

    holder->setTexture("gone.png");
    EXPECT_EQ(holder->getContentSize(), Size::ZERO);
}

TEST_F(TextureTest, SpriteOfARectangleDrawsThatPartOfThePicture) {
    files.asset("sheet.png", png(8, 8, [](int x, int y) { return x >= 4 && y < 4 ? GREEN : RED; }));
    Sprite* s = Sprite::create("sheet.png", Rect(4, 0, 4, 4));  // the top-right quarter
    EXPECT_EQ(s->getContentSize(), Size(4, 4));
    Canvas canvas(4, 4);
    s->setPosition(2, 2);
    drawTree(canvas, s);
    EXPECT_TRUE(boxIs(inkBox(canvas, [](Color4B c) { return c == GREEN; }), 0, 0, 3, 3));
}

TEST_F(TextureTest, AnimateShowsEachFrameInTurnAndCanRestoreTheOriginal) {
    files.asset("rest.png", solidPng(2, 2, WHITE));
    files.asset("f1.png", solidPng(4, 4, RED));
    files.asset("f2.png", solidPng(6, 6, GREEN));
    files.asset("f3.png", solidPng(8, 8, BLUE));
    Scene* scene = Scene::create();
    Sprite* tyre = Sprite::create("rest.png");
    scene->addChild(tyre);
    Director::getInstance()->runWithScene(scene);

    Animation* animation = Animation::create({"f1.png", "missing.png", "f3.png"}, 0.5f);
    EXPECT_FLOAT_EQ(animation->getDuration(), 1.5f);
    EXPECT_GE(logs.count({"missing.png"}), 1);
    tyre->runAction(Animate::create(animation));
    step(1);
    EXPECT_EQ(tyre->getContentSize(), Size(4, 4));  // frame 1 at once, its whole picture
    step(29);
    EXPECT_EQ(tyre->getContentSize(), Size(4, 4)) << "the missing frame keeps the one before";
    step(30);
    EXPECT_EQ(tyre->getContentSize(), Size(8, 8));
    step(40);
    EXPECT_EQ(tyre->getContentSize(), Size(8, 8)) << "the last frame stays";
    EXPECT_EQ(tyre->getNumberOfRunningActions(), 0u);

    Animation* back = Animation::create({"f2.png"}, 0.1f);
    back->setRestoreOriginalFrame(true);
    tyre->runAction(Animate::create(back));
    step(3);
    EXPECT_EQ(tyre->getContentSize(), Size(6, 6));
    step(10);
    EXPECT_EQ(tyre->getContentSize(), Size(8, 8)) << "back to the frame it had before";
}
