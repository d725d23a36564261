#pragma once

// One of the game's own replays, app/replays/NAME.replay, read and parsed
// for a test to play through the harness.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/testing/Replay.h"

// The commands of the replay; none, with a test failure, when it cannot be read.
inline std::vector<engine::testing::ReplayCommand> replayFile(const std::string& name) {
    std::vector<engine::testing::ReplayCommand> commands;
    std::string error;
    if (!engine::testing::readReplayFile(
            std::string(ICETRUCK_SOURCE_DIR) + "/app/replays/" + name + ".replay", commands, error))
        ADD_FAILURE() << name << ".replay " << error;
    return commands;
}
