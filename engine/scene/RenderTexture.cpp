/*
 * Draws nodes into an off-screen canvas and shows the result through a child sprite, both tied to
 * one texture. begin() pushes the canvas as the renderer's target, Node::visit() without arguments
 * draws into whichever target is current, and end() pops it and tells the texture that its content
 * changed. begun_ counts the pushes not yet popped. Reading the picture back, as an image, a PNG
 * or a pixel, goes to the canvas and not to the texture.
 */
#include "engine/scene/RenderTexture.h"

#include <algorithm>
#include <cctype>

#include "engine/assets/FileUtils.h"
#include "engine/assets/Texture2D.h"
#include "engine/base/Log.h"
#include "engine/render/Canvas.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Sprite.h"
#include "engine/sched/Director.h"

namespace engine {

// Visiting without a renderer draws into the render texture begun last.
void Node::visit() {
    Renderer* renderer = Director::getInstance()->getRenderer();
    if (!renderer->getTarget()) {
        logWarning("Node::visit: no render texture has begun; nothing drawn");
        return;
    }
    // Ancestors are not visited on this path, so the parent's world transform stands in for them.
    // The other fields of the state keep their defaults: nothing else is inherited from the
    // ancestors.
    DrawState parentState;
    if (parent_) parentState.transform = parent_->getNodeToWorldTransform();
    visit(renderer, parentState);
}

RenderTexture* RenderTexture::create(int width, int height) {
    auto* rt = new RenderTexture();
    rt->initWithWidthAndHeight(width, height);  // a refused size gives an empty texture
    rt->autorelease();
    return rt;
}

RenderTexture::RenderTexture() { anchorPoint_ = Vec2::ANCHOR_MIDDLE; }

RenderTexture::~RenderTexture() {
    Renderer* renderer = Director::getInstance()->getRenderer();
    // After a begin() without its end(), the renderer still has this canvas as a target, so open
    // pushes are popped while the canvas exists; members are destroyed only after this body.
    while (begun_ > 0 && renderer->getTarget() == canvas_.get()) {
        renderer->popTarget(canvas_.get());
        --begun_;
    }
}

bool RenderTexture::initWithWidthAndHeight(int width, int height) {
    // Negative sizes become 0. An invalid canvas still gets a texture, a sprite and a content
    // size, so the accessors return objects even when the result is false.
    canvas_ = std::make_unique<Canvas>(std::max(width, 0), std::max(height, 0));
    auto* texture = new Texture2D();
    texture_.reset(texture);
    texture->release();
    if (canvas_->valid()) texture->initWithSurface(canvas_->surface());
    // On a repeated init the old sprite goes first, or two pictures would be shown.
    if (sprite_) removeChild(sprite_, true);
    sprite_ = Sprite::createWithTexture(texture_.get());
    if (!canvas_->valid()) sprite_->setTextureRect(Rect::ZERO);
    const Size size(static_cast<float>(canvas_->width()), static_cast<float>(canvas_->height()));
    setContentSize(size);
    sprite_->setPosition(size.width / 2.f, size.height / 2.f);
    addChild(sprite_);
    return canvas_->valid();
}

Texture2D* RenderTexture::getTexture() const { return texture_.get(); }

void RenderTexture::begin() {
    // What is visited next is drawn at once: the pictures loaded since the
    // last frame decode together first.
    Texture2D::decodePending();
    Director::getInstance()->getRenderer()->pushTarget(canvas_.get());
    ++begun_;
}

// Unlike clear(), this sends the texture no notice of its own; the one in end() covers both the
// fill and the drawing.
void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    canvas_->clear(Color4F(r, g, b, a));
    begin();
}

void RenderTexture::end() {
    if (begun_ == 0) {
        logWarning("RenderTexture::end: begin was not called");
        return;
    }
    Director::getInstance()->getRenderer()->popTarget(canvas_.get());
    --begun_;
    texture_->contentChanged();
}

void RenderTexture::clear(float r, float g, float b, float a) {
    canvas_->clear(Color4F(r, g, b, a));
    texture_->contentChanged();
}

Image* RenderTexture::newImage(bool flipImage) const {
    Image* image = canvas_->newImage();
    if (flipImage || image->isEmpty()) return image;
    // Bottom row first, as a framebuffer read-back gives it.
    const int w = image->getWidth(), h = image->getHeight();
    const size_t stride = static_cast<size_t>(w) * 4;
    // The rows are swapped in a copy that then goes back into the same image object, so the caller
    // owns one image either way. With h = 5, rows 0 and 4 and rows 1 and 3 change places, and row
    // 2 stays.
    std::vector<uint8_t> rows(image->getData(), image->getData() + image->getDataLen());
    for (int y = 0; y < h / 2; ++y)
        std::swap_ranges(rows.begin() + y * stride, rows.begin() + (y + 1) * stride,
                         rows.begin() + (h - 1 - y) * stride);
    image->initWithRawData(std::move(rows), w, h);
    return image;
}

bool RenderTexture::saveToFile(const std::string& name, Image::Format format, bool isRGBA) {
    if (format != Image::Format::PNG) {
        logError("RenderTexture: cannot save \"%s\": only PNG is written", name.c_str());
        return false;
    }
    if (!canvas_->valid()) {
        logError("RenderTexture: cannot save \"%s\": the render texture is empty", name.c_str());
        return false;
    }
    std::vector<unsigned char> png = canvas_->encodePng(isRGBA);
    if (png.empty()) {
        logError("RenderTexture: cannot encode \"%s\" as PNG", name.c_str());
        return false;
    }
    // The file is whole under its name for the next statement and the host;
    // waiting for the disk as well would freeze the frame that saves.
    return FileUtils::getInstance().writeFileAtomically(name, png, FileUtils::Notice::Announce,
                                                        FileUtils::Durability::Visible);
}

bool RenderTexture::saveToFile(const std::string& name, bool isRGBA) {
    // A name without a dot gives an empty extension and is written as PNG. "shot.JPG" becomes
    // ".jpg", selects JPG and is refused by the other overload.
    std::string ext = name.substr(
        std::min(name.size(), name.rfind('.') == std::string::npos ? name.size() : name.rfind('.')));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return saveToFile(name, ext == ".jpg" || ext == ".jpeg" ? Image::Format::JPG : Image::Format::PNG,
                      isRGBA);
}

Color4B RenderTexture::readPixel(int x, int y) const { return canvas_->pixel(x, y); }

}  // namespace engine
