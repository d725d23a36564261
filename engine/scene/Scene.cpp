/*
 * Builds the window-size scene and layer nodes, handing each to the autorelease pool or deleting
 * it if its init fails. The window size is read once, at init, so a later change of view does not
 * resize them.
 */
#include "engine/scene/Scene.h"

#include "engine/sched/Director.h"

namespace engine {

Scene* Scene::create() {
    auto* s = new Scene();
    if (s->init()) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

bool Scene::init() {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setIgnoreAnchorPointForPosition(true);
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

Layer* Layer::create() {
    auto* l = new Layer();
    if (l->init()) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

bool Layer::init() {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setIgnoreAnchorPointForPosition(true);
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace engine
