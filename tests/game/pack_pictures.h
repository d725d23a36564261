#pragma once

// For the tests that hold the placeholder pack's pictures to the places the
// scenes test: a pack picture read in its sprite's own points, the window as
// it is drawn now, and the picture's manifest entry.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/assets/Image.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/sched/Director.h"

namespace pack_pictures {

using engine::Vec2;

// Straight colour, 0..255.
struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

// Summed difference of the colour components.
inline int colourDistance(const Rgba& x, const Rgba& y) {
    return std::abs(x.r - y.r) + std::abs(x.g - y.g) + std::abs(x.b - y.b);
}

// Premultiplied RGBA bytes, rows top first, read at (x, y) with y counted up
// from the bottom row; outside the picture is transparent.
class Pixels {
public:
    Pixels() = default;
    Pixels(engine::Image* image) : image_(image, [](engine::Image* i) { i->release(); }) {}
    bool loaded() const { return image_ && image_->getWidth() > 0; }
    int width() const { return image_ ? image_->getWidth() : 0; }
    int height() const { return image_ ? image_->getHeight() : 0; }
    Rgba at(const Vec2& p) const {
        const int x = static_cast<int>(p.x), row = height() - 1 - static_cast<int>(p.y);
        if (!loaded() || p.x < 0 || p.y < 0 || x >= width() || row < 0) return {};
        const unsigned char* px = image_->getData() + (static_cast<size_t>(row) * width() + x) * 4;
        if (px[3] == 0) return {};
        const auto straight = [&](int c) { return c * 255 / px[3]; };
        return {straight(px[0]), straight(px[1]), straight(px[2]), px[3]};
    }

private:
    std::shared_ptr<engine::Image> image_;
};

// A picture of the pack; in its sprite's own points (origin at the bottom
// left, y up), one point a pixel.
inline Pixels packPicture(const std::string& file) {
    auto* image = new engine::Image();
    if (!image->initWithImageFile(std::string(ICETRUCK_ASSET_DIR) + "/" + file)) {
        ADD_FAILURE() << "the pack has no readable " << file;
        image->release();
        return {};
    }
    return Pixels(image);
}

// `nodes` drawn at their places in the window, alone, in window points.
inline Pixels drawn(std::initializer_list<engine::Node*> nodes) {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    auto* texture = engine::RenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height));
    texture->setPosition(win.width / 2, win.height / 2);
    texture->begin();
    for (engine::Node* n : nodes) n->visit();
    texture->end();
    return Pixels(texture->newImage());
}

// The running scene as it is drawn now.
inline Pixels screen() { return drawn({engine::Director::getInstance()->getActiveScene()}); }

// The manifest's entry for `name` (null when there is none).
inline const nlohmann::json& manifestEntry(const std::string& name) {
    static const nlohmann::json manifest = [] {
        std::ifstream in(std::string(ICETRUCK_SOURCE_DIR) + "/assets/manifest.json");
        return nlohmann::json::parse(in, nullptr, false);
    }();
    static const nlohmann::json none;
    for (const auto& a : manifest.at("assets"))
        if (a.value("name", "") == name) return a;
    ADD_FAILURE() << "the manifest has no " << name;
    return none;
}

// A picture's point given in the manifest as an offset from its centre (y up),
// in the sprite's own points.
inline Vec2 fromCentre(const Pixels& picture, const nlohmann::json& offset) {
    return {picture.width() / 2.f + offset.at(0).get<float>(),
            picture.height() / 2.f + offset.at(1).get<float>()};
}

}  // namespace pack_pictures
