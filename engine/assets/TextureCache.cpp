/*
 * Resolves a picture name to a key, looks that up in one map and, on a miss, reads the file and
 * stores a texture whose pixels are still undecoded. Loading by name and preloading share that
 * path and differ in whether a failure is logged. The map holds a counted reference while callers
 * get bare pointers, so a caller that needs a texture after its removal must hold a reference of
 * its own.
 */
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

// A name that resolves to no path serves as its own key, so a missing file can still be recorded
// as refused.
std::string TextureCache::keyFor(const std::string& name) const {
    std::string full = FileUtils::getInstance().fullPathForFilename(name);
    return full.empty() ? name : full;
}

Texture2D* TextureCache::addImage(const std::string& name) {
    const std::string key = keyFor(name);
    if (auto it = textures_.find(key); it != textures_.end()) return it->second.get();
    return load(key, name, false);
}

Texture2D* TextureCache::load(const std::string& key, const std::string& name, bool quiet) {
    // Only the file is read here, and its header checked: the pixels decode
    // on worker threads from the next frame drawn (see Texture2D).
    std::vector<unsigned char> bytes;
    std::string error = FileUtils::getInstance().readFile(name, bytes, Image::kMaxFileBytes);
    if (error.empty() && bytes.empty()) error = "file is empty";
    RefPtr<Texture2D> texture;
    if (error.empty()) {
        texture = RefPtr<Texture2D>(new Texture2D());
        texture->release();  // the handle holds the only reference
        if (!texture->initWithPngData(std::move(bytes), name, error)) texture.reset();
    }
    if (!texture.get()) {
        // The order matters: add records the key, so calling it for a quiet load would silence the
        // scene's later log line.
        if (!quiet && refused_.add(key))
            logError("Image: cannot load \"%s\": %s", name.c_str(), error.c_str());
        return nullptr;
    }
    // Reached only on success; a failed load leaves no entry, so the next request tries the file
    // again.
    textures_[key] = texture;
    return texture.get();
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    if (!image || image->isEmpty() || key.empty()) return nullptr;
    auto* texture = new Texture2D();
    // From here the handle owns the texture, and the early return below frees it.
    RefPtr<Texture2D> held(texture);
    texture->release();
    if (!texture->initWithImage(image)) return nullptr;
    textures_[key] = held;
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    if (auto it = textures_.find(key); it != textures_.end()) return it->second.get();
    // Tried second, so a key given with an image wins over a file path.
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
        // A count of 1 is the map's own reference; bare pointers are not counted and dangle after
        // the erase.
        if (it->second->getReferenceCount() == 1)
            it = textures_.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeAllTextures() { textures_.clear(); }

bool TextureCache::preloadImage(const std::string& name) {
    const std::string key = keyFor(name);
    return textures_.count(key) || load(key, name, true);
}

}  // namespace engine
