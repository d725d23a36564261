#pragma once

namespace engine::spine {

// How a timeline moves from one key to the next.
// A Bezier curve runs from (0, 0) to (1, 1) through the control points
// (cx1, cy1) and (cx2, cy2): x is the fraction of the time between the keys,
// y the fraction of the change in value.
struct Curve {
    enum class Kind { Linear, Stepped, Bezier };

    Kind kind = Kind::Linear;
    float cx1 = 0.f, cy1 = 0.f, cx2 = 1.f, cy2 = 1.f;

    static Curve linear() { return {}; }
    static Curve stepped() { return {Kind::Stepped}; }
    // Control x values outside 0..1 are clamped so that time never runs back.
    static Curve bezier(float cx1, float cy1, float cx2, float cy2);

    // The fraction of the change at `percent` (0..1) of the time.
    float apply(float percent) const;
};

}  // namespace engine::spine
