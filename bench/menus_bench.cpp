#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <vector>

#include "LibpngReference.h"
#include "SceneFrames.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/TextureCache.h"
#include "engine/render/Canvas.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneSnapshot.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "engine/sched/Director.h"
#include "engine/testing/Harness.h"
#include "frame/Globals.h"
#include "menus/Levelscreen.h"
#include "menus/Mainscreen.h"
#include "start/GameApplication.h"

using namespace engine;

namespace {

// The game launched and played to the menu, with its intro over; or on to
// the level map, once its first-visit pan has ended.
struct MenusAt {
    explicit MenusAt(bool map) : harness(benchPackOptions()) {
        ResetGlobals();
        harness.boot(app);
        harness.step(3.5);
        if (!map) return;
        auto* menu = harness.layer<Mainscreen>();
        harness.tap(menu->playButton->getPosition());
        harness.step(1.0 + 4.0);
    }
    GameApplication app;
    testing::Harness harness;
};

void frames(benchmark::State& state, bool map, bool draw) {
    MenusAt at(map);
    const bool onIt =
        map ? at.harness.layer<Levelscreen>() != nullptr : at.harness.layer<Mainscreen>() != nullptr;
    if (!onIt) {
        state.SkipWithError("the scene under test is not running");
        return;
    }
    stepSceneFrames(state, at.harness, draw);
}

// One frame update of the idling main menu: its pulses, wobbles, skeletons
// and idle picks.
void BM_MainscreenFrameUpdate(benchmark::State& state) { frames(state, false, false); }
BENCHMARK(BM_MainscreenFrameUpdate);

// The same frame, drawn by the software renderer at 768 x 1024.
void BM_MainscreenFrameDrawn(benchmark::State& state) { frames(state, false, true); }
BENCHMARK(BM_MainscreenFrameDrawn)->Unit(benchmark::kMillisecond);

// One frame update of the level map: rocking candies, drifting clouds,
// attention pulses.
void BM_LevelscreenFrameUpdate(benchmark::State& state) { frames(state, true, false); }
BENCHMARK(BM_LevelscreenFrameUpdate);

void BM_LevelscreenFrameDrawn(benchmark::State& state) { frames(state, true, true); }
BENCHMARK(BM_LevelscreenFrameDrawn)->Unit(benchmark::kMillisecond);

// The frame in which a scene is built and first drawn, as a player meets it
// after a tap: every picture of the scene is read from the pack (the cache is
// emptied first, as it is on a fresh launch).
template <class Build>
void buildFrame(benchmark::State& state, Build build) {
    testing::Harness harness(benchPackOptions());
    ResetGlobals();
    GameApplication app;
    harness.boot(app);
    harness.step(0.1);
    Canvas canvas(768, 1024);
    for (auto _ : state) {
        state.PauseTiming();
        Director::getInstance()->getTextureCache()->removeAllTextures();
        AutoreleasePool::getInstance().clear();
        state.ResumeTiming();
        Scene* scene = build();
        Director::getInstance()->replaceScene(scene);
        harness.frame();
        // As the window draws its frame.
        renderSceneInto(Director::getInstance()->getRunningScene(), canvas);
    }
    benchmark::DoNotOptimize(canvas.pixel(384, 512));
}

void BM_MainscreenBuildFrame(benchmark::State& state) {
    buildFrame(state, [] { return Mainscreen::createScene(); });
}
BENCHMARK(BM_MainscreenBuildFrame)->Unit(benchmark::kMillisecond);

void BM_LevelscreenBuildFrame(benchmark::State& state) {
    buildFrame(state, [] { return Levelscreen::createScene(); });
}
BENCHMARK(BM_LevelscreenBuildFrame)->Unit(benchmark::kMillisecond);

// A snapshot of the idling main menu, as the scenes' cameras take them.
struct MenuSnapshot {
    MenusAt at{false};
    std::string folder;
    RefPtr<RenderTexture> rt;
    MenuSnapshot() {
        char pattern[] = "/tmp/menu-snapshot-XXXXXX";
        folder = mkdtemp(pattern);
        FileUtils::getInstance().setWritablePath(folder);
        rt.reset(RenderTexture::create(768, 1024));
        rt->begin();
        Director::getInstance()->getRunningScene()->visit();
        rt->end();
    }
    ~MenuSnapshot() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    static size_t fileSize(const std::string& path) {
        std::error_code ec;
        auto n = std::filesystem::file_size(path, ec);
        return ec ? 0 : static_cast<size_t>(n);
    }
};

void BM_MenuSnapshotSave(benchmark::State& state) {
    MenuSnapshot shot;
    for (auto _ : state)
        if (!shot.rt->saveToFile("Image_Save.png", false)) state.SkipWithError("save failed");
    state.counters["bytes"] = static_cast<double>(MenuSnapshot::fileSize(shot.folder + "/Image_Save.png"));
}
BENCHMARK(BM_MenuSnapshotSave)->Unit(benchmark::kMillisecond);

// The anchor: libpng's own writer with its default settings (compression
// level and adaptive row filters) on the same pixels, RGB, to a file.
void BM_MenuSnapshotLibpngDefault(benchmark::State& state) {
    MenuSnapshot shot;
    RefPtr<Image> image(shot.rt->newImage());
    image->release();  // `image` holds it now
    const int w = image->getWidth(), h = image->getHeight();
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Color4B c = image->getPixel(x, y);
            uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            p[0] = c.r, p[1] = c.g, p[2] = c.b;
        }
    const std::string path = shot.folder + "/libpng.png";
    for (auto _ : state)
        if (!writeWithLibpngDefaults(path, w, h, false,
                                     [&](int y) { return &rgb[static_cast<size_t>(y) * w * 3]; })) {
            state.SkipWithError("libpng write failed");
            break;
        }
    state.counters["bytes"] = static_cast<double>(MenuSnapshot::fileSize(path));
}
BENCHMARK(BM_MenuSnapshotLibpngDefault)->Unit(benchmark::kMillisecond);

}  // namespace
