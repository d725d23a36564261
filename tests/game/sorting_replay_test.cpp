#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/testing/Replay.h"
#include "replay_file.h"
#include "sorting_test_fixture.h"

using namespace sorting_test;

namespace {

// The recorded road through house 7 must still fit the game: its swipes are
// aimed at the boards its seed draws, so a change to the draws, the locks or
// the timing shows here as a round that is not won.
TEST_F(SortingTest, TheRecordedReplaySortsThirtyAndOpensTheFinalScene) {
    const auto commands = replayFile("sorting");
    ASSERT_FALSE(commands.empty());

    std::vector<std::string> shots;
    int bestScore = 0;
    engine::testing::runReplay(harness, commands, [&](const std::string& name) {
        shots.push_back(name);
        if (sorting()) bestScore = std::max(bestScore, sorting()->score);
    });

    EXPECT_GT(startOf("Phase7_icecreamArrange"), 0.0);
    EXPECT_GT(startOf("Phase_8"), startOf("Phase7_icecreamArrange"));
    EXPECT_TRUE(harness.logged("level completed"));
    EXPECT_FALSE(harness.logged("level failed"));
    EXPECT_GE(bestScore, 30);
    EXPECT_EQ(shots,
              (std::vector<std::string>{"sorting-map", "sorting-story", "sorting-countdown", "sorting-wrong",
                                        "sorting-play", "sorting-all-stands", "sorting-won", "final-scene"}));
}

}  // namespace
