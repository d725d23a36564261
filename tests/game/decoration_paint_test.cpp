// Painting the body colour: the coverage dots, arming, strokes, completion
// and the release.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "decoration_test_fixture.h"
#include "engine/assets/Texture2D.h"
#include "engine/scene/RenderTexture.h"
#include "kit/HintAnimation.h"

using namespace engine;
using decoration_test::centreOnScreen;
using decoration_test::shows;

namespace {

constexpr double kFrame = 1.0 / 60 + 1e-6;
using P3 = Phase3_TruckDecoration;
// Where the paint lands, from the finger.
const Vec2 kPaintOffset{40.f, -140.f};
const std::vector<std::string> kPraise = {"Ohh Wow.mp3",          "Amazing.mp3", "Fantastic.mp3",
                                          "Looks Awesome.mp3",    "Lovely.mp3",  "marvellous.mp3",
                                          "That's Beautiful.mp3", "Too Good.mp3"};

struct DotRun {
    int first, last;
    float minX, maxX, minY, maxY;
};
// The runs the dots follow over the body picture.
constexpr DotRun kRuns[] = {
    {1, 49, 57, 577, 292, 481},   {50, 50, 328, 328, 515, 515},  {51, 61, 501, 712, 359, 434},
    {62, 67, 329, 430, 546, 624}, {68, 127, 140, 663, 614, 731}, {128, 143, 48, 565, 317, 470},
};

TEST(DecorationDots, EveryDotLiesInsideItsRunAndNoTwoCoincide) {
    for (const DotRun& run : kRuns)
        for (int k = run.first; k <= run.last; ++k) {
            const Vec2 p = P3::coverageDotPoint(k);
            EXPECT_TRUE(p.x >= run.minX && p.x <= run.maxX && p.y >= run.minY && p.y <= run.maxY)
                << "dot " << k << " at " << p.x << ", " << p.y;
        }
    for (int a = 1; a <= P3::kDots; ++a)
        for (int b = a + 1; b <= P3::kDots; ++b)
            EXPECT_FALSE(P3::coverageDotPoint(a) == P3::coverageDotPoint(b)) << "dots " << a << " and " << b;
}

class DecorationPaintTest : public decoration_test::DecorationTest {
protected:
    // Opens the colours and picks colour k (page 1 holds 1..4).
    void pickColour(int k) {
        openCategory(3);
        pick(k);
    }

    // Dots within `reach` of a point, on both axes.
    static std::vector<int> dotsNear(const Vec2& p, float reach) {
        std::vector<int> near;
        for (int k = 1; k <= P3::kDots; ++k) {
            const Vec2 d = P3::coverageDotPoint(k);
            if (std::abs(d.x - p.x) <= reach && std::abs(d.y - p.y) <= reach) near.push_back(k);
        }
        return near;
    }

    // A paint point whose stamp meets exactly `n` dots whatever the eraser's
    // turn: the 100-unit stamp reaches 60 units (dot included) upright and
    // 81 turned by 45 degrees.
    static Vec2 pointCovering(size_t n) {
        for (float y = 300; y <= 720; y += 2)
            for (float x = 60; x <= 700; x += 2) {
                const auto inner = dotsNear({x, y}, 58.f);
                if (inner.size() == n && dotsNear({x, y}, 84.f) == inner) return {x, y};
            }
        ADD_FAILURE() << "no point covers exactly " << n << " dots";
        return {};
    }

    // One stroke from the brush whose only counted stamp lands on `paint`:
    // a long move there (its last stamp is tested, next to the brush), then
    // a move of 1.5 units, whose single stamp sits on the finger's point.
    void strokeLandingOn(const Vec2& paint) {
        const Vec2 finger = paint - kPaintOffset;
        strokeFromBrush({finger, finger + Vec2(1.5f, 0.f)});
    }

