/*
 * Checks two custom actions on a node in a running scene: one that plays a sound for a set time
 * and one that changes the node's z order. The harness steps the frames and records each effect's
 * start and stop, and the tests match the two by the effect's id. The cases cover an action run
 * alone, in a sequence or in a spawn, ended on time or removed early. The main rule is that a full
 * run cuts the clip, while early removal stops only a looping one.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "engine/actions/Actions.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "kit/CustomActions.h"

using namespace engine;
using engine::testing::Harness;

namespace {

constexpr double kFrame = Harness::kStep;

// A running scene with one node to carry the actions under test.
class KitActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Scene* scene = Scene::create();
        node = Node::create();
        scene->addChild(node);
        // A frame has to pass for the scene to be running before actions are added. The records
        // are then cleared so that the tests see only their own events.
        Director::getInstance()->runWithScene(scene);
        harness.frame();
        harness.clearRecords();
    }

    // Time of the one effect started, and of its stop, if any.
    std::optional<double> startTime(const char* file) const {
        for (const auto& e : harness.eventsOf("effect"))
            if (e.get("file").asString() == file) return e.t;
        return std::nullopt;
    }
    std::optional<double> stopTime(unsigned id) const {
        for (const auto& e : harness.eventsOf("effect_stop"))
            if (static_cast<unsigned>(e.get("id").asInt()) == id) return e.t;
        return std::nullopt;
    }

    Harness harness;
    // A plain pointer: the node belongs to the scene it was added to.
    Node* node = nullptr;
};

}  // namespace

TEST_F(KitActionsTest, TheDurationCutsTheClipLoopingOrNot) {
    struct Case {
        const char* file;
        float duration;
        int loop;
    };
    for (const Case c : {Case{"Panel Entry.mp3", 0.42f, 0}, Case{"right tick.mp3", 0.39f, 1}}) {
        harness.clearRecords();
        auto* sound = SoundAction::create(c.file, c.duration, c.loop);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->getID(), 0u) << "no id before it starts";
        node->runAction(sound);
        const double t0 = harness.now();
        auto effects = harness.eventsOf("effect");
        ASSERT_EQ(effects.size(), 1u) << c.file;
        EXPECT_EQ(effects[0].get("loop").asBool(), c.loop != 0) << c.file;
        EXPECT_EQ(static_cast<unsigned>(effects[0].get("id").asInt()), sound->getID());
        const unsigned id = sound->getID();

        // Two frames short of the duration the clip must still sound. Three frames more bring the
        // time to one frame past it, so the stop has to fall in between, for example around 0.42 s
        // for the first case.
        harness.step(c.duration - 2 * kFrame);
        EXPECT_FALSE(stopTime(id)) << c.file << ": still sounding before its time";
        harness.step(3 * kFrame);
        auto stopped = stopTime(id);
        ASSERT_TRUE(stopped) << c.file;
        EXPECT_NEAR(*stopped - t0, c.duration, kFrame) << c.file;
        EXPECT_EQ(harness.eventsOf("effect_stop").size(), 1u) << "stopped once";
    }
}

TEST_F(KitActionsTest, InASequenceTheSoundStartsWhenItsTurnComes) {
    const double t0 = harness.now();
    node->runAction(
        Sequence::create(DelayTime::create(2.0f), SoundAction::create("right tick.mp3", 0.39f, 1)));
    harness.step(2.0 - kFrame);
    EXPECT_FALSE(startTime("right tick.mp3"));
    harness.step(2 * kFrame);
    auto started = startTime("right tick.mp3");
    ASSERT_TRUE(started);
    EXPECT_NEAR(*started - t0, 2.0, kFrame);
    harness.step(0.5);
    // The clip starts at about 2.0 s and is due to stop 0.39 s later, at 2.39 s. The steps add up
    // to about 2.52 s, so exactly one stop must be recorded.
    EXPECT_EQ(harness.eventsOf("effect_stop").size(), 1u);
}

TEST_F(KitActionsTest, RemovedEarlyAOneShotClipPlaysOnAndALoopingOneStops) {
    struct Case {
        const char* how;
        int loop;
        bool removeNode;
        bool stopsThen;
    };
    // Both ways of ending an action early are crossed with both kinds of clip. The expected result
    // follows the loop flag alone: a one-shot clip ends by itself, but a looping one would sound
    // on with nothing left to stop it.
    const Case cases[] = {
        {"actions stopped, one-shot", 0, false, false},
        {"actions stopped, looping", 1, false, true},
        {"node removed, one-shot", 0, true, false},
        {"node removed, looping", 1, true, true},
    };
    for (const Case& c : cases) {
        harness.clearRecords();
        Node* carrier = Node::create();
        node->addChild(carrier);
        // Inside a spawn, as the story cards run it.
        carrier->runAction(Spawn::create(SoundAction::create("Panel Exit.mp3", 2.0f, c.loop),
                                         MoveBy::create(2.0f, Vec2(10, 0))));
        auto effects = harness.eventsOf("effect");
        ASSERT_EQ(effects.size(), 1u) << c.how;
        const unsigned id = static_cast<unsigned>(effects[0].get("id").asInt());
        harness.step(0.1);
        if (c.removeNode)
            carrier->removeFromParent();
        else
            carrier->stopAllActions();
        harness.frame();
        EXPECT_EQ(stopTime(id).has_value(), c.stopsThen) << c.how;
        // This goes past the action's 2 s. A one-shot clip must get no late stop from the removed
        // action, and a looping one must not be stopped a second time.
        harness.step(2.5);
        EXPECT_EQ(harness.eventsOf("effect_stop").size(), c.stopsThen ? 1u : 0u) << c.how;
        // In the other two cases the carrier has already left the tree, and its pointer is not
        // used again.
        if (!c.removeNode) carrier->removeFromParent();
    }
}

TEST_F(KitActionsTest, CloneAndReverseKeepFileDurationAndLoop) {
    auto* sound = SoundAction::create("Tool Entry & Exit 1.mp3", 0.41f, 1);
    for (SoundAction* copy : {sound->clone(), sound->reverse()}) {
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, sound);
        EXPECT_EQ(copy->getFileName(), "Tool Entry & Exit 1.mp3");
        EXPECT_FLOAT_EQ(copy->getDuration(), 0.41f);
        // getIDD gives back the loop argument, here 1.
        EXPECT_EQ(copy->getIDD(), 1);
    }
    // A negative duration is the engine's to clamp; the action then ends at once.
    auto* instant = SoundAction::create("particle.mp3", -1.f, 0);
    ASSERT_NE(instant, nullptr);
    EXPECT_FLOAT_EQ(instant->getDuration(), 0.f);
}

TEST_F(KitActionsTest, TheZOrderActionReadsItsValueAsASignedZ) {
    // The action stores an unsigned value but applies it as a signed one with the same bits:
    // 0xFFFFFFFF becomes -1, 0x80000000 becomes the smallest int, and small values such as 5 stay
    // as they are.
    for (auto [value, z] : {std::pair<unsigned, int>{0xFFFFFFFFu, -1}, {5u, 5}, {0x80000000u, INT_MIN}}) {
        auto* action = ZorderLocalAction::create(value);
        EXPECT_EQ(action->getFileName(), value);
        EXPECT_FLOAT_EQ(action->getDuration(), 0.f);
        // Starting from 100, which no case expects, shows that the action itself set the z order.
        node->setLocalZOrder(100);
        node->runAction(action);
        harness.frame();
        EXPECT_EQ(node->getLocalZOrder(), z) << value;
    }
}

TEST_F(KitActionsTest, InASequenceTheZOrderChangesWithTheStepBeforeIt) {
    Node* bar = Node::create();
    node->addChild(bar, 3);
    bar->runAction(Sequence::create(DelayTime::create(0.5f), Hide::create(),
                                    ZorderLocalAction::create(0xFFFFFFFFu),
                                    MoveBy::create(1.0f, Vec2(100, 0))));
    harness.step(0.5 - kFrame);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->getLocalZOrder(), 3);
    // This frame completes the half second. Hiding and the z change take no time, so both must be
    // visible in the same frame in which the delay ends.
    harness.frame();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->getLocalZOrder(), -1);
    EXPECT_EQ(node->getSortedChildren().front(), bar);
    // It took no time: the move after it is already under way.
    EXPECT_LT(bar->getPositionX(), 1.f);
    harness.step(1.0);
    EXPECT_FLOAT_EQ(bar->getPositionX(), 100.f);
}
