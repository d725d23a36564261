/*
 * Holds the scene tree's base class, which joins geometry, colour, children, timers and drawing
 * hooks in one reference-counted object. Setters store a node's own values; transforms and the
 * displayed colour and opacity are separate queries, and none of them is kept as a field. While
 * drawing, a DrawState travels down the tree: visit takes the parent's state, childState derives a
 * new one from it, and draw receives the state to draw with. Timers are found by string key, and
 * the member-function forms of schedule, unschedule and isScheduled reduce to the string forms
 * through scheduleKeyOf.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/scene/AffineTransform.h"

namespace engine {

class Action;
class ActionManager;
class Scheduler;
class EventDispatcher;
class Renderer;
class Touch;

// What a parent hands down while a tree is drawn.
struct DrawState {
    AffineTransform transform;  // node space -> canvas space
    uint8_t opacity = 255;      // the node's displayed opacity
    Color3B color;              // the node's displayed colour
};

// Builds the scheduler key of a member function, so that scheduling the same
// method twice on one node finds the pending timer.
template <class M>
std::string scheduleKeyOf(M method) {
    // The key carries the raw bytes of the member pointer, zeros included, so it must travel as a
    // std::string with its length: read as a C string it would end at the first zero byte. A
    // 16-byte member pointer gives 21 characters, 5 of prefix and 16 of pointer. The prefix keeps
    // these keys apart from names picked by callers, as long as no such name begins with it.
    std::string key(sizeof(M), '\0');
    std::memcpy(key.data(), &method, sizeof(M));
    return "#sel:" + key;
}

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    static Node* create();
    Node();
    ~Node() override;
    virtual bool init() { return true; }

    // --- geometry -----------------------------------------------------------
    virtual void setPosition(const Vec2& position);
    // Goes through the virtual setPosition, as setPositionX and setPositionY do, so a subclass
    // that overrides that one function sees these moves too.
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }

    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    // The anchor is a fraction of the content size, turned here into node units: (0.5, 0.5) on a
    // 200 by 100 node gives (100, 50). It is worked out at each call and so follows the current
    // size.
    Vec2 getAnchorPointInPoints() const {
        return {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
    }
    void setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchorPointForPosition_ = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition_; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }

    virtual void setScale(float scale) { scaleX_ = scaleY_ = scale; }
    // Writes both fields directly, so overrides of the one-argument setScale, setScaleX and
    // setScaleY do not run for this form.
    void setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; }
    virtual void setScaleX(float sx) { scaleX_ = sx; }
    virtual void setScaleY(float sy) { scaleY_ = sy; }
    // The X scale; nodes are scaled unevenly often enough that callers should
    // read the axis they mean.
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Degrees, clockwise.
    virtual void setRotation(float degrees) { rotation_ = degrees; }
    float getRotation() const { return rotation_; }

    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }

    // --- colour -------------------------------------------------------------
    virtual void setOpacity(uint8_t opacity) { opacity_ = opacity; }
    uint8_t getOpacity() const { return opacity_; }
    uint8_t getDisplayedOpacity() const;
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    virtual void setColor(const Color3B& color) { color_ = color; }
    const Color3B& getColor() const { return color_; }
    Color3B getDisplayedColor() const;
    void setCascadeColorEnabled(bool on) { cascadeColor_ = on; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }

    // --- tree ---------------------------------------------------------------
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    Node* getParent() const { return parent_; }
    // Refers to the live list, where adding or removing a child can invalidate iterators. A loop
    // that may change the tree should walk a copy, such as the one getSortedChildren returns.
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);

    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    // Children in drawing order: by local z, ties in order of addition.
    std::vector<Node*> getSortedChildren() const;
    // Grows whenever any node gains or loses a child or changes its z, so
    // that derived orderings can be cached.
    static unsigned long long sceneGraphVersion();

    // A plain store with no check against siblings, so several children may share a tag; nodes
    // start out with INVALID_TAG.
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }

    // --- space conversion ---------------------------------------------------
    AffineTransform getNodeToParentTransform() const;
    // Inverts a freshly built matrix at each call, as getWorldToNodeTransform does; code that
    // converts many points should keep the result while the node stays still.
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    // The content rectangle in the parent's space.
    virtual Rect getBoundingBox() const;

    // --- lifecycle ----------------------------------------------------------
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and timers of this node and its subtree.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- actions ------------------------------------------------------------
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- scheduling ---------------------------------------------------------
    using SchedCallback = std::function<void(float)>;
    // The largest unsigned value, used as a marker, so it cannot also be asked for as a real
    // repeat count.
    static constexpr unsigned REPEAT_FOREVER = 0xffffffffu;

    void schedule(const SchedCallback& callback, const std::string& key);
    void schedule(const SchedCallback& callback, float interval, const std::string& key);
    void schedule(const SchedCallback& callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(const SchedCallback& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;

    // Member-function forms: the method itself is the key.
    template <class T>
    void scheduleOnce(void (T::*method)(float), float delay) {
        // T is deduced from the method, and the cast is not checked at run time: this object must
        // really be a T, or the later call is undefined behaviour. The lambda keeps a bare pointer
        // and takes no reference, so the timer must be gone before the node is freed.
        T* self = static_cast<T*>(this);
        scheduleOnce([self, method](float dt) { (self->*method)(dt); }, delay, scheduleKeyOf(method));
    }
    template <class T>
    void scheduleOnce(void (T::*method)(), float delay) {
        T* self = static_cast<T*>(this);
        // The timer still passes the elapsed time; the lambda drops it for methods that take no
        // argument.
        scheduleOnce([self, method](float) { (self->*method)(); }, delay, scheduleKeyOf(method));
    }
    template <class T>
    void schedule(void (T::*method)(float), float interval) {
        T* self = static_cast<T*>(this);
        schedule([self, method](float dt) { (self->*method)(dt); }, interval, scheduleKeyOf(method));
    }
    template <class T>
    void schedule(void (T::*method)(float), float interval, unsigned repeat, float delay) {
        T* self = static_cast<T*>(this);
        schedule([self, method](float dt) { (self->*method)(dt); }, interval, repeat, delay,
                 scheduleKeyOf(method));
    }
    template <class M>
    void unschedule(M method) { unschedule(scheduleKeyOf(method)); }
    template <class M>
    bool isScheduled(M method) const { return isScheduled(scheduleKeyOf(method)); }

    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    void unscheduleAllCallbacks();
    virtual void update(float dt) { (void)dt; }

    void pause();
    void resume();

    Scheduler* getScheduler() const;
    ActionManager* getActionManager() const;
    EventDispatcher* getEventDispatcher() const;

    // --- drawing ------------------------------------------------------------
    // Draws children below z 0, then the node, then the rest.
    virtual void visit(Renderer* renderer, const DrawState& parentState);
    // Draws nothing by default, so a plain Node can serve to group and move its children.
    virtual void draw(Renderer* renderer, const DrawState& state) { (void)renderer; (void)state; }
    // Draws this node and its subtree, at its place in the world, into the
    // render texture begun last (see RenderTexture); logs if there is none.
    void visit();
    // Returns a new state and leaves the parent's untouched, so siblings can all start from the
    // same one.
    DrawState childState(const DrawState& parentState) const;

protected:
    // Sets only the back pointer. The parent's children_ is not touched here, so both sides have
    // to be changed together.
    void setParent(Node* parent) { parent_ = parent; }
    void insertChild(Node* child, int z);

    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    bool ignoreAnchorPointForPosition_ = false;
    float scaleX_ = 1.f;
    float scaleY_ = 1.f;
    float rotation_ = 0.f;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;

    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    int localZOrder_ = 0;
    // Breaks ties between children of equal z: of two children at z 0, the one added first is
    // drawn first.
    unsigned long long orderOfArrival_ = 0;
    int tag_ = INVALID_TAG;
    std::string name_;
    bool running_ = false;
};

}  // namespace engine
