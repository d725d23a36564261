/*
 * Wraps a layer in a fresh scene and switches the director's event dispatcher on or off as a
 * whole.
 */
#include "kit/SceneKit.h"

#include "engine/base/Log.h"
#include "engine/sched/Director.h"

engine::Scene* sceneHolding(engine::Layer* layer, const char* what) {
    // A null layer makes no scene, so both failures share one log line.
    engine::Scene* scene = layer ? engine::Scene::create() : nullptr;
    if (!scene) {
        engine::logError("%s could not be built", what);
        return nullptr;
    }
    scene->addChild(layer);
    return scene;
}

void setInputGate(bool open) { engine::Director::getInstance()->getEventDispatcher()->setEnabled(open); }
