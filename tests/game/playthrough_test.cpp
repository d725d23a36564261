// The play-through that scripts/play shows without a display: the whole road
// from launch through every phase's Next to the final scene and back to the
// menu, played by the program itself. It is stitched from the phases' own
// replays, so a change to a phase that breaks the road shows here.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/Image.h"
#include "engine/assets/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/Slot.h"
#include "engine/testing/Replay.h"
#include "kit/SkeletonSprite.h"
#include "menus_test_fixture.h"
#include "phases/choose/Phase1_dressup.h"
#include "phases/choose/Phase6_icecreamView.h"
#include "phases/choose/Phase_8.h"
#include "replay_file.h"
#include "support/TempDir.h"

using namespace engine;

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

namespace {

// The outfit slots shown (alpha 1) on a girl, by name.
std::set<std::string> outfitShown(const spine::SkeletonAnimation* girl) {
    std::set<std::string> shown;
    for (int n = 1; n <= 10; ++n)
        for (const char* prefix : {"T_shart_", "phase1_subpanelitem2_0", "", "cap_", "shoes_"}) {
            const std::string name = prefix + std::to_string(n);
            const spine::Slot* slot = girl->findSlot(name);
            if (slot && slot->color.a == 1.f) shown.insert(name);
        }
    return shown;
}

// Every pixel of a picture, rows from the top: two sprites show the same
// picture when these agree, whichever cache entry each took it from.
std::vector<uint32_t> pixelsOf(const Texture2D* texture) {
    std::vector<uint32_t> out;
    if (!texture) return out;
    for (int y = 0; y < texture->getPixelsHigh(); ++y)
        for (int x = 0; x < texture->getPixelsWide(); ++x) {
            const Color4B c = texture->getPixel(x, y);
            out.push_back(uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | c.a);
        }
    return out;
}

class PlaythroughSceneTest : public menus_test::MenusTest {
protected:
    // Plays the road in this process; `watch` runs before every frame and
    // `shot` at each shot line, with the shot's name.
    void play(const std::function<void()>& watch, const std::function<void(const std::string&)>& shot) {
        engine::testing::runReplay(harness, replayFile("playthrough"), shot, [&] {
            watch();
            return false;
        });
    }
};

// What the final scene shows is what the road chose on its way: the outfit
// the dress-up put on the girl, the ice cream built on the stand, the truck
// the decoration saved; and its drags move the girl, then the truck.
TEST_F(PlaythroughSceneTest, TheFinalSceneShowsWhatTheRoadChoseAndBothItsDragsMoveTheirOwnNode) {
    std::set<std::string> dressed;
    std::vector<uint32_t> stand[4];
    double decorated = -1.0;
    Phase_8* fin = nullptr;
    Vec2 girlBefore, girlAfterHerDrag, truckBefore;
    bool checked = false;

    play(
        [&] {
            if (auto* d = harness.layer<Phase1_dressup>()) dressed = outfitShown(d->girl);
            if (auto* i = harness.layer<Phase6_icecreamView>())
                for (int c = 1; c <= 3; ++c)
                    stand[c] = i->standItemSprite[c]->isVisible()
                                   ? pixelsOf(i->standItemSprite[c]->getTexture())
                                   : std::vector<uint32_t>{};
            for (const auto& e : harness.eventsOf("file"))
                if (e.get("name").asString() == "Image_Save_C.png") decorated = e.t;
        },
        [&](const std::string& name) {
            fin = harness.layer<Phase_8>();
            if (!fin) return;
            if (name == "final-scene") {
                checked = true;
                EXPECT_EQ(dressed.size(), 5u) << "a pick in every category";
                EXPECT_EQ(outfitShown(fin->girl), dressed);
                const SkeletonSprite* parts[4] = {nullptr, fin->coneSprite, fin->flavourSprite,
                                                  fin->toppingSprite};
                for (int c = 1; c <= 3; ++c) {
                    ASSERT_NE(parts[c], nullptr) << "part " << c;
                    EXPECT_EQ(parts[c]->getParent(), fin->girl);
                    EXPECT_EQ(parts[c]->boneName, "Hand");
                    EXPECT_FALSE(stand[c].empty()) << "the stand showed no part " << c;
                    EXPECT_TRUE(pixelsOf(parts[c]->getTexture()) == stand[c]) << "part " << c;
                }
                ASSERT_NE(fin->handSprite, nullptr);
                EXPECT_EQ(fin->girl->getChildren().back(), fin->handSprite);

                ASSERT_GT(decorated, startOf("Phase3_TruckDecoration"));
                EXPECT_LT(decorated, startOf("Phase4_fruitCollect"));
                RefPtr<Image> saved(Image::create());
                ASSERT_TRUE(saved->initWithImageFile(harness.writablePath() + "/Image_Save_C.png"));
                auto* fromFile = new Texture2D();
                fromFile->autorelease();
                ASSERT_TRUE(fromFile->initWithImage(saved.get()));
                const std::vector<uint32_t> truck = pixelsOf(fin->truck->getTexture());
                EXPECT_FALSE(truck.empty());
                EXPECT_TRUE(truck == pixelsOf(fromFile)) << "the truck is not the decorated picture";
                girlBefore = fin->girl->getPosition();
                truckBefore = fin->truck->getPosition();
            } else if (name == "final-girl-dragged") {
                girlAfterHerDrag = fin->girl->getPosition();
                EXPECT_NE(girlAfterHerDrag, girlBefore);
                EXPECT_EQ(fin->truck->getPosition(), truckBefore);
            } else if (name == "final-truck-dragged") {
                EXPECT_EQ(fin->girl->getPosition(), girlAfterHerDrag);
                EXPECT_NE(fin->truck->getPosition(), truckBefore);
            }
        });
    EXPECT_TRUE(checked) << "the road reached no final scene";
}

}  // namespace
