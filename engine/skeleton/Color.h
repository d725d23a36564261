#pragma once

namespace engine::spine {

// Straight (not premultiplied) colour, each channel 0..1. Slots, attachments
// and the skeleton each carry one; what is drawn is their product.
struct Color {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    void set(float r_, float g_, float b_, float a_) { r = r_, g = g_, b = b_, a = a_; }
    constexpr bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
};

}  // namespace engine::spine
