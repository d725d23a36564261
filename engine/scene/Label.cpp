/*
 * Turns a string into wrapped lines, paints them with cairo into a texture and draws that texture
 * as one quad. Work is split in two: layout() measures at once, setting the lines, content size
 * and padding, while renderTexture() paints later, when draw() finds dirty_ set. Setters that can
 * change a measurement call layout(); those that change only the look or placement just set
 * dirty_. The content box covers text and outline, and the padding around it gives the shadow room
 * without moving the node's size.
 */
#include "engine/scene/Label.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "engine/assets/Texture2D.h"
#include "engine/render/FontCache.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

constexpr const char* kFallbackFamily = "sans-serif";

cairo_font_face_t* asFace(void* p) { return static_cast<cairo_font_face_t*>(p); }

// Unhinted outlines and linear metrics: the same text measures and draws
// the same on every machine, whatever its font configuration says.
cairo_scaled_font_t* scaledFont(cairo_font_face_t* face, float size) {
    // The caller owns the result and must destroy it. With an identity ctm, one unit of font size
    // is one texel.
    cairo_matrix_t fontMatrix, ctm;
    cairo_matrix_init_scale(&fontMatrix, size, size);
    cairo_matrix_init_identity(&ctm);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_scaled_font_t* font = cairo_scaled_font_create(face, &fontMatrix, &ctm, options);
    cairo_font_options_destroy(options);
    return font;
}

// The pen advance, not the inked width, so spaces at the end of a line count too.
float advance(cairo_scaled_font_t* font, const std::string& text) {
    if (text.empty()) return 0.f;
    cairo_text_extents_t e;
    cairo_scaled_font_text_extents(font, text.c_str(), &e);
    return static_cast<float>(e.x_advance);
}

// Byte count of the UTF-8 character that starts with `lead`: 0xC3 gives 2, 0xE2 gives 3. A stray
// continuation byte counts as 1, so a caller stepping by the result always moves on.
size_t utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xe) return 3;
    if ((lead >> 3) == 0x1e) return 4;
    return 1;
}

// Greedy wrap of one paragraph at `maxWidth`; words wider than a line are
// broken between characters.
void wrapParagraph(cairo_scaled_font_t* font, const std::string& paragraph, float maxWidth,
                   std::vector<std::string>& out) {
    // An empty paragraph has advance 0 and leaves here as one empty line, which keeps blank lines
    // in the text.
    if (maxWidth <= 0.f || advance(font, paragraph) <= maxWidth) {
        out.push_back(paragraph);
        return;
    }
    std::string line;
    auto placeWord = [&](const std::string& word) {
        std::string candidate = line.empty() ? word : line + " " + word;
        if (advance(font, candidate) <= maxWidth) {
            line = std::move(candidate);
            return;
        }
        if (!line.empty()) out.push_back(line);
        line.clear();
        // The word did not fit behind the current line, so it is laid out afresh, character by
        // character. A word that fits a line by itself passes through unbroken; otherwise the last
        // piece stays in `line` and the next word may join it.
        for (size_t i = 0; i < word.size();) {
            // A sequence cut short at the end of the word is limited to the bytes left.
            const size_t n = std::min(utf8Length(static_cast<unsigned char>(word[i])), word.size() - i);
            std::string next = line + word.substr(i, n);
            // An empty line takes its character even when that alone is too wide; otherwise empty
            // lines would be pushed.
            if (!line.empty() && advance(font, next) > maxWidth) {
                out.push_back(line);
                next = word.substr(i, n);
            }
            line = std::move(next);
            i += n;
        }
    };
    size_t start = 0;
    while (start <= paragraph.size()) {
        size_t end = paragraph.find(' ', start);
        if (end == std::string::npos) end = paragraph.size();
        placeWord(paragraph.substr(start, end - start));
        start = end + 1;
    }
    out.push_back(line);
}

void setSource(cairo_t* cr, const Color4B& c) {
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
}

