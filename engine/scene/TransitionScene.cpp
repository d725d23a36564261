#include "engine/scene/TransitionScene.h"

#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/sched/Director.h"

namespace engine {

TransitionScene* TransitionScene::create(float duration, Scene* scene) {
    auto* t = new TransitionScene();
    if (t->initWithDuration(duration, scene)) {
        t->autorelease();
        return t;
    }
    delete t;
    return nullptr;
}

TransitionScene::~TransitionScene() {
    if (inScene_) inScene_->release();
    if (outScene_) outScene_->release();
}

bool TransitionScene::initWithDuration(float duration, Scene* scene) {
    if (!scene) {
        logWarning("TransitionScene: the incoming scene must be non-null");
        return false;
    }
    if (!Scene::init()) return false;
    duration_ = duration;
    inScene_ = scene;
    inScene_->retain();
    outScene_ = Director::getInstance()->getRunningScene();
    if (!outScene_) {
        // Nothing to leave: an empty stand-in keeps the steps uniform.
        outScene_ = Scene::create();
    }
    outScene_->retain();
    if (outScene_ == inScene_) {
        logWarning("TransitionScene: incoming scene must differ from the outgoing one");
        return false;
    }
    return true;
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    getEventDispatcher()->setEnabled(false);
    outScene_->onExitTransitionDidStart();
    inScene_->onEnter();
}

void TransitionScene::onExit() {
    Scene::onExit();
    getEventDispatcher()->setEnabled(true);
    outScene_->onExit();
    if (Director::getInstance()->getRunningScene() == inScene_) {
        inScene_->onEnterTransitionDidFinish();
        return;
    }
    // Cut short by another replacement: the incoming scene never takes over
    // and leaves with the outgoing one, so nothing of it keeps running.
    abandoned_ = true;
    if (inScene_->isRunning()) {
        inScene_->onExitTransitionDidStart();
        inScene_->onExit();
    }
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    outScene_->cleanup();
    if (abandoned_) inScene_->cleanup();
}

void TransitionScene::hideOutShowIn() {
    inScene_->setVisible(true);
    outScene_->setVisible(false);
}

void TransitionScene::finish() {
    inScene_->setVisible(true);
    inScene_->setPosition(0, 0);
    inScene_->setScale(1.f);
    inScene_->setRotation(0.f);
    outScene_->setVisible(false);
    outScene_->setPosition(0, 0);
    outScene_->setScale(1.f);
    outScene_->setRotation(0.f);
    // On the next frame, so that the action calling finish completes first;
    // and only while this transition is on screen: one that another
    // transition has replaced must not take over from it.
    scheduleOnce(
        [this](float) {
            if (Director::getInstance()->getRunningScene() == this)
                Director::getInstance()->replaceScene(inScene_);
        },
        0.f, "TransitionScene::finish");
}

void TransitionScene::visit(Renderer* renderer, const DrawState& parentState) {
    // The incoming scene over the outgoing one, the transition's own
    // children (its picture) over both.
    outScene_->visit(renderer, parentState);
    inScene_->visit(renderer, parentState);
    Scene::visit(renderer, parentState);
}

}  // namespace engine
