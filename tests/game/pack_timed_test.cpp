// The timed rounds' pictures against their layout: the time bar fills over
// its track, the score labels read on a plain board beside the bar, and the
// countdown's digits are large.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/assets/Image.h"
#include "engine/render/SceneSnapshot.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "kit/TransitionRoundFade.h"
#include "menus_test_fixture.h"
#include "pack_pixels.h"
#include "phases/timed/Phase4_fruitCollect.h"
#include "phases/timed/Phase7_icecreamArrange.h"
#include "phases/timed/phase_joystick.h"

using namespace engine;

namespace {

// One row of the parameter table. The std::function members hide the concrete scene class, so one
// fixture can run rounds whose fields have different names; track and labels expect the layer of
// the scene that create built.
struct TimedCase {
    const char* name;
    std::function<Scene*()> create;
    std::function<Sprite*(Layer*)> track;
    std::function<std::vector<Label*>(Layer*)> labels;  // the score labels; none in the maze
    double quiet;  // seconds in: the card gone, the countdown on, nothing falling yet
};
std::ostream& operator<<(std::ostream& out, const TimedCase& c) { return out << c.name; }

// S is named at the call, not deduced, and the lambdas cast the layer to it unchecked, so create
// and the two readers have to come from the same S.
template <class S>
TimedCase timedCase(const char* name, Sprite* S::*track, double quiet) {
    return {
        name, [] { return S::createScene(); }, [track](Layer* l) { return static_cast<S*>(l)->*track; },
        [](Layer* l) {
            // Decided at compile time: for an S without scoreLabel the first branch is discarded,
            // so the maze compiles and gets an empty list. Only scoreLabel is probed, so a scene
            // that has it needs targetLabel too.
            if constexpr (requires(S * s) { s->scoreLabel; })
                return std::vector<Label*>{static_cast<S*>(l)->scoreLabel, static_cast<S*>(l)->targetLabel};
            else
                return std::vector<Label*>{};
        },
        quiet};
}

// WithParamInterface adds just the parameter, because MenusTest already brings the gtest Test
// base.
class PackTimedTest : public menus_test::MenusTest, public ::testing::WithParamInterface<TimedCase> {
protected:
    // Returns null when the running layer is no TimedRound, so each test asserts on the result
    // before using it.
    TimedRound* enter() {
        harness.step(0.25);
        Scene* scene = GetParam().create();
        Director::getInstance()->replaceScene(TransitionRoundFade::create(1.0f, scene));
        harness.frame();
        // Taken one frame after the replace, so the quiet seconds include nearly all of the 1.0 s
        // fade.
        const double start = harness.now();
        stepUntil(start, GetParam().quiet);
        return dynamic_cast<TimedRound*>(harness.layer<Layer>());
    }
    static Rect box(const Node* n) { return n->getBoundingBox(); }
};

TEST_P(PackTimedTest, TheTimeBarFillsOverItsTrack) {
    TimedRound* round = enter();
    ASSERT_NE(round, nullptr);
    const Rect fill = box(round->progressBar), track = box(GetParam().track(round));
    // Each side has half a point of slack: with a track starting at x 100, a fill starting at 99.5
    // passes and one at 99.4 fails.
    EXPECT_GE(fill.getMinX() + 0.5f, track.getMinX());
    EXPECT_LE(fill.getMaxX() - 0.5f, track.getMaxX());
    EXPECT_GE(fill.getMinY() + 0.5f, track.getMinY());
    EXPECT_LE(fill.getMaxY() - 0.5f, track.getMaxY());
}

// What the labels draw is found by drawing the screen with and without them;
// under it the screen must be one plain colour, and the fill must be clear of it.
// The rounds that keep a score (the maze has none).
class PackScoredTest : public PackTimedTest {};

TEST_P(PackScoredTest, TheScoreLabelsReadOnAPlainBoardBesideTheBar) {
    TimedRound* round = enter();
    ASSERT_NE(round, nullptr);
    const std::vector<Label*> labels = GetParam().labels(round);
    ASSERT_EQ(labels.size(), 2u);
    // Hidden in both drawings, so the story layer can neither cover the labels nor pass for the
    // board under them.
    round->storyLayer->setVisible(false);
    const Size window{768, 1024};
    RefPtr<Image> with = renderSceneToImage(harness.scene(), window);
    // No frame is stepped between the two drawings, so the labels are the only thing that changes.
    for (Label* l : labels) l->setVisible(false);
    RefPtr<Image> without = renderSceneToImage(harness.scene(), window);
    // The box starts inside out (768 and 1024 against -1); if no pixel differs it stays so and the
    // assertion below stops the test.
    int x0 = window.width, y0 = window.height, x1 = -1, y1 = -1;
    for (int y = 0; y < with->getHeight(); ++y)
        for (int x = 0; x < with->getWidth(); ++x)
            if (with->getPixel(x, y) != without->getPixel(x, y))
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    ASSERT_GE(x1, x0) << "the labels draw nothing";

    std::map<uint32_t, long> colours;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const Color4B c = without->getPixel(x, y);
            // Drops each channel to 5 bits, so slight shading counts as one colour: 200 to 207 all
            // give 25, while 208 starts the next step.
            ++colours[(c.r / 8) << 10 | (c.g / 8) << 5 | (c.b / 8)];
        }
    long most = 0, total = long(x1 - x0 + 1) * (y1 - y0 + 1);
    for (const auto& [c, n] : colours) most = std::max(most, n);
    EXPECT_GE(double(most) / total, 0.95) << "under the labels (" << x0 << ".." << x1 << ", " << y0 << ".."
                                          << y1 << " from the top) the screen is not plain";

