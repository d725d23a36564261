#pragma once

#include <cairo.h>

#include <string>
#include <unordered_map>

#include "engine/assets/RefusedFiles.h"

namespace engine {

// Font faces for labels, loaded once per file and kept for the whole run.
class FontCache {
public:
    static FontCache& getInstance();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // A TrueType file found by asset name; nullptr when it is missing, not a
    // font, or draws no glyph of a test string (a file cut short opens but
    // draws blank). Each such file is logged once, by name, and not tried
    // again until the asset folders change.
    cairo_font_face_t* fontFromFile(const std::string& name);
    // An installed font by family name ("Arial"), as fontconfig matches it;
    // an unknown family gives fontconfig's closest match, never nullptr
    // while any font is installed.
    cairo_font_face_t* systemFont(const std::string& family);

private:
    FontCache();
    // Faces stay alive to the end of the process: cairo keeps scaled fonts
    // of them in its own caches.
    ~FontCache() = default;
    // Null, with what is wrong in `problem`, when the file cannot be used.
    cairo_font_face_t* loadPath(const std::string& path, const char** problem);

    void* library_ = nullptr;  // FT_Library
    std::unordered_map<std::string, cairo_font_face_t*> byPath_;
    std::unordered_map<std::string, cairo_font_face_t*> byFamily_;
    // Font files already logged as unusable, not tried again.
    RefusedFiles refused_;
};

}  // namespace engine
