#pragma once

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

namespace engine {

class Sprite;

// Shows part of a sprite by a percentage, 0..100. A bar grows from its
// midpoint along the axes whose change rate is 1 (midpoint (0, 0) with rate
// (1, 0): the left p % of the width); a radial timer sweeps clockwise from
// twelve o'clock around the midpoint. Drawn with the sprite's picture,
// flips, colour, opacity and blend, in this node's space, whose content size
// is the sprite's.
class ProgressTimer : public Node {
public:
    enum class Type { RADIAL, BAR };

    static ProgressTimer* create(Sprite* sprite);
    ProgressTimer();
    ~ProgressTimer() override;
    bool initWithSprite(Sprite* sprite);

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_.get(); }
    void setType(Type type) { type_ = type; }
    Type getType() const { return type_; }
    // Clamped to 0..100.
    void setPercentage(float percentage);
    float getPercentage() const { return percentage_; }
    // Each component clamped to 0..1.
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return midpoint_; }
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return barChangeRate_; }
    // Radial only: sweep counter-clockwise.
    void setReverseDirection(bool reverse) { reverse_ = reverse; }
    bool isReverseDirection() const { return reverse_; }

    // The visible part of the content box for the bar type, in points.
    Rect getBarRect() const;

    void draw(Renderer* renderer, const DrawState& state) override;

private:
    RefPtr<Sprite> sprite_;
    Type type_ = Type::RADIAL;
    float percentage_ = 0.f;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1.f, 1.f};
    bool reverse_ = false;
};

}  // namespace engine
