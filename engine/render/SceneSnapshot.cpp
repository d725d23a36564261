/*
 * Draws a scene onto a canvas by making that canvas the renderer's top target while the scene is
 * visited, then hands the pixels on as an image or as PNG bytes written to a path. Both exporting
 * functions draw through renderSceneInto on a temporary canvas, so they share its background and
 * null-scene behaviour.
 */
#include "engine/render/SceneSnapshot.h"

#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"
#include "engine/assets/Texture2D.h"
#include "engine/base/Log.h"
#include "engine/render/Canvas.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/sched/Director.h"

namespace engine {

void renderSceneInto(Scene* scene, Canvas& canvas, const Color4F& background) {
    canvas.clear(background);
    // Checked after the clear, so a null scene still leaves the plain background.
    if (!scene || !canvas.valid()) return;
    Texture2D::decodePending();
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->pushTarget(&canvas);
    scene->visit(renderer, DrawState{});
    renderer->popTarget(&canvas);
}

RefPtr<Image> renderSceneToImage(Scene* scene, const Size& size, const Color4F& background) {
    // Fractions are cut off: 640.9 by 480.5 gives a 640 by 480 canvas.
    Canvas canvas(static_cast<int>(size.width), static_cast<int>(size.height));
    renderSceneInto(scene, canvas, background);
    RefPtr<Image> image(canvas.newImage());
    image->release();  // the handle holds the only reference
    return image;
}

bool saveSceneAsPng(Scene* scene, const Size& size, const std::string& path, const Color4F& background) {
    Canvas canvas(static_cast<int>(size.width), static_cast<int>(size.height));
    renderSceneInto(scene, canvas, background);
    const std::vector<unsigned char> png = canvas.encodePng(false);
    if (png.empty()) {
        logError("Snapshot: cannot encode \"%s\" as PNG", path.c_str());
        return false;
    }
    return FileUtils::getInstance().writeFileAtPath(path, png, FileUtils::Durability::Visible);
}

}  // namespace engine
