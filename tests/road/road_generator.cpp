// The play-through's timed rounds, played by watching the board: the catch
// and the sorting draw their items from the random source, and the road
// reaches them in another random state than their own replays, so their
// lines are made here, by playing the real scene through the harness, and
// the result is a replay that plays the same in icetruck.
//
// ROAD_IN: the road so far (a replay whose last tap leads into the round);
// ROAD_PHASE: catch or sorting; ROAD_OUT: where the road with the round's
// lines (up to its next button) is written. scripts/stitch-playthrough runs
// it; it is built on demand (target road_generator), not as a test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/testing/Replay.h"
#include "phases/timed/Phase4_fruitCollect.h"
#include "sorting_test_fixture.h"

using namespace engine;
using namespace sorting_test;
using menus_test::centreOnScreen;

namespace {

class Road : public SortingTest {
protected:
    std::ostringstream text;
    void run(const std::string& lines) {
        text << lines;
        std::vector<engine::testing::ReplayCommand> cmds;
        std::string err;
        ASSERT_TRUE(engine::testing::parseReplay(lines, cmds, err)) << err << "\n" << lines;
        engine::testing::runReplay(harness, cmds, [](const std::string&) {});
    }
    // Frame-exact times.
    static std::string t(double v) {
        char b[32];
        std::snprintf(b, sizeof b, "%.4f", std::round(v * 60.0) / 60.0);
        return b;
    }
    static std::string p(const Vec2& v) {
        char b[64];
        std::snprintf(b, sizeof b, "%.0f %.0f", v.x, v.y);
        return b;
    }
    void tapLine(double at, const Vec2& where) {
        run(t(at) + " down " + p(where) + "\n" + t(at + 0.1) + " up " + p(where) + "\n");
    }
    void waitFor(const char* name, double after) {
        for (int i = 0; i < 60 * 30 && startOf(name) < after; ++i) harness.frame();
        ASSERT_GE(startOf(name), after) << name;
    }
};

TEST_F(Road, Generate) {
    const char* in = std::getenv("ROAD_IN");
    const char* out = std::getenv("ROAD_OUT");
    const char* phase = std::getenv("ROAD_PHASE");
    ASSERT_TRUE(in && out && phase) << "ROAD_IN, ROAD_OUT and ROAD_PHASE say what to do";
    std::ifstream f(in);
    std::stringstream prefix;
    prefix << f.rdbuf();
    const double before = 0;
    run(prefix.str());
    ASSERT_FALSE(HasFatalFailure());
    if (std::string(phase) == "catch") {
        waitFor("Phase4_fruitCollect", before);
        const double S = startOf("Phase4_fruitCollect");
        auto* c = harness.layer<Phase4_fruitCollect>();
        ASSERT_NE(c, nullptr);
        run("# the catch, played by watching the items fall\n");
        run(t(S + 2.0) + " shot catch-card\n");
        run(t(S + 7.0) + " shot catch-countdown\n");
        double T = S + 7.5;
        Vec2 finger = centreOnScreen(c->girlSkeleton);
        run(t(T) + " down " + p(finger) + "\n");
        bool shotPlay = false;
        while (!c->resultShown && harness.now() < S + 40) {
            T += 3.0 / 60.0;
            // The lowest ingredient still falling above the zone; chilies
            // are left to pass where the girl is not.
            const Vec2 zone = c->catchZone->getPosition();
            Sprite* best = nullptr;
            for (Sprite* item : c->liveItems()) {
                if (item->getOpacity() == 254) continue;
                if (item->getPositionY() < zone.y) continue;
                if (!best || item->getPositionY() < best->getPositionY()) best = item;
            }
            float target = best ? best->getPositionX() : 384.f;
            // keep away from a chili about to land on the zone
            for (Sprite* item : c->liveItems())
                if (item->getOpacity() == 254 && item->getPositionY() < zone.y + 200 &&
                    std::fabs(item->getPositionX() - target) < 90)
                    target += item->getPositionX() < target ? 120.f : -120.f;
            const float dx = std::clamp(target - zone.x, -60.f, 60.f);
            finger.x = std::clamp(finger.x + dx, 60.f, 740.f);
            run(t(T) + " move " + p(finger) + "\n");
            if (!shotPlay && c->score >= 5) {
                run(t(T) + " shot catch-play\n");
                shotPlay = true;
            }
        }
        ASSERT_TRUE(c->resultShown);
        ASSERT_GE(c->score, Phase4_fruitCollect::kWinningScore) << "lives " << c->lives;
        run(t(T + 0.1) + " up " + p(finger) + "\n");
        run(t(T + 1.5) + " shot catch-won\n");
        tapLine(T + 2.0, centreOnScreen(c->resultNextButton));
        waitFor("phase_joystick", S);
    } else {
        waitFor("Phase7_icecreamArrange", before);
        const double S = startOf("Phase7_icecreamArrange");
        start = S;
        auto* s = sorting();
        ASSERT_NE(s, nullptr);
        run("# the sorting, each swipe sent to the stand of its ice cream\n");
        double T = S + 2.0;
        run(t(T) + " shot sorting-story\n");
        T += 0.5;
        const Vec2 tag = centreOnScreen(s->storyTag);
        tapLine(T, tag);
        const double round = T + 1.0;
        run(t(round + 1.0) + " shot sorting-countdown\n");
        T = round + 3.0 + 0.2;
        int swipes = 0;
        while (swipes < 30) {
            while (harness.now() < T) harness.frame();
            waitForLock();
            T = std::max(T, harness.now() + 1.0 / 60.0);
            const bool left = bottomGoesLeft();
            const float x = left ? 250.f : 520.f;
            run(t(T) + " down 385 290\n" + t(T + 0.05) + " move " + p({x, 290}) + "\n" + t(T + 0.1) + " up " +
                p({x, 290}) + "\n");
            ++swipes;
            if (swipes == 3) run(t(T + 0.3) + " shot sorting-play\n");
            if (swipes == 10) run(t(T + 0.3) + " shot sorting-all-stands\n");
            T += 0.7;
        }
        const double P = round + 34.0 + 0.6;
        run(t(P) + " shot sorting-won\n");
        ASSERT_TRUE(s->roundWon);
        tapLine(P + 0.5, centreOnScreen(s->resultNextButton));
        waitFor("Phase_8", S);
    }
    std::ofstream(out) << text.str();
}

}  // namespace
