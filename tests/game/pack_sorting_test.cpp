// The sorting's pictures against its rules, read from the running scene: the
// stand an ice cream belongs to is the one whose z order matches its group,
// and a player can only tell them apart by colour and outline.

#include <gtest/gtest.h>

#include <string>

#include "pack_pixels.h"
#include "sorting_test_fixture.h"

using namespace engine;
using namespace sorting_test;
using pack_test::distance;
using pack_test::meanColour;

namespace {

class PackSortingTest : public SortingTest {
protected:
    void SetUp() override {
        SortingTest::SetUp();
        enterSorting();
        at(1.5);
    }
    // The stand sprite the game sends group g's ice creams to.
    Sprite* standFor(int group) const {
        for (int i = 1; i <= Scene7::kStands; ++i)
            if (sorting()->standSprites[i]->getLocalZOrder() == Scene7::groupZ(group))
                return sorting()->standSprites[i];
        return nullptr;
    }
    static Texture2D* kindPicture(int kind) {
        return TextureCache::getInstance()->addImage("phase7_usecandy" + std::to_string(kind) + ".png");
    }
};

TEST_F(PackSortingTest, TheFourStandsAreFarApartInColour) {
    for (int g = 1; g <= Scene7::kStands; ++g)
        for (int h = g + 1; h <= Scene7::kStands; ++h) {
            ASSERT_NE(standFor(g), nullptr);
            ASSERT_NE(standFor(h), nullptr);
            EXPECT_GE(distance(meanColour(standFor(g)->getTexture()), meanColour(standFor(h)->getTexture())),
                      90.0)
                << "stands of groups " << g << " and " << h;
        }
}

TEST_F(PackSortingTest, EveryIceCreamIsNearestInColourToItsOwnStand) {
    for (int kind = 1; kind <= Scene7::kKinds; ++kind) {
        const pack_test::Rgb mean = meanColour(kindPicture(kind));
        int nearest = 0;
        double best = 1e9;
        for (int g = 1; g <= Scene7::kStands; ++g) {
            const double d = distance(mean, meanColour(standFor(g)->getTexture()));
            if (d < best) best = d, nearest = g;
        }
        EXPECT_EQ(nearest, Scene7::groupOfKind(kind)) << "kind " << kind;
    }
}

// Within a group the colour is shared, so the outline must differ.
TEST_F(PackSortingTest, TheThreeIceCreamsOfAGroupDifferInOutline) {
    for (int kind = 1; kind <= Scene7::kKinds; ++kind)
        for (int other = kind + 1;
             other <= Scene7::kKinds && Scene7::groupOfKind(other) == Scene7::groupOfKind(kind); ++other) {
            const Texture2D* a = kindPicture(kind);
            const Texture2D* b = kindPicture(other);
            ASSERT_EQ(a->getPixelsWide(), b->getPixelsWide());
            ASSERT_EQ(a->getPixelsHigh(), b->getPixelsHigh());
            long differ = 0, total = long(a->getPixelsWide()) * a->getPixelsHigh();
            for (int y = 0; y < a->getPixelsHigh(); ++y)
                for (int x = 0; x < a->getPixelsWide(); ++x)
                    differ += pack_test::opaque(a, x, y) != pack_test::opaque(b, x, y);
            EXPECT_GE(double(differ) / total, 0.05) << "kinds " << kind << " and " << other;
        }
}

}  // namespace
