/*
 * Inverts affine maps and finds the upright box around a transformed rectangle.
 */
#include "engine/scene/AffineTransform.h"

#include <algorithm>
#include <limits>

namespace engine {

const AffineTransform AffineTransform::IDENTITY{};

AffineTransform AffineTransform::inverse() const {
    // Worked out in double, as a float would round small products to 0: a scale of 1e-23 on both
    // axes has the determinant 1e-46 and can still be inverted.
    double det = static_cast<double>(a) * d - static_cast<double>(b) * c;
    if (det == 0.0) {
        // Singular: send every point far away so no hit test can succeed.
        const float inf = std::numeric_limits<float>::infinity();
        return {0.f, 0.f, 0.f, 0.f, inf, inf};
    }
    double inv = 1.0 / det;
    return {static_cast<float>(d * inv),
            static_cast<float>(-b * inv),
            static_cast<float>(-c * inv),
            static_cast<float>(a * inv),
            static_cast<float>((c * static_cast<double>(ty) - d * static_cast<double>(tx)) * inv),
            static_cast<float>((b * static_cast<double>(tx) - a * static_cast<double>(ty)) * inv)};
}

// Rotation can make any corner the extreme one, so all four are mapped: a 10 by 4 rectangle turned
// by 90 degrees gives a box 4 by 10.
Rect AffineTransform::applyToRect(const Rect& r) const {
    Vec2 p[4] = {apply({r.getMinX(), r.getMinY()}), apply({r.getMaxX(), r.getMinY()}),
                 apply({r.getMinX(), r.getMaxY()}), apply({r.getMaxX(), r.getMaxY()})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const auto& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace engine
