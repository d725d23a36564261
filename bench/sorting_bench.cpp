#include <benchmark/benchmark.h>

#include "SceneFrames.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Sprite.h"
#include "engine/sched/Director.h"
#include "engine/testing/Harness.h"
#include "frame/Globals.h"
#include "phases/timed/Phase7_icecreamArrange.h"
#include "start/GameApplication.h"

using namespace engine;

namespace {

using Sorting = Phase7_icecreamArrange;

// A sorting scene in its round, swiped the whole time: every 36 frames the
// bottom ice cream is swiped to its stand (down, one move, up), so the frames
// measured hold verdicts, the column sliding down, refills, bursts and the
// locks running out. A round that has ended is replaced, untimed, by a new
// scene brought to its play again.
class SwipingScene {
public:
    SwipingScene() : harness_(benchPackOptions()) {
        ResetGlobals();
        harness_.boot(app_);
        harness_.step(0.5);
        restart();
    }

    Sorting* scene() const { return harness_.layer<Sorting>(); }
    bool inPlay() const { return scene() && !scene()->resultShown; }

    void restart() {
        Director::getInstance()->replaceScene(Sorting::createScene());
        harness_.frame();
        // Past the card and the first countdown's lock.
        harness_.step(12.0);
        frame_ = 0;
    }

    testing::Harness& harness() { return harness_; }

    // Queues this frame's part of the swipe.
    void queueInput() {
        const Vec2 from(385, 290);
        auto* director = Director::getInstance();
        switch (frame_++ % 36) {
            case 0:
                director->queueTouch(EventDispatcher::TouchPhase::BEGAN, 0, from);
                break;
            case 1:
                director->queueTouch(EventDispatcher::TouchPhase::MOVED, 0, {towardsStand(), 290});
                break;
            case 2:
                director->queueTouch(EventDispatcher::TouchPhase::ENDED, 0, {towardsStand(), 290});
                break;
            default:
                break;
        }
    }

private:
    // Left of 310 for a stand on the left, right of 460 for one on the right.
    float towardsStand() const {
        Sorting* s = scene();
        const Node* bottom = s->getChildByTag(1);
        for (int i = 1; i <= Sorting::kStands; ++i)
            if (bottom && s->standSprites[i] &&
                s->standSprites[i]->getLocalZOrder() == bottom->getLocalZOrder())
                return s->standSprites[i]->getPositionX() < 200 ? 250.f : 520.f;
        return 250.f;
    }

    GameApplication app_;
    testing::Harness harness_;
    long frame_ = 0;
};

void swipeFrames(benchmark::State& state, bool draw) {
    SwipingScene at;
    if (!at.inPlay()) {
        state.SkipWithError("the sorting scene is not in play");
        return;
    }
    stepSceneFrames(state, at.harness(), draw, [&state, &at] {
        if (!at.inPlay()) {
            state.PauseTiming();
            at.restart();
            state.ResumeTiming();
        }
        at.queueInput();
    });
}

// One frame update of the sorting round while the player swipes.
void BM_SortingSwipeFrameUpdate(benchmark::State& state) { swipeFrames(state, false); }
BENCHMARK(BM_SortingSwipeFrameUpdate);

// The same frames, drawn by the software renderer at 768 x 1024.
void BM_SortingSwipeFrameDrawn(benchmark::State& state) { swipeFrames(state, true); }
BENCHMARK(BM_SortingSwipeFrameDrawn)->Unit(benchmark::kMillisecond);

}  // namespace