    const Rect fill = box(round->progressBar);
    // Image rows count down from the top but the bar's box has y up: rows 100 to 139 become top
    // 924 and bottom 885.
    const float top = window.height - y0, bottom = window.height - y1;
    // A gap on one axis is enough; edges that just touch count as overlapping.
    const bool apart =
        x1 < fill.getMinX() || x0 > fill.getMaxX() || bottom > fill.getMaxY() || top < fill.getMinY();
    EXPECT_TRUE(apart) << "the labels lie on the time bar";
}

// The white of the digit, in the picture each countdown step shows.
TEST_P(PackTimedTest, TheCountdownDigitsFillTheirDiscs) {
    TimedRound* round = enter();
    ASSERT_NE(round, nullptr);
    for (int n = 0; n <= 3; ++n) {
        ASSERT_NE(round->countdownImages[n], nullptr);
        const Texture2D* t = round->countdownImages[n]->getTexture();
        // With no pure white pixel the span comes out as minus the picture's height, which fails
        // the check below.
        int top = t->getPixelsHigh(), bottom = -1;
        for (int y = 0; y < t->getPixelsHigh(); ++y)
            for (int x = 0; x < t->getPixelsWide(); ++x)
                if (t->getPixel(x, y) == Color4B(255, 255, 255, 255))
                    top = std::min(top, y), bottom = std::max(bottom, y);
        EXPECT_GE(bottom - top + 1, t->getPixelsHigh() / 3) << "label" << n << ".png";
    }
}

const TimedCase kCatch = timedCase<Phase4_fruitCollect>("catch", &Phase4_fruitCollect::progressBack, 7.2);
const TimedCase kMaze = timedCase<phase_joystick>("maze", &phase_joystick::progressBarBack, 7.0);
const TimedCase kSorting =
    timedCase<Phase7_icecreamArrange>("sorting", &Phase7_icecreamArrange::progressBack, 8.0);
std::string caseName(const ::testing::TestParamInfo<TimedCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Rounds, PackTimedTest, ::testing::Values(kCatch, kMaze, kSorting), caseName);
// The maze is left out because its empty label list would fail the check for two labels.
INSTANTIATE_TEST_SUITE_P(Rounds, PackScoredTest, ::testing::Values(kCatch, kSorting), caseName);

}  // namespace
