/*
 * Ties a texture and a rectangle of it to a node and draws them as one quad. The factories and
 * initialisers lead to the two-argument initWithTexture, which stores the texture and lets
 * setTextureRect set the content size. draw() then stretches the rectangle over whatever the
 * content size is by that time.
 */
#include "engine/scene/Sprite.h"

#include "engine/assets/Texture2D.h"
#include "engine/assets/TextureCache.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
template <class Init>
Sprite* makeSprite(Init init) {
    auto* sprite = new Sprite();
    init(sprite);  // a failed load still leaves a usable, empty sprite
    sprite->autorelease();
    return sprite;
}

// A null texture gives the zero rectangle, which is how a failed load ends up as an empty sprite.
Rect fullRect(const Texture2D* texture) {
    return texture ? Rect(Vec2::ZERO, texture->getContentSize()) : Rect::ZERO;
}
}  // namespace

Sprite* Sprite::create() {
    return makeSprite([](Sprite* s) { s->init(); });
}
Sprite* Sprite::create(const std::string& file) {
    return makeSprite([&](Sprite* s) { s->initWithFile(file); });
}
Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    return makeSprite([&](Sprite* s) { s->initWithFile(file, rect); });
}
Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return makeSprite([&](Sprite* s) { s->initWithTexture(texture); });
}
Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    return makeSprite([&](Sprite* s) { s->initWithTexture(texture, rect); });
}

Sprite::Sprite() { anchorPoint_ = Vec2::ANCHOR_MIDDLE; }
Sprite::~Sprite() = default;

bool Sprite::init() { return initWithTexture(nullptr, Rect::ZERO); }

bool Sprite::initWithFile(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    initWithTexture(texture, fullRect(texture));
    // Reports whether the picture loaded; the sprite is set up either way.
    return texture != nullptr;
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    // The requested rectangle is dropped when loading fails, so the sprite does not take up space
    // for a picture it lacks.
    initWithTexture(texture, texture ? rect : Rect::ZERO);
    return texture != nullptr;
}

bool Sprite::initWithTexture(Texture2D* texture) { return initWithTexture(texture, fullRect(texture)); }

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    texture_.reset(texture);
    setTextureRect(rect);
    return true;
}

void Sprite::setTexture(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    texture_.reset(texture);
    setTextureRect(fullRect(texture));
}

// A sprite created empty still has a zero rectangle after this and draws nothing until
// setTextureRect is called.
void Sprite::setTexture(Texture2D* texture) { texture_.reset(texture); }

void Sprite::setTextureRect(const Rect& rect) {
    rect_ = rect;
    // Overwrites any content size the caller set before, so resize after choosing the rectangle.
    setContentSize(rect.size);
}

void Sprite::draw(Renderer* renderer, const DrawState& state) {
    // The empty-rectangle test also guards the divisions below.
    if (!renderer || !texture_ || rect_.empty()) return;
    TextureQuad quad;
    quad.texture = texture_.get();
    quad.rect = rect_;
    quad.flipX = flippedX_;
    quad.flipY = flippedY_;
    // The quad spans the content box, which a caller may have resized.
    AffineTransform fit;
    // A 64-texel-wide rectangle in a box 128 wide gives a factor of 2.
    fit.a = contentSize_.width / rect_.size.width;
    fit.d = contentSize_.height / rect_.size.height;
    quad.transform = state.transform * fit;
    quad.color = Color4F(state.color, state.opacity / 255.f);
    quad.blend = blend_;
    renderer->drawQuad(quad);
}

}  // namespace engine
