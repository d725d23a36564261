/*
 * Slides a single hand sprite between two points with action sequences. `init` creates the hand
 * transparent and parked far off; each new hint first stops the actions of the previous one, then
 * starts two sequences side by side that share the same delay.
 */
#include "kit/HintAnimation.h"

#include "engine/actions/Actions.h"
#include "engine/scene/Sprite.h"
#include "frame/Globals.h"
#include "kit/KitCreate.h"

using namespace engine;

namespace {
const Vec2 kParkedAfterInit(1000000.f, 1000000.f);
const Vec2 kParkedAfterHide(10000.f, 100000.f);
constexpr float kPauseBeforeNextSlide = 0.2f;
}  // namespace

HintAnimation* HintAnimation::create() { return createInitialised<HintAnimation>(); }

bool HintAnimation::init() {
    if (!Layer::init()) return false;
    // A missing picture leaves an empty hand; the texture cache names the file.
    hand = Sprite::create(kHandFile);
    hand->setScale((ScreenScaleX() + ScreenScaleY()) / 2.f);
    hand->setPosition(kParkedAfterInit);
    addChild(hand);
    hand->setOpacity(0);
    return true;
}

void HintAnimation::OneWayHintAnimation(float delay, float fromX, float fromY, float toX, float toY,
                                        int repeatCount, int moveSeconds) {
    hand->stopAllActions();
    hand->setRotation(0.f);
    // Only the shift is scaled, not the given points: with a ScreenScaleX of 2 and fromX 100 the
    // hand starts at x = 200.
    const float shift = kFingertipShift * ScreenScaleX();
    const Vec2 start(fromX + shift, fromY);
    const Vec2 end(toX + shift, toY);
    hand->setPosition(start);

    // Stopping an earlier cycle between its Hide and Show leaves the hand invisible, and the
    // FadeIn below restores only opacity.
    hand->runAction(Sequence::create(DelayTime::create(delay), Show::create()));
    auto* cycle = Sequence::create(MoveTo::create(static_cast<float>(moveSeconds), end), Hide::create(),
                                   MoveTo::create(0.f, start), DelayTime::create(kPauseBeforeNextSlide),
                                   Show::create());
    // A negative count cast straight to unsigned would wrap to a huge number; -1 becomes 0 here.
    const unsigned cycles = repeatCount > 0 ? static_cast<unsigned>(repeatCount) : 0u;
    hand->runAction(
        Sequence::create(DelayTime::create(delay), FadeIn::create(0.f), Repeat::create(cycle, cycles)));
}

void HintAnimation::HideHint() {
    hand->stopAllActions();
    hand->setPosition(kParkedAfterHide);
    hand->setOpacity(0);
}
