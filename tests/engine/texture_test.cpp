// Pictures from files: decoding, the texture cache's purge rules, sprites'
// texture rectangles and frame animations.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/actions/Animate.h"
#include "engine/assets/DecodeWorkers.h"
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

// gtest builds a new fixture for each test, so each starts with its own sandbox of files and its
// own log capture. Members die in reverse order: the capture stops before the sandbox goes.
class TextureTest : public PictureTest {
protected:
    FileSandbox files;
    LogCapture logs;
};

// Runs the director's loop in fixed steps of a sixtieth of a second, so step(30) is half a second
// of game time however fast the test itself runs.
void step(int frames) {
    for (int i = 0; i < frames; ++i) Director::getInstance()->mainLoop(1.f / 60.f);
}

// What a test's decode hooks share with it, under one lock. The hooks hold it
// too, so that a worker still in one after a failed test finds it alive.
struct DecodeGate {
    std::mutex m;
    std::condition_variable changed;
    bool released = false;  // held decodes may go on

    template <class Done>
    void waitFor(Done done) {
        std::unique_lock<std::mutex> lock(m);
        changed.wait(lock, done);
    }
    template <class Change>
    void update(Change change) {
        {
            std::lock_guard<std::mutex> lock(m);
            change();
        }
        changed.notify_all();
    }
};

// Installs decode hooks for one test and takes them out after it, letting
// every held decode go first and then waiting for the test's second thread,
// if any: no worker stays held once the test is over, failed or not.
struct DecodeHooksScope {
    std::shared_ptr<DecodeGate> gate;
    std::thread other;
    DecodeHooksScope(std::shared_ptr<DecodeGate> g, PictureDecode::Hooks hooks) : gate(std::move(g)) {
        PictureDecode::setHooks(std::move(hooks));
    }
    void release() {
        gate->update([&] { gate->released = true; });
        if (other.joinable()) other.join();
    }
    ~DecodeHooksScope() {
        release();
        PictureDecode::setHooks({});
    }
};

}  // namespace

TEST_F(TextureTest, PngDecodesToPremultipliedPixelsTopRowFirst) {
    files.asset("pic.png", png(3, 2, [](int x, int y) {
                    // Half-transparent green shows the premultiplying: 255 * 128 / 255 = 128, so
                    // it must come back as (0, 128, 0, 128). The row below has alpha 0, so its 10,
                    // 20, 30 must vanish altogether.
                    if (y == 0) return x == 0 ? RED : Color4B(0, 255, 0, 128);
                    return Color4B(10, 20, 30, 0);
                }));
    RefPtr<Image> image(Image::create());
    ASSERT_TRUE(image->initWithImageFile("pic.png"));
    EXPECT_EQ(image->getWidth(), 3);
    EXPECT_EQ(image->getHeight(), 2);
    EXPECT_EQ(image->getPixel(0, 0), RED);
    // Compared with near() because the result of the multiplication may be rounded differently;
    // the opaque and the fully transparent pixels have exact answers.
    EXPECT_TRUE(near(image->getPixel(1, 0), {0, 128, 0, 128}));
    EXPECT_EQ(image->getPixel(2, 1), CLEAR);
}

