#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

// A decoded picture: premultiplied RGBA bytes, rows top first.
class Image : public Ref {
public:
    enum class Format { PNG, JPG, UNKNOWN };

    // An empty image, auto-released.
    static Image* create();

    // The most bytes a picture file may have. A 4096 x 4096 PNG (kMaxPngSide)
    // of 16-bit RGBA stored without compression takes 128 MiB and its chunk
    // framing; a larger file is refused from its size, before it is read.
    static constexpr size_t kMaxFileBytes = 136u << 20;

    // Reads a PNG found by asset name (see FileUtils). A missing, corrupt or
    // too large file gives one log line naming it and leaves the image empty.
    bool initWithImageFile(const std::string& name);
    // PNG bytes already in memory.
    bool initWithImageData(const unsigned char* data, size_t size);
    // width x height premultiplied RGBA pixels.
    bool initWithRawData(const unsigned char* rgba, size_t size, int width, int height);
    bool initWithRawData(std::vector<uint8_t> rgba, int width, int height);

    bool isEmpty() const { return width_ == 0 || height_ == 0; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    const unsigned char* getData() const { return data_.data(); }
    size_t getDataLen() const { return data_.size(); }
    bool hasPremultipliedAlpha() const { return true; }
    // Premultiplied; y counts rows from the top. Transparent outside.
    Color4B getPixel(int x, int y) const;

    std::vector<unsigned char> encodePng(bool withAlpha) const;
    // Writes PNG. A plain name, or an absolute path inside the writable
    // folder, goes through the writable folder's atomic write; any other
    // absolute path goes to saveToPath. `isToRGB` drops the alpha channel.
    bool saveToFile(const std::string& filename, bool isToRGB = true) const;
    // Writes PNG to an absolute path outside the game's folders (screenshots
    // of the replay runner), replacing the old file atomically.
    bool saveToPath(const std::string& absolutePath, bool withAlpha) const;

private:
    bool decode(const unsigned char* data, size_t size, std::string& error);

    std::vector<uint8_t> data_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace engine
