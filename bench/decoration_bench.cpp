#include <benchmark/benchmark.h>

#include "SceneFrames.h"
#include "engine/render/Canvas.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Sprite.h"
#include "engine/sched/Director.h"
#include "engine/testing/Harness.h"
#include "frame/Globals.h"
#include "kit/TransitionRoundFade.h"
#include "phases/workshop/Phase3_TruckDecoration.h"
#include "start/GameApplication.h"

using namespace engine;

namespace {

testing::HarnessOptions decorationOptions() {
    testing::HarnessOptions options;
    options.assetDirs = {ICETRUCK_ASSET_DIR};
    return options;
}

Vec2 centreOf(const Node* node) {
    const Rect box = node->getBoundingBox();
    return node->getParent()->convertToWorldSpace({box.getMidX(), box.getMidY()});
}

// The decoration brought in as the level map does, its story card gone; with
// `armed`, a colour picked and the brush held, ready to paint.
struct DecorationAt {
    explicit DecorationAt(bool armed) : harness(decorationOptions()) {
        ResetGlobals();
        harness.boot(app);
        harness.step(3.5);
        Director::getInstance()->replaceScene(
            TransitionRoundFade::create(1.0f, Phase3_TruckDecoration::createScene()));
        harness.step(8.0);
        scene = harness.layer<Phase3_TruckDecoration>();
        if (!scene || !armed) return;
        harness.tap(centreOf(scene->mainPanelItem[3]));
        harness.step(1.6);
        harness.tap(centreOf(scene->toolSprite[3][2]));
        harness.step(0.2);
        harness.touchDown(centreOf(scene->paintBrush));
    }
    GameApplication app;
    testing::Harness harness;
    Phase3_TruckDecoration* scene = nullptr;
};

void idleFrames(benchmark::State& state, bool draw) {
    DecorationAt at(false);
    if (!at.scene) {
        state.SkipWithError("the decoration is not running");
        return;
    }
    stepSceneFrames(state, at.harness, draw);
}

// One frame of a painting stroke: a 12-unit finger move, whose twelve stamps
// go into the paint overlay and whose last one is tested against the 143
// dots. The finger sweeps back and forth over the front of the body, where
// few dots lie, so the body never finishes and painting stays armed.
void strokeFrames(benchmark::State& state, bool draw) {
    DecorationAt at(true);
    if (!at.scene || at.scene->paintState != Phase3_TruckDecoration::kPaintArmed) {
        state.SkipWithError("the brush is not armed");
        return;
    }
    Canvas canvas(768, 1024);
    Renderer* renderer = Director::getInstance()->getRenderer();
    float x = 460.f;
    float step = 12.f;
    for (auto _ : state) {
        x += step;
        if (x > 620.f || x < 460.f) step = -step;
        at.harness.touchMove({x, 690.f});
        if (!draw) continue;
        canvas.clear(Color4F(0.f, 0.f, 0.f, 1.f));
        renderer->pushTarget(&canvas);
        Director::getInstance()->getRunningScene()->visit(renderer, DrawState{});
        renderer->popTarget(&canvas);
    }
    if (at.scene->paintState != Phase3_TruckDecoration::kPaintArmed)
        state.SkipWithError("the body was finished");
    benchmark::DoNotOptimize(canvas.pixel(384, 512));
}

// One frame update of the decoration at rest: the eraser's spin and the Next
// button's pulse.
void BM_DecorationFrameUpdate(benchmark::State& state) { idleFrames(state, false); }
BENCHMARK(BM_DecorationFrameUpdate);

// The same frame, drawn by the software renderer at 768 x 1024.
void BM_DecorationFrameDrawn(benchmark::State& state) { idleFrames(state, true); }
BENCHMARK(BM_DecorationFrameDrawn)->Unit(benchmark::kMillisecond);

// A painting frame: the move handled, its stamps drawn into the overlay.
void BM_DecorationStrokeFrameUpdate(benchmark::State& state) { strokeFrames(state, false); }
BENCHMARK(BM_DecorationStrokeFrameUpdate)->Unit(benchmark::kMicrosecond);

// The same, with the scene drawn as well.
void BM_DecorationStrokeFrameDrawn(benchmark::State& state) { strokeFrames(state, true); }
BENCHMARK(BM_DecorationStrokeFrameDrawn)->Unit(benchmark::kMillisecond);

}  // namespace