// Three box passes approximate a gaussian of about the radius.
void blurAlpha(cairo_surface_t* a8, int radius) {
    if (radius <= 0) return;
    // Cairo requires a flush before its pixels are touched directly, and mark_dirty afterwards so
    // that it notices the change.
    cairo_surface_flush(a8);
    unsigned char* data = cairo_image_surface_get_data(a8);
    const int w = cairo_image_surface_get_width(a8), h = cairo_image_surface_get_height(a8);
    const int stride = cairo_image_surface_get_stride(a8);
    const int r = std::max(1, radius / 2);
    std::vector<unsigned char> tmp(static_cast<size_t>(std::max(w, h)));
    // Blurs one row or column in place as a running mean of 2r+1 samples; `step` is 1 along a row
    // and the stride down a column. `tmp` keeps the unblurred values, since the window still needs
    // them after p is overwritten. Indices are clamped, so the edge sample repeats. With radius 4,
    // r is 2 and each mean covers 5 samples.
    auto pass = [&](unsigned char* p, int n, int step) {
        for (int i = 0; i < n; ++i) tmp[i] = p[i * step];
        int sum = 0;
        for (int i = -r; i <= r; ++i) sum += tmp[std::clamp(i, 0, n - 1)];
        for (int i = 0; i < n; ++i) {
            p[i * step] = static_cast<unsigned char>(sum / (2 * r + 1));
            sum += tmp[std::min(i + r + 1, n - 1)] - tmp[std::max(i - r, 0)];
        }
    };
    for (int k = 0; k < 3; ++k) {
        for (int y = 0; y < h; ++y) pass(data + y * stride, w, 1);
        for (int x = 0; x < w; ++x) pass(data + x, h, stride);
    }
    cairo_surface_mark_dirty(a8);
}

}  // namespace

// Falls back to the system's sans-serif face when the file yields none. A label is returned even
// if that fails too; it then has its given dimensions and draws nothing.
Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    cairo_font_face_t* face = FontCache::getInstance().fontFromFile(fontFile);
    if (!face) face = FontCache::getInstance().systemFont(kFallbackFamily);
    auto* label = new Label();
    label->initWithFont(text, face, fontSize, dimensions, hAlignment, vAlignment);
    label->autorelease();
    return label;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment,
                                   TextVAlignment vAlignment) {
    cairo_font_face_t* face = FontCache::getInstance().systemFont(fontName);
    auto* label = new Label();
    label->initWithFont(text, face, fontSize, dimensions, hAlignment, vAlignment);
    label->autorelease();
    return label;
}

Label::Label() { anchorPoint_ = Vec2::ANCHOR_MIDDLE; }
Label::~Label() = default;

// Returns false without a face, yet the values are stored and the layout is done all the same. A
// size of zero or less becomes 12.
bool Label::initWithFont(const std::string& text, void* face, float fontSize, const Size& dimensions,
                         TextHAlignment h, TextVAlignment v) {
    text_ = text;
    face_ = face;
    fontSize_ = fontSize > 0.f ? fontSize : 12.f;
    dimensions_ = dimensions;
    hAlign_ = h;
    vAlign_ = v;
    layout();
    return face_ != nullptr;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    layout();
}

void Label::setTextColor(const Color4B& color) {
    textColor_ = color;
    dirty_ = true;
}

// Needs a new layout because the outline takes room on both sides: in a box 100 wide, an outline
// of 3 leaves 94 for wrapping.
void Label::enableOutline(const Color4B& color, int width) {
    outlineColor_ = color;
    outline_ = std::max(width, 0);
    layout();
}

// The content size stays as it was; the layout is needed for the padding that holds the shadow.
void Label::enableShadow(const Color4B& color, const Size& offset, int blurRadius) {
    shadow_ = true;
    shadowColor_ = color;
    shadowOffset_ = offset;
    shadowBlur_ = std::max(blurRadius, 0);
    layout();
}

void Label::disableEffect() {
    outline_ = 0;
    shadow_ = false;
    layout();
}

