// The cleaning's placeholder pictures against the places the scene tests:
// the dirt the towel and the wax take away, the glass pieces' places, the
// valves and each tool's working point, all read from the scene's own nodes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cleaning_test_fixture.h"
#include "engine/scene/ProgressTimer.h"
#include "pack_pictures.h"
#include "phases/workshop/Phase2_TruckCleaningLayout.h"

using namespace engine;
using cleaning_test::CleaningTest;
using namespace pack_pictures;

namespace {

class PackCleaningTest : public CleaningTest {
protected:
    // Where a point of `node`'s parent shows in the window.
    static Vec2 onScreen(const Node* node) {
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }

    // The window point `world` in `sprite`'s picture, in its own points.
    static Vec2 inPicture(const Node* sprite, const Vec2& world) { return sprite->convertToNodeSpace(world); }
};

// A change this large in summed RGB is plainly seen.
constexpr int kSeen = 90;

TEST_F(PackCleaningTest, TheWindshieldDirtCoversEveryCoverageDotAndTheLastStrokeClearsItAtEach) {
    toPlay();
    finishWax();
    takeTool(2);
    harness.step(0.7);  // the truck zoomed in, the dirt taken into the overlay
    Phase2_TruckCleaning* s = scene();
    std::vector<Vec2> dots;
    for (int k = 1; k <= Phase2_TruckCleaning::kCoverageDots; ++k)
        dots.push_back(s->carLayer->convertToWorldSpace(s->coverageDot[k]->getPosition()));
    const Pixels before = screen();
    for (const Vec2& d : dots) EXPECT_EQ(before.at(d).a, 255) << "dirt over the dot at " << d.x << "," << d.y;

    towelAllDots();
    ASSERT_EQ(s->wipedDotCount, Phase2_TruckCleaning::kCoverageDots);
    ASSERT_EQ(s->carLayer->getScaleX(), 1.5f);  // the truck is still zoomed: the dots are where they were
    const Pixels after = screen();
    for (size_t k = 0; k < dots.size(); ++k)
        EXPECT_GT(colourDistance(before.at(dots[k]), after.at(dots[k])), kSeen) << "coverage dot " << k + 1;
}

// The wax takes a spot away where its tip dot's box meets the spot's box.
TEST_F(PackCleaningTest, EachDustSpotIsOpaqueOverItsWholeWaxHitBox) {
    toPlay();
    Phase2_TruckCleaning* s = scene();
    for (int j = 1; j <= Phase2_TruckCleaning::kDustSpots; ++j) {
        const Pixels spot = drawn({s->dustSpot[j]});
        const Rect box = s->dustSpot[j]->getBoundingBox();
        for (float fx : {0.1f, 0.5f, 0.9f})
            for (float fy : {0.1f, 0.5f, 0.9f}) {
                const Vec2 p = s->carLayer->convertToWorldSpace(
                    {box.getMinX() + box.size.width * fx, box.getMinY() + box.size.height * fy});
                EXPECT_EQ(spot.at(p).a, 255)
                    << "dust spot " << j << " at " << fx << "," << fy << " of its box";
            }
    }
}

// The wax's and the towel's bar: what is filled reads plainly against what
// is still to do, all along the bar's middle line.
TEST_F(PackCleaningTest, TheBarsFillReadsAgainstItsTrack) {
    toPlay();
    takeTool(1, {{300, 600}});
    Phase2_TruckCleaning* s = scene();
    ASSERT_TRUE(s->progressBar->isVisible());
    ASSERT_TRUE(s->progressBack->isVisible());
    s->progressBar->stopAllActions();
    s->progressBar->setPercentage(50);
    const Pixels shown = screen();
    const Rect fill = s->progressBar->getBoundingBox();
    const auto at = [&](float fx) {
        return shown.at(s->progressBar->getParent()->convertToWorldSpace(
            {fill.getMinX() + fill.size.width * fx, fill.getMidY()}));
    };
    for (float filled : {0.1f, 0.25f, 0.4f})
        for (float empty : {0.6f, 0.75f, 0.9f})
            EXPECT_GT(colourDistance(at(filled), at(empty)), kSeen)
                << "the fill at " << filled << " of the bar against the track at " << empty;
}

// The wax rubs with the tool tip dot's box: its pad is drawn under that box;
// the towel's stamp for the windshield's centre lands on its cross.
TEST_F(PackCleaningTest, TheWaxAndTheTowelAreMarkedWhereTheyWork) {
    toPlay();
    Phase2_TruckCleaning* s = scene();

    takeTool(1, {{300, 600}});
    const Pixels wax = packPicture("P2_Usetool1.png");
    const Rect tip = s->toolTipDot->getBoundingBox();
    const Vec2 pad = fromCentre(wax, manifestEntry("P2_Usetool1.png").at("tip"));
    for (const Vec2& corner :
         {Vec2{tip.getMinX() + 2, tip.getMinY() + 2}, Vec2{tip.getMaxX() - 2, tip.getMaxY() - 2},
          Vec2{tip.getMinX() + 2, tip.getMaxY() - 2}, Vec2{tip.getMaxX() - 2, tip.getMinY() + 2}}) {
        const Vec2 p = inPicture(s->useTool[1], corner);
        // Inside the pad: nearer its centre than its half size (plus its edge).
        EXPECT_LE(std::abs(p.x - pad.x), 14.f) << "wax box corner " << corner.x << "," << corner.y;
        EXPECT_LE(std::abs(p.y - pad.y), 17.f) << "wax box corner " << corner.x << "," << corner.y;
        EXPECT_EQ(wax.at(p).a, 255);
    }
    harness.touchUp({300, 600});
    harness.step(0.1);

    // The towel over the middle of the windshield, the truck zoomed.
    finishWax();
    takeTool(2);
    harness.step(0.7);
    const Vec2 centre = s->dirtyGlass->getPosition();
    const Vec2 finger{centre.x, centre.y - 50};  // the stamp lands 50 above the finger, before the zoom
    harness.touchMove({finger.x - 4, finger.y});
    harness.touchMove(finger);
    const Vec2 stamp = s->carLayer->convertToWorldSpace(s->eraser->getPosition());
    const Pixels towel = packPicture("P2_Usetool2.png");
    const Vec2 cross = fromCentre(towel, manifestEntry("P2_Usetool2.png").at("tip"));
    const Vec2 lands = inPicture(s->useTool[2], stamp);
    EXPECT_LE(lands.distance(cross), 6.f) << "the stamp lands at " << lands.x << "," << lands.y;
    EXPECT_EQ(towel.at(cross).a, 255);
}

TEST_F(PackCleaningTest, EveryGlassPieceHasItsPlaceDrawnAndShowsItsPlacesSize) {
    toPlay();
    finishTowel();
    openGlass();
    Phase2_TruckCleaning* s = scene();
    const Pixels broken = screen();
    std::vector<Vec2> places;
    for (int k = 1; k <= Phase2_TruckCleaning::kGlassPieces; ++k) {
        places.push_back(onScreen(s->glassTarget[k]));
        const Rect piece = s->glassPiece[k]->getBoundingBox(), place = s->glassTarget[k]->getBoundingBox();
        EXPECT_NEAR(piece.size.width, place.size.width, 1.f) << "piece " << k;
        EXPECT_NEAR(piece.size.height, place.size.height, 1.f) << "piece " << k;
    }
    placeAllPieces();
    harness.step(5.5);  // the glue's round, the mended window, the popup still open
    ASSERT_GT(s->glassPopupLayer->getScaleX(), 0.f);
    const Pixels mended = screen();
    for (size_t k = 0; k < places.size(); ++k)
        EXPECT_GT(colourDistance(broken.at(places[k]), mended.at(places[k])), kSeen)
            << "place of piece " << k + 1;
}

// The pump fills through the tool tip dot, drawn as its nozzle; the fill
// starts when the dot's box meets a valve: with the tip on the valve drawn on
// the tyre it starts, with the tip a box further out it does not.
TEST_F(PackCleaningTest, ThePumpsNozzleFillsAtTheValveDrawnOnEachTyre) {
    toPlay();
    finishMirror();
    Phase2_TruckCleaning* s = scene();
    const auto valveOn = [](const Sprite* tyre, const std::string& picture) {
        const Pixels p = packPicture(picture);
        const Vec2 mark = fromCentre(p, manifestEntry(picture).at("valve"));
        EXPECT_EQ(p.at(mark).a, 255) << picture;
        return tyre->convertToWorldSpace(mark);
    };
    const Vec2 fingerFromTip{80, -110};
    const float off = 36.f;  // the valve's half size, the tip box's half size and a little more

    const Vec2 front = valveOn(s->frontTyre, "P2_FrontTyre1.png");
    takeTool(5, {{500, 150}});
    const Pixels pump = packPicture("P2_Usetool5.png");
    const Vec2 nozzle = inPicture(s->useTool[5], onScreen(s->toolTipDot));
    EXPECT_LE(nozzle.distance(fromCentre(pump, manifestEntry("P2_Usetool5.png").at("tip"))), 2.f);
    const Rgba mark = pump.at(nozzle);
    EXPECT_EQ(mark.a, 255);
    EXPECT_GT(mark.r, 200);  // the yellow nozzle, not the dark hose

    for (const Vec2& miss : {Vec2{-off, 0}, Vec2{off, 0}, Vec2{0, -off}, Vec2{0, off}})
        harness.touchMove(front + miss + fingerFromTip);
    EXPECT_EQ(s->useTool[5]->getOpacity(), cleaning_layout::kPumpFresh);
    harness.touchMove(front + fingerFromTip);
    EXPECT_EQ(s->useTool[5]->getOpacity(), cleaning_layout::kPumpParked);
    harness.touchUp(front + fingerFromTip);
    harness.step(2.5);

    const Vec2 back = valveOn(s->backTyre, "P2_BackTyre1.png");
    harness.touchDown(parkedPumpPoint());
    for (const Vec2& miss : {Vec2{-off, 0}, Vec2{off, 0}, Vec2{0, -off}, Vec2{0, off}})
        harness.touchMove(back + miss + fingerFromTip);
    EXPECT_EQ(s->useTool[5]->getOpacity(), cleaning_layout::kPumpParked);
    harness.touchMove(back + fingerFromTip);
    EXPECT_EQ(s->useTool[5]->getOpacity(), cleaning_layout::kPumpDone);
}

}  // namespace
