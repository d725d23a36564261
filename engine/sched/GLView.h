#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

enum class ResolutionPolicy { EXACT_FIT, NO_BORDER, SHOW_ALL, FIXED_HEIGHT, FIXED_WIDTH, UNKNOWN };

struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
};

// Stand-in for the engine's view: a named window of a frame size with a
// design resolution. The game sees the design size as its window.
class GLView : public Ref {
public:
    static GLView* create(const std::string& name);
    static GLView* createWithRect(const std::string& name, const Rect& rect);

    const std::string& getViewName() const { return name_; }
    void setFrameSize(float width, float height) { frameSize_ = {width, height}; }
    const Size& getFrameSize() const { return frameSize_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    // What the scenes see as the window: the design size once one is set.
    Size getVisibleSize() const;
    // Converts a point on the frame (pixels, y down) into design points (y up).
    Vec2 frameToDesign(const Vec2& framePoint) const;

    static void setGLContextAttrs(const GLContextAttrs& attrs) { contextAttrs() = attrs; }
    static GLContextAttrs getGLContextAttrs() { return contextAttrs(); }

private:
    static GLContextAttrs& contextAttrs();
    std::string name_;
    Size frameSize_{768.f, 1024.f};
    Size designSize_;
    ResolutionPolicy policy_ = ResolutionPolicy::UNKNOWN;
};

}  // namespace engine
