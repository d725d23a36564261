// Labels: TrueType and installed fonts, measured and boxed sizes, wrapping,
// alignment, outline and shadow.

#include "engine/scene/Label.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "engine/render/Canvas.h"
#include "engine/render/FontCache.h"
#include "picture_fixtures.h"
#include "support/TempDir.h"
#include "support/UnreadableFiles.h"

using namespace engine;
using namespace pictures;
using testsupport::FileSandbox;
using testsupport::LogCapture;

namespace {

// The bytes of the installed font file fontconfig picks for a family.
std::string installedFontBytes(const char* family) {
    // Stays empty if fontconfig gives no file; the stream then fails to open and the function
    // returns an empty string instead of reporting an error.
    std::string path;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    // Both substitutions must run before FcFontMatch: they apply the configured aliases and fill
    // in defaults the match relies on.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    // FcFontMatch returns the nearest font, so a family that is not installed yields the bytes of
    // some other font. The file string belongs to the match, so it is copied into path before the
    // match is destroyed.
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            path = reinterpret_cast<char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Gives each test an asset called cars.ttf that really holds the bytes matched for Liberation
// Sans. gtest builds a new fixture per test, so log counts start from nothing.
class LabelTest : public PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        files.asset("cars.ttf", installedFontBytes("Liberation Sans"));
    }
    FileSandbox files;
    LogCapture logs;
};

// Draws the label with its box's bottom-left corner at (pad, pad).
InkBox inkOf(Label* label, Canvas& canvas, int pad) {
    // With the anchor at the corner, the position is the corner of the box and not its middle.
    // Callers pass a new canvas for each measurement, since inkBox scans all of it.
    label->setAnchorPoint({0, 0});
    label->setPosition(static_cast<float>(pad), static_cast<float>(pad));
    drawTree(canvas, label);
    return inkBox(canvas);
}

}  // namespace

TEST_F(LabelTest, TrueTypeTextDrawsInkInsideItsMeasuredBox) {
    Label* label = Label::createWithTTF("Hello", "cars.ttf", 40);
    const Size size = label->getContentSize();
    EXPECT_GT(size.width, 60.f);
    EXPECT_GT(size.height, 30.f);
    EXPECT_LT(size.height, 60.f);
    Canvas canvas(200, 100);
    const InkBox ink = inkOf(label, canvas, 10);
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.minX, 10);
    EXPECT_GE(ink.minY, 10);
    EXPECT_LE(ink.maxX, 10 + static_cast<int>(size.width));
    EXPECT_LE(ink.maxY, 10 + static_cast<int>(size.height));
    // The H comes first, so its stem is the leftmost ink. Two pixels in gets past the soft edge,
    // and inkBox and at() both count y upwards, so the middle row needs no conversion.
    EXPECT_EQ(at(canvas, ink.minX + 2, (ink.minY + ink.maxY) / 2).a, 255) << "the H's stem is solid white";
    // A font that cannot be used leaves a log line, so silence shows that cars.ttf itself was
    // drawn.
    EXPECT_EQ(logs.lines().size(), 0u);
}

TEST_F(LabelTest, ArialIsFoundThroughFontconfigAsItsMetricAlias) {
    Label* system = Label::createWithSystemFont("Share your truck", "Arial", 27);
    Label* file = Label::createWithTTF("Share your truck", "cars.ttf", 27);
    // Liberation Sans has the same advance widths as Arial, so text set in either measures alike.
    EXPECT_EQ(system->getContentSize(), file->getContentSize());
    // Given dimensions fix the content size whatever is drawn, so the size proves nothing about
    // the font; the ink check below does that.
    Label* unknown = Label::createWithSystemFont("0", "Cars", 25, Size(200, 150));
    EXPECT_EQ(unknown->getContentSize(), Size(200, 150));
    Canvas canvas(220, 170);
    EXPECT_FALSE(inkOf(unknown, canvas, 10).empty()) << "an unknown family still draws in some font";
}

TEST_F(LabelTest, DimensionsWrapTheTextAndAlignItInTheirBox) {
    const std::string sentence = "Use your imagination and decorate the ice cream truck!";
    Label* label = Label::createWithTTF(sentence, "cars.ttf", 40);
    // Without dimensions the sentence stays on one line, however long.
    EXPECT_EQ(label->getStringNumLines(), 1);
    label->setDimensions(300, 200);
    label->setAlignment(TextHAlignment::CENTER);
    EXPECT_EQ(label->getContentSize(), Size(300, 200));
    EXPECT_GE(label->getStringNumLines(), 3);
    Canvas canvas(320, 220);
    const InkBox ink = inkOf(label, canvas, 10);
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.minX, 10);
    EXPECT_LE(ink.maxX, 310);
    // The box spans x 10 to 310. Ink from 25 to 290, say, leaves margins of 15 and 20, a
    // difference of 5; the tolerance allows for the soft edges and uneven side space of glyphs.
    EXPECT_NEAR(ink.minX - 10, 310 - ink.maxX, 25) << "centred lines leave equal margins";
    // With y upwards the top of the box is at 210, so the highest ink must lie within 10 points of
    // it. Only the horizontal alignment was set, so top is the default.
    EXPECT_GT(ink.maxY, 200) << "top-aligned";
    EXPECT_GE(ink.minY, 10);

    label->setAlignment(TextHAlignment::RIGHT, TextVAlignment::BOTTOM);
    // A new canvas keeps the centred text out of the second measurement.
    Canvas bottom(320, 220);
    const InkBox low = inkOf(label, bottom, 10);
    EXPECT_LT(low.minY, 20);
    EXPECT_GT(low.maxX, 300);
}

