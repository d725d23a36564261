#pragma once

#include <benchmark/benchmark.h>

#include <functional>

#include "engine/assets/Texture2D.h"
#include "engine/render/Canvas.h"
#include "engine/render/Renderer.h"
#include "engine/sched/Director.h"
#include "engine/testing/Harness.h"

// A harness on the generated asset pack.
inline engine::testing::HarnessOptions benchPackOptions() {
    engine::testing::HarnessOptions options;
    options.assetDirs = {ICETRUCK_ASSET_DIR};
    return options;
}

// Steps the running scene one frame per iteration and, when `draw` is set,
// draws it as a window would show it: one 768 x 1024 canvas, cleared and
// drawn into each frame. `beforeEachFrame`, when given, runs before each
// frame (to queue the player's input, say).
inline void stepSceneFrames(benchmark::State& state, engine::testing::Harness& harness, bool draw,
                            const std::function<void()>& beforeEachFrame = {}) {
    engine::Canvas canvas(768, 1024);
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    // The pictures the scene loaded decode before the measure, not in its
    // first frame.
    engine::Texture2D::finishPendingDecodes();
    for (auto _ : state) {
        if (beforeEachFrame) beforeEachFrame();
        harness.frame();
        if (!draw) continue;
        canvas.clear(engine::Color4F(0.f, 0.f, 0.f, 1.f));
        renderer->pushTarget(&canvas);
        engine::Director::getInstance()->getRunningScene()->visit(renderer, engine::DrawState{});
        renderer->popTarget(&canvas);
    }
    benchmark::DoNotOptimize(canvas.pixel(384, 512));
}