    // The overlay's pixel at a window point.
    Color4B overlayAt(const Vec2& p) const {
        return deco()->paintOverlay->readPixel(static_cast<int>(p.x), 1024 - static_cast<int>(p.y));
    }
    // The pixel of body picture "P3_Panel3UseTool<k>.png" that shows at a
    // window point (the 690 x 460 picture is centred on (389, 518)).
    static Color4B bodyPictureAt(int k, const Vec2& p) {
        Texture2D* t = TextureCache::getInstance()->addImage("P3_Panel3UseTool" + std::to_string(k) + ".png");
        return t->getPixel(static_cast<int>(p.x - (389 - 345)), static_cast<int>(518 + 230 - p.y));
    }
    static bool near(const Color4B& a, const Color4B& b) {
        return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3 &&
               std::abs(a.a - b.a) <= 3;
    }
};

TEST_F(DecorationPaintTest, TheBuiltSceneHidesTheKitAndStartsWithColourTenInTheOverlay) {
    enterAndSettle();
    const P3* d = deco();
    EXPECT_TRUE(shows(d->truckPart[3], "P3_Panel3UseTool10.png"));
    EXPECT_TRUE(near(overlayAt({389, 518}), bodyPictureAt(10, {389, 518})));
    EXPECT_EQ(d->eraserSprite->getBlendFunc(), (BlendFunc{BlendFunc::ZERO, BlendFunc::ONE_MINUS_SRC_ALPHA}));
    EXPECT_LT(d->eraserSprite->getLocalZOrder(), d->background->getLocalZOrder());
    for (int k = 1; k <= P3::kDots; ++k) {
        EXPECT_EQ(d->coverageDot[k]->getOpacity(), 255);
        EXPECT_EQ(d->coverageDot[k]->getPosition(), P3::coverageDotPoint(k));
        EXPECT_LT(d->coverageDot[k]->getLocalZOrder(), d->background->getLocalZOrder());
    }
    for (int p : {1, 2, 5}) EXPECT_FALSE(d->truckPart[p]->isVisible());
    EXPECT_FALSE(d->bigBrush->isVisible());
}

TEST_F(DecorationPaintTest, ArmingCopiesThePaintedBodyIntoTheOverlayAndGivesTheBodyTheNewColour) {
    enterAndSettle();
    pickColour(2);
    tapNode(deco()->paintBrush);
    EXPECT_EQ(deco()->paintState, P3::kPaintArmed);
    EXPECT_TRUE(shows(deco()->truckPart[3], "P3_Panel3UseTool2.png"));
    // Nothing shows yet: the overlay still holds colour 10.
    const Vec2 spot{300, 420};
    EXPECT_TRUE(near(overlayAt(spot), bodyPictureAt(10, spot)));
    strokeLandingOn(spot);
    EXPECT_EQ(overlayAt(spot).a, 0);

    // Colour 3 armed over it: the overlay takes colour 2 where it was painted.
    pick(3);
    tapNode(deco()->paintBrush);
    EXPECT_TRUE(shows(deco()->truckPart[3], "P3_Panel3UseTool3.png"));
    EXPECT_TRUE(near(overlayAt(spot), bodyPictureAt(2, spot)));
    EXPECT_TRUE(near(overlayAt({600, 700}), bodyPictureAt(10, {600, 700})));
}

TEST_F(DecorationPaintTest, AStrokeCoversTheDotsUnderTheLastStampOfEachMove) {
    enterAndSettle();
    pickColour(1);
    const Vec2 paint = pointCovering(2);
    const auto expected = dotsNear(paint, 58.f);
    tapNode(deco()->paintBrush);
    const Vec2 finger = paint - kPaintOffset;
    const Vec2 brush = centreOnScreen(deco()->paintBrush);
    harness.touchDown(brush);
    // The long move erases its whole way but tests only next to the brush.
    harness.touchMove(finger);
    EXPECT_EQ(deco()->paintedDotCount, 0);
    EXPECT_EQ(overlayAt(paint).a, 0);
    EXPECT_FALSE(deco()->menuButton->isVisible());
    EXPECT_FALSE(deco()->paintBrush->isVisible());
    EXPECT_TRUE(deco()->bigBrush->isVisible());
    EXPECT_EQ(deco()->bigBrush->getPosition(), finger + Vec2(35.f, -80.f));
    // A move of one unit or less stamps nothing: the eraser stays put.
    const Vec2 eraser = deco()->eraserSprite->getPosition();
    harness.touchMove(finger + Vec2(1.f, 0.f));
    EXPECT_EQ(deco()->eraserSprite->getPosition(), eraser);
    EXPECT_EQ(deco()->paintedDotCount, 0);
    harness.touchMove(finger + Vec2(2.5f, 0.f));
    EXPECT_EQ(deco()->paintedDotCount, 2);
    for (int k : expected) EXPECT_EQ(deco()->coverageDot[k]->getOpacity(), P3::kDotCovered) << "dot " << k;
    EXPECT_TRUE(harness.logged("trcator Color 1"));
    EXPECT_TRUE(harness.logged("trcator Color 2"));
    harness.touchUp(finger);
    EXPECT_TRUE(deco()->menuButton->isVisible());
}

TEST_F(DecorationPaintTest, ThePaintSoundStartsAtMostOnceInPointSevenTwoSeconds) {
    enterAndSettle();
    pickColour(1);
    tapNode(deco()->paintBrush);
    harness.touchDown(centreOnScreen(deco()->paintBrush));
    const double from = harness.now();
    // 66 moves, one per frame: 1.1 s of stroke.
    for (int i = 0; i < 66; ++i) {
        harness.touchMove({100.f + 5.f * i, 700.f});
    }
    harness.touchUp({430, 700});
    std::vector<double> starts;
    for (const auto& e : harness.eventsOf("effect"))
        if (e.t >= from && e.get("file").asString() == "color paint.mp3") starts.push_back(e.t);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_NEAR(starts[1] - starts[0], 0.72, 0.02);
    // The release stops nothing.
    for (const auto& e : harness.eventsOf("effect_stop")) EXPECT_LT(e.t, from);
}

TEST_F(DecorationPaintTest, AChildsBackAndForthStrokeCoversAllDotsAndFinishesTheBodyMidStroke) {
    enterAndSettle();
    pickColour(4);
    tapNode(deco()->paintBrush);
    const auto path = zigzagOverBody();
    const Vec2 brush = centreOnScreen(deco()->paintBrush);
    harness.touchDown(brush);
    size_t i = 0;
    while (i < path.size() && deco()->paintState == P3::kPaintArmed) harness.touchMove(path[i++]);
    ASSERT_EQ(deco()->paintedDotCount, P3::kDots) << "after " << i << " of " << path.size() << " moves";
    const double done = harness.now();
    EXPECT_TRUE(harness.logged("trcator Color 143"));
    EXPECT_EQ(coveredDots(), P3::kDots);
    // The overlay clears: the whole body shows the new colour.
    EXPECT_EQ(overlayAt({389, 518}).a, 0);
    EXPECT_EQ(overlayAt({100, 300}).a, 0);
    EXPECT_EQ(deco()->paintState, 0);
    EXPECT_TRUE(deco()->paintBrush->isVisible());
    EXPECT_FALSE(deco()->bigBrush->isVisible());
    EXPECT_EQ(deco()->bigBrush->getPosition(), Vec2(699, 243));
    EXPECT_EQ(deco()->categoryDone[3], 1);
    const auto effects = harness.effects();
    EXPECT_NE(std::find(kPraise.begin(), kPraise.end(), effects.back()), kPraise.end());
    // The rest of the stroke paints nothing.
    const Vec2 eraser = deco()->eraserSprite->getPosition();
    for (int n = 0; n < 5 && i < path.size(); ++n) harness.touchMove(path[i++]);
    EXPECT_EQ(deco()->eraserSprite->getPosition(), eraser);
    harness.touchUp(path.back());
    stepUntil(done, 0.2 + kFrame);
    EXPECT_EQ(effectsPlayed("particle 1.mp3", done), 1);
}

TEST_F(DecorationPaintTest, AReleaseCountsTheBodyOnlyWithMoreThanThreeDotsSinceThePick) {
    enterAndSettle();
    pickColour(2);
    tapNode(deco()->paintBrush);
    const double first = harness.now();
    strokeLandingOn(pointCovering(3));
    ASSERT_EQ(deco()->paintedDotCount, 3);
    EXPECT_EQ(deco()->paintState, 0);
    EXPECT_TRUE(deco()->paintBrush->isVisible());
    stepUntil(first, 0.5);
    EXPECT_EQ(deco()->categoryDone[3], 0);
    EXPECT_EQ(effectsPlayed("particle 1.mp3", first), 0);

    // The next stroke adds to the count since the pick.
    tapNode(deco()->paintBrush);
    const double second = harness.now();
    strokeLandingOn(P3::coverageDotPoint(129));
    ASSERT_GT(deco()->paintedDotCount, 3);
    EXPECT_EQ(deco()->categoryDone[3], 1);
    EXPECT_EQ(deco()->categoriesDone, 1);
    EXPECT_NE(overlayAt({600, 700}).a, 0);  // not cleared
    stepUntil(second, 0.3);
    EXPECT_EQ(effectsPlayed("particle 1.mp3", second), 1);
    for (const auto& e : harness.effects())
        EXPECT_EQ(std::find(kPraise.begin(), kPraise.end(), e), kPraise.end());
}

TEST_F(DecorationPaintTest, ATapWithoutAMoveStaysArmedAndAColourPickThenResetsTheDotsOnly) {
    enterAndSettle();
    pickColour(1);
    tapNode(deco()->paintBrush);
    strokeLandingOn(pointCovering(2));
    ASSERT_EQ(deco()->paintedDotCount, 2);
    tapNode(deco()->paintBrush);
    ASSERT_EQ(deco()->paintState, P3::kPaintArmed);
    // A plain tap elsewhere keeps painting armed.
    tapAt({400, 700});
    EXPECT_EQ(deco()->paintState, P3::kPaintArmed);

    pick(3);
    EXPECT_EQ(deco()->paintState, P3::kPaintArmed);
    EXPECT_EQ(deco()->paintedDotCount, 0);
    EXPECT_EQ(coveredDots(), 0);
    // The colour revealed stays the one armed last.
    EXPECT_TRUE(shows(deco()->truckPart[3], "P3_Panel3UseTool1.png"));
}

TEST_F(DecorationPaintTest, AColourPickHopsTheBrushAndHintsOnceWithTheFirstHideTime) {
    enterAndSettle();
    openCategory(3);
    const Sprite* hand = Hint->hand;
    ASSERT_EQ(hand->getOpacity(), 0);
    const double first = tapNode(deco()->toolSprite[3][1]);
    EXPECT_GT(deco()->paintBrush->getNumberOfRunningActions(), 0u);
    // Within the hint's 1.0 s delay the hand is still off, so a second pick
    // starts the hint again; the hide keeps the first pick's 5.0 s.
    stepUntil(first, 0.5);
    tapNode(deco()->toolSprite[3][2]);
    stepUntil(first, 1.6);
    EXPECT_GT(hand->getOpacity(), 0);
    // A pick while the hand shows starts nothing new.
    tapNode(deco()->toolSprite[3][3]);
    stepUntil(first, 4.9);
    EXPECT_GT(hand->getOpacity(), 0);
    stepUntil(first, 5.0 + kFrame);
    EXPECT_EQ(hand->getOpacity(), 0);
    stepUntil(first, 8.0);
    EXPECT_EQ(hand->getOpacity(), 0);
}

}  // namespace
