// Random play from launch on the real game: a few short monkeys, the same in
// every run, in the normal and the sanitizer test builds (scripts/monkey and
// CI play longer ones).

#include <gtest/gtest.h>

#include <set>

#include "HostApp.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/Replay.h"
#include "engine/testing/ReplayMonkey.h"
#include "menus_test_fixture.h"

using namespace engine;
using namespace engine::testing;

TEST(Monkey, RandomPlayFromLaunchKeepsTheGameRunningWithEveryAssetFound) {
    for (uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        Harness harness(menus_test::packOptions());
        ResetGlobals();
        installDesktopHost(harness.writablePath());
        GameApplication app;
        harness.boot(app);
        std::vector<ReplayCommand> commands;
        std::string error;
        ASSERT_TRUE(parseReplay(monkeyReplay(400, seed), commands, error)) << error;
        EXPECT_TRUE(runReplay(harness, commands, nullptr));
        std::set<std::string> scenes;
        for (const auto& e : harness.eventsOf("scene")) scenes.insert(e.get("name").asString());
        EXPECT_TRUE(scenes.count("Mainscreen")) << "the monkey never left the splash";
        EXPECT_NE(harness.scene(), nullptr);
        const auto missing = harness.missingAssetLines();
        EXPECT_TRUE(missing.empty()) << missing.front();
    }
}
