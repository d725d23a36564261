#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Animation;
class Sprite;
class Texture2D;

// Plays a frame animation on a sprite: frame i of n shows from i/n of each
// loop on, the last frame from the last n-th to the end; each frame sets the
// sprite's texture and its whole picture as the texture rectangle. When the
// animation asks for it, the sprite gets its original picture back when the
// action ends.
class Animate : public ActionInterval {
public:
    // nullptr (and a log line) for a null animation.
    static Animate* create(Animation* animation);
    ~Animate() override;

    Animation* getAnimation() const { return animation_.get(); }

    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    RefPtr<Animation> animation_;
    Sprite* sprite_ = nullptr;
    RefPtr<Texture2D> originalTexture_;
    Rect originalRect_;
    long long shown_ = -1;  // index of the frame last shown, counted over all loops
};

}  // namespace engine
