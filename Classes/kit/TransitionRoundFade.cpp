#include "kit/TransitionRoundFade.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/sched/Director.h"
#include "kit/KitCreate.h"

using namespace engine;

TransitionRoundFade* TransitionRoundFade::create(float duration, Scene* scene) {
    if (!scene) {
        logWarning("TransitionRoundFade::create: no incoming scene, nothing to fade to");
        return nullptr;
    }
    return createWith<TransitionRoundFade>(&TransitionRoundFade::initWithDuration, duration, scene);
}

void TransitionRoundFade::onEnter() {
    TransitionScene::onEnter();
    const float half = duration_ / 2.f;

    // A plain sprite: the design factors do not apply to the picture. A
    // missing file gives an empty sprite, and the timing below goes on.
    Sprite* picture = Sprite::create(kPictureFile);
    const Size win = Director::getInstance()->getWinSize();
    picture->setPosition(win.width / 2.f, win.height / 2.f);
    picture->setScale(kWideScale);
    inScene_->setVisible(false);
    addChild(picture, kPictureZ, kPictureTag);
    picture->runAction(Sequence::create(ScaleTo::create(half, 1.f), ScaleTo::create(half, kWideScale)));

    // Timers fire after the actions of the same frame, so the picture has
    // reached its midpoint (or its end) when the scenes swap (or finish).
    scheduleOnce(&TransitionRoundFade::swapScenes, half);
    scheduleOnce(&TransitionRoundFade::finishFade, duration_);
}

void TransitionRoundFade::onExit() {
    TransitionScene::onExit();
    removeChildByTag(kPictureTag, false);
}

void TransitionRoundFade::swapScenes() { hideOutShowIn(); }

void TransitionRoundFade::finishFade() { finish(); }
