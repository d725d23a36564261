/*
 * Swaps the running scene for another through a timed fade, with both null checks ahead of any
 * side effect in leaveFor.
 */
#include "kit/SceneExit.h"

#include "engine/sched/Director.h"
#include "kit/SceneKit.h"
#include "kit/TransitionRoundFade.h"

using namespace engine;

namespace {

constexpr float kFadeSeconds = 1.0f;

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
    // Neither step is undone on a false return: the gate stays shut until setInputGate(true).
    setInputGate(false);
    stopAllEffects();
    return leaveFor(buildLevelMap(), [scene] { scene->unscheduleAllCallbacks(); });
}
