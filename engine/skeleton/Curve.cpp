#include "engine/skeleton/Curve.h"

#include <algorithm>

namespace engine::spine {

namespace {

// One coordinate of the cubic from 0 to 1 with inner control values p1, p2.
double cubic(double t, double p1, double p2) {
    double u = 1.0 - t;
    return 3.0 * u * u * t * p1 + 3.0 * u * t * t * p2 + t * t * t;
}

}  // namespace

Curve Curve::bezier(float cx1, float cy1, float cx2, float cy2) {
    return {Kind::Bezier, std::clamp(cx1, 0.f, 1.f), cy1, std::clamp(cx2, 0.f, 1.f), cy2};
}

float Curve::apply(float percent) const {
    if (kind == Kind::Stepped) return percent >= 1.f ? 1.f : 0.f;
    percent = std::clamp(percent, 0.f, 1.f);
    if (kind == Kind::Linear) return percent;
    // x(t) rises monotonically with clamped control x values: bisect for the t
    // whose x is `percent`, to well below a float's resolution.
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < 30; ++i) {
        double mid = (lo + hi) / 2.0;
        if (cubic(mid, cx1, cx2) < percent)
            lo = mid;
        else
            hi = mid;
    }
    return static_cast<float>(cubic((lo + hi) / 2.0, cy1, cy2));
}

}  // namespace engine::spine
