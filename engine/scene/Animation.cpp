/*
 * Builds the list of frames of an animation, with textures from the shared cache or from the
 * caller.
 */
#include "engine/scene/Animation.h"

#include "engine/assets/Texture2D.h"
#include "engine/assets/TextureCache.h"

namespace engine {

// Defined here, where Texture2D is a complete type for the frames' handles; the header only
// declares it.
Animation::~Animation() = default;

Animation* Animation::create() {
    auto* a = new Animation();
    a->autorelease();
    return a;
}

Animation* Animation::create(const std::vector<std::string>& files, float delayPerUnit, unsigned loops) {
    Animation* a = create();
    for (const auto& f : files) a->addSpriteFrameWithFile(f);
    a->delayPerUnit_ = delayPerUnit;
    a->loops_ = loops;
    return a;
}

// A failed load skips the size query but still adds a frame, so getDuration() counts it.
void Animation::addSpriteFrameWithFile(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    frames_.push_back(
        {RefPtr<Texture2D>(texture), texture ? Rect(Vec2::ZERO, texture->getContentSize()) : Rect::ZERO});
}

void Animation::addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect) {
    frames_.push_back({RefPtr<Texture2D>(texture), rect});
}

}  // namespace engine
