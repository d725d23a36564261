#include "engine/platform/Random.h"

#include <gtest/gtest.h>

#include <set>

namespace {
class RandomTest : public ::testing::Test {
protected:
    void TearDown() override { engine::useSystemRandom(); }
};

std::vector<uint32_t> draw(int n) {
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(arc4random());  // the game's free function
    return out;
}
}  // namespace

TEST_F(RandomTest, AFixedSequenceCyclesAndServesBothNames) {
    engine::setRandomSequence({7, 0, 4294967295u});
    EXPECT_EQ(draw(4), (std::vector<uint32_t>{7, 0, 4294967295u, 7}));
    EXPECT_EQ(engine::arc4random(), 0u);
    // A new sequence starts from its beginning.
    engine::setRandomSequence({3, 5});
    EXPECT_EQ(draw(3), (std::vector<uint32_t>{3, 5, 3}));
    engine::setRandomSequence({});
    EXPECT_EQ(draw(2), (std::vector<uint32_t>{0, 0}));
}

TEST_F(RandomTest, TheSameSeedGivesTheSameDraws) {
    engine::setRandomSeed(42);
    auto first = draw(100);
    engine::setRandomSeed(43);
    auto other = draw(100);
    engine::setRandomSeed(42);
    EXPECT_EQ(draw(100), first);
    EXPECT_NE(other, first);
    // A replay recorded on one machine must replay on another: the generator
    // is pinned, not whatever the library happens to use.
    EXPECT_EQ(first[0], 0xC151DF7Du);  // high half of the 64-bit Mersenne twister
    std::set<uint32_t> distinct(first.begin(), first.end());
    EXPECT_GT(distinct.size(), 95u);
}

TEST_F(RandomTest, SystemDrawsVaryAndCoverTheHighBits) {
    engine::setRandomSequence({1});
    engine::useSystemRandom();
    auto values = draw(200);  // more than one batch from the kernel
    std::set<uint32_t> distinct(values.begin(), values.end());
    EXPECT_GT(distinct.size(), 190u);
    uint32_t orBits = 0;
    for (auto v : values) orBits |= v;
    EXPECT_EQ(orBits, 0xFFFFFFFFu);
}
