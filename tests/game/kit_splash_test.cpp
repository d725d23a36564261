#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/TextureCache.h"
#include "engine/platform/Application.h"
#include "engine/platform/HostRegistry.h"
#include "engine/scene/Sprite.h"
#include "host/HostSettings.h"
#include "kit/SplashActivity.h"
#include "kit_stage.h"
#include "menus/Mainscreen.h"

using namespace engine;
using engine::testing::Harness;

namespace {

constexpr double kFrame = Harness::kStep;

// Start-up reduced to what the splash needs: it runs as the first scene.
class SplashOnlyApp : public Application {
public:
    bool applicationDidFinishLaunching() override {
        Director::getInstance()->runWithScene(SplashActivity::createScene());
        return true;
    }
};

struct SceneChange {
    std::string name, via;
    double t;
};

std::vector<SceneChange> sceneChanges(const Harness& h) {
    std::vector<SceneChange> out;
    for (const auto& e : h.eventsOf("scene"))
        out.push_back({e.get("name").asString(), e.get("via").asString(), e.t});
    return out;
}

// Boots the splash and steps to the menu; returns the splash picture's width.
float expectSplashThenMenu(Harness& harness) {
    // Stays at -1 if the layer or its picture is missing, so a caller that expects more than 0
    // fails as well.
    float pictureWidth = -1.f;
    SplashOnlyApp app;
    harness.boot(app);
    auto* splash = harness.layer<SplashActivity>();
    EXPECT_NE(splash, nullptr);
    // gtest's ASSERT macros need a function returning void, so this helper tests the pointers and
    // returns by hand before using them.
    if (!splash || !splash->splashPicture) return pictureWidth;
    pictureWidth = splash->splashPicture->getContentSize().width;
    EXPECT_EQ(splash->splashPicture->getPosition(), Vec2(384, 512));
    EXPECT_EQ(splash->splashPicture->getParent(), splash);

    harness.key();  // the splash has no key listener: nothing happens
    // This step and the single frame below add up to kShowSeconds less one frame; the remaining
    // frame has passed in the calls before. The change must come on that last frame and not
    // sooner.
    harness.step(SplashActivity::kShowSeconds - 2 * kFrame);
    EXPECT_EQ(sceneChanges(harness).size(), 1u);
    harness.frame();
    auto changes = sceneChanges(harness);
    EXPECT_EQ(changes.size(), 2u);
    if (changes.size() != 2u) return pictureWidth;
    EXPECT_EQ(changes[0].name, "SplashActivity");
    EXPECT_EQ(changes[1].name, "Mainscreen");
    EXPECT_EQ(changes[1].via, "replace") << "no transition";
    EXPECT_NEAR(changes[1].t - changes[0].t, SplashActivity::kShowSeconds, 1e-6);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), harness.scene());
    return pictureWidth;
}

}  // namespace

TEST(SplashTest, ShowsTheSplashPictureThenTheMenuAtOnceAfterItsTime) {
    Harness harness(kittest::withAssets({ICETRUCK_ASSET_DIR}));
    const char* activity = hostSettings().hostActivityClass;
    // Has to be in place before boot, as the splash calls it at time 0. The signature is in JNI
    // form: no arguments, returning an object of the activity class.
    HostRegistry::getInstance().install(activity, "hideMore", std::string("()L") + activity + ";",
                                        [](auto&) { return std::string("activity"); });
    EXPECT_GT(expectSplashThenMenu(harness), 0.f) << "Default.png from the asset pack";
    auto host = harness.eventsOf("host");
    ASSERT_FALSE(host.empty());
    EXPECT_EQ(host[0].get("method").asString(), "hideMore") << "the promotion button is hidden at once";
    EXPECT_EQ(host[0].t, 0.0);
}

// The menu is built and drawn in the frame that ends the splash: its pictures
// are loaded while the splash shows, so that their decodes run then and the
// menu's build finds every one of them in the cache.
TEST(SplashTest, TheMenusPicturesAreLoadedWhileTheSplashShows) {
    TextureCache::getInstance()->removeAllTextures();
    Harness harness(kittest::withAssets({ICETRUCK_ASSET_DIR}));
    SplashOnlyApp app;
    harness.boot(app);
    ASSERT_NE(harness.layer<SplashActivity>(), nullptr);
    const size_t loaded = TextureCache::getInstance()->getTextureCount();
    EXPECT_GT(loaded, 1u);
    harness.step(SplashActivity::kShowSeconds);
    ASSERT_NE(harness.layer<Mainscreen>(), nullptr);
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), loaded)
        << "the menu loaded a picture of its own";
}

// Loading them ahead is quiet: without a pack the splash names only its own
// picture, and the menu logs what it misses as it is built.
TEST(SplashTest, LoadingTheMenusPicturesAheadLogsNothing) {
    Harness harness(kittest::withAssets({}));
    SplashOnlyApp app;
    harness.boot(app);
    ASSERT_NE(harness.layer<SplashActivity>(), nullptr);
    EXPECT_FALSE(harness.missingAssetLines().empty());
    for (const std::string& line : harness.missingAssetLines())
        EXPECT_NE(line.find(SplashActivity::kPictureFile), std::string::npos) << line;
}

TEST(SplashTest, TheHandOverHappensWithoutItsPictureOrTheHostMethod) {
    Harness harness(kittest::withAssets({}));
    expectSplashThenMenu(harness);
    EXPECT_TRUE(harness.logged(SplashActivity::kPictureFile));
    EXPECT_TRUE(harness.logged("Failed to find static method id of hideMore"));
}
