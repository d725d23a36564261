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

// A font file cut short still opens, and its characters still map to glyphs,
// but the outlines are gone: every glyph loads empty and text draws blank.
// One of these drawing ink is enough to trust the rest.
constexpr const char* kProbeText = "AaBbHh0123";

bool drawsAGlyph(FT_Face face) {
    for (const char* c = kProbeText; *c; ++c) {
        const FT_UInt index = FT_Get_Char_Index(face, static_cast<unsigned char>(*c));
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) continue;
        const FT_GlyphSlot glyph = face->glyph;
        if (glyph->format == FT_GLYPH_FORMAT_OUTLINE ? glyph->outline.n_points > 0 : glyph->bitmap.rows > 0)
            return true;
    }
    return false;
}
}  // namespace

FontCache& FontCache::getInstance() {
    static FontCache cache;
    return cache;
}

FontCache::FontCache() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        logError("FontCache: FreeType failed to start; labels draw no text");
        library = nullptr;
    }
    library_ = library;
}

cairo_font_face_t* FontCache::loadPath(const std::string& path, const char** problem) {
    if (auto it = byPath_.find(path); it != byPath_.end()) return it->second;
    *problem = "FreeType did not start";
    if (!library_) return nullptr;
    FT_Face face = nullptr;
    *problem = "not a font file";
    if (FT_New_Face(static_cast<FT_Library>(library_), path.c_str(), 0, &face) != 0) return nullptr;
    if (!drawsAGlyph(face)) {
        FT_Done_Face(face);
        static const std::string drawsNothing =
            std::string("draws no glyph of \"") + kProbeText + "\" (cut short or damaged)";
        *problem = drawsNothing.c_str();
        return nullptr;
    }
    *problem = "cairo cannot use it";
    cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
    if (cairo_font_face_set_user_data(cairoFace, &kFaceKey, face, doneFace) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(cairoFace);
        FT_Done_Face(face);
        return nullptr;
    }
    byPath_[path] = cairoFace;
    return cairoFace;
}

cairo_font_face_t* FontCache::fontFromFile(const std::string& name) {
    // Opened before FreeType sees it: FreeType calls a file it cannot read
    // "not a font" too.
    std::string unusable;
    const std::string path = FileUtils::getInstance().locate(name, unusable);
    // Keyed like the faces: a file refused once is not opened again.
    const std::string& key = path.empty() ? name : path;
    if (refused_.contains(key)) return nullptr;
    const char* problem = unusable.c_str();
    cairo_font_face_t* face = path.empty() ? nullptr : loadPath(path, &problem);
    if (!face) {
        refused_.add(key);
        logError("FontCache: cannot load font \"%s\": %s; its labels use the default font", name.c_str(),
                 problem);
    }
    return face;
}

cairo_font_face_t* FontCache::systemFont(const std::string& family) {
    if (auto it = byFamily_.find(family); it != byFamily_.end()) return it->second;
    cairo_font_face_t* face = nullptr;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (pattern) {
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
                const char* problem = nullptr;
                face = loadPath(reinterpret_cast<const char*>(file), &problem);
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    if (!face)
        logWarning("FontCache: no installed font matches \"%s\"", family.c_str());
    else
        byFamily_[family] = face;
    return face;
}

}  // namespace engine
