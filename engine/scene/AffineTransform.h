#pragma once

#include "engine/base/Types.h"

namespace engine {

// 2D affine map: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;

    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this after `inner`: (this * inner)(p) == this(inner(p)).
    AffineTransform operator*(const AffineTransform& inner) const {
        return {a * inner.a + c * inner.b,   b * inner.a + d * inner.b,    a * inner.c + c * inner.d,
                b * inner.c + d * inner.d,   a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
    }
    float determinant() const { return a * d - b * c; }
    // The zero map for a singular transform: a point converted into a node at
    // scale 0 lands nowhere useful, and callers must not hit anything with it.
    AffineTransform inverse() const;
    Rect applyToRect(const Rect& r) const;

    static const AffineTransform IDENTITY;
};

}  // namespace engine
