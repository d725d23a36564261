// The decoration's placeholder pictures against the places the scene tests:
// the body colours over the coverage dots and within the brush's reach, and
// the moving brush's tip where the paint lands, read from the scene's nodes.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "decoration_test_fixture.h"
#include "pack_pictures.h"

using namespace engine;
using decoration_test::centreOnScreen;
using namespace pack_pictures;

namespace {

using P3 = Phase3_TruckDecoration;

class PackDecorationTest : public decoration_test::DecorationTest {
protected:
    // The colours open, colour k picked and the brush taken: painting is armed.
    void armWithColour(int k) {
        openCategory(3);
        pick(k);
        harness.touchDown(centreOnScreen(deco()->paintBrush));
        ASSERT_EQ(deco()->paintState, P3::kPaintArmed);
    }

    // Where the paint lands from the finger: a short move, whose only stamp
    // sits on the finger's point.
    Vec2 paintFromFinger() {
        const Vec2 finger{300, 600};
        harness.touchMove(finger);
        harness.touchMove(finger + Vec2(1.5f, 0.f));
        return deco()->eraserSprite->getPosition() - finger;
    }
};

TEST_F(PackDecorationTest, EveryBodyColourLiesUnderEveryCoverageDotAndTheUpperPartLeavesThemInSight) {
    enterAndSettle();
    const Sprite* body = deco()->truckPart[3];
    const Sprite* upper = deco()->truckUpPart;
    const Pixels trim = packPicture("P3_truckup-part.png");
    for (int c = 1; c <= 10; ++c) {
        const Pixels colour = packPicture("P3_Panel3UseTool" + std::to_string(c) + ".png");
        for (int k = 1; k <= P3::kDots; ++k) {
            const Vec2 dot = deco()->convertToWorldSpace(P3::coverageDotPoint(k));
            // Over the tyres the body is half see-through; everywhere else opaque.
            EXPECT_GE(colour.at(body->convertToNodeSpace(dot)).a, 120) << "colour " << c << ", dot " << k;
            if (c == 1) {
                EXPECT_LT(trim.at(upper->convertToNodeSpace(dot)).a, 128) << "dot " << k << " under the trim";
            }
        }
    }
}

// Each row of the drawn body painted from one end to the other, the finger
// kept on the screen, paints every dot: the body lies within the brush's reach
// and over the dots.
TEST_F(PackDecorationTest, PaintingTheDrawnBodyRowByRowWithTheFingerOnTheScreenPaintsEveryDot) {
    enterAndSettle();
    armWithColour(5);
    const Vec2 offset = paintFromFinger();
    const Sprite* body = deco()->truckPart[3];
    const Pixels colour = packPicture("P3_Panel3UseTool5.png");
    const Size win = Director::getInstance()->getWinSize();
    std::vector<Vec2> path;
    bool rightward = true;
    for (int y = 2; y < colour.height(); y += 40) {
        std::vector<Vec2> row;
        for (int x = 0; x < colour.width(); x += 8)
            if (colour.at({static_cast<float>(x), static_cast<float>(y)}).a > 0)
                row.push_back(body->convertToWorldSpace({static_cast<float>(x), static_cast<float>(y)}) -
                              offset);
        if (!rightward) std::reverse(row.begin(), row.end());
        path.insert(path.end(), row.begin(), row.end());
        rightward = !rightward;
    }
    for (const Vec2& finger : path) {
        EXPECT_TRUE(finger.x >= 0 && finger.x <= win.width && finger.y >= 0 && finger.y <= win.height)
            << "the finger would be at " << finger.x << "," << finger.y;
        if (deco()->paintState != P3::kPaintArmed) break;
        harness.touchMove(finger);
    }
    EXPECT_EQ(deco()->paintedDotCount, P3::kDots);
    EXPECT_EQ(deco()->categoryDone[3], 1);
}

TEST_F(PackDecorationTest, TheMovingBrushsBristleTipIsWhereThePaintLands) {
    enterAndSettle();
    armWithColour(2);
    paintFromFinger();
    const Pixels brush = packPicture("P3_Movebig-brush.png");
    const Vec2 tip = fromCentre(brush, manifestEntry("P3_Movebig-brush.png").at("tip"));
    const Vec2 lands = deco()->bigBrush->convertToNodeSpace(deco()->eraserSprite->getPosition());
    EXPECT_LE(lands.distance(tip), 2.f) << "the paint lands at " << lands.x << "," << lands.y;
    EXPECT_EQ(brush.at(tip + Vec2(0, 10)).a, 255);  // the bristles come to their point there
}

}  // namespace
