#pragma once

#include <string>
#include <unordered_map>

#include "engine/assets/RefusedFiles.h"
#include "engine/base/Ref.h"

namespace engine {

class Image;
class Texture2D;

// Textures by file. Loading a name that is already cached returns the same
// texture without reading the file; removing textures makes the cache
// forget them, while nodes keep the textures they hold, and the next load of
// a forgotten name reads the file again.
class TextureCache {
public:
    static TextureCache* getInstance();

    // The texture of a picture file found by asset name; nullptr when it is
    // missing, too large or not a readable PNG. That is logged once per file
    // (per name while it is missing) until the asset folders change: a scene
    // may ask for the same picture a hundred times.
    Texture2D* addImage(const std::string& name);
    // Caches a texture of an image under `key` (replacing what was there).
    Texture2D* addImage(Image* image, const std::string& key);
    // Loads a picture ahead of the scene that will show it, so that its decode
    // starts with the next frame drawn and is done by the time that scene is
    // built. Quiet: a file that cannot be loaded is left for the scene's own
    // load to name. Whether the picture is now cached.
    bool preloadImage(const std::string& name);
    // By the name it was loaded with or its full path; nullptr if not cached.
    Texture2D* getTextureForKey(const std::string& key) const;

    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    // Forgets the textures that no one but the cache holds.
    void removeUnusedTextures();
    void removeAllTextures();

    size_t getTextureCount() const { return textures_.size(); }

private:
    TextureCache() = default;
    std::string keyFor(const std::string& name) const;
    // Reads and caches the picture under `key`; null when it cannot be
    // loaded, which is logged the first time unless `quiet`.
    Texture2D* load(const std::string& key, const std::string& name, bool quiet);

    // Full path (or the caller's key for images) -> texture, one reference each.
    std::unordered_map<std::string, RefPtr<Texture2D>> textures_;
    // Pictures already logged as refused.
    RefusedFiles refused_;
};

}  // namespace engine
