#include <benchmark/benchmark.h>

#include "SceneFrames.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Sprite.h"
#include "engine/sched/Director.h"
#include "engine/testing/Harness.h"
#include "frame/Globals.h"
#include "kit/TransitionRoundFade.h"
#include "phases/workshop/Phase2_TruckCleaning.h"
#include "start/GameApplication.h"

using namespace engine;

namespace {

// The cleaning scene with its story card gone and the towel in hand over the
// windshield. The towel is unlocked directly: the benchmark measures the
// wiping, not the wax before it.
struct TowelInHand {
    TowelInHand() : harness(benchPackOptions()) {
        ResetGlobals();
        harness.boot(app);
        harness.step(0.25);
        // As the map leaves: the round fade opens input when it ends.
        Director::getInstance()->replaceScene(
            TransitionRoundFade::create(1.0f, Phase2_TruckCleaning::createScene()));
        harness.step(6.5);
        if (!scene()) return;
        scene()->panelTool[2]->setOpacity(255);
        const Rect tool = scene()->panelTool[2]->getBoundingBox();
        harness.touchDown({tool.getMidX(), tool.getMidY()});
        harness.touchMove({200, 455});
    }
    Phase2_TruckCleaning* scene() const { return harness.layer<Phase2_TruckCleaning>(); }
    GameApplication app;
    testing::Harness harness;
};

// Strokes of 30 units to and fro along one row of the windshield: 29
// eraser stamps into the overlay and the 66-dot coverage test each frame.
// One row never covers every dot, so the stage never ends under the loop.
void frames(benchmark::State& state, bool draw) {
    TowelInHand at;
    Phase2_TruckCleaning* s = at.scene();
    if (!s || s->currentTool != 2) {
        state.SkipWithError("the towel is not in hand");
        return;
    }
    long frame = 0;
    auto* director = Director::getInstance();
    auto step = [&] {
        const float x = (++frame % 2) ? 230.f : 200.f;
        director->queueTouch(EventDispatcher::TouchPhase::MOVED, testing::Harness::kTouchId, {x, 455.f});
    };
    stepSceneFrames(state, at.harness, draw, step);
    if (s->wipedDotCount == 0 || s->wipedDotCount == Phase2_TruckCleaning::kCoverageDots)
        state.SkipWithError("the towel was not wiping");
}

// One frame update of the cleaning while the towel wipes: the stroke's
// stamps into the dirt overlay, the coverage test, the scene's actions.
void BM_CleaningTowelFrameUpdate(benchmark::State& state) { frames(state, false); }
BENCHMARK(BM_CleaningTowelFrameUpdate);

// The same frame, drawn by the software renderer at 768 x 1024.
void BM_CleaningTowelFrameDrawn(benchmark::State& state) { frames(state, true); }
BENCHMARK(BM_CleaningTowelFrameDrawn)->Unit(benchmark::kMillisecond);

}  // namespace