TEST_F(TextureTest, MissingOrCorruptPicturesLogTheirNameAndGiveEmptyResults) {
    const std::string good = solidPng(4, 4, RED);
    files.asset("garbage.png", "this is not a picture");
    files.asset("truncated.png", good.substr(0, good.size() / 2));
    files.asset("empty.png", "");
    // Four ways to fail: no file, bytes that are no picture, a PNG cut in half, and a file of no
    // length. All must end the same way.
    for (const char* name : {"nowhere.png", "garbage.png", "truncated.png", "empty.png"}) {
        SCOPED_TRACE(name);
        // Cleared for each name, so the count at the end of the loop can't be met by lines left
        // from an earlier name.
        logs.clear();
        RefPtr<Image> image(Image::create());
        EXPECT_FALSE(image->initWithImageFile(name));
        EXPECT_TRUE(image->isEmpty());
        EXPECT_EQ(TextureCache::getInstance()->addImage(name), nullptr);

        // Unlike addImage(), which gives null, a sprite is still made. It has no texture and zero
        // size, so callers can place and draw it without a null check.
        Sprite* sprite = Sprite::create(name);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getContentSize(), Size::ZERO);
        EXPECT_EQ(sprite->getTexture(), nullptr);
        Canvas canvas(8, 8);
        sprite->setPosition(4, 4);
        drawTree(canvas, sprite);
        EXPECT_TRUE(inkBox(canvas).empty());
        // At least one line, not exactly one: the image, the cache and the sprite have each tried
        // this name by now.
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

// Pixels asked for while a worker is decoding them: the asking thread waits
// for that decode, it does not take the surface half filled, and then has
// exactly the picture decoded at once.
TEST_F(TextureTest, PixelsAskedForDuringAWorkerDecodeWaitForIt) {
    constexpr int kW = 37, kH = 23;  // a size no other picture has
    files.asset("held.png", png(kW, kH, [](int x, int y) {
                    return Color4B(static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 11), 60, 255);
                }));
    struct Gate : DecodeGate {
        bool held = false, waiting = false, returned = false;
        std::thread::id decoder;
        cairo_surface_t* surface = nullptr;
    };
    auto gate = std::make_shared<Gate>();
    DecodeHooksScope hooks(gate, {
                                     [gate](int w, int h) {
                                         if (w != kW || h != kH) return;
                                         gate->update([&] {
                                             gate->held = true;
                                             gate->decoder = std::this_thread::get_id();
                                         });
                                         gate->waitFor([&] { return gate->released; });
                                     },
                                     [gate](int w, int h) {
                                         if (w == kW && h == kH) gate->update([&] { gate->waiting = true; });
                                     },
                                 });

    Texture2D* texture = TextureCache::getInstance()->addImage("held.png");
    ASSERT_NE(texture, nullptr);
    Texture2D::decodePending();
    Texture2D::decodePending();  // now queued for the workers
    gate->waitFor([&] { return gate->held; });
    EXPECT_NE(gate->decoder, std::this_thread::get_id()) << "held on a worker";

    hooks.other = std::thread([gate, texture] {
        cairo_surface_t* s = texture->getSurface();
        gate->update([&] {
            gate->surface = s;
            gate->returned = true;
        });
    });
    // Either it starts waiting for the worker, and then cannot return before
    // the worker goes on, or it returns without waiting.
    gate->waitFor([&] { return gate->waiting || gate->returned; });
    EXPECT_FALSE(gate->returned) << "getSurface returned while its decode was still held";
    hooks.release();
    ASSERT_NE(gate->surface, nullptr);
    EXPECT_FALSE(texture->isDecodePending());
    RefPtr<Image> atOnce(Image::create());
    ASSERT_TRUE(atOnce->initWithImageFile("held.png"));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(texture->getPixel(x, y), atOnce->getPixel(x, y)) << x << "," << y;
}

// Pictures of one size, each its own colour, decoded side by side on every
// worker: each texture ends up with its own file's pixels, whichever thread
// decoded it and in whatever order they are asked for.
TEST_F(TextureTest, SameSizePicturesDecodedTogetherKeepTheirOwnPixels) {
    constexpr int kPictures = 24, kSide = 19;
    auto colourOf = [](int i) {
        return Color4B(static_cast<uint8_t>(40 + i * 9), static_cast<uint8_t>(250 - i * 7),
                       static_cast<uint8_t>((i * 53) % 256), 255);
    };
    auto nameOf = [](int i) { return "same" + std::to_string(i) + ".png"; };
    for (int i = 0; i < kPictures; ++i)
        files.asset(nameOf(i),
                    png(kSide, kSide, [&](int x, int) { return x == i % kSide ? WHITE : colourOf(i); }));

    // The first decodes the workers claim wait for one another, so that as
    // many run at once as there are workers.
    struct Gate : DecodeGate {
        int inside = 0;
    };
    auto gate = std::make_shared<Gate>();
    const int together = static_cast<int>(std::min<unsigned>(DecodeWorkers::shared()->count(), kPictures));
    const std::thread::id mainThread = std::this_thread::get_id();
    DecodeHooksScope hooks(gate,
                           {[gate, together, mainThread](int w, int h) {
                                if (w != kSide || h != kSide || std::this_thread::get_id() == mainThread)
                                    return;
                                gate->update([&] { ++gate->inside; });
                                gate->waitFor([&] { return gate->released || gate->inside >= together; });
                            },
                            {}});

    TextureCache* cache = TextureCache::getInstance();
    std::vector<Texture2D*> textures;
    for (int i = 0; i < kPictures; ++i) {
        textures.push_back(cache->addImage(nameOf(i)));
        ASSERT_NE(textures.back(), nullptr);
    }
    Texture2D::decodePending();
    Texture2D::decodePending();
    gate->waitFor([&] { return gate->inside >= together; });
    // Last loaded first: those still queued decode here, the rest are the workers'.
    for (int i = kPictures - 1; i >= 0; --i) {
        SCOPED_TRACE(nameOf(i));
        for (int x = 0; x < kSide; ++x)
            for (int y = 0; y < kSide; y += 6)
                ASSERT_EQ(textures[i]->getPixel(x, y), x == i % kSide ? WHITE : colourOf(i)) << x << "," << y;
    }
}

