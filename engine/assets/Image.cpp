/*
 * Keeps one picture in memory as packed RGBA rows, four bytes a pixel, and moves it to and from
 * PNG. Pixels come in through the PNG decoder or as raw bytes, and the buffer and its two
 * dimensions are set together so that they agree. Saving encodes the rows afresh, then hands them
 * to FileUtils for the writable folder or writes them directly for other absolute paths.
 */
#include "engine/assets/Image.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/PngCodec.h"

namespace engine {

Image* Image::create() {
    auto* image = new Image();
    image->autorelease();
    return image;
}

// The old picture is dropped before the read, so a file that cannot be read leaves the image
// empty, just as a failed decode does.
bool Image::initWithImageFile(const std::string& name) {
    data_.clear();
    width_ = height_ = 0;
    std::vector<unsigned char> bytes;
    std::string error = FileUtils::getInstance().readFile(name, bytes, kMaxFileBytes);
    if (error.empty() && bytes.empty()) error = "file is empty";
    if (!error.empty() || !decode(bytes.data(), bytes.size(), error)) {
        logError("Image: cannot load \"%s\": %s", name.c_str(), error.c_str());
        return false;
    }
    return true;
}

bool Image::initWithImageData(const unsigned char* data, size_t size) {
    std::string error;
    if (!decode(data, size, error)) {
        logError("Image: cannot decode picture data: %s", error.c_str());
        return false;
    }
    return true;
}

bool Image::decode(const unsigned char* data, size_t size, std::string& error) {
    width_ = height_ = 0;
    // Swapping with a temporary releases the memory at once, where clear() would keep the
    // capacity.
    std::vector<uint8_t>().swap(data_);
    if (!decodePng(data, size, data_, width_, height_, error)) {
        std::vector<uint8_t>().swap(data_);  // a failed decode keeps no buffer
        return false;
    }
    return true;
}

// Accepts a buffer longer than needed and copies only its first width * height * 4 bytes: 24 for 2
// x 3 pixels. A refused call leaves the previous picture in place.
bool Image::initWithRawData(const unsigned char* rgba, size_t size, int width, int height) {
    if (!rgba || width <= 0 || height <= 0 || size < static_cast<size_t>(width) * height * 4) {
        logError("Image: raw data of %zu bytes does not hold %d x %d pixels", size, width, height);
        return false;
    }
    return initWithRawData(std::vector<uint8_t>(rgba, rgba + static_cast<size_t>(width) * height * 4), width,
                           height);
}

// Takes over the caller's vector, whose size must match exactly.
bool Image::initWithRawData(std::vector<uint8_t> rgba, int width, int height) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
        logError("Image: raw data of %zu bytes does not hold %d x %d pixels", rgba.size(), width, height);
        return false;
    }
    data_ = std::move(rgba);
    width_ = width;
    height_ = height;
    return true;
}

Color4B Image::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    // Row by row: with a width of 10, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const uint8_t* p = &data_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

std::vector<unsigned char> Image::encodePng(bool withAlpha) const {
    std::vector<unsigned char> out;
    if (isEmpty()) return out;
    const size_t stride = static_cast<size_t>(width_) * 4;
    // The engine:: prefix is needed because the member of the same name hides the free function.
    engine::encodePng(
        width_, height_, withAlpha,
        [&](int y, uint8_t* row) { rgbaRowToPng(&data_[y * stride], width_, withAlpha, row); }, out);
    return out;
}

bool Image::saveToFile(const std::string& filename, bool isToRGB) const {
    FileUtils& files = FileUtils::getInstance();
    std::string name = filename;
    const std::string& writable = files.getWritablePath();
    if (!name.empty() && name.front() == '/') {
        // The writable path ends with '/', so a sibling folder that merely shares its beginning
        // does not match, and the remainder is a relative name, as writeFileAtomically requires.
        if (name.compare(0, writable.size(), writable) != 0) return saveToPath(name, !isToRGB);
        name = name.substr(writable.size());
    }
    if (isEmpty()) {
        logError("Image: nothing to save as \"%s\": the image is empty", filename.c_str());
        return false;
    }
    std::vector<unsigned char> png = encodePng(!isToRGB);
    if (png.empty()) {
        logError("Image: cannot encode \"%s\" as PNG", filename.c_str());
        return false;
    }
    return files.writeFileAtomically(name, png);
}

bool Image::saveToPath(const std::string& absolutePath, bool withAlpha) const {
    if (isEmpty()) {
        logError("Image: nothing to save as \"%s\": the image is empty", absolutePath.c_str());
        return false;
    }
    std::vector<unsigned char> png = encodePng(withAlpha);
    const std::string temp = absolutePath + ".part";
    FILE* f = std::fopen(temp.c_str(), "wb");
    bool ok = f && !png.empty() && std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // Saved now because fclose may change errno.
    int err = errno;
    // Buffered bytes may reach the file only here, so closing can fail after a full fwrite; an
    // earlier error keeps its own reason.
    if (f && std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    // The finished file replaces the old one in a single step, within the same folder.
    if (ok && std::rename(temp.c_str(), absolutePath.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        logError("Image: cannot write \"%s\": %s", absolutePath.c_str(), std::strerror(err));
    }
    return ok;
}

}  // namespace engine
