/*
 * Delivers touches and key presses to listeners attached to scene nodes, the topmost drawn node
 * first. Both dispatch methods take a copy of the order from orderedListeners and check
 * deliverable before each callback, because a callback may remove listeners, disable the
 * dispatcher or dispatch again. Removal therefore only clears registered_; sweep erases and
 * releases the listeners once no dispatch is running. A touch stays in touches_ from its beginning
 * to its end, and a listener hears the later phases only of touches it claimed.
 */
#include "engine/input/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/base/Events.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/scene/Node.h"

namespace engine {

// touches_ and listeners_ hold one reference per entry; the claimed_ lists hold plain pointers and
// need no release.
EventDispatcher::~EventDispatcher() {
    for (Touch* t : touches_) t->release();
    for (EventListener* l : listeners_) l->release();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) {
        logWarning("EventDispatcher: listener and node must be non-null");
        return;
    }
    if (listener->registered_) {
        logWarning("EventDispatcher: listener is already registered");
        return;
    }
    listener->retain();
    listener->registered_ = true;
    listener->node_ = node;
    listener->order_ = order_++;
    // On a node that is not running the listener starts paused, until
    // resumeEventListenersForTarget.
    listener->paused_ = !node->isRunning();
    listeners_.push_back(listener);
    ++listenersVersion_;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->registered_) return;
    listener->registered_ = false;
    sweep();
}

void EventDispatcher::removeEventListenersForTarget(const Node* node) {
    // Only marks: sweep erases from listeners_, which must not happen inside this loop.
    for (EventListener* l : listeners_)
        if (l->node_ == node) l->registered_ = false;
    sweep();
}

void EventDispatcher::removeAllEventListeners() {
    for (EventListener* l : listeners_) l->registered_ = false;
    sweep();
}

// No version change is needed: paused_ is read at delivery, so the cached order stays valid.
void EventDispatcher::pauseEventListenersForTarget(const Node* node) {
    for (EventListener* l : listeners_)
        if (l->node_ == node) l->paused_ = true;
}

void EventDispatcher::resumeEventListenersForTarget(const Node* node) {
    for (EventListener* l : listeners_)
        if (l->node_ == node) l->paused_ = false;
}

void EventDispatcher::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    emitEvent("gate", {{"on", Value(enabled)}});
}

size_t EventDispatcher::listenerCount() const {
    return static_cast<size_t>(
        std::count_if(listeners_.begin(), listeners_.end(), [](auto* l) { return l->registered_; }));
}

void EventDispatcher::sweep() {
    // A dispatch in progress still loops over its copied pointers, and releasing here could delete
    // a listener whose callback is running.
    if (dispatching_ > 0) return;
    std::vector<EventListener*> dead;
    for (auto it = listeners_.begin(); it != listeners_.end();) {
        if (!(*it)->registered_) {
            dead.push_back(*it);
            it = listeners_.erase(it);
        } else {
            ++it;
        }
    }
    if (!dead.empty()) ++listenersVersion_;
    // Released only after the erasing is finished, since a destructor could call back into the
    // dispatcher.
    for (EventListener* l : dead) {
        // A listener kept alive elsewhere may be registered again and must not bring old touch
        // pointers along.
        if (auto* t = dynamic_cast<EventListenerTouchOneByOne*>(l)) t->claimed_.clear();
        l->node_ = nullptr;
        l->release();
    }
}

bool EventDispatcher::deliverable(const EventListener* l) const {
    return l->registered_ && l->enabled_ && !l->paused_ && l->node_ && l->node_->isRunning();
}

const std::vector<EventListener*>& EventDispatcher::orderedListeners(EventListener::Type type) {
    // Touch and keyboard orders are cached apart; each is rebuilt when the scene graph, the
    // listeners or the root have changed.
    OrderCache& cache = orderCache_[type == EventListener::Type::KEYBOARD ? 1 : 0];
    if (cache.graphVersion == Node::sceneGraphVersion() && cache.listenersVersion == listenersVersion_ &&
        cache.root == root_)
        return cache.listeners;
    cache.graphVersion = Node::sceneGraphVersion();
    cache.listenersVersion = listenersVersion_;
    cache.root = root_;
    std::vector<EventListener*>& ordered = cache.listeners;
    ordered.clear();
    std::unordered_map<const Node*, std::vector<EventListener*>> byNode;
    for (EventListener* l : listeners_)
        if (l->type_ == type && l->registered_) byNode[l->node_].push_back(l);
    if (byNode.empty() || !root_) return ordered;
    if (byNode.size() == 1) {
        // One node listens: no order to find, only whether it is in the tree
        // under the root. Spares the walk of every node each time the tree
        // changes (a scene adding a falling item every half second).
        const Node* node = byNode.begin()->first;
        const Node* up = node;
        while (up && up != root_) up = up->getParent();
        // up is null when the climb left the tree without meeting the root; the node's listeners
        // then hear nothing.
        if (up) ordered = byNode.begin()->second;
        return ordered;
    }
    // Drawing order of the tree; the last drawn is the topmost and hears first.
    std::vector<const Node*> drawOrder;
    auto walk = [&](auto&& self, const Node* n) -> void {
        const auto& children = n->getChildren();
        if (children.empty()) {
            drawOrder.push_back(n);
            return;
        }
        auto sorted = n->getSortedChildren();
        size_t i = 0;
        // Children with negative z are drawn before their parent: z -1, 0 and 2 give child -1,
        // parent, child 0, child 2, and are heard in reverse, child 2 first.
        for (; i < sorted.size() && sorted[i]->getLocalZOrder() < 0; ++i) self(self, sorted[i]);
        drawOrder.push_back(n);
        for (; i < sorted.size(); ++i) self(self, sorted[i]);
    };
    walk(walk, root_);
    for (auto it = drawOrder.rbegin(); it != drawOrder.rend(); ++it) {
        auto found = byNode.find(*it);
        if (found == byNode.end()) continue;
        // Listeners on one node keep the order in which they were added.
        for (EventListener* l : found->second) ordered.push_back(l);
    }
    return ordered;
}

