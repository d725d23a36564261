/*
 * Pins down the engine's frame loop: when timers fire, how nodes map to world space, which
 * listeners hear an event and when scenes change places. The tests share one Director, which the
 * fixture resets around each of them, and they move time only by running whole frames of 1/60 s,
 * so every expected moment is a frame number. Input is mostly queued and delivered by the next
 * frame, and a scene replacement also waits for the frame loop. The last tests mix these parts,
 * with callbacks that replace scenes or remove nodes while the engine is still working on them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Events.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/Touch.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"
#include "engine/sched/Director.h"
#include "engine/sched/Scheduler.h"

using namespace engine;

namespace {

constexpr float kStep = 1.f / 60.f;
using Phase = EventDispatcher::TouchPhase;

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The Director is one object for the whole process, so a scene, timer or closed gate left
        // by another test would carry over without this reset.
        Director::getInstance()->reset();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override { Director::getInstance()->reset(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) Director::getInstance()->mainLoop(kStep);
    }
    void touch(Phase p, Vec2 at) {
        // Queued and then delivered by one frame, so each touch also moves timers on by 1/60 s. It
        // is always touch 0.
        Director::getInstance()->queueTouch(p, 0, at);
        frames(1);
    }
    Scene* scene = nullptr;
};

// --- scheduler ---------------------------------------------------------------

TEST_F(CoreTest, HalfSecondDelayFiresOnFrame30) {
    int firedAt = -1;
    scene->scheduleOnce([&](float) { firedAt = static_cast<int>(Director::getInstance()->getTotalFrames()); },
                        0.5f, "k");
    frames(40);
    // 0.5 * 60 = 30. Adding 1/60 thirty times in floating point is not exact, and the timer must
    // not slip to frame 31 for that.
    EXPECT_EQ(firedAt, 30);
}

TEST_F(CoreTest, APendingOneShotKeepsItsFirstDelay) {
    int fired = 0;
    scene->scheduleOnce([&](float) { ++fired; }, 1.0f, "burst");
    frames(6);  // 0.1 s later, asked again
    // The 100 would show if this second callback replaced the first or ran beside it.
    scene->scheduleOnce([&](float) { fired += 100; }, 1.0f, "burst");
    // 6 + 53 = 59 frames, one short of the first call's second. A restarted delay would end at
    // frame 66, which the 120 frames further down cover.
    frames(53);
    EXPECT_EQ(fired, 0);
    frames(1);
    EXPECT_EQ(fired, 1);  // at the first call's time, once
    frames(120);
    EXPECT_EQ(fired, 1);
}

TEST_F(CoreTest, ARepeatingTimerAskedAgainKeepsItsPendingTimeAndTakesTheNewInterval) {
    std::vector<int> firedAt;
    auto tick = [&](float) {
        firedAt.push_back(static_cast<int>(Director::getInstance()->getTotalFrames()));
    };
    scene->schedule(tick, 1.0f, "loop");
    frames(30);
    scene->schedule(tick, 0.25f, "loop");
    frames(60);
    // The first firing keeps its time, frame 60. From there the new interval counts, 0.25 * 60 =
    // 15 frames, giving 75 and 90.
    EXPECT_EQ(firedAt, (std::vector<int>{60, 75, 90}));
}

TEST_F(CoreTest, ZeroDelayFiresOnTheNextTickAndSameFrameTimersKeepTheirOrder) {
    std::vector<std::string> order;
    // "b" is asked for before "a", so the expected order can come only from the order of asking,
    // not from the keys.
    scene->scheduleOnce([&](float) { order.push_back("b"); }, 0.1f, "b");
    scene->scheduleOnce(
        [&](float) {
            order.push_back("a");
            // Scheduled while the timers are being run. It must wait for the next frame, or a
            // callback that asks again with zero delay would never let the frame end.
            scene->scheduleOnce([&](float) { order.push_back("next"); }, 0.f, "next");
        },
        0.1f, "a");
    frames(6);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a"}));
    frames(1);
    EXPECT_EQ(order.back(), "next");
}

TEST_F(CoreTest, RepeatingTimerAndUnscheduleAllTouchesOnlyItsTarget) {
    auto* other = Node::create();
    scene->addChild(other);
    int mine = 0, theirs = 0;
    scene->schedule([&](float) { ++mine; }, 0.5f, "tick");
    other->scheduleOnce([&](float) { ++theirs; }, 2.f, "once");
    // Two firings of 0.5 s, at frames 30 and 60. The other node's 2 s end at frame 120, after this
    // node's timers have been dropped.
    frames(60);
    EXPECT_EQ(mine, 2);
    scene->unscheduleAllCallbacks();
    frames(60);
    EXPECT_EQ(mine, 2);
    EXPECT_EQ(theirs, 1);
}

TEST_F(CoreTest, TimersOfANodeNotRunningWaitUntilItEnters) {
    auto* loose = Node::create();
    // No parent holds this node yet, so the test keeps its own reference while frames go by and
    // gives it back at the end.
    loose->retain();
    int fired = 0;
    loose->scheduleOnce([&](float) { ++fired; }, 0.5f, "k");
    frames(60);
    EXPECT_EQ(fired, 0);
    scene->addChild(loose);
    // The 60 frames outside the scene count for nothing: the full 30 start when the node enters.
    frames(29);
    EXPECT_EQ(fired, 0);
    frames(1);
    EXPECT_EQ(fired, 1);
    loose->release();
}

TEST_F(CoreTest, PauseStopsTimersAndActions) {
    int fired = 0;
    scene->scheduleOnce([&](float) { ++fired; }, 0.5f, "k");
    Director::getInstance()->pause();
    frames(60);
    EXPECT_EQ(fired, 0);
    Director::getInstance()->resume();
    // Had the paused frames counted, the timer would have fired at once; it needs all 30 frames
    // from here.
    frames(30);
    EXPECT_EQ(fired, 1);
}

TEST_F(CoreTest, MemberFunctionKeysMatch) {
    struct Target : Node {
        int calls = 0;
        void step() { ++calls; }
        void other() { calls += 10; }
    };
    auto* t = new Target();
    t->autorelease();
    scene->addChild(t);
    t->scheduleOnce(&Target::step, 0.5f);
    // The member function itself is the key. The same function is a request already pending and
    // keeps its 0.5 s, while other is a separate timer. So frame 6 adds 10 and frame 30 adds 1.
    t->scheduleOnce(&Target::step, 0.1f);  // pending: keeps 0.5
    t->scheduleOnce(&Target::other, 0.1f);
    EXPECT_TRUE(t->isScheduled(&Target::step));
    frames(6);
    EXPECT_EQ(t->calls, 10);
    frames(24);
    EXPECT_EQ(t->calls, 11);
}

// --- geometry ----------------------------------------------------------------

TEST_F(CoreTest, LayerPivotsAboutItsCentreAndIsPlacedByItsCorner) {
    auto* layer = Layer::create();
    scene->addChild(layer);
    layer->setPosition(100, 0);
    // The corner lands on the position although scaling turns about the middle, so for a layer the
    // anchor sets the pivot but not the placement.
    EXPECT_EQ(layer->convertToWorldSpace(Vec2(0, 0)), Vec2(100, 0));
    layer->setPosition(0, 0);
    layer->setScale(0.5f);
    EXPECT_EQ(layer->convertToWorldSpace(Vec2(384, 512)), Vec2(384, 512));
    // Half scale about the centre (384, 512): 384 - 384 * 0.5 = 192 and 512 - 512 * 0.5 = 256.
    EXPECT_EQ(layer->convertToWorldSpace(Vec2(0, 0)), Vec2(192, 256));
    layer->setAnchorPoint(Vec2(0.3f, 0.5f));
    layer->setScale(1.5f);
    Vec2 pivot(0.3f * 768, 512);
    EXPECT_NEAR(layer->convertToWorldSpace(pivot).x, pivot.x, 1e-3);
    // The pivot is at x = 230.4. World 0 lies 230.4 to its left, which is 153.6 in the layer's
    // units at scale 1.5, so the result is 76.8.
    EXPECT_NEAR(layer->convertToNodeSpace(Vec2(0, 0)).x, pivot.x - pivot.x / 1.5f, 1e-3);
}

TEST_F(CoreTest, BoundingBoxesAndZeroScale) {
    auto* n = Node::create();
    scene->addChild(n);
    n->setContentSize(Size(100, 50));
    n->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    n->setPosition(200, 100);
    Rect box = n->getBoundingBox();
    // A plain node is placed by its anchor: 200 - 100/2 = 150 and 100 - 50/2 = 75.
    EXPECT_EQ(box, Rect(150, 75, 100, 50));
    EXPECT_TRUE(box.containsPoint(Vec2(250, 125)));  // corner counts
    n->setRotation(90);
    box = n->getBoundingBox();
    // A quarter turn swaps width and height; the tolerance is for the sine and cosine.
    EXPECT_NEAR(box.size.width, 50, 1e-3);
    EXPECT_NEAR(box.size.height, 100, 1e-3);
    n->setRotation(0);
    n->setScale(0.f);
    // The box has shrunk to the very point asked about, and corners count as inside, yet a node
    // with no size must not be hit.
    EXPECT_FALSE(n->getBoundingBox().containsPoint(Vec2(200, 100)));
    // A zero scale has no inverse. The conversion must still give a point outside the content, so
    // that hit tests written in node space fail as well.
    Vec2 inside = n->convertToNodeSpace(Vec2(200, 100));
    EXPECT_FALSE(Rect(0, 0, 100, 50).containsPoint(inside));
}

TEST_F(CoreTest, ChildrenSortByZThenArrival) {
    auto* a = Node::create();
    auto* b = Node::create();
    auto* c = Node::create();
    scene->addChild(a, 5);
    scene->addChild(b, -1);
    scene->addChild(c, 5);
    auto sorted = scene->getSortedChildren();
    // The lowest z comes first. a and c share z 5 and stay in the order they were added.
    EXPECT_EQ(sorted, (std::vector<Node*>{b, a, c}));
}

// --- input -------------------------------------------------------------------

struct Recorder {
    // Shared by all listeners attached through one recorder, so it shows the order between nodes.
    // The callbacks keep a pointer to the recorder, which must outlive the events sent to them.
    std::vector<std::string> calls;
    EventListenerTouchOneByOne* attach(Node* node, const std::string& name, bool accept) {
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this, name, accept](Touch*, Event*) {
            calls.push_back(name + ":began");
            return accept;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { calls.push_back(name + ":moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { calls.push_back(name + ":ended"); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
};

TEST_F(CoreTest, TopmostListenerHearsFirstAndRefusedTouchesGetNoRest) {
    auto* below = Node::create();
    auto* above = Node::create();
    // The higher node is added first and its listener is attached last, so neither of those orders
    // can explain the result; z does.
    scene->addChild(above, 10);
    scene->addChild(below, 1);
    Recorder r;
    r.attach(below, "below", true);
    r.attach(above, "above", false);
    // The nodes have no size, and both are asked all the same: where the touch lies is for the
    // callback to judge.
    touch(Phase::BEGAN, {10, 10});
    touch(Phase::MOVED, {12, 10});
    touch(Phase::ENDED, {12, 10});
    EXPECT_EQ(r.calls,
              (std::vector<std::string>{"above:began", "below:began", "below:moved", "below:ended"}));
}

TEST_F(CoreTest, TheGateDropsEventsAndForgetsATouchWhoseEndWasDropped) {
    Recorder r;
    r.attach(scene, "s", true);
    auto* d = Director::getInstance()->getEventDispatcher();
    touch(Phase::BEGAN, {1, 1});
    d->setEnabled(false);
    touch(Phase::MOVED, {2, 2});
    // A dropped move leaves the touch known. A dropped end must forget it, or later moves would
    // reach a listener for a finger that has been lifted.
    EXPECT_TRUE(d->hasTouch(0));
    touch(Phase::ENDED, {2, 2});
    EXPECT_FALSE(d->hasTouch(0));
    d->setEnabled(true);
    touch(Phase::MOVED, {3, 3});  // the old touch is gone
    Director::getInstance()->queueKey(EventKeyboard::KeyCode::KEY_BACK, false);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"s:began"}));
}

TEST_F(CoreTest, ListenersOfNodesNotRunningGetNothing) {
    // Never added to a scene, so it is not running when the touch is sent.
    auto* loose = Node::create();
    loose->retain();
    Recorder r;
    r.attach(loose, "loose", true);
    touch(Phase::BEGAN, {1, 1});
    EXPECT_TRUE(r.calls.empty());
    loose->release();
}

TEST_F(CoreTest, OnlyListenersUnderTheDispatchRootHear) {
    auto* inside = Node::create();
    auto* outside = Node::create();
    scene->addChild(inside);
    scene->addChild(outside);
    auto* d = Director::getInstance()->getEventDispatcher();
    Recorder r;
    r.attach(outside, "outside", true);
    d->setDispatchRoot(inside);
    // Sent straight to the dispatcher, with no queue and no frame, so the root set above is the
    // one in force.
    d->dispatchTouch(Phase::BEGAN, 0, {1, 1});
    d->dispatchTouch(Phase::ENDED, 0, {1, 1});
    EXPECT_TRUE(r.calls.empty()) << "a lone listener outside the root";
    r.attach(inside, "inside", true);
    d->dispatchTouch(Phase::BEGAN, 0, {1, 1});
    d->dispatchTouch(Phase::ENDED, 0, {1, 1});
    EXPECT_EQ(r.calls, (std::vector<std::string>{"inside:began", "inside:ended"}));
    // The root is put back on the scene that is still running.
    d->setDispatchRoot(scene);
}

TEST_F(CoreTest, KeyReleasedReachesListenerWithTheBackCode) {
    auto* l = EventListenerKeyboard::create();
    int code = -1;
    l->onKeyReleased = [&](EventKeyboard::KeyCode c, Event*) { code = static_cast<int>(c); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene);
    // The false marks a release. The code 6 checked below is the number a replay script uses for
    // this key.
    Director::getInstance()->queueKey(EventKeyboard::KeyCode::KEY_BACK, false);
    frames(1);
    EXPECT_EQ(code, 6);
}

// --- scene replacement -------------------------------------------------------------

TEST_F(CoreTest, ReplacementAskedInAHandlerTakesEffectAfterDispatchAndHaltsInput) {
    Recorder r;
    auto* top = Node::create();
    scene->addChild(top, 1);
    auto* next = Scene::create();
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        r.calls.push_back("top:began");
        Director::getInstance()->replaceScene(next);
        // Asking only notes the new scene. The old one stays in place until the handler has
        // returned, so the node and listener now in use are not pulled away beneath it.
        EXPECT_EQ(Director::getInstance()->getRunningScene(), scene);
        return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, top);
    r.attach(scene, "scene", true);
    touch(Phase::BEGAN, {1, 1});
    // The scene's own listener would be next in line, but hears nothing once a replacement is
    // waiting.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"top:began"}));
    EXPECT_EQ(Director::getInstance()->getRunningScene(), next);
}

TEST_F(CoreTest, TransitionStartsTheIncomingSceneAndHoldsTheGate) {
    std::vector<TraceEvent> events;
    int sink = addEventSink([&](const TraceEvent& e) { events.push_back(e); });
    auto* next = Scene::create();
    auto* content = Layer::create();
    next->addChild(content);
    double firedAt = -1;
    content->scheduleOnce([&](float) { firedAt = Director::getInstance()->getTotalFrames() / 60.0; }, 0.8f,
                          "k");
    auto* t = TransitionScene::create(1.0f, next);
    // The transition does not end by itself here: this timer, owned by the transition, calls
    // finish.
    t->scheduleOnce([t](float) { t->finish(); }, 1.0f, "end");
    Director::getInstance()->replaceScene(t);
    frames(1);  // transition applied
    EXPECT_FALSE(Director::getInstance()->getEventDispatcher()->isEnabled());
    // During a transition the running scene is the transition, and the active scene is already the
    // incoming one.
    EXPECT_EQ(Director::getInstance()->getActiveScene(), next);
    frames(60);
    // Frame 1 only puts the transition in place. The incoming timer then takes 0.8 * 60 = 48
    // frames and fires at frame 49.
    EXPECT_NEAR(firedAt, 49.0 / 60.0, 1e-9);  // 0.8 s after the transition began
    // The end timer fired in frame 61 and only asked for the change; this frame carries it out and
    // opens the gate again.
    frames(1);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), next);
    EXPECT_TRUE(Director::getInstance()->getEventDispatcher()->isEnabled());
    removeEventSink(sink);
    int sceneEvents = 0;
    for (const auto& e : events)
        if (e.ev == "scene") {
            ++sceneEvents;
            EXPECT_EQ(e.get("name").asString(), "Layer");
            EXPECT_EQ(e.get("via").asString(), "TransitionScene");
        }
    // Reported once for the whole transition, under the name of the scene's content. The final
    // swap adds no second event.
    EXPECT_EQ(sceneEvents, 1);
}

TEST_F(CoreTest, AReplacementDuringATransitionEndsBothOfItsScenes) {
    // A scene whose content counts its own action steps and timer firings.
    struct Ticking {
        RefPtr<Scene> scene{Scene::create()};
        RefPtr<Node> content{Node::create()};
        int ticks = 0;
        // An action and a timer feed one counter, so either of them still running would show. Both
        // callbacks hold this object's address, so it must not be copied or moved.
        Ticking() {
            scene->addChild(content.get());
            content->runAction(RepeatForever::create(
                Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] { ++ticks; }))));
            content->schedule([this](float) { ++ticks; }, 0.1f, "tick");
        }
    };
    for (bool byTransition : {false, true}) {
        SCOPED_TRACE(byTransition ? "cut short by another transition" : "cut short by a plain replacement");
        Ticking incoming;
        auto* t = TransitionScene::create(1.0f, incoming.scene.get());
        // Due while the next transition runs, with this one as its outgoing scene.
        t->scheduleOnce([t](float) { t->finish(); }, 0.25f, "end");
        Director::getInstance()->replaceScene(t);
        // One frame to start the transition and eleven for its content; the first ticks are due
        // after six.
        frames(12);
        EXPECT_GT(incoming.ticks, 0);
        auto* last = Scene::create();
        // Asked while the first transition still has most of its second to run.
        Director::getInstance()->replaceScene(byTransition ? TransitionScene::create(0.5f, last) : last);
        frames(1);
        if (byTransition) {
            // This timer sits on the second transition, which is running now. Its callback looks
            // up the running scene when it fires, and that is still this transition, so the cast
            // holds.
            Director::getInstance()->getRunningScene()->scheduleOnce(
                [](float) {
                    static_cast<TransitionScene*>(Director::getInstance()->getRunningScene())->finish();
                },
                0.5f, "end");
            // 30 frames for the timer and two to spare for the swap. The first transition's own
            // end timer comes due in this stretch and must not bring its incoming scene back.
            frames(32);
        }
        EXPECT_EQ(Director::getInstance()->getRunningScene(), last);
        EXPECT_FALSE(incoming.scene->isRunning());
        EXPECT_FALSE(incoming.content->isRunning());
        const int ticks = incoming.ticks;
        frames(30);
        // The test still holds references to the incoming scene and its content, so they exist but
        // have left the stage. Existing is not enough to keep timers and actions going.
        EXPECT_EQ(incoming.ticks, ticks);
        EXPECT_EQ(incoming.content->getNumberOfRunningActions(), 0u);
        EXPECT_TRUE(Director::getInstance()->getEventDispatcher()->isEnabled());
        incoming.content->cleanup();  // the counters go with this iteration
        // The next round starts from the scene that is running now.
        scene = last;
    }
}

TEST_F(CoreTest, ANodeMayRemoveItselfOrItsParentFromAnyCallback) {
    // Each way a callback can run; the callback takes the node's parent (which
    // holds the last reference to both) out of the scene.
    enum class Via { Timer, Update, Action, Touch, Key };
    struct Updating : Node {
        std::function<void()> onUpdate;
        void update(float) override { onUpdate(); }
    };
    for (Via via : {Via::Timer, Via::Update, Via::Action, Via::Touch, Via::Key}) {
        SCOPED_TRACE(static_cast<int>(via));
        auto* parent = Node::create();
        // The creation reference goes to the pool and the parent takes its own, so after a frame
        // only the parent keeps the child alive.
        auto* child = new Updating();
        child->autorelease();
        parent->addChild(child);
        scene->addChild(parent);
        int later = 0;  // a sibling's callbacks in the same frame still run
        auto* sibling = Node::create();
        scene->addChild(sibling);
        // With no interval given it fires every frame, so three frames make exactly 3.
        sibling->schedule([&](float) { ++later; }, "later");
        auto dropParent = [parent] { parent->removeFromParent(); };
        auto* d = Director::getInstance()->getEventDispatcher();
        switch (via) {
            case Via::Timer:
                child->scheduleOnce([dropParent](float) { dropParent(); }, 0.f, "drop");
                break;
            case Via::Update:
                child->onUpdate = dropParent;
                child->scheduleUpdate();
                break;
            case Via::Action:
                // The move comes after the callback in the same sequence, so the sequence has to
                // stop cleanly when its target is taken away between two steps.
                child->runAction(
                    Sequence::create(CallFunc::create(dropParent), MoveTo::create(1.f, Vec2(5, 5))));
                break;
            case Via::Touch: {
                auto* l = EventListenerTouchOneByOne::create();
                l->onTouchBegan = [dropParent](Touch*, Event*) {
                    dropParent();
                    return true;
                };
                // Adds 1000 so that a stray call spoils the count of 3 and cannot pass unnoticed.
                l->onTouchEnded = [&later](Touch*, Event*) { later += 1000; };
                d->addEventListenerWithSceneGraphPriority(l, child);
                // Began and ended wait in the queue together. The first removes the node, and the
                // second must find no listener for it in the same frame.
                Director::getInstance()->queueTouch(Phase::BEGAN, 0, {1, 1});
                Director::getInstance()->queueTouch(Phase::ENDED, 0, {1, 1});
                break;
            }
            case Via::Key: {
                auto* l = EventListenerKeyboard::create();
                l->onKeyReleased = [dropParent](EventKeyboard::KeyCode, Event*) { dropParent(); };
                d->addEventListenerWithSceneGraphPriority(l, child);
                // Two releases in one frame. A second call of the callback would use a parent that
                // may already be gone.
                Director::getInstance()->queueKey(EventKeyboard::KeyCode::KEY_BACK, false);
                Director::getInstance()->queueKey(EventKeyboard::KeyCode::KEY_BACK, false);
                break;
            }
        }
        frames(3);
        EXPECT_EQ(scene->getChildrenCount(), 1u);  // only the sibling is left
        EXPECT_EQ(later, 3);                       // and the dropped child heard nothing more
        // The sibling's timer refers to this round's counter, so it is removed before that
        // variable ends.
        scene->removeAllChildren();
    }
}

}  // namespace
