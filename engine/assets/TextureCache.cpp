#include "engine/assets/TextureCache.h"

#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"
#include "engine/assets/Texture2D.h"
#include "engine/base/Log.h"
#include "engine/sched/Director.h"

namespace engine {

TextureCache* TextureCache::getInstance() {
    static TextureCache cache;
    return &cache;
}

// The director hands out the process's one cache.
TextureCache* Director::getTextureCache() const { return TextureCache::getInstance(); }

std::string TextureCache::keyFor(const std::string& name) const {
    std::string full = FileUtils::getInstance().fullPathForFilename(name);
    return full.empty() ? name : full;
}

Texture2D* TextureCache::addImage(const std::string& name) {
    const std::string key = keyFor(name);
    if (auto it = textures_.find(key); it != textures_.end()) return it->second.get();
    // Only the header is read here: a scene's pictures decode together, on
    // worker threads, before the frame that first draws them.
    std::vector<unsigned char> bytes;
    std::string error = FileUtils::getInstance().readFile(name, bytes, Image::kMaxFileBytes);
    if (error.empty() && bytes.empty()) error = "file is empty";
    if (!error.empty()) return refused(key, name, error);
    auto* texture = new Texture2D();
    RefPtr<Texture2D> held(texture);
    texture->release();  // `held` owns it now
    if (!texture->initWithPngData(std::move(bytes), name, error)) return refused(key, name, error);
    textures_[key] = held;
    return texture;
}

Texture2D* TextureCache::refused(const std::string& key, const std::string& name, const std::string& why) {
    if (const uint64_t now = FileUtils::getInstance().lookupGeneration(); now != refusedGeneration_) {
        refusedFiles_.clear();  // other folders, or changed ones: each file is news again
        refusedGeneration_ = now;
    }
    if (refusedFiles_.insert(key).second) log("Image: cannot load \"%s\": %s", name.c_str(), why.c_str());
    return nullptr;
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    if (!image || image->isEmpty() || key.empty()) return nullptr;
    auto* texture = new Texture2D();
    RefPtr<Texture2D> held(texture);
    texture->release();
    if (!texture->initWithImage(image)) return nullptr;
    textures_[key] = held;
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    if (auto it = textures_.find(key); it != textures_.end()) return it->second.get();
    if (auto it = textures_.find(keyFor(key)); it != textures_.end()) return it->second.get();
    return nullptr;
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.get() == texture)
            it = textures_.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    if (textures_.erase(key) == 0) textures_.erase(keyFor(key));
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->getReferenceCount() == 1)
            it = textures_.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeAllTextures() { textures_.clear(); }

bool TextureCache::preloadImage(const std::string& name) {
    const std::string key = keyFor(name);
    if (textures_.count(key)) return true;
    std::vector<unsigned char> bytes;
    if (!FileUtils::getInstance().readFile(name, bytes, Image::kMaxFileBytes).empty() || bytes.empty())
        return false;
    RefPtr<Texture2D> texture(new Texture2D());
    texture->release();  // the handle holds the only reference
    std::string error;
    if (!texture->initWithPngData(std::move(bytes), name, error)) return false;
    textures_[key] = texture;
    return true;
}

}  // namespace engine