bool EventDispatcher::hasTouch(int id) const {
    return std::any_of(touches_.begin(), touches_.end(), [id](const Touch* t) { return t->getID() == id; });
}

void EventDispatcher::forgetTouch(int id) {
    for (auto it = touches_.begin(); it != touches_.end();) {
        Touch* t = *it;
        if (t->getID() != id) {
            ++it;
            continue;
        }
        // claimed_ must lose the pointer before the release below, which may delete the touch.
        for (EventListener* l : listeners_) {
            if (l->type_ != EventListener::Type::TOUCH_ONE_BY_ONE) continue;
            auto& claimed = static_cast<EventListenerTouchOneByOne*>(l)->claimed_;
            claimed.erase(std::remove(claimed.begin(), claimed.end(), t), claimed.end());
        }
        t->release();
        it = touches_.erase(it);
    }
}

void EventDispatcher::dispatchTouch(TouchPhase phase, int id, const Vec2& location) {
    if (!enabled_) {
        // A touch whose end never arrives must not linger as claimed.
        if (phase == TouchPhase::ENDED || phase == TouchPhase::CANCELLED) forgetTouch(id);
        return;
    }
    // An id that begins again without having ended replaces its old touch; no cancel callback runs
    // for the old one.
    if (phase == TouchPhase::BEGAN) forgetTouch(id);
    Touch* touch = nullptr;
    for (Touch* t : touches_)
        if (t->getID() == id) touch = t;
    if (phase == TouchPhase::BEGAN) {
        touch = new Touch(id, location);
        touches_.push_back(touch);
    } else if (!touch) {
        return;  // its beginning was dropped or never happened
    } else {
        touch->moveTo(location);
    }
    // Keeps the touch alive to the end of this call, even if a callback dispatches the end of the
    // same id.
    touch->retain();
    ++dispatching_;
    Event event(Event::Type::TOUCH);
    const std::vector<EventListener*> ordered = orderedListeners(EventListener::Type::TOUCH_ONE_BY_ONE);
    for (EventListener* l : ordered) {
        if ((halt_ && halt_()) || !enabled_) break;
        if (!deliverable(l)) continue;
        auto* tl = static_cast<EventListenerTouchOneByOne*>(l);
        event.setCurrentTarget(l->node_);
        if (phase == TouchPhase::BEGAN) {
            // Without an onTouchBegan that returns true there is no claim, and so no later phases.
            if (tl->onTouchBegan && tl->onTouchBegan(touch, &event)) {
                tl->claimed_.push_back(touch);
                if (tl->swallow_) break;
            }
            continue;
        }
        auto claimed = std::find(tl->claimed_.begin(), tl->claimed_.end(), touch);
        if (claimed == tl->claimed_.end()) continue;
        if (phase == TouchPhase::MOVED) {
            if (tl->onTouchMoved) tl->onTouchMoved(touch, &event);
        } else {
            // Erased before the handler runs, which could change claimed_ and invalidate the
            // iterator.
            tl->claimed_.erase(claimed);
            auto& handler = phase == TouchPhase::ENDED ? tl->onTouchEnded : tl->onTouchCancelled;
            if (handler) handler(touch, &event);
        }
        // A swallowing listener ended the BEGAN loop, so there is normally no claimant left
        // further down.
        if (tl->swallow_ || event.isStopped()) break;
    }
    --dispatching_;
    // Also drops the claims of listeners that were skipped or not reached above.
    if (phase == TouchPhase::ENDED || phase == TouchPhase::CANCELLED) forgetTouch(id);
    touch->release();
    // Clears out listeners removed by callbacks; in a nested dispatch the count is still above 0
    // and the outer one does it.
    sweep();
}

// Keys have no claims: a release goes to listeners by order alone, whether or not they saw the
// press, until one stops the event.
void EventDispatcher::dispatchKey(EventKeyboard::KeyCode code, bool pressed) {
    if (!enabled_) return;
    ++dispatching_;
    EventKeyboard event(code, pressed);
    const std::vector<EventListener*> ordered = orderedListeners(EventListener::Type::KEYBOARD);
    for (EventListener* l : ordered) {
        if ((halt_ && halt_()) || !enabled_) break;
        if (!deliverable(l)) continue;
        auto* kl = static_cast<EventListenerKeyboard*>(l);
        event.setCurrentTarget(l->node_);
        auto& handler = pressed ? kl->onKeyPressed : kl->onKeyReleased;
        if (handler) handler(code, &event);
        if (event.isStopped()) break;
    }
    --dispatching_;
    sweep();
}

}  // namespace engine
