/*
 * Draws the visible share of a sprite's texture as a single quad, reading the sprite's texture,
 * flips, colour and blend afresh on each draw. A bar cuts the texture rectangle down to the
 * visible part, while a radial timer keeps the whole rectangle and hands the renderer a clip
 * polygon. The setters clamp percentage, midpoint and change rate, and the geometry relies on
 * those ranges. The content size is copied when the sprite is set, so a later resize of the sprite
 * does not reach the timer.
 */
#include "engine/scene/ProgressTimer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {
Vec2 clamp01(const Vec2& v) { return {std::clamp(v.x, 0.f, 1.f), std::clamp(v.y, 0.f, 1.f)}; }

// Points of the pie slice from twelve o'clock, clockwise over `fraction` of
// a turn, around `centre` in a w x h box; the box's corners are kept so that
// the slice covers the box exactly at a full turn.
std::vector<Vec2> radialPolygon(float w, float h, const Vec2& centre, float fraction, bool reverse) {
    std::vector<Vec2> poly{centre};
    const float reach = 2.f * (w + h);  // far outside the box
    // One step per 1/64 turn, at least two: a quarter turn gives 16 steps of 5.6 degrees. Steps
    // this small keep the chords between the far points outside the box, so the straight edges
    // never cut into the picture.
    const int steps = std::max(2, static_cast<int>(std::ceil(fraction * 64.f)));
    for (int i = 0; i <= steps; ++i) {
        const double angle = 2.0 * M_PI * fraction * i / steps;
        const double sx = reverse ? -std::sin(angle) : std::sin(angle);
        poly.emplace_back(centre.x + static_cast<float>(sx) * reach,
                          centre.y + static_cast<float>(std::cos(angle)) * reach);
    }
    return poly;
}
}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* timer = new ProgressTimer();
    // The result is ignored: a null sprite gives a timer of size zero that draws nothing, not a
    // null pointer.
    timer->initWithSprite(sprite);
    timer->autorelease();
    return timer;
}

ProgressTimer::ProgressTimer() { anchorPoint_ = Vec2::ANCHOR_MIDDLE; }
ProgressTimer::~ProgressTimer() = default;

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    setSprite(sprite);
    return sprite != nullptr;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    // The sprite is held but not added as a child, so its own position, scale and rotation play no
    // part in the drawing.
    sprite_.reset(sprite);
    setContentSize(sprite ? sprite->getContentSize() : Size::ZERO);
}

void ProgressTimer::setPercentage(float percentage) { percentage_ = std::clamp(percentage, 0.f, 100.f); }
void ProgressTimer::setMidpoint(const Vec2& midpoint) { midpoint_ = clamp01(midpoint); }
void ProgressTimer::setBarChangeRate(const Vec2& rate) { barChangeRate_ = clamp01(rate); }

Rect ProgressTimer::getBarRect() const {
    const float alpha = percentage_ / 100.f;
    // Along an axis with rate r the visible share is 1 - r (1 - alpha),
    // placed so that the midpoint stays where it is.
    auto extent = [alpha](float mid, float rate, float& lo, float& hi) {
        // At 25 % with rate 1 the share is 0.25: midpoint 0 gives 0..0.25 and midpoint 0.5 gives
        // 0.375..0.625. Rate 0 gives the full 0..1 at any percentage.
        const float share = 1.f - rate * (1.f - alpha);
        lo = mid * (1.f - share);
        hi = lo + share;
    };
    float x0, x1, y0, y1;
    extent(midpoint_.x, barChangeRate_.x, x0, x1);
    extent(midpoint_.y, barChangeRate_.y, y0, y1);
    const float w = contentSize_.width, h = contentSize_.height;
    return {x0 * w, y0 * h, (x1 - x0) * w, (y1 - y0) * h};
}

void ProgressTimer::draw(Renderer* renderer, const DrawState& state) {
    // Zero per cent draws nothing, even for a bar whose change rate below 1 would leave a visible
    // share.
    if (!renderer || !sprite_ || !sprite_->getTexture() || percentage_ <= 0.f) return;
    const Rect texRect = sprite_->getTextureRect();
    if (texRect.empty() || contentSize_.width <= 0.f || contentSize_.height <= 0.f) return;
    TextureQuad quad;
    quad.texture = sprite_->getTexture();
    quad.flipX = sprite_->isFlippedX();
    quad.flipY = sprite_->isFlippedY();
    quad.blend = sprite_->getBlendFunc();
    const Color3B sc = sprite_->getColor();
    quad.color = Color4F(Color3B(static_cast<uint8_t>(sc.r * state.color.r / 255),
                                 static_cast<uint8_t>(sc.g * state.color.g / 255),
                                 static_cast<uint8_t>(sc.b * state.color.b / 255)),
                         sprite_->getOpacity() / 255.f * state.opacity / 255.f);
    // Texels per unit of content, 2 for 200 texels shown 100 wide. The size checks above keep this
    // division and the inverses below finite.
    const float kx = texRect.size.width / contentSize_.width, ky = texRect.size.height / contentSize_.height;
    std::vector<Vec2> clip;
    if (type_ == Type::BAR) {
        const Rect bar = getBarRect();
        if (bar.empty()) return;
        // Normalised shares of the box -> texels, through the flips.
        const float u0 = (quad.flipX ? contentSize_.width - bar.getMaxX() : bar.getMinX()) * kx;
        // Texture rows run down from the top and the bar is measured from the bottom: the lowest
        // 25 of 100 units start at row 75 unflipped, at row 0 when flipped.
        const float v0 = (quad.flipY ? bar.getMinY() : contentSize_.height - bar.getMaxY()) * ky;
        quad.rect =
            Rect(texRect.origin.x + u0, texRect.origin.y + v0, bar.size.width * kx, bar.size.height * ky);
        AffineTransform place;
        place.a = 1.f / kx;
        place.d = 1.f / ky;
        place.tx = bar.getMinX();
        place.ty = bar.getMinY();
        quad.transform = state.transform * place;
    } else {
        quad.rect = texRect;
        AffineTransform fit;
        fit.a = 1.f / kx;
        fit.d = 1.f / ky;
        quad.transform = state.transform * fit;
        if (percentage_ < 100.f) {
            const Vec2 centre(midpoint_.x * texRect.size.width, midpoint_.y * texRect.size.height);
            clip =
                radialPolygon(texRect.size.width, texRect.size.height, centre, percentage_ / 100.f, reverse_);
            // The quad only points at the polygon, so `clip` is declared outside the branches to
            // outlive the drawQuad call.
            quad.clip = &clip;
        }
    }
    renderer->drawQuad(quad);
}

}  // namespace engine