// A zero, or a negative value clamped to zero, leaves that side to be sized by the text.
void Label::setDimensions(float width, float height) {
    dimensions_ = Size(std::max(width, 0.f), std::max(height, 0.f));
    layout();
}

void Label::setAlignment(TextHAlignment h) { setAlignment(h, vAlign_); }

// Alignment moves lines inside the box but never alters their measurements, so repainting is
// enough.
void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    hAlign_ = h;
    vAlign_ = v;
    dirty_ = true;
}

void Label::setSystemFontSize(float size) {
    if (size <= 0.f) return;
    fontSize_ = size;
    layout();
}

void Label::layout() {
    dirty_ = true;
    lines_.clear();
    if (!face_) {
        setContentSize(dimensions_);
        return;
    }
    cairo_scaled_font_t* font = scaledFont(asFace(face_), fontSize_);
    cairo_font_extents_t fe;
    cairo_scaled_font_extents(font, &fe);
    ascent_ = static_cast<float>(fe.ascent);
    lineHeight_ = static_cast<float>(fe.ascent + fe.descent);
    // 0 means no wrapping.
    const float wrapWidth = dimensions_.width > 0.f ? std::max(1.f, dimensions_.width - 2.f * outline_) : 0.f;
    std::vector<std::string> texts;
    size_t start = 0;
    // `<=` lets the loop run once more after a final newline: "a\n" gives the lines "a" and "".
    while (start <= text_.size()) {
        size_t end = text_.find('\n', start);
        if (end == std::string::npos) end = text_.size();
        wrapParagraph(font, text_.substr(start, end - start), wrapWidth, texts);
        start = end + 1;
    }
    float widest = 0.f;
    for (auto& t : texts) {
        const float w = advance(font, t);
        widest = std::max(widest, w);
        lines_.push_back({std::move(t), w});
    }
    cairo_scaled_font_destroy(font);
    const float textHeight = lineHeight_ * static_cast<float>(lines_.size());
    // For a widest line of 80 and an outline of 2, the width is 84. Empty text takes no room, but
    // fixed dimensions override either result.
    Size size(widest + 2.f * outline_, textHeight + 2.f * outline_);
    if (text_.empty()) size = Size::ZERO;
    if (dimensions_.width > 0.f) size.width = dimensions_.width;
    if (dimensions_.height > 0.f) size.height = dimensions_.height;
    setContentSize(size);
    const float shadowReach =
        shadow_ ? std::max(std::fabs(shadowOffset_.width), std::fabs(shadowOffset_.height)) +
                      static_cast<float>(shadowBlur_)
                : 0.f;
    // Same margin on all four sides, sized for the larger shadow axis. Outline 2, offset (3, -4)
    // and blur 2 give 2 + 4 + 2, plus 1: 9 texels.
    padding_ = static_cast<int>(std::ceil(static_cast<float>(outline_) + shadowReach)) + 1;
}

