// The choosing scenes' pictures against what they put on: a dress-up
// thumbnail and its flight look like the girl's slot they show, and the ice
// cream's cone, scoop and topping meet where the stand and the final scene's
// hand put them.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dressup_test_fixture.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/RegionAttachment.h"
#include "icecream_test_fixture.h"
#include "kit/SkeletonDataCache.h"
#include "kit/SkeletonSprite.h"
#include "kit/TransitionRoundFade.h"
#include "pack_pixels.h"
#include "phases/choose/Phase_8.h"

using namespace engine;
using pack_test::Mode;
using pack_test::modeColour;

namespace {

// The fill of a picture: its most common colour in the box, and the width
// over the height of the pixels that have it.
struct Fill {
    Color4B colour;
    double aspect = 0;
};
Fill fillOf(const Texture2D* t, int x0, int y0, int x1, int y1, Color4B except = {0, 0, 0, 0}) {
    const Mode mode = modeColour(t, x0, y0, x1, y1, except);
    int left = x1, right = x0, top = y1, bottom = y0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (t->getPixel(x, y) == mode.colour)
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                bottom = std::max(bottom, y);
    return {mode.colour, right < left ? 0.0 : double(right - left + 1) / (bottom - top + 1)};
}

// The fill of the slot's region in the girl's atlas.
Fill slotFill(spine::SkeletonAnimation* girl, const std::string& slotName) {
    const spine::Slot* slot = girl->findSlot(slotName);
    if (!slot) return {};
    const auto* region = dynamic_cast<const spine::RegionAttachment*>(slot->getAttachment());
    if (!region || !region->getRegion() || !region->getRegion()->page->texture) return {};
    const spine::AtlasRegion* r = region->getRegion();
    EXPECT_FALSE(r->rotate);
    return fillOf(r->page->texture, r->x, r->y, r->x + r->width, r->y + r->height);
}

void expectSameFill(const Fill& shown, const Fill& slot) {
    EXPECT_GT(slot.aspect, 0.0);
    EXPECT_LE(std::abs(shown.colour.r - slot.colour.r) + std::abs(shown.colour.g - slot.colour.g) +
                  std::abs(shown.colour.b - slot.colour.b),
              6);
    EXPECT_NEAR(shown.aspect / slot.aspect, 1.0, 0.15) << "shape " << shown.aspect << " for " << slot.aspect;
}

class PackDressupTest : public dressup_test::DressupTest {};

// Inside the thumbnail's rim, the card is what differs from the item; it
// shows at the card's left edge.
TEST_F(PackDressupTest, EveryThumbnailShowsTheSlotItPutsOnInColourAndShape) {
    enter();
    Phase1_dressup* s = scene();
    for (int c = 1; c <= 5; ++c)
        for (int i = 1; i <= CategoryPanel::kItems; ++i) {
            const std::string slot = panelName(Phase1_dressup::kOutfitSlots[c], i);
            SCOPED_TRACE(slot);
            const Texture2D* t = s->thumbnail[c][i]->getTexture();
            const int w = t->getPixelsWide(), h = t->getPixelsHigh();
            expectSameFill(fillOf(t, 8, 8, w - 8, h - 8, t->getPixel(8, h / 2)), slotFill(s->girl, slot));
        }
}

TEST_F(PackDressupTest, ThePickedItemFliesAsTheSlotItPutsOn) {
    enterPastStory();
    for (int c = 1; c <= 5; ++c) {
        const int item = c == 3 || c == 4 ? c - 1 : c;  // first page; apron and cap start with none
        const std::string slot = panelName(Phase1_dressup::kOutfitSlots[c], item);
        SCOPED_TRACE(slot);
        openCategory(c);
        pick(c, item);
        closePanel();
        const Texture2D* t = scene()->flyingItemSprite[c]->getTexture();
        ASSERT_NE(t, nullptr);
        expectSameFill(fillOf(t, 0, 0, t->getPixelsWide(), t->getPixelsHigh()),
                       slotFill(scene()->girl, slot));
    }
}

class PackIceCreamTest : public icecream_test::IceCreamTest {};

// Touching: some points are opaque in both pictures, so nothing floats.
TEST_F(PackIceCreamTest, ConeScoopAndToppingMeetOnTheStand) {
    enterPastStory();
    choose(1, 2);
    choose(2, 3);
    choose(3, 4);
    Sprite* const* parts = scene()->standItemSprite;
    for (int c = 1; c <= 3; ++c) ASSERT_TRUE(parts[c]->isVisible());
    EXPECT_GE(pack_test::sharedOpaquePoints(parts[1], parts[2], 1.f), 100)
        << "the scoop floats over the cone";
    EXPECT_GE(pack_test::sharedOpaquePoints(parts[2], parts[3], 1.f), 100)
        << "the topping floats over the scoop";
}

class PackFinalTest : public menus_test::MenusTest {
protected:
    void SetUp() override {
        SkeletonDataCache::clearForNewRun();
        MenusTest::SetUp();
        toMenu();
    }
};

TEST_F(PackFinalTest, ConeScoopAndToppingMeetInTheGirlsHand) {
    selectedCone = 2;
    selectedCream = 3;
    Selectedcandy = 4;
    Scene* scene = Phase_8::createScene();
    ASSERT_NE(scene, nullptr);
    auto* fin = static_cast<Phase_8*>(scene->getChildren().front());
    Director::getInstance()->replaceScene(TransitionRoundFade::create(1.0f, scene));
    harness.step(1.5);
    ASSERT_NE(fin->coneSprite, nullptr);
    ASSERT_NE(fin->flavourSprite, nullptr);
    ASSERT_NE(fin->toppingSprite, nullptr);
    EXPECT_GE(pack_test::sharedOpaquePoints(fin->coneSprite, fin->flavourSprite, 0.25f), 40)
        << "the scoop floats over the cone";
    EXPECT_GE(pack_test::sharedOpaquePoints(fin->flavourSprite, fin->toppingSprite, 0.25f), 40)
        << "the topping floats over the scoop";
    selectedCone = selectedCream = Selectedcandy = 0;
}

}  // namespace
