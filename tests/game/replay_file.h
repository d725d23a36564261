#pragma once

// One of the game's own replays, app/replays/NAME.replay, read and parsed
// for a test to play through the harness.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/testing/Replay.h"

// The commands of the replay; none, with a test failure, when it cannot be read.
inline std::vector<engine::testing::ReplayCommand> replayFile(const std::string& name) {
    std::vector<engine::testing::ReplayCommand> commands;
    std::ifstream file(std::string(ICETRUCK_SOURCE_DIR) + "/app/replays/" + name + ".replay");
    if (!file.good()) {
        ADD_FAILURE() << name << ".replay cannot be read";
        return commands;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    if (!engine::testing::parseReplay(text.str(), commands, error))
        ADD_FAILURE() << name << ".replay " << error;
    return commands;
}