TEST_F(TextureTest, CacheReadsAFileOnceUntilItIsPurged) {
    files.asset("shot.png", solidPng(4, 4, RED));
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* first = cache->addImage("shot.png");
    ASSERT_NE(first, nullptr);
    Sprite* holder = Sprite::create("shot.png");
    // Both ways in, addImage() and Sprite::create(), must share one texture object per name.
    EXPECT_EQ(holder->getTexture(), first);

    // Rewritten under the same name: still the cached picture...
    files.asset("shot.png", solidPng(4, 4, BLUE));
    EXPECT_EQ(cache->addImage("shot.png"), first);
    // The test asks for a pixel here for the first time, after the file was rewritten. Red means
    // that a late decode must not pick up the new contents.
    EXPECT_EQ(Sprite::create("shot.png")->getTexture()->getPixel(0, 0), RED);

    // ...until the cache forgets it; the holder keeps and draws the old one.
    cache->removeAllTextures();
    // Forgetting is not destroying: the sprite's own reference keeps the red texture alive, and
    // drawing it below still works.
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
    // Held by a RefPtr so that the sprite, and through it the texture, outlives the clearing of
    // the pool below.
    RefPtr<Sprite> holder(Sprite::create("held.png"));
    Texture2D* loose = cache->addImage("loose.png");
    ASSERT_NE(loose, nullptr);
    // Drops references waiting in the autorelease pool. Without this, one of them could make the
    // loose texture look used. From the purge on, the pointer loose must not be followed.
    AutoreleasePool::getInstance().clear();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey("loose.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("held.png"), holder->getTexture());

    // Removal by key, unlike removeUnusedTextures(), takes the entry out even while a node holds
    // the texture; the node keeps its picture.
    cache->removeTextureForKey("held.png");
    EXPECT_EQ(cache->getTextureCount(), 0u);
    EXPECT_EQ(holder->getTexture()->getPixel(0, 0), RED);
}

TEST_F(TextureTest, TextureByFileTakesItsFullSizeAndTextureObjectKeepsTheRectangle) {
    files.asset("frame.png", solidPng(30, 20, RED));
    // Green fills just the top-left 30 by 20, the rectangle the sprite should keep, so any blue in
    // the drawing would mean that the rectangle moved or grew.
    files.asset("snapshot.png", png(60, 80, [](int x, int y) { return x < 30 && y < 20 ? GREEN : BLUE; }));
    Sprite* holder = Sprite::create("frame.png");
    EXPECT_EQ(holder->getContentSize(), Size(30, 20));

    // The photo holder: a new picture as an object, same rectangle.
    holder->setTexture(TextureCache::getInstance()->addImage("snapshot.png"));
    EXPECT_EQ(holder->getTextureRect(), Rect(0, 0, 30, 20));
    EXPECT_EQ(holder->getContentSize(), Size(30, 20));
    Canvas canvas(30, 20);
    // Centred at (15, 10), the 30 by 20 sprite covers the canvas exactly, so the two opposite
    // corners checked below are the rectangle's first and last pixels.
    holder->setPosition(15, 10);
    drawTree(canvas, holder);
    EXPECT_EQ(at(canvas, 0, 0), GREEN);
    EXPECT_EQ(at(canvas, 29, 19), GREEN);

    // Given a file name, setTexture() resets the rectangle to the full picture, where the overload
    // taking a texture object left it alone.
    holder->setTexture("snapshot.png");
    EXPECT_EQ(holder->getTextureRect(), Rect(0, 0, 60, 80));
    EXPECT_EQ(holder->getContentSize(), Size(60, 80));

    // A name that can't be loaded empties the sprite instead of leaving the previous picture's
    // size behind.
    holder->setTexture("gone.png");
    EXPECT_EQ(holder->getContentSize(), Size::ZERO);
}

TEST_F(TextureTest, SpriteOfARectangleDrawsThatPartOfThePicture) {
    files.asset("sheet.png", png(8, 8, [](int x, int y) { return x >= 4 && y < 4 ? GREEN : RED; }));
    // The rectangle counts from the picture's top-left corner with y downwards. The drawn box must
    // then be 0 to 3 both ways, the full canvas.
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
    // The missing picture still takes its place in the timing: three frames of 0.5 s make 1.5 s.
    EXPECT_FLOAT_EQ(animation->getDuration(), 1.5f);
    EXPECT_GE(logs.count({"missing.png"}), 1);
    tyre->runAction(Animate::create(animation));
    step(1);
    EXPECT_EQ(tyre->getContentSize(), Size(4, 4));  // frame 1 at once, its whole picture
    step(29);
    EXPECT_EQ(tyre->getContentSize(), Size(4, 4)) << "the missing frame keeps the one before";
    // Sixty steps in all, about one second, which is where the third frame takes over.
    step(30);
    EXPECT_EQ(tyre->getContentSize(), Size(8, 8));
    // A hundred steps, about 1.67 s, lie past the 1.5 s duration, so the action has finished and
    // removed itself.
    step(40);
    EXPECT_EQ(tyre->getContentSize(), Size(8, 8)) << "the last frame stays";
    EXPECT_EQ(tyre->getNumberOfRunningActions(), 0u);

    Animation* back = Animation::create({"f2.png"}, 0.1f);
    back->setRestoreOriginalFrame(true);
    tyre->runAction(Animate::create(back));
    // One frame of 0.1 s lasts six steps. Three steps are inside it, and ten more are well past
    // its end.
    step(3);
    EXPECT_EQ(tyre->getContentSize(), Size(6, 6));
    step(10);
    // The frame restored is the one showing when this action began, the 8 by 8 blue one, not the 2
    // by 2 picture the sprite was created with.
    EXPECT_EQ(tyre->getContentSize(), Size(8, 8)) << "back to the frame it had before";
}
