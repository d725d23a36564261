// The software renderer: where sprites land, how opacity, tint, rotation,
// flips and blend functions change pixels, progress bars and screenshots.

#include <gtest/gtest.h>

#include "engine/actions/ProgressActions.h"
#include "engine/render/Canvas.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneSnapshot.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionScene.h"
#include "engine/sched/Director.h"
#include "picture_fixtures.h"

using namespace engine;
using namespace pictures;

namespace {

// Adds nothing to the fixture but a suite name; the resets before and after each test keep a scene
// run by one test out of the next.
class RenderTest : public PictureTest {};

// The position is where the sprite's anchor goes. Unless a test moves the anchor, that is the
// centre, and the expected boxes below count on it.
Sprite* spriteOf(const RefPtr<Texture2D>& t, Vec2 pos) {
    Sprite* s = Sprite::createWithTexture(t.get());
    s->setPosition(pos);
    return s;
}

}  // namespace

TEST_F(RenderTest, OpaqueSpriteCoversExactlyItsBoxWithYUp) {
    auto red = solidTexture(4, 4, RED);
    Canvas canvas(20, 20);
    // Centred on (5, 14): canvas points x 3..6, y 12..15, near the top.
    drawTree(canvas, spriteOf(red, {5, 14}));
    EXPECT_EQ(at(canvas, 3, 12), RED);
    EXPECT_EQ(at(canvas, 6, 15), RED);
    // The next four points each lie one pixel outside the box: left, right, below and above.
    EXPECT_EQ(at(canvas, 2, 12), CLEAR);
    EXPECT_EQ(at(canvas, 7, 15), CLEAR);
    EXPECT_EQ(at(canvas, 3, 11), CLEAR);
    EXPECT_EQ(at(canvas, 3, 16), CLEAR);
    // Stored top row first: canvas y 15 is pixel row 4.
    EXPECT_EQ(canvas.pixel(3, 4), RED);
}