void Label::renderTexture() {
    // Cleared before the early return, so a label with nothing to paint is not tried again on each
    // draw.
    dirty_ = false;
    texture_.reset();
    if (!face_ || text_.empty() || contentSize_.width <= 0.f || contentSize_.height <= 0.f) return;
    const int boxW = static_cast<int>(std::ceil(contentSize_.width));
    const int boxH = static_cast<int>(std::ceil(contentSize_.height));
    const int w = boxW + 2 * padding_, h = boxH + 2 * padding_;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_scaled_font_t* font = scaledFont(asFace(face_), fontSize_);
    cairo_set_scaled_font(cr, font);

    const float textHeight = lineHeight_ * static_cast<float>(lines_.size());
    // Distance from the top of the content box, growing downwards. A box 100 high with 60 of text
    // and an outline of 2 starts at 2, 20 or 38 for top, centre or bottom. Centred text taller
    // than the box gives a negative value and spills over both edges.
    float top = static_cast<float>(outline_);
    if (vAlign_ == TextVAlignment::CENTER) top = (contentSize_.height - textHeight) / 2.f;
    if (vAlign_ == TextVAlignment::BOTTOM)
        top = contentSize_.height - textHeight - static_cast<float>(outline_);
    // Builds one path from all lines, using the font set on `target`, so each context must have it
    // set first. With ascent 10, line height 13 and top 2, the second baseline is at 25 before
    // padding.
    auto textPath = [&](cairo_t* target, double dx, double dy) {
        cairo_new_path(target);
        for (size_t i = 0; i < lines_.size(); ++i) {
            float x = static_cast<float>(outline_);
            if (hAlign_ == TextHAlignment::CENTER) x = (contentSize_.width - lines_[i].width) / 2.f;
            if (hAlign_ == TextHAlignment::RIGHT)
                x = contentSize_.width - lines_[i].width - static_cast<float>(outline_);
            const float baseline = top + ascent_ + lineHeight_ * static_cast<float>(i);
            cairo_move_to(target, padding_ + x + dx, padding_ + baseline + dy);
            cairo_text_path(target, lines_[i].text.c_str());
        }
    };
    // Fills and strokes the same path, hence the preserving fill. The final new_path drops the
    // path when no stroke has consumed it.
    auto inkPath = [&](cairo_t* target, bool withOutline) {
        cairo_fill_preserve(target);
        if (withOutline && outline_ > 0) {
            cairo_set_line_width(target, 2.0 * outline_);
            cairo_set_line_join(target, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(target);
        }
        cairo_new_path(target);
    };

    if (shadow_) {
        // The offset has y up while cairo's y runs down, hence the sign change.
        const double dx = shadowOffset_.width, dy = -shadowOffset_.height;
        if (shadowBlur_ > 0) {
            // The blur works on coverage alone: the shape goes into an alpha mask, is blurred
            // there, and only then receives the shadow colour.
            cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
            cairo_t* mcr = cairo_create(mask);
            cairo_set_scaled_font(mcr, font);
            textPath(mcr, dx, dy);
            inkPath(mcr, true);
            cairo_destroy(mcr);
            blurAlpha(mask, shadowBlur_);
            setSource(cr, shadowColor_);
            cairo_mask_surface(cr, mask, 0, 0);
            cairo_surface_destroy(mask);
        } else {
            textPath(cr, dx, dy);
            setSource(cr, shadowColor_);
            inkPath(cr, true);
        }
    }
    // Painted over the shadow and under the text. The stroke is centred on the glyph edge, so
    // double width leaves `outline_` texels outside, and the fill below covers the inner half.
    if (outline_ > 0) {
        textPath(cr, 0, 0);
        setSource(cr, outlineColor_);
        cairo_set_line_width(cr, 2.0 * outline_);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
    textPath(cr, 0, 0);
    setSource(cr, textColor_);
    cairo_fill(cr);

    cairo_scaled_font_destroy(font);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    auto* texture = new Texture2D();
    texture->initWithSurface(surface);
    cairo_surface_destroy(surface);
    // The handle must take its reference before the one from `new` is given up.
    texture_.reset(texture);
    texture->release();
}

void Label::draw(Renderer* renderer, const DrawState& state) {
    if (dirty_) renderTexture();
    // No texture remains after painting when the face is missing or the text is empty.
    if (!renderer || !texture_) return;
    TextureQuad quad;
    quad.texture = texture_.get();
    quad.rect = Rect(Vec2::ZERO, texture_->getContentSize());
    // The texture's top edge lies `padding_` above the content box.
    AffineTransform offset;
    offset.tx = -static_cast<float>(padding_);
    // Aligns top edges, so the excess from rounding the height up falls below the box. Content
    // height 20.4, padding 9 and a texture 39 high give -9.6.
    offset.ty = contentSize_.height + static_cast<float>(padding_) - quad.rect.size.height;
    quad.transform = state.transform * offset;
    // The label's own colours are already in the texels; the state only tints and fades them, with
    // opacity brought from 0..255 to 0..1.
    quad.color = Color4F(state.color, state.opacity / 255.f);
    renderer->drawQuad(quad);
}

}  // namespace engine
