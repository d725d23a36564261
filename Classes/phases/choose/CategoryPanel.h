#pragma once

// The two-level item chooser of the dress-up and ice-cream scenes: a fixed
// main panel with one button per category, and a sub-panel that slides in
// over it with the open category's thumbnails, a page at a time. A pick
// wiggles the thumbnail, flies a copy of the item to its place and applies it
// 0.3 s later; once every category has had a pick the scene completes.
//
// How a scene plugs in:
// - derive its layer from CategoryPanel (the panel's nodes, state and steps
//   are then members of the scene class, under the names the scenes share);
// - describe itself in a PanelTable (positions, page tables, name patterns,
//   sounds, praise clips, the category order rule) that outlives the scene,
//   as `dressupPanel()` in Phase1_dressup.cpp does;
// - in init, call `startPanelValues()` first thing and `buildPanel(table)`
//   where the panel's layers belong in its node order;
// - in onTouchesBegan, store `touchPoint`, `mainPanelTouchPoint` and
//   `subPanelTouchPoint` and call `panelTouch()` where the panel's tests come;
// - override the hooks below: where a flight ends, how a pick is applied,
//   the completion step, and (scenes with none thumbnails) taking an item off.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/scene/Scene.h"

namespace engine {
class Event;
class Node;
class Sprite;
class Touch;
}  // namespace engine

// One thumbnail place on a page; item 0 is the category's none thumbnail.
struct PanelSlot {
    int item;
    engine::Vec2 position;  // design units
};
using PanelPage = std::vector<PanelSlot>;

// A page whose items, numbered on from `firstItem`, sit at `places` in order.
PanelPage panelPage(std::initializer_list<engine::Vec2> places, int firstItem);
// The same for a column at `x`.
PanelPage panelColumn(float x, std::initializer_list<float> ys, int firstItem);

struct PanelCategory {
    engine::Vec2 button;  // design units
    std::vector<PanelPage> pages;
    // Spoken under the voice lock when the category opens; null for none.
    const char* prompt = nullptr;
    // A "none.png" thumbnail that takes the category's item off again.
    bool hasNone = false;
};

enum class FlightStyle {
    // Shown at full size at once, then moved to the target.
    AppearThenMove,
    // Grows from nothing while it moves to the target.
    GrowWhileMoving,
};

struct PanelTable {
    // Every name pattern takes the category, then the item when it has two %d.
    engine::Vec2 background, upArrow, downArrow, closeButton;  // design units
    const char* buttonPattern = "";
    const char* thumbnailPattern = "";
    const char* flightPattern = "";
    engine::Vec2 flightStart;  // design units
    float parkedX = 0.f;       // design units; where the shut sub-panel waits
    float closeSlideDelay = 0.f;
    const char* closeSound = "";
    bool closeButtonBumps = false;
    // Category k opens only after category k-1 has had a pick; tapping it
    // before makes button k-1 jump.
    bool inOrder = false;
    FlightStyle flight = FlightStyle::AppearThenMove;
    std::vector<const char*> praise;
    // Index 0 is unused, so that the index is the category number.
    std::vector<PanelCategory> categories;

    int categoryCount() const { return static_cast<int>(categories.size()) - 1; }
};

class CategoryPanel : public engine::Layer {
public:
    static constexpr int kMaxCategories = 5;
    static constexpr int kItems = 10;
    static constexpr uint8_t kUsable = 255;
    static constexpr uint8_t kDimmed = 150;

    // Opens the sub-panel on `category`.
    void MainToolBtnsClick(int category);
    // Shows page `currentPage` of `currentCategory`, every other thumbnail at scale 0.
    void whichThumbVisible();
    // The pick test at `touchPoint`.
    void chechBondingBox();
    // Applies the latest pick: `selectedItem` of `currentCategory`.
    void textureChange();
    // One praise clip under the voice lock.
    void appre();
    // Releases the voice lock.
    void funSoundON();
    void Touch_Enable();
    void Touch_Disable();

