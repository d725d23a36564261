#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Image;
class Scene;

// Draws a scene (a running transition draws both of its scenes) on a canvas
// of `size` points filled with `background`, as the screen shows it, and
// returns the picture, top row first.
RefPtr<Image> renderSceneToImage(Scene* scene, const Size& size,
                                 const Color4F& background = Color4F(0.f, 0.f, 0.f, 1.f));

}  // namespace engine