TEST_F(LabelTest, SetStringMeasuresTheNewText) {
    Label* score = Label::createWithTTF("0", "cars.ttf", 25);
    // Read before the text changes. No frame runs between setString and the next reading, so the
    // new size must be ready at once.
    const float narrow = score->getContentSize().width;
    score->setString("15");
    EXPECT_EQ(score->getString(), "15");
    EXPECT_GT(score->getContentSize().width, narrow * 1.5f);
    score->setString("");
    // Empty text has no height either; it does not keep the height of one line.
    EXPECT_EQ(score->getContentSize(), Size::ZERO);
}

TEST_F(LabelTest, OutlineAndShadowInkAroundAndBehindTheGlyphs) {
    Label* caption = Label::createWithTTF("I", "cars.ttf", 60);
    caption->setTextColor({255, 255, 255, 255});
    caption->enableOutline({0, 0, 0, 255}, 2);
    caption->enableShadow({255, 0, 0, 255}, Size(3, 3), 0);
    Canvas canvas(80, 100);
    // The returned box mixes all three colours, so it is ignored and each colour is measured apart
    // below.
    inkOf(caption, canvas, 10);
    // The thresholds leave a gap between the colours: a blended edge such as (128, 128, 128)
    // counts as none of them, so only solid areas set the boxes.
    const InkBox white = inkBox(canvas, [](Color4B c) { return c.r > 200 && c.g > 200 && c.a == 255; });
    const InkBox black = inkBox(canvas, [](Color4B c) { return c.r < 30 && c.g < 30 && c.a == 255; });
    const InkBox red = inkBox(canvas, [](Color4B c) { return c.r > 200 && c.g < 30 && c.a == 255; });
    ASSERT_FALSE(white.empty());
    ASSERT_FALSE(black.empty());
    ASSERT_FALSE(red.empty());
    EXPECT_LE(black.minX, white.minX - 1);
    EXPECT_GE(black.maxX, white.maxX + 1);
    // The shadow is shifted by 3 and the outline is 2 wide, so even a shadow of the bare glyph
    // reaches about one pixel past the outline.
    EXPECT_GT(red.maxX, black.maxX) << "the shadow sticks out to the right";
    EXPECT_GT(red.maxY, black.maxY) << "and up";
}

// Cut short, a font still opens and maps its characters, but every glyph
// comes out empty: the captions drew blank and nothing named the file.
TEST_F(LabelTest, AFontThatDrawsNothingIsNamedOnceAndItsLabelsUseTheDefaultFont) {
    const std::string whole = installedFontBytes("Liberation Sans");
    files.asset("half.ttf", whole.substr(0, whole.size() / 2));
    files.asset("junk.ttf", "not a font at all");
    for (const char* font : {"half.ttf", "junk.ttf"}) {
        SCOPED_TRACE(font);
        for (const char* caption : {"Next", "Exit"}) {
            Label* label = Label::createWithTTF(caption, font, 30);
            Canvas canvas(120, 60);
            EXPECT_FALSE(inkOf(label, canvas, 5).empty()) << caption << " still shows";
        }
        // Two labels used this font, yet one line is expected: the second must get the default
        // font without a new report.
        EXPECT_EQ(logs.count({font}), 1) << ::testing::PrintToString(logs.lines());
    }
    // Counts lines holding both fragments, so the reason must stand in the same line as the file
    // name.
    EXPECT_EQ(logs.count({"half.ttf", "draws no glyph"}), 1);
}

TEST_F(LabelTest, AMissingFontFileIsLoggedAndTheTextStillShows) {
    Label* label = Label::createWithTTF("Exit", "Big_Bottom_Typeface_Normal.ttf", 30);
    // Checked before anything is drawn: creating the label is enough to log the file.
    EXPECT_EQ(logs.count({"Big_Bottom_Typeface_Normal.ttf"}), 1);
    Canvas canvas(120, 60);
    EXPECT_FALSE(inkOf(label, canvas, 5).empty());
}

// The line says what stands under the font's name, so that a folder or a
// file the system will not open is not taken for a damaged font.
TEST_F(LabelTest, AFontThatCannotBeLoadedIsNamedForWhatWasFound) {
    // Asks the cache directly, because a label would hide the failure behind the default font;
    // here it shows as a null.
    auto& fonts = FontCache::getInstance();
    files.asset("junk.ttf", "not a font at all");
    // Pairs a file name with the reason its log line must give. Two cases made here join those
    // from the helper, and all of them run in one test, so the name keeps their lines apart.
    auto cases = testsupport::makeNotReadableFiles(files.assetsPath(), ".ttf");
    cases.insert(cases.end(), {{"none.ttf", "file not found"}, {"junk.ttf", "not a font file"}});
    for (const auto& [name, said] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fonts.fontFromFile(name), nullptr);
        EXPECT_EQ(logs.count({"cannot load font", name, said}), 1) << ::testing::PrintToString(logs.lines());
    }
    // A whole font that the process cannot open now (no descriptor left).
    files.asset("closed.ttf", installedFontBytes("Liberation Sans"));
    {
        // Holds only for this block, so the call must fail for want of a descriptor. The font was
        // written beforehand, as that needs one too.
        testsupport::NoFreeDescriptors noneLeft;
        EXPECT_EQ(fonts.fontFromFile("closed.ttf"), nullptr);
    }
    EXPECT_EQ(logs.count({"closed.ttf", "cannot be read (Too many open files)"}), 1)
        << ::testing::PrintToString(logs.lines());
    // Counted over the whole test: neither the unreadable entries nor closed.ttf may be called a
    // damaged font.
    EXPECT_EQ(logs.count({"not a font file"}), 1) << "only the junk";
}
