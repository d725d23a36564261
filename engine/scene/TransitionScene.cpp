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
        log("TransitionScene: the incoming scene must be non-null");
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
        log("TransitionScene: incoming scene must differ from the outgoing one");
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
    inScene_->onEnterTransitionDidFinish();
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    outScene_->cleanup();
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
    // On the next frame, so that the action calling finish completes first.
    Scene* in = inScene_;
    scheduleOnce([in](float) { Director::getInstance()->replaceScene(in); }, 0.f, "TransitionScene::finish");
}

void TransitionScene::visit(Renderer* renderer, const DrawState& parentState) {
    if (inSceneOnTop_) {
        outScene_->visit(renderer, parentState);
        inScene_->visit(renderer, parentState);
    } else {
        inScene_->visit(renderer, parentState);
        outScene_->visit(renderer, parentState);
    }
    Scene::visit(renderer, parentState);
}

}  // namespace engine
