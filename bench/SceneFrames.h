#pragma once

#include <benchmark/benchmark.h>

#include "engine/render/Canvas.h"
#include "engine/render/Renderer.h"
#include "engine/sched/Director.h"
#include "engine/testing/Harness.h"

// Steps the running scene one frame per iteration and, when `draw` is set,
// draws it as a window would show it: one 768 x 1024 canvas, cleared and
// drawn into each frame.
inline void stepSceneFrames(benchmark::State& state, engine::testing::Harness& harness, bool draw) {
    engine::Canvas canvas(768, 1024);
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    for (auto _ : state) {
        harness.frame();
        if (!draw) continue;
        canvas.clear(engine::Color4F(0.f, 0.f, 0.f, 1.f));
        renderer->pushTarget(&canvas);
        engine::Director::getInstance()->getRunningScene()->visit(renderer, engine::DrawState{});
        renderer->popTarget(&canvas);
    }
    benchmark::DoNotOptimize(canvas.pixel(384, 512));
}
