/*
 * Drives a ParticleSetup node on the harness clock and checks when a requested burst fires, where
 * it appears and which sound goes with it. The tests call ResetParticle, let time or single frames
 * pass, then read the bursts back as ParticleSystemQuad children and the sounds from the harness
 * records. A request made while another is pending replaces its values, so a test that wants
 * several bursts runs a frame between requests.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/assets/Texture2D.h"  // ParticleSystemQuad.h needs the full type
#include "engine/scene/ParticleSystemQuad.h"
#include "frame/Globals.h"
#include "kit/ParticleSetup.h"
#include "kit_stage.h"

using namespace engine;
using kittest::KitStage;

namespace {

// Stepping a delay minus this leaves the burst one frame() short of due, which pins the firing to
// a single frame.
constexpr double kFrame = engine::testing::Harness::kStep;

class ParticleLayerTest : public ::testing::Test {
protected:
    explicit ParticleLayerTest(std::vector<std::string> assetDirs = {ICETRUCK_ASSET_DIR})
        : stage(std::move(assetDirs)) {}

    void SetUp() override {
        particles = ParticleSetup::create();
        ASSERT_NE(particles, nullptr);
        stage.layer->addChild(particles, 100);
    }

    std::vector<ParticleSystemQuad*> bursts() const {
        std::vector<ParticleSystemQuad*> out;
        // The children come in the order they were added, not by z order; the index checks in the
        // tests rely on that.
        for (Node* child : particles->getChildren())
            if (auto* system = dynamic_cast<ParticleSystemQuad*>(child)) out.push_back(system);
        return out;
    }

    KitStage stage;
    ParticleSetup* particles = nullptr;
};

class ParticleLayerWithoutAssetsTest : public ParticleLayerTest {
protected:
    ParticleLayerWithoutAssetsTest() : ParticleLayerTest({}) {}
};

}  // namespace

TEST_F(ParticleLayerTest, EachKindFiresAfterItsDelayWhereAndWithTheSoundItShould) {
    struct Case {
        const char* what;
        bool phase;
        Vec2 asked;
        float delay;
        bool sound;
        std::vector<std::string> sounds;
        Vec2 shown;
        int z;
    };
    // In the phase row neither the asked position nor the sound flag counts: (10, 20) turns into
    // (384, 1024), and particle.mp3 plays though sound is false.
    const Case cases[] = {
        {"tool, sound", false, {209, 172}, 0.2f, true, {"particle 1.mp3"}, {209, 172}, 10000},
        {"tool, silent", false, {209, 172}, 0.2f, false, {}, {209, 172}, 10000},
        {"phase, sound off", true, {10, 20}, 1.0f, false, {"particle.mp3"}, {384, 1024}, 9990},
    };
    for (const Case& c : cases) {
        // A burst stays a child after it has fired, so the previous case's one must go or the
        // count of one below would fail.
        particles->removeAllChildren();
        stage.harness.clearRecords();
        const double t0 = stage.harness.now();
        particles->ResetParticle(c.phase, c.asked, c.delay, c.sound);
        stage.harness.step(c.delay - kFrame);
        EXPECT_TRUE(bursts().empty()) << c.what;
        EXPECT_TRUE(stage.harness.effects().empty()) << c.what;
        stage.harness.frame();
        EXPECT_NEAR(stage.harness.now() - t0, c.delay, 1e-6);
        EXPECT_EQ(stage.harness.effects(), c.sounds) << c.what;
        auto shown = bursts();
        ASSERT_EQ(shown.size(), 1u) << c.what;
        EXPECT_EQ(shown[0]->getPosition(), c.shown) << c.what;
        EXPECT_EQ(shown[0]->getLocalZOrder(), c.z) << c.what;
        EXPECT_EQ(shown[0]->getScaleX(), 1.f);
        EXPECT_EQ(shown[0]->getScaleY(), 1.f);
        EXPECT_GT(shown[0]->getTotalParticles(), 0) << c.what << ": read from the asset pack";
        EXPECT_EQ(particles->getSortedChildren().back(), shown[0]) << "over everything else";
    }
}

TEST_F(ParticleLayerTest, APendingBurstKeepsItsTimeAndTakesTheLatestValues) {
    const double t0 = stage.harness.now();
    particles->ResetParticle(false, Vec2(100, 100), 1.0f, true);
    stage.harness.step(0.1);
    // The first request is due at 1.0 s. This one, made at 0.1 s, changes the kind but must not
    // move the due time to 1.1 s.
    particles->ResetParticle(true, Vec2(300, 300), 1.0f, false);
    // The scene cancelling its own callbacks leaves the burst pending.
    stage.layer->unscheduleAllCallbacks();
    stage.harness.step(0.9 - kFrame);
    EXPECT_TRUE(bursts().empty());
    stage.harness.frame();
    EXPECT_NEAR(stage.harness.now() - t0, 1.0, 1e-6);
    auto shown = bursts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->getPosition(), Vec2(384, 1024)) << "the second request's kind";
    EXPECT_EQ(stage.harness.effects(), std::vector<std::string>{"particle.mp3"});
    // Runs past 1.1 s, when a second timer started by the later request would have fired.
    stage.harness.step(1.0);
    EXPECT_EQ(bursts().size(), 1u) << "fired once";
}

TEST_F(ParticleLayerTest, FinishedBurstsStayAndEveryFiringAddsOne) {
    for (int i = 0; i < 10; ++i) {
        particles->ResetParticle(i % 2 == 0, Vec2(50.f * i, 100), 0.f, true);
        // With no delay a request fires on the next frame; without this frame the ten requests
        // would merge into one pending burst.
        stage.harness.frame();
    }
    stage.harness.step(10.0);
    EXPECT_EQ(bursts().size(), 10u);
    EXPECT_EQ(particles->getChildrenCount(), 10u);
}

TEST_F(ParticleLayerTest, BurstsScaleWithTheWindow) {
    KitStage::setWindow(1536, 2048);
    particles->ResetParticle(true, Vec2::ZERO, 0.f, false);
    // Replaces the phase request still pending from the line above, so the next frame fires only
    // this tool burst and the total is two, not three.
    particles->ResetParticle(false, Vec2(1, 1), 0.f, false);
    stage.harness.frame();
    particles->ResetParticle(true, Vec2::ZERO, 0.f, false);
    stage.harness.frame();
    auto shown = bursts();
    ASSERT_EQ(shown.size(), 2u);
    for (auto* b : shown) {
        EXPECT_EQ(b->getScaleX(), 2.f);
        EXPECT_EQ(b->getScaleY(), 2.f);
    }
    // Only the phase burst's place follows the window: (384, 1024) doubles to (768, 2048), while
    // the tool burst stays at the asked (1, 1).
    EXPECT_EQ(shown[0]->getPosition(), Vec2(1, 1));
    EXPECT_EQ(shown[1]->getPosition(), Vec2(768, 2048));
}

TEST_F(ParticleLayerWithoutAssetsTest, AnUnreadablePlistSkipsTheBurstButNotItsSound) {
    particles->ResetParticle(false, Vec2(10, 10), 0.f, true);
    stage.harness.frame();
    particles->ResetParticle(true, Vec2(10, 10), 0.f, true);
    stage.harness.frame();
    EXPECT_TRUE(bursts().empty());
    EXPECT_EQ(stage.harness.effects(), (std::vector<std::string>{"particle 1.mp3", "particle.mp3"}));
    EXPECT_TRUE(stage.harness.logged("ToolCompleteParticle.plist"));
    EXPECT_TRUE(stage.harness.logged("PhaseCompleteParticle.plist"));
}
