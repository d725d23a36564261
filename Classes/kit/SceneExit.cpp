#include "kit/SceneExit.h"

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/sched/Director.h"
#include "kit/SceneKit.h"
#include "kit/TransitionRoundFade.h"
#include "menus/Levelscreen.h"

using namespace engine;

namespace {

constexpr float kFadeSeconds = 1.0f;

SceneFactory& levelMapFactory() {
    static SceneFactory factory = &Levelscreen::createScene;
    return factory;
}

}  // namespace

bool leaveFor(Scene* next, const std::function<void()>& leaving) {
    if (!next) return false;
    auto* fade = TransitionRoundFade::create(kFadeSeconds, next);
    if (!fade) return false;
    if (leaving) leaving();
    Director::getInstance()->replaceScene(fade);
    return true;
}

bool leaveForMapByBackKey(Node* scene) {
    setInputGate(false);
    SimpleAudioEngine::getInstance()->stopAllEffects();
    return leaveFor(buildLevelMap(), [scene] { scene->unscheduleAllCallbacks(); });
}

Scene* buildLevelMap() {
    SceneFactory factory = levelMapFactory();
    return factory ? factory() : nullptr;
}

SceneFactory replaceLevelMap(SceneFactory factory) {
    SceneFactory previous = levelMapFactory();
    levelMapFactory() = factory;
    return previous;
}
