#pragma once

#include <vector>

#include "engine/base/Types.h"
#include "engine/scene/AffineTransform.h"

namespace engine {

class Canvas;
class Texture2D;

// One textured rectangle to draw.
struct TextureQuad {
    const Texture2D* texture = nullptr;
    Rect rect;  // the part of the texture, in texels, origin at its top-left corner
    bool flipX = false;
    bool flipY = false;
    // Quad space -> canvas points (y up). Quad space spans (0, 0) to
    // (rect width, rect height) with y up: the rectangle's bottom-left texel
    // sits at the origin unless flipped.
    AffineTransform transform;
    // Straight colour, 0..1: r, g, b multiply the texels (tint), a is the
    // opacity. Like vertex colours on premultiplied textures, the fragment is
    // texel * (r a, g a, b a, a).
    Color4F color;
    BlendFunc blend;
    // Optional convex or star-shaped polygon in quad space that further
    // limits what is drawn (radial progress).
    const std::vector<Vec2>* clip = nullptr;
};

// Draws into the canvas on top of its target stack, at once: there is no
// queue, so whatever was drawn can be read back by the next statement.
//
// As a GPU without multisampling does: a pixel is drawn when its centre lies
// in the quad, the texture is sampled bilinearly there (clamped to its
// edges; nearest for aliased textures, and exactly when texel centres fall
// on pixel centres), and blending follows the GL equation on premultiplied
// colour, per channel, alpha included: dst = src * F_src + dst * F_dst,
// clamped to 0..1. Normal, add and the two erasers have integer paths; the
// other pairs are computed in float. Quads are rasterised here rather than
// by cairo, whose rotated bilinear path is several times too slow for a
// frame of sprites.
class Renderer {
public:
    void pushTarget(Canvas* canvas);
    // Pops `canvas`, which must be the top target.
    void popTarget(Canvas* canvas);
    Canvas* getTarget() const { return targets_.empty() ? nullptr : targets_.back(); }

    void drawQuad(const TextureQuad& quad);

    // Drawing is immediate; kept for callers that ask for the queued drawing
    // to be carried out.
    void render() {}
    // Whether the eight-pixel path may be taken where the processor has AVX2
    // (on by default): tests turn it off to check the two-pixel path the
    // other processors take.
    static void allowAvx2(bool allowed);

private:
    std::vector<Canvas*> targets_;
};

}  // namespace engine
