#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Texture2D;
}

namespace engine::spine {

// One picture of an atlas.
struct AtlasPage {
    std::string name;         // the file name as the atlas writes it
    std::string textureName;  // the name to load it by: the atlas file's folder + name
    int width = 0, height = 0;
    std::string format = "RGBA8888";
    bool linearFilter = true;  // "Linear" minification filter (else "Nearest")
    bool repeatX = false, repeatY = false;
    // The page's picture, retained by the atlas; null until textures are loaded
    // or when the picture could not be loaded (the atlas still works: its
    // regions keep their geometry and draw nothing).
    Texture2D* texture = nullptr;
};

// A rectangle of a page. Sizes are in page pixels.
struct AtlasRegion {
    std::string name;
    AtlasPage* page = nullptr;
    int x = 0, y = 0;                           // top-left corner in the page, y down
    int width = 0, height = 0;                  // packed size, after whitespace was stripped
    int originalWidth = 0, originalHeight = 0;  // size before whitespace was stripped
    int offsetX = 0, offsetY = 0;               // where the packed pixels sit in the original, y up
    int index = -1;
    // Stored turned by 90 degrees clockwise in the page: its footprint there is
    // height x width.
    bool rotate = false;
    // Texture coordinates of the footprint, 0..1, v down.
    float u = 0.f, v = 0.f, u2 = 0.f, v2 = 0.f;
};

// The text atlas format: pages separated by blank lines; a page is its file
// name, then "key: value" lines (size, format, filter, repeat), then regions,
// each a name line followed by indented "key: value" lines (rotate, xy, size,
// orig, offset, index). A key this reader does not know is skipped, and a
// region without its corner or size is left out, each with a warning line.
class Atlas {
public:
    ~Atlas();
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;

    // The most bytes an atlas file may have; a larger one is refused from its
    // size, unread. The game's atlases are a few kilobytes.
    static constexpr size_t kMaxFileBytes = 16u << 20;

    // Reads an atlas through FileUtils and loads its pages' pictures. Null,
    // with the reason (naming the file) in `error`, when the file is missing,
    // empty, too large or malformed. A page picture that cannot be loaded does
    // not fail the atlas: the texture cache logs its name and the page draws nothing.
    static std::unique_ptr<Atlas> createFromFile(const std::string& file, std::string* error = nullptr);
    // Parses atlas text without loading pictures. `folder` is prefixed to page
    // names to form their texture names ("" or ending in '/').
    static std::unique_ptr<Atlas> createFromText(const std::string& text, const std::string& folder,
                                                 std::string* error = nullptr);

    // The first region of that name, or null.
    AtlasRegion* findRegion(const std::string& name);
    const std::vector<std::unique_ptr<AtlasPage>>& getPages() const { return pages_; }
    const std::vector<std::unique_ptr<AtlasRegion>>& getRegions() const { return regions_; }

    // Loads (through the texture cache) the picture of every page that has
    // none yet, and keeps a reference on it.
    void loadTextures();

private:
    Atlas() = default;
    // `source` starts the warning lines about lines skipped ("Atlas \"file\"").
    bool parse(const std::string& text, const std::string& folder, const std::string& source,
               std::string& error);

    std::vector<std::unique_ptr<AtlasPage>> pages_;
    std::vector<std::unique_ptr<AtlasRegion>> regions_;
};

}  // namespace engine::spine
