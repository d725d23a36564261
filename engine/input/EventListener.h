/*
 * Defines what can be registered for input and what is handed to it: a listener base tied to a
 * node, with touch and keyboard kinds, and event objects with a stop flag and a current target.
 * Clients set callbacks and the enabled flag; the pause, registration, node and order fields have
 * no public setter and are left to EventDispatcher as a friend. A callback answers through the
 * event it is given, by calling stopPropagation.
 */
#pragma once

#include <functional>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Node;
class Touch;
class Event;

class EventListener : public Ref {
public:
    enum class Type { TOUCH_ONE_BY_ONE, KEYBOARD };
    Type getType() const { return type_; }
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    Node* getAssociatedNode() const { return node_; }
    bool isPaused() const { return paused_; }

protected:
    explicit EventListener(Type type) : type_(type) {}

private:
    friend class EventDispatcher;
    Type type_;
    bool enabled_ = true;
    bool paused_ = false;
    bool registered_ = false;
    // Null until a node is bound, so getAssociatedNode can return null.
    Node* node_ = nullptr;
    unsigned long long order_ = 0;
};

class Event {
public:
    enum class Type { TOUCH, KEYBOARD };
    explicit Event(Type type) : type_(type) {}
    Type getType() const { return type_; }
    // Raises a flag that the sender has to test; nothing here lowers it again, so an event passed
    // on to further listeners stays stopped.
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    Node* getCurrentTarget() const { return currentTarget_; }
    void setCurrentTarget(Node* n) { currentTarget_ = n; }

private:
    Type type_;
    bool stopped_ = false;
    Node* currentTarget_ = nullptr;
};

// Single touches, one at a time. `onTouchBegan` returns false to refuse the
// touch: a refused touch gets no moves and no end.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    // An unset callback is an empty std::function, and calling one throws std::bad_function_call,
    // so test it first.
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;
    void setSwallowTouches(bool on) { swallow_ = on; }
    bool isSwallowTouches() const { return swallow_; }

private:
    friend class EventDispatcher;
    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}
    bool swallow_ = false;
    std::vector<Touch*> claimed_;
};

class EventKeyboard : public Event {
public:
    // The codes the game uses; the back key shares its code (6) with escape.
    enum class KeyCode : int {
        KEY_NONE = 0,
        KEY_PAUSE = 1,
        KEY_SCROLL_LOCK = 2,
        KEY_PRINT = 3,
        KEY_SYSREQ = 4,
        KEY_BREAK = 5,
        KEY_ESCAPE = 6,
        // Equal values cannot both be case labels in one switch, so handle KEY_ESCAPE and KEY_BACK
        // under a single label.
        KEY_BACK = 6,
        KEY_BACKSPACE = 7,
        KEY_TAB = 8,
        KEY_RETURN = 13,
        KEY_MENU = 15,
        KEY_SPACE = 59,
    };
    EventKeyboard(KeyCode code, bool pressed) : Event(Type::KEYBOARD), code_(code), pressed_(pressed) {}
    KeyCode getKeyCode() const { return code_; }
    bool isPressed() const { return pressed_; }

private:
    KeyCode code_;
    bool pressed_;
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}
};

}  // namespace engine
