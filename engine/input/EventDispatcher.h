#pragma once

#include <cstddef>
#include <vector>

#include "engine/base/Types.h"
#include "engine/input/EventListener.h"

namespace engine {

class Node;
class Touch;

// Delivers touches and keys to listeners bound to nodes, topmost node first.
// `setEnabled(false)` is the input gate: events that arrive while it is closed
// are dropped, and a touch whose end was dropped is forgotten. Listeners of
// nodes that are not running get nothing.
class EventDispatcher {
public:
    EventDispatcher() = default;
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(const Node* node);
    void removeAllEventListeners();
    void pauseEventListenersForTarget(const Node* node);
    void resumeEventListenersForTarget(const Node* node);

    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // A touch of this id began and has neither ended nor been forgotten.
    bool hasTouch(int id) const;

    // The root whose subtree decides listener order (the director sets it:
    // the running scene, or a transition's incoming scene).
    void setDispatchRoot(Node* root) { root_ = root; }
    // While true, nothing more is delivered in this frame (a scene
    // replacement was asked for).
    void setHaltPredicate(bool (*halt)()) { halt_ = halt; }

    enum class TouchPhase { BEGAN, MOVED, ENDED, CANCELLED };
    void dispatchTouch(TouchPhase phase, int id, const Vec2& location);
    void dispatchKey(EventKeyboard::KeyCode code, bool pressed);

    size_t listenerCount() const;

private:
    const std::vector<EventListener*>& orderedListeners(EventListener::Type type);
    bool deliverable(const EventListener* l) const;
    void forgetTouch(int id);
    void sweep();

    std::vector<EventListener*> listeners_;
    std::vector<Touch*> touches_;  // touches under way, by id
    Node* root_ = nullptr;
    bool enabled_ = true;
    bool (*halt_)() = nullptr;
    int dispatching_ = 0;
    unsigned long long order_ = 0;
    // Listener order depends only on the tree and the registrations; it is
    // rebuilt when either changes.
    struct OrderCache {
        unsigned long long graphVersion = 0;
        unsigned long long listenersVersion = 0;
        const Node* root = nullptr;
        std::vector<EventListener*> listeners;
    };
    OrderCache orderCache_[2];
    unsigned long long listenersVersion_ = 1;
};

}  // namespace engine
