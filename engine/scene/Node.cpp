/*
 * Holds a tree of nodes in which a parent retains its children, and derives a node's place,
 * opacity and colour by walking its parent links on request. Adding a child to a running parent
 * enters it at once, and entering or leaving resumes or pauses the node's work in the scheduler,
 * the action manager and the event dispatcher. That work is registered with those shared managers
 * under the node as target, so the destructor and cleanup() must withdraw it. Drawing starts at
 * visit(), which composes the state from the parent and goes through the children in z order, with
 * the node itself drawn in between.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/Touch.h"
#include "engine/sched/Director.h"
#include "engine/sched/Scheduler.h"

namespace engine {

namespace {
// Shared by the nodes of every tree and only ever counted up, so among siblings of equal z the
// smaller number is the one added, or last given a new z, earlier.
unsigned long long nextOrderOfArrival = 1;
// Raised when a child is inserted or removed and when a z order changes, but not by moves,
// visibility or colour. A caller can compare two readings to learn whether an order it has stored
// is still current.
unsigned long long graphVersion = 1;
}  // namespace

unsigned long long Node::sceneGraphVersion() { return graphVersion; }

// The node comes back autoreleased: a caller that wants it beyond the current pool must retain it
// or add it to a parent. A failed init() gives null.
Node* Node::create() {
    auto* n = new Node();
    if (n->init()) {
        n->autorelease();
        return n;
    }
    delete n;
    return nullptr;
}

Node::Node() = default;

Node::~Node() {
    // Nothing may keep calling into a dead node.
    Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
    Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this);
    Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
    // A child may outlive this node if someone else retains it, so its parent link is cleared
    // before the release; otherwise it would point at freed memory.
    for (Node* child : children_) {
        child->setParent(nullptr);
        child->release();
    }
    children_.clear();
}

void Node::setPosition(const Vec2& position) { position_ = position; }
void Node::setAnchorPoint(const Vec2& anchor) { anchorPoint_ = anchor; }
void Node::setContentSize(const Size& size) { contentSize_ = size; }

// Recurses upward until a parent does not cascade; that parent and everything above it then
// contribute nothing. An opacity of 128 under a displayed 128 gives 128 * 128 / 255 = 64, rounded
// down.
uint8_t Node::getDisplayedOpacity() const {
    if (parent_ && parent_->isCascadeOpacityEnabled())
        return static_cast<uint8_t>(opacity_ * parent_->getDisplayedOpacity() / 255);
    return opacity_;
}

Color3B Node::getDisplayedColor() const {
    if (parent_ && parent_->isCascadeColorEnabled()) {
        Color3B p = parent_->getDisplayedColor();
        return {static_cast<uint8_t>(color_.r * p.r / 255), static_cast<uint8_t>(color_.g * p.g / 255),
                static_cast<uint8_t>(color_.b * p.b / 255)};
    }
    return color_;
}

// --- tree -------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->localZOrder_ : 0); }

// A child must be detached before it can be added elsewhere. A refusal is only logged, so callers
// that need to know have to check the child's parent afterwards.
void Node::addChild(Node* child, int localZOrder) {
    if (!child) {
        logWarning("Node::addChild: child must be non-null");
        return;
    }
    if (child->parent_) {
        logWarning("Node::addChild: child already has a parent");
        return;
    }
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    addChild(child, localZOrder);
    // The child may have been refused above; one that belongs to another parent must keep its tag.
    if (child && child->parent_ == this) child->setTag(tag);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    addChild(child, localZOrder);
    if (child && child->parent_ == this) child->setName(name);
}

// The parent link and the list entry are in place before the enter callbacks run, so a child's
// onEnter() can already reach its parent and siblings. The z order is written directly because the
// arrival number and the graph version are set here anyway.
void Node::insertChild(Node* child, int z) {
    child->retain();
    child->localZOrder_ = z;
    child->orderOfArrival_ = nextOrderOfArrival++;
    child->setParent(this);
    children_.push_back(child);
    ++graphVersion;
    // Under a parent that is not running nothing is called now; the child enters later through the
    // parent's own onEnter().
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

// Looks at direct children only and returns the first match in list order, not z order, so with
// duplicate tags the earlier entry wins.
Node* Node::getChildByTag(int tag) const {
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

// The exit callbacks and cleanup run while the child is still attached, so they can use its
// parent. The release comes last because it may delete the child. A node that is not a child here,
// null included, is ignored.
void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup the child's actions and callbacks stay registered, paused by onExit(), and
    // go on when it is added to a running parent again.
    if (cleanup) child->cleanup();
    children_.erase(it);
    ++graphVersion;
    child->setParent(nullptr);
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* c = getChildByName(name)) removeChild(c, cleanup);
}

// Goes from the back so that an erase has no later entries to shift.
void Node::removeAllChildrenWithCleanup(bool cleanup) {
    while (!children_.empty()) removeChild(children_.back(), cleanup);
}

// Setting the present value changes nothing, not even the order among equals. With A added before
// B at z 0, moving A to 1 and back to 0 leaves A drawn after B.
void Node::setLocalZOrder(int z) {
    if (z == localZOrder_) return;
    localZOrder_ = z;
    ++graphVersion;
    // A z change puts the node last among its equals, as a fresh addition would.
    orderOfArrival_ = nextOrderOfArrival++;
}

// Sorts a copy, so the child list keeps its own order and a change to it during a visit does not
// disturb the walk. The pointers in the copy are not retained.
std::vector<Node*> Node::getSortedChildren() const {
    std::vector<Node*> sorted = children_;
    auto before = [](const Node* a, const Node* b) {
        return a->localZOrder_ < b->localZOrder_ ||
               (a->localZOrder_ == b->localZOrder_ && a->orderOfArrival_ < b->orderOfArrival_);
    };
    // Children are often added in drawing order already, and this check is linear where a sort is
    // not.
    if (std::is_sorted(sorted.begin(), sorted.end(), before)) return sorted;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    return sorted;
}

// --- space conversion ---------------------------------------------------------

AffineTransform Node::getNodeToParentTransform() const {
    const double rad = static_cast<double>(rotation_) * M_PI / 180.0;
    const float cs = static_cast<float>(std::cos(rad));
    const float sn = static_cast<float>(std::sin(rad));
    const Vec2 ap = getAnchorPointInPoints();
    // Rotation is clockwise with y up: (x, y) -> (x cos + y sin, -x sin + y cos).
    AffineTransform t;
    t.a = cs * scaleX_;
    t.b = -sn * scaleX_;
    t.c = sn * scaleY_;
    t.d = cs * scaleY_;
    Vec2 origin = position_;
    // Here the position means the unrotated, unscaled node's lower left corner, so the anchor's
    // place in the parent lies one anchor offset further.
    if (ignoreAnchorPointForPosition_) origin += ap;
    // Chosen so that the anchor lands on the origin and stays put under rotation and scale. With
    // the anchor at (50, 50), position (100, 100) and scale 2, tx is 100 - 2 * 50 = 0, and the
    // anchor maps to 0 + 2 * 50 = 100.
    t.tx = origin.x - (t.a * ap.x + t.c * ap.y);
    t.ty = origin.y - (t.b * ap.x + t.d * ap.y);
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor is multiplied on the left, so the node's own transform applies first and the
    // root's last.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

// Measures from the anchor instead of the lower left corner: a point on the anchor gives (0, 0).
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }

Rect Node::getBoundingBox() const {
    Rect local(0, 0, contentSize_.width, contentSize_.height);
    // A zero scale on either axis leaves no area, so the result is an empty rectangle where the
    // local origin lands.
    if (scaleX_ == 0.f || scaleY_ == 0.f) {
        Vec2 p = getNodeToParentTransform().apply(Vec2::ZERO);
        return {p.x, p.y, 0.f, 0.f};
    }
    return getNodeToParentTransform().applyToRect(local);
}

// --- lifecycle ----------------------------------------------------------------

void Node::onEnter() {
    // Set before the loop so that a child added by a callback enters through insertChild(). It is
    // not in the copied list below, so it is not entered a second time.
    running_ = true;
    for (Node* c : std::vector<Node*>(children_)) c->onEnter();
    resume();
}

void Node::onEnterTransitionDidFinish() {
    for (Node* c : std::vector<Node*>(children_)) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    for (Node* c : std::vector<Node*>(children_)) c->onExitTransitionDidStart();
}

void Node::onExit() {
    pause();
    // Cleared before the children leave, so a child added by one of their callbacks is not entered
    // in a tree that is going away.
    running_ = false;
    for (Node* c : std::vector<Node*>(children_)) c->onExit();
}

// Reaches the whole subtree, and unlike pause() it discards the work for good.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    for (Node* c : std::vector<Node*>(children_)) c->cleanup();
}

// --- actions ------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) {
        logWarning("Node::runAction: action must be non-null");
        return nullptr;
    }
    // On a node that is not running the action is added paused and starts with the resume() in
    // onEnter().
    getActionManager()->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { getActionManager()->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { getActionManager()->removeAction(action); }
void Node::stopActionByTag(int tag) { getActionManager()->removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) { getActionManager()->removeAllActionsByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return getActionManager()->getActionByTag(tag, this); }
size_t Node::getNumberOfRunningActions() const {
    return getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// --- scheduling ---------------------------------------------------------------

void Node::schedule(const SchedCallback& callback, const std::string& key) {
    schedule(callback, 0.f, REPEAT_FOREVER, 0.f, key);
}

void Node::schedule(const SchedCallback& callback, float interval, const std::string& key) {
    schedule(callback, interval, REPEAT_FOREVER, 0.f, key);
}

void Node::schedule(const SchedCallback& callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    // The node is the target and the key tells its callbacks apart, which is how unschedule()
    // finds one again. Outside a running tree the callback waits paused.
    getScheduler()->schedule(callback, this, interval, repeat, delay, !running_, key);
}

void Node::scheduleOnce(const SchedCallback& callback, float delay, const std::string& key) {
    getScheduler()->schedule(callback, this, 0.f, 0, delay, !running_, key);
}

void Node::unschedule(const std::string& key) { getScheduler()->unschedule(key, this); }
bool Node::isScheduled(const std::string& key) const { return getScheduler()->isScheduled(key, this); }

void Node::scheduleUpdateWithPriority(int priority) {
    getScheduler()->scheduleUpdate(this, priority, !running_);
}

void Node::unscheduleUpdate() { getScheduler()->unscheduleUpdate(this); }

void Node::unscheduleAllCallbacks() { getScheduler()->unscheduleAllForTarget(this); }

// Must cover the same three managers as resume(), or one kind of work would stay stopped after the
// node re-enters.
void Node::pause() {
    getScheduler()->pauseTarget(this);
    getActionManager()->pauseTarget(this);
    getEventDispatcher()->pauseEventListenersForTarget(this);
}

void Node::resume() {
    getScheduler()->resumeTarget(this);
    getActionManager()->resumeTarget(this);
    getEventDispatcher()->resumeEventListenersForTarget(this);
}

Scheduler* Node::getScheduler() const { return Director::getInstance()->getScheduler(); }
ActionManager* Node::getActionManager() const { return Director::getInstance()->getActionManager(); }
EventDispatcher* Node::getEventDispatcher() const { return Director::getInstance()->getEventDispatcher(); }

// --- drawing ------------------------------------------------------------------

DrawState Node::childState(const DrawState& parentState) const {
    DrawState s;
    s.transform = parentState.transform * getNodeToParentTransform();
    // Taken from the parent links and not from parentState, whose opacity and colour are not used
    // here; only the transform is passed down.
    s.opacity = getDisplayedOpacity();
    s.color = getDisplayedColor();
    return s;
}

// An invisible node hides its whole subtree. Children with a negative z are drawn behind the node
// and the rest over it: with z values -1, 0 and 2 the order is -1, the node, 0, 2.
void Node::visit(Renderer* renderer, const DrawState& parentState) {
    if (!visible_) return;
    DrawState self = childState(parentState);
    auto sorted = getSortedChildren();
    size_t i = 0;
    for (; i < sorted.size() && sorted[i]->localZOrder_ < 0; ++i) sorted[i]->visit(renderer, self);
    draw(renderer, self);
    for (; i < sorted.size(); ++i) sorted[i]->visit(renderer, self);
}

}  // namespace engine
