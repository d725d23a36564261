#include <benchmark/benchmark.h>

#include "engine/actions/Actions.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/sched/Director.h"

using namespace engine;

namespace {

Scene* freshScene() {
    Director::getInstance()->reset();
    auto* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    return scene;
}

// One frame of the engine with N nodes each running a three-step sequence.
void BM_FrameWithSequences(benchmark::State& state) {
    Scene* scene = freshScene();
    for (int64_t i = 0; i < state.range(0); ++i) {
        auto* n = Node::create();
        scene->addChild(n);
        n->runAction(RepeatForever::create(Sequence::create(
            MoveTo::create(1.f, Vec2(100, 100)), ScaleTo::create(0.5f, 2.f), FadeTo::create(0.5f, 10))));
    }
    for (auto _ : state) Director::getInstance()->mainLoop(1.f / 60.f);
    Director::getInstance()->reset();
}
BENCHMARK(BM_FrameWithSequences)->Arg(1000)->Arg(10000);

// One frame of the engine with N nodes in the scene and no actions or timers:
// the cost must not grow with nodes that do nothing.
void BM_FrameWithIdleNodes(benchmark::State& state) {
    Scene* scene = freshScene();
    for (int64_t i = 0; i < state.range(0); ++i) scene->addChild(Node::create());
    // A few running actions so that the action manager has work to skip past.
    for (int i = 0; i < 10; ++i) {
        auto* n = Node::create();
        scene->addChild(n);
        n->runAction(RepeatForever::create(MoveBy::create(1.f, Vec2(1, 1))));
    }
    for (auto _ : state) Director::getInstance()->mainLoop(1.f / 60.f);
    Director::getInstance()->reset();
}
BENCHMARK(BM_FrameWithIdleNodes)->Arg(100)->Arg(10000);

// The scheduler ticking 1,000 repeating timers.
void BM_SchedulerWith1000Timers(benchmark::State& state) {
    Scene* scene = freshScene();
    int fired = 0;
    for (int i = 0; i < 1000; ++i) {
        auto* n = Node::create();
        scene->addChild(n);
        n->schedule([&fired](float) { ++fired; }, 0.05f * static_cast<float>(i % 20 + 1), "t");
    }
    for (auto _ : state) Director::getInstance()->mainLoop(1.f / 60.f);
    benchmark::DoNotOptimize(fired);
    Director::getInstance()->reset();
}
BENCHMARK(BM_SchedulerWith1000Timers);

// One touch (began + ended) dispatched through 500 listeners.
void BM_TouchThrough500Listeners(benchmark::State& state) {
    Scene* scene = freshScene();
    auto* d = Director::getInstance()->getEventDispatcher();
    for (int i = 0; i < 500; ++i) {
        auto* n = Node::create();
        scene->addChild(n, i % 7);
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [](Touch*, Event*) { return true; };
        l->onTouchEnded = [](Touch*, Event*) {};
        d->addEventListenerWithSceneGraphPriority(l, n);
    }
    for (auto _ : state) {
        d->dispatchTouch(EventDispatcher::TouchPhase::BEGAN, 0, Vec2(10, 10));
        d->dispatchTouch(EventDispatcher::TouchPhase::ENDED, 0, Vec2(10, 10));
    }
    Director::getInstance()->reset();
}
BENCHMARK(BM_TouchThrough500Listeners);

}  // namespace
