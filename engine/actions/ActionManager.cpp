/*
 * Keeps one entry per node with actions, in arrival order for stepping and in a hash index for
 * lookup. Removing an action empties its slot and leaves the vectors' sizes alone; sweep() later
 * closes the holes and drops entries without actions. Sweeping is held off while update() runs, so
 * callbacks can add or remove actions without shifting the slots being walked.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/scene/Node.h"

namespace engine {

ActionManager::~ActionManager() {
    // The director is torn down at exit; nodes may outlive it in tests.
    for (Entry* e : entries_) {
        for (Action* a : e->actions)
            if (a) a->release();
        delete e;
    }
}

ActionManager::Entry* ActionManager::find(const Node* target) const {
    auto it = index_.find(target);
    return it == index_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Entry* e = find(target);
    if (!e) {
        e = new Entry;
        e->target = target;
        // The paused argument counts only when the entry is new; a node that already has actions
        // keeps its current state.
        e->paused = paused;
        target->retain();
        entries_.push_back(e);
        index_[target] = e;
    }
    action->retain();
    // This may reallocate the vector while update() is walking it, which is why update() goes by
    // index and not by iterator.
    e->actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::releaseSlot(Entry& e, size_t i) {
    Action* a = e.actions[i];
    // The slot is emptied before the release, which may destroy the action and run code that looks
    // at this entry again.
    e.actions[i] = nullptr;
    e.hasHoles = hasHoles_ = true;
    if (a) a->release();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (Entry* e : entries_)
        for (size_t i = 0; i < e->actions.size(); ++i)
            if (e->actions[i] == action) {
                releaseSlot(*e, i);
                sweep();
                return;
            }
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
    Entry* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i)
        if (e->actions[i] && e->actions[i]->getTag() == tag) {
            releaseSlot(*e, i);
            // Stops at the first match; removeAllActionsByTag goes on through the rest.
            break;
        }
    sweep();
}

void ActionManager::removeAllActionsByTag(int tag, const Node* target) {
    Entry* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i)
        if (e->actions[i] && e->actions[i]->getTag() == tag) releaseSlot(*e, i);
    sweep();
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    Entry* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i) releaseSlot(*e, i);
    sweep();
}

void ActionManager::removeAllActions() {
    for (Entry* e : entries_)
        for (size_t i = 0; i < e->actions.size(); ++i) releaseSlot(*e, i);
    sweep();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Entry* e = find(target);
    if (!e) return nullptr;
    for (Action* a : e->actions)
        if (a && a->getTag() == tag) return a;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Entry* e = find(target);
    if (!e) return 0;
    // The pointer converts to bool, so emptied slots awaiting a sweep are not counted.
    return static_cast<size_t>(std::count_if(e->actions.begin(), e->actions.end(), [](Action* a) { return a; }));
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (Entry* e : entries_) n += getNumberOfRunningActionsInTarget(e->target);
    return n;
}

void ActionManager::pauseTarget(const Node* target) {
    if (Entry* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(const Node* target) {
    if (Entry* e = find(target)) e->paused = false;
}

void ActionManager::sweep() {
    // During update() the flag stays set, and the sweep at the end of the pass does the work.
    if (updating_ || !hasHoles_) return;
    hasHoles_ = false;
    // Nodes are collected here and released after the erase below, when the entries and the index
    // agree again.
    std::vector<Node*> toRelease;
    auto kept = std::remove_if(entries_.begin(), entries_.end(), [&](Entry* e) {
        if (!e->hasHoles) return false;
        e->hasHoles = false;
        e->actions.erase(std::remove(e->actions.begin(), e->actions.end(), nullptr), e->actions.end());
        if (!e->actions.empty()) return false;
        index_.erase(e->target);
        toRelease.push_back(e->target);
        delete e;
        return true;
    });
    entries_.erase(kept, entries_.end());
    // Releasing a node may destroy it, and its destructor calls back here.
    for (Node* n : toRelease) n->release();
}

void ActionManager::update(float dt) {
    updating_ = true;
    // Actions started during this pass wait for the next frame.
    const size_t entryCount = entries_.size();
    for (size_t ei = 0; ei < entryCount; ++ei) {
        // The entry pointer survives growth of entries_, since each entry is its own heap object
        // and none is deleted before the sweep.
        Entry* e = entries_[ei];
        // Read once per node: pausing a node from one of its own actions takes effect on the next
        // frame.
        if (e->paused) continue;
        const size_t count = e->actions.size();
        for (size_t i = 0; i < count; ++i) {
            Action* a = e->actions[i];
            if (!a) continue;
            // Keeps the action alive through step() and stop(), even if a callback removes it.
            a->retain();
            a->step(dt);
            // The step may have removed the action (or all of the node's).
            if (e->actions[i] == a && a->isDone()) {
                a->stop();
                // Checked again because stop() may itself have removed the action.
                if (e->actions[i] == a) releaseSlot(*e, i);
            }
            a->release();
        }
    }
    // Has to be cleared first, or sweep() would return at once.
    updating_ = false;
    sweep();
}

}  // namespace engine
