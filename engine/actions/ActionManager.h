#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "engine/actions/Action.h"

namespace engine {

class Node;

// Runs the actions of every node. Actions of one node run side by side in
// the order they were started; nodes are stepped in the order their first
// action arrived. The manager holds a reference to each action and to each
// node with actions, so a callback that removes its own node is safe.
class ActionManager {
public:
    ActionManager() = default;
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;
    ~ActionManager();

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, const Node* target);
    void removeAllActionsByTag(int tag, const Node* target);
    void removeAllActionsFromTarget(const Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;
    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);

    void update(float dt);

private:
    struct Entry {
        Node* target = nullptr;
        std::vector<Action*> actions;  // nullptr marks a removed slot
        bool paused = false;
        bool hasHoles = false;  // some slot is nullptr
    };
    Entry* find(const Node* target) const;
    void releaseSlot(Entry& e, size_t i);
    void sweep();

    std::vector<Entry*> entries_;
    std::unordered_map<const Node*, Entry*> index_;
    bool updating_ = false;
    // Whether any slot was released since the last sweep: a frame in which
    // no action ends or is removed does not walk the entries again.
    bool hasHoles_ = false;
};

}  // namespace engine
