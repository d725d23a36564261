#include <benchmark/benchmark.h>

#include "SceneFrames.h"
#include "engine/scene/Sprite.h"
#include "engine/sched/Director.h"
#include "engine/testing/Harness.h"
#include "frame/Globals.h"
#include "kit/TransitionRoundFade.h"
#include "phases/choose/Phase6_icecreamView.h"
#include "start/GameApplication.h"

using namespace engine;

namespace {

testing::HarnessOptions iceCreamOptions() {
    testing::HarnessOptions options;
    options.assetDirs = {ICETRUCK_ASSET_DIR};
    return options;
}

// The ice-cream scene with its story card gone by itself and the cone's
// sub-panel open: the Next button's pulse, the open category's wiggle and
// the thumbnails of the first page.
struct IceCreamAt {
    IceCreamAt() : harness(iceCreamOptions()) {
        ResetGlobals();
        harness.boot(app);
        harness.step(3.5);
        Director::getInstance()->replaceScene(
            TransitionRoundFade::create(1.0f, Phase6_icecreamView::createScene()));
        harness.step(8.0);
        if (auto* scene = harness.layer<Phase6_icecreamView>())
            harness.tap(scene->categoryButton[1]->getPosition());
        harness.step(1.0);
    }
    GameApplication app;
    testing::Harness harness;
};

void frames(benchmark::State& state, bool draw) {
    IceCreamAt at;
    auto* scene = at.harness.layer<Phase6_icecreamView>();
    if (!scene || !scene->subPanelOpen) {
        state.SkipWithError("the ice-cream scene is not running with its sub-panel open");
        return;
    }
    stepSceneFrames(state, at.harness, draw);
}

void BM_IceCreamFrameUpdate(benchmark::State& state) { frames(state, false); }
BENCHMARK(BM_IceCreamFrameUpdate);

// The same frame, drawn by the software renderer at 768 x 1024.
void BM_IceCreamFrameDrawn(benchmark::State& state) { frames(state, true); }
BENCHMARK(BM_IceCreamFrameDrawn)->Unit(benchmark::kMillisecond);

}  // namespace
