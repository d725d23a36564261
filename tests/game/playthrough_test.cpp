// The play-through that scripts/play shows without a display: the whole road
// from launch through every phase's Next to the final scene and back to the
// menu, played by the program itself. It is stitched from the phases' own
// replays, so a change to a phase that breaks the road shows here.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

std::vector<std::string> sceneNames(const std::string& trace) {
    std::vector<std::string> names;
    std::istringstream in(trace);
    const std::string key = "\"ev\":\"scene\",\"name\":\"";
    for (std::string line; std::getline(in, line);)
        if (auto at = line.find(key); at != std::string::npos) {
            at += key.size();
            names.push_back(line.substr(at, line.find('"', at) - at));
        }
    return names;
}

TEST(Playthrough, TheRoadRunsFromLaunchThroughEveryPhaseToTheFinalSceneAndBack) {
    testsupport::TempDir dir;
    const std::string replay = std::string(ICETRUCK_SOURCE_DIR) + "/app/replays/playthrough.replay";
    const std::string cmd = std::string("\"") + ICETRUCK_APP_PATH + "\" --headless --replay \"" + replay +
                            "\" --trace \"" + dir.file("out/trace.jsonl") + "\" --writable \"" +
                            dir.file("w") + "\" > \"" + dir.file("log.txt") + "\" 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << dir.read("log.txt");

    const std::vector<std::string> expected = {"SplashActivity",
                                               "Mainscreen",
                                               "Levelscreen",
                                               "Phase1_dressup",
                                               "Phase2_TruckCleaning",
                                               "Phase3_TruckDecoration",
                                               "Phase4_fruitCollect",
                                               "phase_joystick",
                                               "Phase6_icecreamView",
                                               "Phase7_icecreamArrange",
                                               "Phase_8",
                                               "Levelscreen",
                                               "Mainscreen"};
    EXPECT_EQ(sceneNames(dir.read("out/trace.jsonl")), expected);

    // Every shot the script asks for is a picture in the trace's folder.
    std::ifstream script(replay);
    int shots = 0;
    for (std::string line; std::getline(script, line);) {
        std::istringstream words(line);
        std::string t, verb, name;
        if (words >> t >> verb >> name && verb == "shot") {
            ++shots;
            EXPECT_TRUE(std::filesystem::exists(dir.file("out/" + name + ".png"))) << name;
        }
    }
    EXPECT_GT(shots, 0);
}

}  // namespace
