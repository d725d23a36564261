#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Scene.h"
#include "engine/sched/Director.h"
#include "engine/sched/GLView.h"
#include "engine/testing/Harness.h"

namespace kittest {

inline engine::testing::HarnessOptions withAssets(std::vector<std::string> dirs) {
    engine::testing::HarnessOptions options;
    options.assetDirs = std::move(dirs);
    return options;
}

// A fresh engine with the asset pack and a running scene holding one layer, on
// which a test puts the kit piece under test.
class KitStage {
public:
    explicit KitStage(std::vector<std::string> assetDirs = {ICETRUCK_ASSET_DIR})
        : harness(withAssets(std::move(assetDirs))) {
        scene = engine::Scene::create();
        layer = engine::Layer::create();
        scene->addChild(layer);
        engine::Director::getInstance()->runWithScene(scene);
        harness.frame();
        harness.clearRecords();
    }

    // A window of that size and no design resolution, as a device would report it.
    static void setWindow(float width, float height) {
        engine::GLView* view = engine::GLView::create("kit test");
        view->setFrameSize(width, height);
        engine::Director::getInstance()->setOpenGLView(view);
    }

    engine::testing::Harness harness;
    engine::Scene* scene = nullptr;
    engine::Layer* layer = nullptr;
};

}  // namespace kittest