    // The category panel's own touch tests; the scene calls it for a touch
    // that reaches the panel, with the three touch points stored.
    void panelTouch();

    // A moving or lifted finger only moves `touchPoint`; the lift logs where
    // it ended, ready to paste as a design position.
    virtual void onTouchesMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchesEnded(engine::Touch* touch, engine::Event* event);

    engine::Layer* mainPanelLayer = nullptr;
    engine::Layer* subPanelLayer = nullptr;
    engine::Sprite* mainPanelBackground = nullptr;
    engine::Sprite* subPanelBackground = nullptr;
    engine::Sprite* upArrow = nullptr;
    engine::Sprite* downArrow = nullptr;
    engine::Sprite* subPanelCloseButton = nullptr;
    engine::Sprite* categoryButton[kMaxCategories + 1] = {};
    engine::Sprite* thumbnail[kMaxCategories + 1][kItems + 1] = {};
    engine::Sprite* noneThumbnail[kMaxCategories + 1] = {};
    engine::Sprite* flyingItemSprite[kMaxCategories + 1] = {};

    int currentCategory = 0;
    int currentPage = 0;
    int wigglingCategory = 0;
    int selectedItem = 0;
    int categoryDone[kMaxCategories + 1] = {};
    bool subPanelOpen = false;
    bool voiceBusy = false;

    engine::Vec2 touchPoint;
    engine::Vec2 mainPanelTouchPoint;
    engine::Vec2 subPanelTouchPoint;

protected:
    // The start values of the state the panel reads before it is built.
    void startPanelValues();
    // Builds both layers and the flying item sprites on this layer. A table
    // with more categories than the panel holds is cut to kMaxCategories.
    void buildPanel(const PanelTable& table);

    // Stores `touchPoint` and the panel's two touch points for a touch at
    // `at` (window points).
    void storeTouchPoints(const engine::Vec2& at);
    // A menu or Next tap: the panel's pending reopen is dropped and input
    // shut until the scene changes.
    void shutForLeave();
    // The menu button's tap: the story card's pending slide-out stops (it
    // would sound during the transition), every clip stops, input shuts, and
    // the button clicks and pulses; the scene then schedules its leave.
    void beginMenuLeave(engine::Node* storyCard, engine::Node* menuButton);

    // When every category has had a pick and the scene has not completed.
    void completionCheck();
    // "pop up open.mp3" 2.0 s from now, and the closing line after it when
    // the voice lock is free (it takes the lock).
    void popupSoundAndClosingLine(const char* line, float seconds);
    // Takes the voice lock when it is free; false when it is held.
    bool takeVoiceLock();

    bool isCategory(int category) const;
    int lastPage(int category) const;
    const PanelTable* panelTable() const { return table_; }

    // Where the flight of `category`'s item ends, in this layer's space.
    virtual engine::Vec2 flightTarget(int category) const = 0;
    // Puts the picked item in its place (the scene's part of textureChange).
    virtual void applyPick(int category, int item) = 0;
    virtual bool phaseComplete() const = 0;
    // Runs once, at the pick that completes the last category.
    virtual void completePhase() = 0;
    // Whether `category`'s none thumbnail stays usable when the sub-panel shuts.
    virtual bool itemWorn(int category) const;
    // A none pick: takes `category`'s item off.
    virtual void takeOff(int category);

private:
    bool categoryMayOpen(int k) const;
    void tapCategory(int k);
    void turnPage(int step);
    void closeSubPanel();
    void pickItem(int category, int item);
    void pickNone(int category);
    void flyItem(int category, int item);
    void stopWiggle(int category);

    const PanelTable* table_ = nullptr;
    int categories_ = 0;
};

// A file name from a pattern with one or two %d (category, item).
std::string panelName(const char* pattern, int category, int item = 0);

// Whether `node`'s box, in its parent's space, holds the point (edges
// included); false for a missing node or a node at scale 0.
bool boxHolds(const engine::Node* node, const engine::Vec2& pointInParent);
// No action runs on the node: it is free to react to a tap.
bool runsNoAction(const engine::Node* node);
