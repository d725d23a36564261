/*
 * Defines the shared constants declared in the header and turns a Vec2 into readable text.
 */
#include "engine/base/Types.h"

#include <cstdio>

namespace engine {

const Vec2 Vec2::ZERO{0.f, 0.f};
const Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
const Vec2 Vec2::ANCHOR_BOTTOM_LEFT{0.f, 0.f};
const Size Size::ZERO{0.f, 0.f};
const Rect Rect::ZERO{0.f, 0.f, 0.f, 0.f};

const Color3B Color3B::WHITE{255, 255, 255};
const Color3B Color3B::BLACK{0, 0, 0};
const Color3B Color3B::RED{255, 0, 0};
const Color3B Color3B::GREEN{0, 255, 0};
const Color3B Color3B::BLUE{0, 0, 255};
const Color3B Color3B::YELLOW{255, 255, 0};
const Color4B Color4B::WHITE{255, 255, 255, 255};
const Color4B Color4B::BLACK{0, 0, 0, 255};
const Color4F Color4F::WHITE{1.f, 1.f, 1.f, 1.f};
// Alpha stays at 1, so this black is opaque, like the one in Color4B.
const Color4F Color4F::BLACK{0.f, 0.f, 0.f, 1.f};

// Source times one plus destination times zero: the source replaces what was there.
const BlendFunc BlendFunc::DISABLE{BlendFunc::ONE, BlendFunc::ZERO};
const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{BlendFunc::ONE, BlendFunc::ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{BlendFunc::SRC_ALPHA, BlendFunc::ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::ADDITIVE{BlendFunc::SRC_ALPHA, BlendFunc::ONE};

std::string toString(const Vec2& v) {
    char buf[64];
    // %g keeps six significant digits and drops trailing zeros, as in "(0.5, 100)", so two numbers
    // fit easily.
    std::snprintf(buf, sizeof buf, "(%g, %g)", v.x, v.y);
    return buf;
}

}  // namespace engine
