#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture2D;

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

// Text in a TrueType file or an installed font, centred on its position by
// default. With dimensions the text wraps at their width and is aligned in
// their box, which is the content size; without, the content size is the
// measured text. A font file that is missing, or damaged so that it draws
// nothing, is logged once and the text is drawn in the default system font.
class Label : public Node {
public:
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    Label();
    ~Label() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }

    // The fill colour of the glyphs; the node colour tints the whole label.
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }
    // `width` in points around each glyph; a width of 0 or less turns it off.
    void enableOutline(const Color4B& color, int width = -1);
    // Offset in points, y up.
    void enableShadow(const Color4B& color = Color4B::BLACK, const Size& offset = Size(2.f, -2.f),
                      int blurRadius = 0);
    void disableEffect();

    void setDimensions(float width, float height);
    const Size& getDimensions() const { return dimensions_; }
    void setAlignment(TextHAlignment h);
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h) { setAlignment(h, vAlign_); }
    void setVerticalAlignment(TextVAlignment v) { setAlignment(hAlign_, v); }
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }

    void setSystemFontSize(float size);
    float getSystemFontSize() const { return fontSize_; }
    int getStringNumLines() const { return static_cast<int>(lines_.size()); }

    void draw(Renderer* renderer, const DrawState& state) override;

private:
    bool initWithFont(const std::string& text, void* face, float fontSize, const Size& dimensions,
                      TextHAlignment h, TextVAlignment v);
    void layout();
    void renderTexture();

    std::string text_;
    void* face_ = nullptr;  // cairo_font_face_t, owned by the font cache
    float fontSize_ = 12.f;
    Size dimensions_;
    TextHAlignment hAlign_ = TextHAlignment::LEFT;
    TextVAlignment vAlign_ = TextVAlignment::TOP;
    Color4B textColor_ = Color4B::WHITE;
    int outline_ = 0;
    Color4B outlineColor_;
    bool shadow_ = false;
    Color4B shadowColor_;
    Size shadowOffset_;
    int shadowBlur_ = 0;

    struct Line {
        std::string text;
        float width = 0.f;
    };
    std::vector<Line> lines_;
    float ascent_ = 0.f;
    float lineHeight_ = 0.f;
    RefPtr<Texture2D> texture_;
    int padding_ = 0;  // texels around the content box, for outline and shadow
    bool dirty_ = true;
};

}  // namespace engine
