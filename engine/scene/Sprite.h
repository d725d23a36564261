#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture2D;

// A picture, or a rectangle of one, centred on its position by default.
// A sprite whose picture cannot be loaded is empty (content size 0, draws
// nothing) rather than null, and the log names the file.
class Sprite : public Node {
public:
    static Sprite* create();
    static Sprite* create(const std::string& file);
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);

    Sprite();
    ~Sprite() override;

    bool init() override;
    bool initWithFile(const std::string& file);
    bool initWithFile(const std::string& file, const Rect& rect);
    bool initWithTexture(Texture2D* texture);
    bool initWithTexture(Texture2D* texture, const Rect& rect);

    // By file name: the sprite takes the picture's full size as its texture
    // rectangle (a missing file leaves it empty).
    void setTexture(const std::string& file);
    // By texture object: the sprite keeps its texture rectangle.
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_.get(); }

    // In texels, origin at the texture's top-left; sets the content size.
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return rect_; }

    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    void setFlippedY(bool flipped) { flippedY_ = flipped; }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    void draw(Renderer* renderer, const DrawState& state) override;

private:
    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool flippedX_ = false;
    bool flippedY_ = false;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace engine