TEST_F(RenderTest, OpacityAndTintMultiplyThePremultipliedColour) {
    struct Case {
        const char* name;
        Color4B texel;
        uint8_t opacity;
        Color3B tint;
        Color4B expected;
    };
    // The last case starts from a texel stored as 128 in all four channels; the red tint keeps red
    // and removes green and blue, but alpha is not tinted. Opacity scales alpha too: 51 leaves 51
    // in both blue and alpha.
    const Case cases[] = {
        {"half opacity", RED, 128, Color3B::WHITE, {128, 0, 0, 128}},
        {"tint", WHITE, 255, {255, 128, 0}, {255, 128, 0, 255}},
        {"tint and opacity", WHITE, 51, {0, 0, 255}, {0, 0, 51, 51}},
        {"tint of a half-transparent texel", {255, 255, 255, 128}, 255, {255, 0, 0}, {128, 0, 0, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto tex = solidTexture(4, 4, c.texel);
        Canvas canvas(8, 8);
        Sprite* s = spriteOf(tex, {4, 4});
        s->setOpacity(c.opacity);
        s->setColor(c.tint);
        drawTree(canvas, s);
        // The default tolerance of 1 allows for rounding in the multiplications.
        EXPECT_TRUE(near(at(canvas, 4, 4), c.expected));
    }
}

TEST_F(RenderTest, RotationIsClockwiseAndFlipsMirrorThePicture) {
    // 8 x 2 bar, red on its left half, blue on its right.
    auto bar = texture(8, 2, [](int x, int) { return x < 4 ? RED : BLUE; });
    {
        Canvas canvas(20, 20);
        Sprite* s = spriteOf(bar, {10, 10});
        s->setRotation(90.f);  // the left end goes to the top
        drawTree(canvas, s);
        // Unturned, the bar would cover x 6..13 and y 9..10. A quarter turn about its centre swaps
        // the two ranges.
        EXPECT_TRUE(boxIs(inkBox(canvas), 9, 6, 10, 13));
        EXPECT_TRUE(near(at(canvas, 9, 13), RED));
        EXPECT_TRUE(near(at(canvas, 9, 6), BLUE));
    }
    {
        Canvas canvas(20, 20);
        Sprite* s = spriteOf(bar, {10, 10});
        // The flip mirrors the picture inside its box: the sprite still covers x 6..13, with the
        // colours changed over.
        s->setFlippedX(true);
        drawTree(canvas, s);
        EXPECT_EQ(at(canvas, 6, 10), BLUE);
        EXPECT_EQ(at(canvas, 13, 10), RED);
    }
    {
        auto column = texture(2, 8, [](int, int y) { return y < 4 ? RED : BLUE; });  // red on top
        Canvas canvas(20, 20);
        Sprite* s = spriteOf(column, {10, 10});
        s->setFlippedY(true);
        drawTree(canvas, s);
        // The column covers y 6..13, so these are its top and bottom pixels.
        EXPECT_EQ(at(canvas, 10, 13), BLUE);
        EXPECT_EQ(at(canvas, 10, 6), RED);
    }
}

TEST_F(RenderTest, ScaledSpriteKeepsItsAnchorAndBoundingBox) {
    auto red = solidTexture(4, 4, RED);
    Canvas canvas(40, 40);
    Sprite* s = spriteOf(red, {20, 20});
    // With the anchor in the bottom-left corner, (20, 20) stays fixed and the sprite grows right
    // only: 4 * 2.5 = 10 pixels, x 20..29, while y keeps its four rows.
    s->setAnchorPoint({0.f, 0.f});
    s->setScale(2.5f, 1.f);
    drawTree(canvas, s);
    EXPECT_TRUE(boxIs(inkBox(canvas), 20, 20, 29, 23));
}

// Each pair computed as the GL blend equation does on premultiplied colour:
// dst = src * F_src + dst * F_dst, per channel, alpha included.
TEST_F(RenderTest, BlendFunctionsFollowTheGlEquation) {
    using B = BlendFunc;
    struct Case {
        const char* name;
        BlendFunc blend;
        Color4B source;       // straight texel colour
        Color4F destination;  // straight canvas colour
        Color4B expected;     // premultiplied result
    };
    // Texels are premultiplied before blending, so half blue enters as (0, 0, 128, 128). Normal
    // blending adds red 255 * 127 / 255 = 127. SRC_ALPHA multiplies by alpha a second time, 128 *
    // 128 / 255 = 64, and 200 + 100 stops at 255. An eraser keeps only a share of the canvas: a
    // half stamp on half leaves 128 * 127 / 255, about 64.
    const Case cases[] = {
        {"normal", B::ALPHA_PREMULTIPLIED, {0, 0, 255, 128}, {1, 0, 0, 1}, {127, 0, 128, 255}},
        {"additive doubles the alpha",
         {B::SRC_ALPHA, B::ONE},
         {0, 0, 255, 128},
         {100 / 255.f, 0, 0, 1},
         {100, 0, 64, 255}},
        {"plain add", {B::ONE, B::ONE}, {0, 200, 0, 255}, {0, 100 / 255.f, 0, 1}, {0, 255, 0, 255}},
        {"eraser, opaque stamp on opaque", {B::ZERO, B::ONE_MINUS_SRC_ALPHA}, RED, {0, 0, 1, 1}, CLEAR},
        {"eraser, half stamp on opaque",
         {B::ZERO, B::ONE_MINUS_SRC_ALPHA},
         {255, 0, 0, 128},
         {0, 0, 1, 1},
         {0, 0, 127, 127}},
        {"eraser, opaque stamp on half", {B::ZERO, B::ONE_MINUS_SRC_ALPHA}, RED, {0, 0, 1, 0.5f}, CLEAR},
        {"eraser, half stamp on half",
         {B::ZERO, B::ONE_MINUS_SRC_ALPHA},
         {255, 0, 0, 128},
         {0, 0, 1, 128 / 255.f},
         {0, 0, 64, 64}},
        {"dst-alpha eraser on opaque",
         {B::ZERO, B::ONE_MINUS_DST_ALPHA},
         {255, 0, 0, 128},
         {0, 0, 1, 1},
         CLEAR},
        {"dst-alpha eraser on half",
         {B::ZERO, B::ONE_MINUS_DST_ALPHA},
         RED,
         {0, 0, 1, 128 / 255.f},
         {0, 0, 64, 64}},
        {"dst-alpha eraser ignores the stamp's own alpha",
         {B::ZERO, B::ONE_MINUS_DST_ALPHA},
         CLEAR,
         {0, 0, 1, 1},
         CLEAR},
        {"straight alpha", B::ALPHA_NON_PREMULTIPLIED, {255, 0, 0, 128}, {0, 0, 1, 1}, {64, 0, 127, 191}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto tex = solidTexture(4, 4, c.source);
        Canvas canvas(8, 8);
        // The colour is given straight and stored premultiplied, so blue 1 at half alpha becomes
        // blue 128 on the canvas.
        canvas.clear(c.destination);
        // The sprite covers 2..5 both ways, so this corner is outside it. It is read before
        // drawing because its value differs from case to case.
        const Color4B untouched = at(canvas, 0, 0);
        Sprite* s = spriteOf(tex, {4, 4});
        s->setBlendFunc(c.blend);
        drawTree(canvas, s);
        EXPECT_TRUE(near(at(canvas, 4, 4), c.expected));
        EXPECT_EQ(at(canvas, 0, 0), untouched) << "a pixel outside the quad changed";
    }
}

TEST_F(RenderTest, RotatedEraserClearsItsWholeQuadAndNothingElse) {
    auto stamp = solidTexture(10, 10, WHITE);
    Canvas canvas(40, 40);
    canvas.clear(Color4F(0, 1, 0, 1));
    Sprite* s = spriteOf(stamp, {20, 20});
    s->setRotation(45.f);
    s->setBlendFunc({BlendFunc::ZERO, BlendFunc::ONE_MINUS_SRC_ALPHA});
    drawTree(canvas, s);
    EXPECT_EQ(at(canvas, 20, 20), CLEAR);
    // The centre of this pixel is 0.5 across and 6.5 up from the diamond's centre. The two add up
    // to 7.0, just under the reach.
    EXPECT_EQ(at(canvas, 20, 26), CLEAR);  // inside the diamond's top corner (reach 7.07)
    // Here the offsets are 5.5 and 5.5, 11 together, well past the edge, although the box around
    // the diamond reaches to about 27.
    EXPECT_EQ(at(canvas, 25, 25), GREEN);  // outside the diamond, inside its box
    EXPECT_EQ(at(canvas, 20, 29), GREEN);
}

TEST_F(RenderTest, TreeDrawsChildrenBelowZeroFirstAndHonoursCascadedOpacity) {
    auto red = solidTexture(6, 6, RED);
    auto blue = solidTexture(6, 6, BLUE);
    auto green = solidTexture(2, 2, GREEN);
    Canvas canvas(12, 12);
    Sprite* parent = spriteOf(red, {6, 6});
    Sprite* under = spriteOf(blue, {3, 3});
    Sprite* over = spriteOf(green, {3, 3});
    // The children are added in the opposite order to their z values, so only sorting by z can
    // give the expected picture.
    parent->addChild(over, 1);
    parent->addChild(under, -1);
    drawTree(canvas, parent);
    // Child space: the parent's (3, 3) is the canvas's (6, 6).
    EXPECT_EQ(at(canvas, 3, 3), RED);  // the blue child lies under its parent
    // Parent and blue child cover the same box, 3..8 both ways, so blue would show at either
    // corner if it were drawn later. Green covers just 5..6.
    EXPECT_EQ(at(canvas, 8, 8), RED);
    EXPECT_EQ(at(canvas, 5, 5), GREEN);
    EXPECT_EQ(at(canvas, 6, 6), GREEN);

    // A fresh canvas, because half-transparent drawing over the first result would mix with it.
    Canvas faded(12, 12);
    // Without cascading, the parent's opacity would not reach the children, and green would stay
    // opaque.
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    // Premultiplied, the steps at (6, 6) are (0, 0, 128, 128), then (128, 0, 64, 192) with red
    // over it, then (64, 128, 32, 224) with green on top. The check allows 2 because rounding adds
    // up over three layers.
    drawTree(faded, parent);
    // Each at half: blue, then red over it, then green over both.
    EXPECT_TRUE(near(at(faded, 6, 6), {64, 128, 32, 224}, 2));
}

TEST_F(RenderTest, BarProgressShowsThePartOfItsSpriteTheMidpointAndRateSay) {
    // Red is twice the column number, so a pixel's colour tells which column of the picture it
    // came from. The largest value, 198, fits in a byte.
    auto strip = texture(100, 10, [](int x, int) { return Color4B(static_cast<uint8_t>(x * 2), 0, 0, 255); });
    struct Case {
        Vec2 midpoint, rate;
        float percent;
        int minX, maxX, minY, maxY;  // ink box on the canvas, -1 for none
    };
    // The midpoint is the side the bar grows from and the rate the axis it grows along. 37 percent
    // from the left shows columns 0..36, and from the right 63..99; 50 percent upwards shows rows
    // 0..4. 150 percent is drawn as 100.
    const Case cases[] = {
        {{0, 0}, {1, 0}, 0.f, -1, -1, -1, -1}, {{0, 0}, {1, 0}, 37.f, 0, 36, 0, 9},
        {{0, 0}, {1, 0}, 100.f, 0, 99, 0, 9},  {{1, 0}, {1, 0}, 37.f, 63, 99, 0, 9},
        {{0, 0}, {0, 1}, 50.f, 0, 99, 0, 4},   {{0, 0}, {1, 0}, 150.f, 0, 99, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "midpoint " << c.midpoint.x << "," << c.midpoint.y << " rate "
                                        << c.rate.x << "," << c.rate.y << " at " << c.percent);
        Sprite* sprite = Sprite::createWithTexture(strip.get());
        ProgressTimer* bar = ProgressTimer::create(sprite);
        bar->setType(ProgressTimer::Type::BAR);
        bar->setMidpoint(c.midpoint);
        bar->setBarChangeRate(c.rate);
        bar->setPercentage(c.percent);
        // This puts the bar's bottom-left corner on the canvas origin, so canvas x equals the
        // picture's column.
        bar->setAnchorPoint({0, 0});
        Canvas canvas(100, 10);
        drawTree(canvas, bar);
        // Ink is judged by alpha, so column 0 counts although its colour is black.
        const InkBox box = inkBox(canvas);
        if (c.minX < 0)
            EXPECT_TRUE(box.empty());
        else
            EXPECT_TRUE(boxIs(box, c.minX, c.minY, c.maxX, c.maxY));
        if (!box.empty()) {
            // The shown part is the picture's own part, not a squeezed copy.
            EXPECT_TRUE(near(at(canvas, box.minX, 0), {static_cast<uint8_t>(box.minX * 2), 0, 0, 255}));
            EXPECT_TRUE(near(at(canvas, box.maxX, 0), {static_cast<uint8_t>(box.maxX * 2), 0, 0, 255}));
        }
    }
}

TEST_F(RenderTest, ProgressActionsMoveThePercentageAndLandOnTheTarget) {
    ProgressTimer* bar = ProgressTimer::create(Sprite::createWithTexture(solidTexture(10, 2, RED).get()));
    bar->setType(ProgressTimer::Type::BAR);
    bar->setPercentage(20.f);
    Scene* scene = Scene::create();
    scene->addChild(bar);
    // The actions are moved on by mainLoop, so the bar is placed in the running scene before any
    // is started.
    Director::getInstance()->runWithScene(scene);
    bar->runAction(ProgressTo::create(1.f, 33.f));
    for (int i = 0; i < 30; ++i) Director::getInstance()->mainLoop(1.f / 60.f);
    // Half of the way from 20 to 33 is 26.5. One frame moves 13 / 60, about 0.22, so the tolerance
    // allows for being one frame off.
    EXPECT_NEAR(bar->getPercentage(), 26.5f, 0.3f);
    for (int i = 0; i < 30; ++i) Director::getInstance()->mainLoop(1.f / 60.f);
    // The end value must be exact, not merely close, so that a finished bar holds its target.
    EXPECT_EQ(bar->getPercentage(), 33.f);

    bar->runAction(ProgressFromTo::create(0.5f, 90.f, 10.f));
    Director::getInstance()->mainLoop(1.f / 60.f);
    // The action starts from its own 90 and not from the 33 the bar stood at. One frame takes off
    // at most 80 / 30, about 2.7.
    EXPECT_GT(bar->getPercentage(), 80.f);
    for (int i = 0; i < 30; ++i) Director::getInstance()->mainLoop(1.f / 60.f);
    EXPECT_EQ(bar->getPercentage(), 10.f);
}

TEST_F(RenderTest, RadialProgressSweepsClockwiseFromTwelve) {
    ProgressTimer* dial = ProgressTimer::create(Sprite::createWithTexture(solidTexture(20, 20, RED).get()));
    dial->setType(ProgressTimer::Type::RADIAL);
    // A quarter of the sweep from twelve o'clock fills the top-right quarter. The clear points
    // tell the mistakes apart: ink at top left would mean the wrong direction, and at bottom right
    // too long a sweep.
    dial->setPercentage(25.f);
    dial->setAnchorPoint({0, 0});
    Canvas canvas(20, 20);
    drawTree(canvas, dial);
    EXPECT_TRUE(near(at(canvas, 15, 15), RED));  // top-right quarter
    EXPECT_EQ(at(canvas, 4, 15), CLEAR);
    EXPECT_EQ(at(canvas, 15, 4), CLEAR);
    EXPECT_EQ(at(canvas, 4, 4), CLEAR);
}

TEST_F(RenderTest, ScreenshotOfATransitionShowsBothScenes) {
    auto red = solidTexture(10, 10, RED);
    auto blue = solidTexture(10, 10, BLUE);
    Scene* out = Scene::create();
    out->addChild(spriteOf(red, {10, 10}));
    Scene* in = Scene::create();
    in->addChild(spriteOf(blue, {30, 10}));
    Director::getInstance()->runWithScene(out);
    Director::getInstance()->replaceScene(TransitionScene::create(1.f, in));
    // One short frame makes the transition the running scene and leaves it far from its one-second
    // end.
    Director::getInstance()->mainLoop(1.f / 60.f);
    // Makes sure that the picture is taken of the transition itself, not of one of its two scenes.
    ASSERT_NE(dynamic_cast<TransitionScene*>(Director::getInstance()->getRunningScene()), nullptr);

    // The squares cover x 5..14 and 25..34, so x 20 falls in the gap. Both are centred on half the
    // height, so row 10 hits them whichever way rows are counted.
    RefPtr<Image> shot = renderSceneToImage(Director::getInstance()->getRunningScene(), Size(40, 20));
    ASSERT_EQ(shot->getWidth(), 40);
    ASSERT_EQ(shot->getHeight(), 20);
    EXPECT_EQ(shot->getPixel(10, 10), RED);
    EXPECT_EQ(shot->getPixel(30, 10), BLUE);
    EXPECT_EQ(shot->getPixel(20, 10), Color4B(0, 0, 0, 255)) << "the screen's black background";
}

// The straight paths of the renderer (pixel-aligned quads read a texel row
// per pixel row, bilinear quads eight pixels at a time with AVX2 and two
// without, for the normal blend, the additive one and the two erasers) must
// give the bytes of its general per-pixel path, which a clip polygon forces;
// every width from one to nine texels, at scales from 0.45 to 2.3, covers the
// runs of whole groups, their tails and the texture's edges.
TEST_F(RenderTest, StraightPathsGiveTheGeneralPathsBytes) {
    // Alpha moves by 61 per column and 29 per row, wrapping at 256, so neighbouring texels differ
    // and reading the wrong one shows in the result.
    auto picture = texture(9, 5, [](int x, int y) {
        const uint8_t a = static_cast<uint8_t>((x * 61 + y * 29) % 256);
        return Color4B(static_cast<uint8_t>(a * x / 9), static_cast<uint8_t>(a * y / 5), a / 2, a);
    });
    // Clear on its left, where an eraser has nothing left to erase.
    auto backdrop = texture(24, 16, [](int x, int y) {
        if (x < 6) return Color4B(0, 0, 0, 0);
        return Color4B(static_cast<uint8_t>(x * 10), static_cast<uint8_t>(y * 15), 90, 255);
    });
    struct Case {
        const char* name;
        AffineTransform transform;
        Color4F color;
    };
    AffineTransform moved;
    moved.tx = 3, moved.ty = 4;
    AffineTransform scaled = moved;
    scaled.a = 1.37f, scaled.d = 0.81f;
    AffineTransform turned = moved;
    turned.a = 0.8f, turned.b = 0.6f, turned.c = -0.6f, turned.d = 0.8f, turned.tx = 8;
    // Runs of many pixels per row (whole groups and every remainder), steps
    // going backwards, and several pixels per texel or texels per pixel.
    AffineTransform flipped;
    // The offset keeps the mirrored quad on the 24-pixel canvas: at nine texels it runs from 23
    // down to 23 - 9 * 2.3 = 2.3.
    flipped.a = -2.3f, flipped.d = 1.7f, flipped.tx = 23, flipped.ty = 2;
    AffineTransform magnifiedAndTurned;  // 200 degrees, x 2.1
    magnifiedAndTurned.a = -1.973f, magnifiedAndTurned.b = -0.718f;
    magnifiedAndTurned.c = 0.718f, magnifiedAndTurned.d = -1.973f;
    magnifiedAndTurned.tx = 19, magnifiedAndTurned.ty = 15;
    AffineTransform shrunkAndTurned;  // 150 degrees, x 0.45
    shrunkAndTurned.a = -0.39f, shrunkAndTurned.b = 0.225f, shrunkAndTurned.c = -0.225f,
    shrunkAndTurned.d = -0.39f;
    shrunkAndTurned.tx = 14, shrunkAndTurned.ty = 9;
    const Case cases[] = {
        {"aligned", moved, Color4F(1, 1, 1, 1)},
        {"aligned and tinted", moved, Color4F(1.f, 0.5f, 0.25f, 0.7f)},
        {"scaled and tinted", scaled, Color4F(0.3f, 1.f, 0.6f, 0.9f)},
        {"turned", turned, Color4F(1, 1, 1, 1)},
        {"flipped and magnified", flipped, Color4F(0.8f, 0.9f, 1.f, 1.f)},
        {"magnified and turned", magnifiedAndTurned, Color4F(1.f, 0.7f, 0.7f, 0.85f)},
        {"shrunk and turned", shrunkAndTurned, Color4F(1, 1, 1, 1)},
    };
    using B = BlendFunc;
    const BlendFunc blends[] = {B::ALPHA_PREMULTIPLIED,
                                {B::ONE, B::ONE},
                                {B::ZERO, B::ONE_MINUS_SRC_ALPHA},
                                {B::ZERO, B::ONE_MINUS_DST_ALPHA}};
    Renderer* renderer = Director::getInstance()->getRenderer();
    // Both wide paths: eight pixels at a time where the processor has AVX2,
    // two at a time where it has not.
    struct Avx2Allowed {
        // The switch is shared by all renderers, so it is set back on leaving the test by whatever
        // route; later tests would otherwise run without AVX2.
        ~Avx2Allowed() { Renderer::allowAvx2(true); }
    } restore;
    for (bool avx2 : {true, false})
        for (const Case& c : cases)
            for (const BlendFunc& blend : blends)
                for (int width = 1; width <= 9; ++width) {
                    Renderer::allowAvx2(avx2);
                    SCOPED_TRACE(std::string(c.name) + ", blend " + std::to_string(blend.src) + "/" +
                                 std::to_string(blend.dst) + ", width " + std::to_string(width) +
                                 (avx2 ? "" : ", without AVX2"));
                    TextureQuad quad;
                    quad.texture = picture.get();
                    // Takes the rightmost `width` columns, so every quad ends at the texture's
                    // right edge; width 1 reads column 8 alone.
                    quad.rect = Rect(9 - width, 0, width, 5);
                    quad.transform = c.transform;
                    quad.color = c.color;
                    quad.blend = blend;
                    // One unit larger on each side than the widest quad, 9 x 5, so the polygon
                    // cuts nothing away and its presence is the only difference between the two
                    // drawings.
                    const std::vector<Vec2> everything = {{-1, -1}, {10, -1}, {10, 6}, {-1, 6}};
                    std::vector<Color4B> drawn[2];
                    // Round 0 draws without a clip and round 1 with it. Each gets a new canvas and
                    // the same backdrop, since the blends depend on what is already there.
                    for (int general = 0; general < 2; ++general) {
                        Canvas canvas(24, 16);
                        TextureQuad back;
                        back.texture = backdrop.get();
                        back.rect = Rect(0, 0, 24, 16);
                        renderer->pushTarget(&canvas);
                        renderer->drawQuad(back);
                        // The quad holds only a pointer to the polygon, which therefore has to
                        // live until drawQuad returns.
                        quad.clip = general ? &everything : nullptr;
                        renderer->drawQuad(quad);
                        renderer->popTarget(&canvas);
                        for (int y = 0; y < 16; ++y)
                            for (int x = 0; x < 24; ++x) drawn[general].push_back(canvas.pixel(x, y));
                    }
                    // Compares all 384 pixels without tolerance; even a rounding difference of 1
                    // between the paths is a failure.
                    EXPECT_EQ(drawn[0], drawn[1]);
                }
}
