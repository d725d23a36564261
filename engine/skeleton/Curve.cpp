#include "engine/skeleton/Curve.h"

#include <algorithm>
#include <cmath>

namespace engine::spine {

namespace {

// One coordinate of the cubic from 0 to 1 with inner control values p1, p2.
double cubic(double t, double p1, double p2) {
    double u = 1.0 - t;
    return 3.0 * u * u * t * p1 + 3.0 * u * t * t * p2 + t * t * t;
}

double slope(double t, double p1, double p2) {
    double u = 1.0 - t;
    return 3.0 * u * u * p1 + 6.0 * u * t * (p2 - p1) + 3.0 * t * t * (1.0 - p2);
}

// The t whose x is `x`. x(t) rises monotonically with control x values in
// 0..1: Newton steps from t = x settle in a few steps for ordinary curves;
// bisection covers the flat spots where they would not.
double solveForX(double x, double p1, double p2) {
    constexpr double kTolerance = 1e-7;
    double t = x;
    for (int i = 0; i < 6; ++i) {
        double error = cubic(t, p1, p2) - x;
        if (std::abs(error) < kTolerance) return t;
        double d = slope(t, p1, p2);
        if (std::abs(d) < 1e-6) break;
        t = std::clamp(t - error / d, 0.0, 1.0);
    }
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < 40 && hi - lo > kTolerance; ++i) {
        double mid = (lo + hi) / 2.0;
        (cubic(mid, p1, p2) < x ? lo : hi) = mid;
    }
    return (lo + hi) / 2.0;
}

}  // namespace

Curve Curve::bezier(float cx1, float cy1, float cx2, float cy2) {
    return {Kind::Bezier, std::clamp(cx1, 0.f, 1.f), cy1, std::clamp(cx2, 0.f, 1.f), cy2};
}

float Curve::apply(float percent) const {
    if (kind == Kind::Stepped) return percent >= 1.f ? 1.f : 0.f;
    percent = std::clamp(percent, 0.f, 1.f);
    if (kind == Kind::Linear) return percent;
    return static_cast<float>(cubic(solveForX(percent, cx1, cx2), cy1, cy2));
}

}  // namespace engine::spine
