/*
 * Turns font files and family names into cairo font faces and keeps them for reuse. Both routes
 * end in loadPath, which opens the file with FreeType and caches the face by path; systemFont puts
 * a second cache, by family name, in front of the fontconfig search. Failures give null and are
 * not cached, so a later call tries again. Returned pointers are the cache's own, handed out
 * without an added reference, so callers must not destroy them.
 */
#include "engine/render/FontCache.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"

#if defined(__SANITIZE_ADDRESS__)
// fontconfig loses a few hundred bytes once per process while it reads the
// system's configuration (FcInit alone shows it); not ours to fix, and not
// worth failing every label test under LeakSanitizer.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace engine {

namespace {
const cairo_user_data_key_t kFaceKey{};

void doneFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }
}  // namespace

FontCache& FontCache::getInstance() {
    static FontCache cache;
    return cache;
}

FontCache::FontCache() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        log("FontCache: FreeType failed to start; labels draw no text");
        library = nullptr;
    }
    library_ = library;
}

cairo_font_face_t* FontCache::loadPath(const std::string& path) {
    if (auto it = byPath_.find(path); it != byPath_.end()) return it->second;
    if (!library_) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(static_cast<FT_Library>(library_), path.c_str(), 0, &face) != 0) return nullptr;
    cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
    // The FreeType face has to outlive the cairo face that uses it, so cairo is told to free it at
    // the end. If that fails, doneFace is not attached and both are released by hand, cairo's
    // first.
    if (cairo_font_face_set_user_data(cairoFace, &kFaceKey, face, doneFace) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(cairoFace);
        FT_Done_Face(face);
        return nullptr;
    }
    byPath_[path] = cairoFace;
    return cairoFace;
}

cairo_font_face_t* FontCache::fontFromFile(const std::string& name) {
    // The resolved path is the cache key, so two names that resolve to one path share a face.
    const std::string path = FileUtils::getInstance().fullPathForFilename(name);
    if (path.empty()) {
        log("FontCache: cannot load font \"%s\": file not found", name.c_str());
        return nullptr;
    }
    cairo_font_face_t* face = loadPath(path);
    if (!face) log("FontCache: cannot load font \"%s\": not a font file", name.c_str());
    return face;
}

cairo_font_face_t* FontCache::systemFont(const std::string& family) {
    if (auto it = byFamily_.find(family); it != byFamily_.end()) return it->second;
    cairo_font_face_t* face = nullptr;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (pattern) {
        // FcFontMatch expects both substitutions to have been applied to the pattern.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // Gives the closest installed font, which may belong to another family.
        if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
                face = loadPath(reinterpret_cast<const char*>(file));
            // The file string belongs to match, so the pattern is freed after loadPath has used
            // it.
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    if (!face)
        log("FontCache: no installed font matches \"%s\"", family.c_str());
    else
        byFamily_[family] = face;
    return face;
}

}  // namespace engine
