#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Canvas;
class Image;
class Scene;

// Fills the canvas with `background` and draws the scene over it (a window
// redraws its canvas this way every frame).
void renderSceneInto(Scene* scene, Canvas& canvas, const Color4F& background = Color4F(0.f, 0.f, 0.f, 1.f));

// Draws a scene (a running transition draws both of its scenes) on a canvas
// of `size` points filled with `background`, as the screen shows it, and
// returns the picture, top row first.
RefPtr<Image> renderSceneToImage(Scene* scene, const Size& size,
                                 const Color4F& background = Color4F(0.f, 0.f, 0.f, 1.f));

// Draws the scene as renderSceneToImage does and writes it as an RGB PNG at
// `path` (any folder, replaced atomically), straight from the canvas's
// pixels. Returns whether the file was written; a failure is logged.
bool saveSceneAsPng(Scene* scene, const Size& size, const std::string& path,
                    const Color4F& background = Color4F(0.f, 0.f, 0.f, 1.f));

}  // namespace engine
