#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Texture2D;

// A frame animation: pictures shown one after another, each for the delay
// per unit. A frame whose picture cannot be loaded is kept (so the timing
// stays) and leaves the sprite showing the frame before it.
class Animation : public Ref {
public:
    struct Frame {
        RefPtr<Texture2D> texture;  // null for a picture that failed to load
        Rect rect;                  // the whole picture
    };

    static Animation* create();
    static Animation* create(const std::vector<std::string>& files, float delayPerUnit, unsigned loops = 1);
    ~Animation() override;

    void addSpriteFrameWithFile(const std::string& file);
    void addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect);

    void setDelayPerUnit(float seconds) { delayPerUnit_ = seconds; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    void setLoops(unsigned loops) { loops_ = loops; }
    unsigned getLoops() const { return loops_; }
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }

    const std::vector<Frame>& getFrames() const { return frames_; }
    // One pass through the frames, in seconds.
    float getDuration() const { return delayPerUnit_ * static_cast<float>(frames_.size()); }

private:
    std::vector<Frame> frames_;
    float delayPerUnit_ = 0.f;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

}  // namespace engine
