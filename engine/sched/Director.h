#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"

namespace engine {

class ActionManager;
class GLView;
class Node;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

// The frame loop. One frame, in this order: deliver queued input to the
// running scene's listeners; unless paused, tick the scheduler (actions,
// then per-frame updates, then timers); apply a pending scene replacement;
// draw if a picture was asked for; drain the autorelease pool.
class Director {
public:
    enum class Projection { _2D, _3D };

    static Director* getInstance();
    // Back to a fresh engine: no scene, no timers, no actions, no listeners,
    // clock at 0, gate open. Tests and replays start from here.
    void reset();

    // --- scenes ---
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return runningScene_; }
    bool hasPendingScene() const { return nextScene_ != nullptr; }
    // The running scene, or the incoming scene of a running transition.
    Scene* getActiveScene() const;

    // --- loop ---
    void mainLoop(float dt);
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    void setAnimationInterval(double interval) { animationInterval_ = interval; }
    double getAnimationInterval() const { return animationInterval_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }
    void setProjection(Projection p) { projection_ = p; }
    Projection getProjection() const { return projection_; }
    unsigned long long getTotalFrames() const { return frames_; }

    // --- view ---
    GLView* getOpenGLView() const { return view_; }
    void setOpenGLView(GLView* view);
    Size getWinSize() const;
    Size getVisibleSize() const { return getWinSize(); }
    Vec2 getVisibleOrigin() const { return Vec2::ZERO; }

    // --- input, queued until the next frame ---
    void queueTouch(EventDispatcher::TouchPhase phase, int id, const Vec2& designPoint);
    void queueKey(EventKeyboard::KeyCode code, bool pressed);

    // --- drawing: whoever can draw installs the hook ---
    using DrawHook = std::function<void(Scene*)>;
    void setDrawHook(DrawHook hook) { drawHook_ = std::move(hook); }
    void requestDraw() { drawRequested_ = true; }

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    EventDispatcher* getEventDispatcher() const { return dispatcher_.get(); }
    TextureCache* getTextureCache() const;
    // Draws into render textures and screenshots; defined with the renderer.
    Renderer* getRenderer() const;

    ~Director();

private:
    Director();
    void applyNextScene();
    void deliverInput();

    struct QueuedInput {
        bool isKey = false;
        EventDispatcher::TouchPhase phase = EventDispatcher::TouchPhase::BEGAN;
        int id = 0;
        Vec2 point;
        EventKeyboard::KeyCode key = EventKeyboard::KeyCode::KEY_NONE;
        bool pressed = false;
    };

    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> dispatcher_;
    Scene* runningScene_ = nullptr;
    Scene* nextScene_ = nullptr;
    GLView* view_ = nullptr;
    bool paused_ = false;
    double animationInterval_ = 1.0 / 60.0;
    bool displayStats_ = true;
    Projection projection_ = Projection::_3D;
    double time_ = 0.0;
    unsigned long long frames_ = 0;
    std::vector<QueuedInput> input_;
    DrawHook drawHook_;
    bool drawRequested_ = false;
};

// Name of the class of a scene's first child (its layer), for traces.
std::string sceneLayerClassName(const Scene* scene);
// The unqualified dynamic class name of a node.
std::string classNameOf(const Node* node);

}  // namespace engine
