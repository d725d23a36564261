#pragma once

#include <memory>
#include <string>

#include "engine/assets/Image.h"
#include "engine/scene/Node.h"

namespace engine {

class Canvas;
class Sprite;
class Texture2D;

// An off-screen picture that nodes are drawn into, at once: between begin()
// and end(), `node->visit()` draws a node and its subtree at its place in
// the world (world points map 1:1 onto the texture's pixels, the origin at
// its bottom-left corner), in the order visited, whatever their z. It is
// also a node, of its own size and centred on its position by default,
// whose sprite shows the picture.
class RenderTexture : public Node {
public:
    static RenderTexture* create(int width, int height);
    RenderTexture();
    ~RenderTexture() override;
    bool initWithWidthAndHeight(int width, int height);

    void begin();
    // Straight colour components, 0..1.
    void beginWithClear(float r, float g, float b, float a);
    void end();
    // Fills the picture with the colour, outside begin/end.
    void clear(float r, float g, float b, float a);

    Sprite* getSprite() const { return sprite_; }
    Texture2D* getTexture() const;

    // The picture, upright (top row first) unless `flipImage` is false. The
    // caller owns the image and releases it.
    Image* newImage(bool flipImage = true) const;
    // Writes the picture as PNG into the writable folder under `name`,
    // replacing the old file atomically, at once: the file can be read by the
    // next statement (and by the host), though its way to the disk is only
    // started, not waited for. Without alpha the picture is as if laid over
    // black.
    // Returns whether the file was written; a failed write keeps the old file.
    bool saveToFile(const std::string& name, Image::Format format, bool isRGBA = true);
    // The format is taken from the name's extension (only PNG is written).
    bool saveToFile(const std::string& name, bool isRGBA = true);

    // Premultiplied; y counts rows from the top.
    Color4B readPixel(int x, int y) const;

private:
    std::unique_ptr<Canvas> canvas_;
    RefPtr<Texture2D> texture_;
    Sprite* sprite_ = nullptr;  // a child
    int begun_ = 0;
};

}  // namespace engine
