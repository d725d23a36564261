/*
 * Creates named views and maps between the frame's pixels and the design points that scenes work
 * in. The design size wins once both its sides are positive; until then the frame size stands in
 * for it.
 */
#include "engine/sched/GLView.h"

namespace engine {

GLView* GLView::create(const std::string& name) {
    auto* v = new GLView();
    v->name_ = name;
    v->autorelease();
    return v;
}

GLView* GLView::createWithRect(const std::string& name, const Rect& rect) {
    auto* v = create(name);
    v->setFrameSize(rect.size.width, rect.size.height);
    return v;
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    designSize_ = {width, height};
    policy_ = policy;
}

Size GLView::getVisibleSize() const {
    if (designSize_.width > 0.f && designSize_.height > 0.f) return designSize_;
    return frameSize_;
}

Vec2 GLView::frameToDesign(const Vec2& p) const {
    Size v = getVisibleSize();
    float sx = frameSize_.width > 0.f ? v.width / frameSize_.width : 1.f;
    float sy = frameSize_.height > 0.f ? v.height / frameSize_.height : 1.f;
    // The frame height is subtracted before scaling because y is still in pixels there. With a
    // 768x1024 frame and a 384x512 design, pixel (100, 24) becomes (50, 500). A frame side of zero
    // gives a scale of 1 instead of a division by zero.
    return {p.x * sx, (frameSize_.height - p.y) * sy};
}

GLContextAttrs& GLView::contextAttrs() {
    static GLContextAttrs attrs;
    return attrs;
}

}  // namespace engine
