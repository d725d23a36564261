/*
 * Turns the elapsed fraction into a frame index counted across all loops and touches the sprite
 * only when that index changes. startWithTarget resets the index and saves the sprite's picture,
 * update picks the frame, and stop may put the saved picture back before it lets go of the sprite.
 */
#include "engine/actions/Animate.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Texture2D.h"
#include "engine/base/Log.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Sprite.h"

namespace engine {

Animate* Animate::create(Animation* animation) {
    if (!animation) {
        logWarning("Animate: the animation must be non-null");
        return nullptr;
    }
    auto* a = new Animate();
    a->animation_.reset(animation);
    a->initWithDuration(animation->getDuration() * static_cast<float>(animation->getLoops()));
    a->autorelease();
    return a;
}

Animate::~Animate() = default;

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No frame has index -1, so the first update shows its frame even when the action is run
    // again.
    shown_ = -1;
    sprite_ = dynamic_cast<Sprite*>(target);
    if (!sprite_) {
        logWarning("Animate: the target is not a sprite; no frame is shown");
        return;
    }
    originalTexture_.reset(sprite_->getTexture());
    originalRect_ = sprite_->getTextureRect();
}

void Animate::update(float t) {
    const auto& frames = animation_->getFrames();
    if (!sprite_ || frames.empty()) return;
    const long long n = static_cast<long long>(frames.size());
    // With 4 frames and 2 loops total is 8, so t = 0.5 gives floor(4.0001) = 4, frame 0 of the
    // second loop.
    const long long total = n * std::max(1u, animation_->getLoops());
    // A frame starts at a multiple of the delay, which t reaches only within
    // float rounding; the tolerance keeps the frame on time.
    long long index =
        t >= 1.f ? total - 1 : static_cast<long long>(std::floor(static_cast<double>(t) * total + 1e-4));
    index = std::clamp(index, 0LL, total - 1);
    if (index == shown_) return;
    shown_ = index;
    const Animation::Frame& frame = frames[static_cast<size_t>(index % n)];
    if (!frame.texture) return;
    sprite_->setTexture(frame.texture.get());
    sprite_->setTextureRect(frame.rect);
}

void Animate::stop() {
    // Has to come before the sprite pointer and the saved texture are cleared.
    if (sprite_ && animation_->getRestoreOriginalFrame()) {
        sprite_->setTexture(originalTexture_.get());
        sprite_->setTextureRect(originalRect_);
    }
    sprite_ = nullptr;
    originalTexture_.reset();
    ActionInterval::stop();
}

}  // namespace engine
