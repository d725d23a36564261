/*
 * Runs the frame and owns the running scene. mainLoop() advances the time, delivers the input
 * queued since the last frame, updates the scheduler unless paused, applies a waiting scene
 * change, calls the draw hook if asked and empties the autorelease pool. While a scene is running,
 * replaceScene() only parks its successor in nextScene_, so scenes change at that one point of the
 * frame and not in the middle of a callback. Scene and view pointers are retained and released by
 * hand.
 */
#include "engine/sched/Director.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <typeinfo>

#include "engine/actions/ActionManager.h"
#include "engine/base/Events.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"
#include "engine/sched/GLView.h"
#include "engine/sched/Scheduler.h"

namespace engine {

// Gives the dynamic type's name without its namespaces: "engine::Scene" becomes "Scene". If
// demangling fails, the mangled name is used. The demangled buffer comes from malloc, hence
// std::free, which accepts null.
std::string classNameOf(const Node* node) {
    if (!node) return "";
    const char* mangled = typeid(*node).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

// A scene is named after its first child, or after its own class when it has none. A transition
// goes by its incoming scene, through nested transitions too.
std::string sceneLayerClassName(const Scene* scene) {
    if (!scene) return "";
    if (auto* t = dynamic_cast<const TransitionScene*>(scene)) return sceneLayerClassName(t->getInScene());
    const auto& children = scene->getChildren();
    return children.empty() ? classNameOf(scene) : classNameOf(children.front());
}

Director* Director::getInstance() {
    static Director director;
    return &director;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      dispatcher_(std::make_unique<EventDispatcher>()) {
    // Actions advance from the scheduler's update, so pause() stops them along with the timers.
    scheduler_->setActionHook([this](float dt) { actionManager_->update(dt); });
    dispatcher_->setHaltPredicate([]() { return Director::getInstance()->hasPendingScene(); });
}

Director::~Director() {
    // Static teardown: let nodes die while the managers still exist.
    if (nextScene_) nextScene_->release();
    nextScene_ = nullptr;
    if (runningScene_) {
        // The member is cleared before the release, so that code run by dying nodes finds no
        // running scene.
        Scene* s = runningScene_;
        runningScene_ = nullptr;
        s->release();
    }
    if (view_) view_->release();
    view_ = nullptr;
}

// The order matters: the scene exits and cleans up first, the pool then lets go of its objects,
// and only after that are the managers emptied, which also removes whatever the leaving nodes
// still added.
void Director::reset() {
    if (nextScene_) nextScene_->release();
    nextScene_ = nullptr;
    if (runningScene_) {
        Scene* s = runningScene_;
        runningScene_ = nullptr;
        if (s->isRunning()) {
            s->onExitTransitionDidStart();
            s->onExit();
        }
        s->cleanup();
        s->release();
    }
    AutoreleasePool::getInstance().clear();
    actionManager_->removeAllActions();
    scheduler_->unscheduleAll();
    dispatcher_->removeAllEventListeners();
    dispatcher_->setEnabled(true);
    dispatcher_->setDispatchRoot(nullptr);
    input_.clear();
    paused_ = false;
    time_ = 0.0;
    frames_ = 0;
    setEngineTime(0.0);
    drawHook_ = nullptr;
    drawRequested_ = false;
    animationInterval_ = 1.0 / 60.0;
    displayStats_ = true;
    projection_ = Projection::_3D;
    if (view_) view_->release();
    view_ = nullptr;
}

void Director::setOpenGLView(GLView* view) {
    if (view == view_) return;
    if (view) view->retain();
    if (view_) view_->release();
    view_ = view;
}

Size Director::getWinSize() const {
    if (view_) return view_->getVisibleSize();
    return {768.f, 1024.f};
}

Scene* Director::getActiveScene() const {
    if (auto* t = dynamic_cast<TransitionScene*>(runningScene_)) return t->getInScene();
    return runningScene_;
}

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        logWarning("Director::runWithScene: scene is null, ignored");
        return;
    }
    if (runningScene_) {
        replaceScene(scene);
        return;
    }
    // The first scene enters at once, as there is nothing to leave. Its event goes out before
    // onEnter().
    scene->retain();
    runningScene_ = scene;
    emitEvent("scene", {{"name", Value(sceneLayerClassName(scene))}, {"via", Value("replace")}});
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
    dispatcher_->setDispatchRoot(getActiveScene());
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        logWarning("Director::replaceScene: scene is null, ignored");
        return;
    }
    if (!runningScene_) {
        runWithScene(scene);
        return;
    }
    if (scene == nextScene_) return;
    scene->retain();
    // The last call in a frame wins: if A is parked and then B, A is released without ever
    // entering.
    if (nextScene_) nextScene_->release();
    nextScene_ = scene;
}

