/*
 * One-shot changes to a node, plus a plain callback. update() does the whole job and ignores the
 * time it is given, while create() builds an autoreleased object through make() and stores any
 * setting. Without a target the node actions do nothing.
 */
#include "engine/actions/InstantActions.h"

#include "engine/scene/Node.h"

namespace engine {

namespace {
template <class T>
T* make() {
    auto* a = new T();
    a->autorelease();
    return a;
}
}  // namespace

Show* Show::create() { return make<Show>(); }
void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return make<Hide>(); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() { return make<ToggleVisibility>(); }
void ToggleVisibility::update(float) {
    // Depends on the current state, so a second update() would undo the first.
    if (target_) target_->setVisible(!target_->isVisible());
}

Place* Place::create(const Vec2& position) {
    auto* a = make<Place>();
    a->position_ = position;
    return a;
}
void Place::update(float) {
    if (target_) target_->setPosition(position_);
}

CallFunc* CallFunc::create(std::function<void()> callback) {
    auto* a = make<CallFunc>();
    a->callback_ = std::move(callback);
    return a;
}
void CallFunc::update(float) {
    // Calling an empty std::function throws, so an empty one is skipped.
    if (callback_) callback_();
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = make<RemoveSelf>();
    a->cleanup_ = cleanup;
    return a;
}
void RemoveSelf::update(float) {
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

}  // namespace engine
