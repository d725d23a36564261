#pragma once

#include "engine/scene/Scene.h"

namespace engine {

// Takes the place of the running scene while it moves from the outgoing
// scene to the incoming one. Starting it closes the input gate, tells the
// outgoing scene its exit began and makes the incoming scene enter (its
// timers and actions run from then); `finish` shows the incoming scene and
// asks the director to replace the transition by it on the next frame;
// when the transition leaves, the gate opens again, the outgoing scene
// exits and the incoming scene hears that its entry is complete. A
// transition replaced before it finished takes its incoming scene out with
// the outgoing one.
class TransitionScene : public Scene {
public:
    static TransitionScene* create(float duration, Scene* scene);
    ~TransitionScene() override;
    bool initWithDuration(float duration, Scene* scene);

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer* renderer, const DrawState& parentState) override;

    void finish();
    void hideOutShowIn();

    Scene* getInScene() const { return inScene_; }
    Scene* getOutScene() const { return outScene_; }
    float getDuration() const { return duration_; }

protected:
    Scene* inScene_ = nullptr;
    Scene* outScene_ = nullptr;
    float duration_ = 0.f;

private:
    bool abandoned_ = false;  // left before the incoming scene took over
};

}  // namespace engine