void Director::applyNextScene() {
    Scene* next = nextScene_;
    // Cleared before the callbacks below, so that a replaceScene() made from one of them is kept
    // for the next frame.
    nextScene_ = nullptr;
    Scene* old = runningScene_;
    auto* oldTransition = dynamic_cast<TransitionScene*>(old);
    auto* newTransition = dynamic_cast<TransitionScene*>(next);
    // True when a transition hands over to its own incoming scene. That scene entered with the
    // transition and hears of its completed entry from the transition's onExit(), so it is neither
    // announced nor entered again here.
    const bool endOfTransition = oldTransition && oldTransition->getInScene() == next;

    if (!endOfTransition) {
        std::string via = newTransition ? classNameOf(newTransition) : "replace";
        emitEvent("scene", {{"name", Value(sceneLayerClassName(next))}, {"via", Value(via)}});
    }
    // The new scene runs before the old one exits, so that a transition cut
    // short can tell that its incoming scene is not the one taking over.
    runningScene_ = next;  // keeps the reference taken by replaceScene
    // When a transition comes in, the scene it leaves must keep running underneath; the
    // transition's own onExit() and cleanup() end it later.
    if (!newTransition && old) {
        old->onExitTransitionDidStart();
        old->onExit();
        old->cleanup();
    }
    if (!endOfTransition) {
        next->onEnter();
        if (!newTransition) next->onEnterTransitionDidFinish();
    }
    dispatcher_->setDispatchRoot(getActiveScene());
    // A finished transition may die here and drop its hold on both scenes; the reference from
    // replaceScene() keeps the new one alive.
    if (old) old->release();
}

void Director::queueTouch(EventDispatcher::TouchPhase phase, int id, const Vec2& designPoint) {
    QueuedInput in;
    in.phase = phase;
    in.id = id;
    in.point = designPoint;
    input_.push_back(in);
}

void Director::queueKey(EventKeyboard::KeyCode code, bool pressed) {
    QueuedInput in;
    in.isKey = true;
    in.key = code;
    in.pressed = pressed;
    input_.push_back(in);
}

void Director::deliverInput() {
    std::vector<QueuedInput> batch;
    // Input queued by a handler during this loop lands in the emptied input_ and waits for the
    // next frame, so the batch cannot change while it is walked.
    batch.swap(input_);
    dispatcher_->setDispatchRoot(getActiveScene());
    for (const auto& in : batch) {
        if (in.isKey)
            dispatcher_->dispatchKey(in.key, in.pressed);
        else
            dispatcher_->dispatchTouch(in.phase, in.id, in.point);
    }
}

void Director::mainLoop(float dt) {
    // A fixed step counts in exact frame intervals, so that engine time does
    // not drift by the float rounding of 1/60.
    const bool fixedStep = std::abs(static_cast<double>(dt) - animationInterval_) < 1e-7;
    // A float 1/60 is about 9e-10 away from the double and counts as a whole interval; a dt of
    // 0.017 is about 3.3e-4 away and is added as it is.
    time_ += fixedStep ? animationInterval_ : static_cast<double>(dt);
    ++frames_;
    setEngineTime(time_);
    deliverInput();
    if (!paused_) scheduler_->update(dt);
    if (nextScene_) applyNextScene();
    if (drawRequested_ && drawHook_ && runningScene_) {
        // Reset before the call, so that a request made inside the hook holds for the next frame.
        // Without a hook or a running scene the request stays pending.
        drawRequested_ = false;
        drawHook_(runningScene_);
    }
    AutoreleasePool::getInstance().clear();
}

void Director::pause() { paused_ = true; }
void Director::resume() { paused_ = false; }

}  // namespace engine
