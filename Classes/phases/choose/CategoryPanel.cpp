/*
 * Drives a two-level chooser laid out by a table that the scene passes in. buildPanel creates the
 * nodes once; after that each touch is stored in three coordinate spaces and panelTouch turns it
 * into opening a category, turning a page, shutting the sub-panel or picking an item. A pick marks
 * its category done, may complete the scene, starts a flight and schedules textureChange, which
 * finds the pick in currentCategory and selectedItem. Timed locks on input and voice, together
 * with the opacity of the arrows and none thumbnails, decide what may happen at a given moment.
 */
#include "phases/choose/CategoryPanel.h"

#include <algorithm>
#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/platform/Random.h"
#include "engine/scene/Sprite.h"
#include "kit/CustomActions.h"
#include "kit/SceneKit.h"
#include "kit/SpriteKit.h"

using namespace engine;

namespace {

constexpr float kSlideSeconds = 0.2f;
// This is longer than the 0.2 s slide and the 0.3 s until a pick is applied. Both are therefore
// over before the next touch can move the panel or change selectedItem.
constexpr float kPanelLock = 0.5f;
// Equal to kFlightSeconds, so the item is put on just as its flying copy arrives.
constexpr float kPickToApply = 0.3f;
constexpr float kFlightSeconds = 0.3f;
// Prompts, praise and closing lines share this lock. It is a fixed time and does not follow the
// length of the clip.
constexpr float kVoiceLock = 2.0f;
constexpr float kWiggleSeconds = 0.3f;
constexpr float kWiggleDegrees = 5.f;
constexpr float kClosingDelay = 2.0f;

// A full swing to 5 degrees and back to -5 takes 0.6 s and repeats without end, so whoever starts
// it has to stop it and set the rotation back to 0. Each call builds a new action, as one action
// cannot drive two nodes.
ActionInterval* wiggle() {
    return RepeatForever::create(Sequence::create(RotateTo::create(kWiggleSeconds, kWiggleDegrees),
                                                  RotateTo::create(kWiggleSeconds, -kWiggleDegrees)));
}

// Where `item` sits on its category's pages; false when no page holds it.
bool slotOf(const PanelCategory& category, int item, Vec2& position) {
    // The first match wins. When nothing matches, `position` is left as the caller passed it.
    for (const PanelPage& page : category.pages)
        for (const PanelSlot& slot : page)
            if (slot.item == item) {
                position = slot.position;
                return true;
            }
    return false;
}

}  // namespace

bool boxHolds(const Node* node, const Vec2& pointInParent) {
    // The null test lets callers pass entries that were never filled, such as the none thumbnail
    // of a category without one.
    return node && node->getBoundingBox().containsPoint(pointInParent);
}

bool runsNoAction(const Node* node) { return node->getNumberOfRunningActions() == 0; }

std::string panelName(const char* pattern, int category, int item) {
    char name[256];
    // A longer name is cut to 255 characters. A pattern with a single %d ignores the item, so both
    // kinds take the same call: "a%d_%d.png" with 2 and 7 gives "a2_7.png", and "b%d.png" gives
    // "b2.png".
    std::snprintf(name, sizeof name, pattern, category, item);
    return name;
}

void CategoryPanel::startPanelValues() {
    currentPage = 1;
    currentCategory = 1;
    // Nothing wiggles yet. Naming a real category means the first stopWiggle simply acts on button
    // 1, which is at rest.
    wigglingCategory = 1;
}

// Before buildPanel categories_ is 0, so no number passes, and lastPage does not touch the table
// pointer while it is still null.
bool CategoryPanel::isCategory(int category) const { return category >= 1 && category <= categories_; }

int CategoryPanel::lastPage(int category) const {
    return isCategory(category) ? static_cast<int>(table_->categories[category].pages.size()) : 0;
}

void CategoryPanel::buildPanel(const PanelTable& table) {
    table_ = &table;
    // The node arrays have kMaxCategories + 1 entries with index 0 unused. A table with six
    // categories is cut to five here; without the cut the loops below would write past the arrays.
    categories_ = std::min(table.categoryCount(), kMaxCategories);
    if (categories_ < table.categoryCount())
        logWarning("CategoryPanel: %d categories given, %d kept", table.categoryCount(), categories_);
    const Vec2 rest = yVariantScale();

    mainPanelLayer = Layer::create();
    addChild(mainPanelLayer, 0);
    subPanelLayer = Layer::create();
    addChild(subPanelLayer, 0);
    // The parked place matches subPanelOpen being false at the start.
    subPanelLayer->setPosition(table.parkedX * ScreenScaleX(), 0.f);

    mainPanelBackground = createSprite(mainPanelLayer, "common_panel.png", design(table.background));
    for (int k = 1; k <= categories_; ++k) {
        categoryButton[k] = createSprite(mainPanelLayer, panelName(table.buttonPattern, k),
                                         design(table.categories[k].button));
        categoryButton[k]->setScale(rest.x, rest.y);
        // MainToolBtnsClick reads the category number back from this tag.
        categoryButton[k]->setTag(k);
    }

    subPanelBackground = createSprite(subPanelLayer, "common_panel.png", design(table.background));
    upArrow = createSprite(subPanelLayer, "common_panel_up-button.png", design(table.upArrow));
    upArrow->setScale(rest.x, rest.y);
    downArrow = createSprite(subPanelLayer, "common_panel_down-button.png", design(table.downArrow));
    downArrow->setScale(rest.x, rest.y);
    for (int c = 1; c <= categories_; ++c)
        for (int i = 1; i <= kItems; ++i) {
            Vec2 at;
            if (!slotOf(table.categories[c], i, at))
                logWarning("CategoryPanel: item %d of category %d is on no page", i, c);
            // The thumbnail is created even when no page lists it, because the other methods walk
            // all kItems pointers without a null test.
            thumbnail[c][i] =
                createSprite(subPanelLayer, panelName(table.thumbnailPattern, c, i), design(at));
            // Scale 0 hides a thumbnail and also takes it out of the pick test. whichThumbVisible
            // gives the current page its size back.
            thumbnail[c][i]->setScale(0.f);
        }
    for (int c = 1; c <= categories_; ++c) {
        Vec2 at;
        if (!table.categories[c].hasNone) continue;
        if (!slotOf(table.categories[c], 0, at))
            logWarning("CategoryPanel: the none thumbnail of category %d is on no page", c);
        noneThumbnail[c] = createSprite(subPanelLayer, "none.png", design(at));
        noneThumbnail[c]->setScale(0.f);
        // chechBondingBox takes only a kUsable none thumbnail, and pickItem makes it one, so it
        // cannot be used before an item of its category has been picked.
        noneThumbnail[c]->setOpacity(kDimmed);
    }
    subPanelCloseButton =
        createSprite(subPanelLayer, "common_panel_right-button.png", design(table.closeButton));
    subPanelCloseButton->setScale(rest.x, rest.y);

    for (int c = 1; c <= categories_; ++c) {
        // The flyers belong to this layer and not to the sub-panel, so they do not slide with it
        // and can end at a flightTarget in this layer's space.
        flyingItemSprite[c] =
            createSprite(this, panelName(table.flightPattern, c, 1), design(table.flightStart));
        flyingItemSprite[c]->setScale(0.f);
    }
}

void CategoryPanel::panelTouch() {
    if (!table_) return;
    // The flag selects the set of tests: category buttons while the sub-panel is shut, its own
    // controls while it is open. Stopping at the first button hit keeps one touch from opening two
    // categories.
    if (!subPanelOpen) {
        for (int k = 1; k <= categories_; ++k)
            if (boxHolds(categoryButton[k], mainPanelTouchPoint)) {
                tapCategory(k);
                break;
            }
        return;
    }
    const Vec2& p = subPanelTouchPoint;
    // An arrow answers only at full opacity and with no action running on it, so a quick second
    // tap during its tap effect does not turn another page.
    if (boxHolds(downArrow, p) && runsNoAction(downArrow) && downArrow->getOpacity() == kUsable)
        turnPage(+1);
    else if (boxHolds(upArrow, p) && runsNoAction(upArrow) && upArrow->getOpacity() == kUsable)
        turnPage(-1);
    else if (boxHolds(subPanelCloseButton, p))
        closeSubPanel();
    // This is tested apart from the arrows and the close button. A touch on one of those that also
    // lies on the background still shuts input for 0.5 s and runs the pick test.
    if (boxHolds(subPanelBackground, p)) {
        Touch_Disable();
        scheduleOnce(&CategoryPanel::Touch_Enable, kPanelLock);
        chechBondingBox();
    }
}

bool CategoryPanel::categoryMayOpen(int k) const {
    // Testing k == 1 first keeps the unused index 0 from being read. With inOrder set and only
    // category 1 done, category 2 may open and category 3 may not.
    return !table_->inOrder || k == 1 || categoryDone[k - 1] == 1;
}

void CategoryPanel::tapCategory(int k) {
    TapSound();
    Touch_Disable();
    scheduleOnce(&CategoryPanel::Touch_Enable, kPanelLock);
    if (categoryMayOpen(k)) {
        MainToolBtnsClick(k);
        // MainToolBtnsClick slides the panel in but leaves this flag alone, and panelTouch chooses
        // its tests by it.
        subPanelOpen = true;
        return;
    }
    // Locked: the previous category's button hints that it comes first.
    stopWiggle(wigglingCategory);
    // Category 1 may open at once, so k is at least 2 here and k - 1 names a real button.
    categoryButton[k - 1]->runAction(JumpBy::create(0.5f, Vec2::ZERO, 10.f, 1));
}

void CategoryPanel::stopWiggle(int category) {
    if (!isCategory(category)) return;
    categoryButton[category]->stopAllActions();
    // Stopping an action leaves the button at whatever angle the swing had reached, so it is
    // straightened by hand.
    categoryButton[category]->setRotation(0.f);
}

void CategoryPanel::MainToolBtnsClick(int category) {
    if (!isCategory(category)) {
        logWarning("CategoryPanel: no category %d to open", category);
        return;
    }
    // One slide at a time, so the flag and the panel's place agree.
    subPanelLayer->stopAllActions();
    subPanelLayer->runAction(MoveTo::create(kSlideSeconds, Vec2::ZERO));
    playEffect("Panel Entry.mp3");
    playEffect("Tap Button.mp3");
    currentPage = 1;
    upArrow->setOpacity(kDimmed);
    downArrow->setOpacity(kUsable);
    // The old wiggle has to end before wigglingCategory is overwritten, or its button could no
    // longer be found. When the same category opens again, this also keeps a second wiggle from
    // being added to the first.
    stopWiggle(wigglingCategory);
    wigglingCategory = category;
    categoryButton[category]->runAction(wiggle());
    currentCategory = categoryButton[category]->getTag();
    whichThumbVisible();
    const char* prompt = table_->categories[category].prompt;
    // The prompt is tested first, so a category without one does not take the voice lock for
    // nothing.
    if (prompt && takeVoiceLock()) playEffect(prompt);
}

void CategoryPanel::whichThumbVisible() {
    // Hiding everything first means that a page turn or a change of category need not know what
    // was shown before.
    for (int c = 1; c <= categories_; ++c) {
        for (int i = 1; i <= kItems; ++i) thumbnail[c][i]->setScale(0.f);
        if (noneThumbnail[c]) noneThumbnail[c]->setScale(0.f);
    }
    if (!isCategory(currentCategory) || currentPage < 1 || currentPage > lastPage(currentCategory)) {
        logWarning("CategoryPanel: no page %d in category %d", currentPage, currentCategory);
        return;
    }
    const Vec2 rest = yVariantScale();
    // Pages count from 1 and the vector from 0, so page 2 is pages[1]. A slot's item indexes the
    // thumbnail array directly and must therefore lie between 0 and kItems.
    for (const PanelSlot& slot : table_->categories[currentCategory].pages[currentPage - 1]) {
        Sprite* shown =
            slot.item == 0 ? noneThumbnail[currentCategory] : thumbnail[currentCategory][slot.item];
        // The pointer is null when a page lists item 0 but its category was built without a none
        // thumbnail.
        if (shown) shown->setScale(rest.x, rest.y);
    }
}

void CategoryPanel::turnPage(int step) {
    Sprite* arrow = step > 0 ? downArrow : upArrow;
    playEffect("Other button.mp3");
    ScaleInOutEffectOnce(arrow);
    currentPage += step;
    whichThumbVisible();
    if (step > 0) {
        // A step in one direction makes the other arrow usable, and the tapped arrow dims at the
        // end. With three pages, going from 2 to 3 lights the up arrow and dims the down arrow.
        upArrow->setOpacity(kUsable);
        if (currentPage >= lastPage(currentCategory)) downArrow->setOpacity(kDimmed);
    } else {
        downArrow->setOpacity(kUsable);
        if (currentPage <= 1) upArrow->setOpacity(kDimmed);
    }
}

void CategoryPanel::closeSubPanel() {
    for (int c = 1; c <= categories_; ++c)
        if (noneThumbnail[c] && !itemWorn(c)) noneThumbnail[c]->setOpacity(kDimmed);
    TapSound();
    if (table_->closeButtonBumps) ScaleInOutEffectOnce(subPanelCloseButton);
    // The flag falls at the tap even if the slide waits for closeSlideDelay. A category opened
    // meanwhile is not pulled away again, because MainToolBtnsClick stops the layer's actions and
    // the waiting slide with them.
    subPanelOpen = false;
    subPanelLayer->stopAllActions();
    auto* slide = MoveTo::create(kSlideSeconds, {table_->parkedX * ScreenScaleX(), 0.f});
    if (table_->closeSlideDelay > 0.f)
        subPanelLayer->runAction(Sequence::create(DelayTime::create(table_->closeSlideDelay), slide));
    else
        subPanelLayer->runAction(slide);
    playEffect(table_->closeSound);
}

void CategoryPanel::chechBondingBox() {
    if (!isCategory(currentCategory)) return;
    // All categories are walked, but none thumbnails off the shown page are at scale 0 and cannot
    // hold the point.
    for (int c = 1; c <= categories_; ++c)
        if (boxHolds(noneThumbnail[c], touchPoint) && noneThumbnail[c]->getOpacity() == kUsable) {
            pickNone(c);
            break;
        }
    // Every item's wiggle stops; only a pick starts one again, and a later
    // thumbnail that also holds the point is picked after an earlier one.
    for (int i = 1; i <= kItems; ++i) {
        for (int c = 1; c <= categories_; ++c) {
            thumbnail[c][i]->stopAllActions();
            thumbnail[c][i]->setRotation(0.f);
        }
        if (boxHolds(thumbnail[currentCategory][i], touchPoint)) pickItem(currentCategory, i);
    }
}

void CategoryPanel::pickNone(int category) {
    TapSound();
    takeOff(category);
    // Choosing nothing counts as a choice: it satisfies the order rule and counts towards
    // completion.
    categoryDone[currentCategory] = 1;
    completionCheck();
    ScaleInOutEffectOnce(noneThumbnail[category]);
    // 0 is outside the range textureChange accepts, so a pick still waiting to be applied is
    // dropped there with a warning.
    selectedItem = 0;
}

void CategoryPanel::pickItem(int category, int item) {
    Sprite* picked = thumbnail[category][item];
    TapSound();
    // The mark must be set before completionCheck, or the pick in the last category would not
    // complete the scene.
    categoryDone[category] = 1;
    // This comes before appre, so a closing line started by completePhase has already taken the
    // voice lock and no praise is spoken over it.
    completionCheck();
    ScaleInOutEffectOnce(picked);
    selectedItem = item;
    picked->runAction(wiggle());
    // The timer passes no arguments. The pick reaches textureChange through currentCategory and
    // selectedItem.
    scheduleOnce(&CategoryPanel::textureChange, kPickToApply);
    if (noneThumbnail[category]) noneThumbnail[category]->setOpacity(kUsable);
    appre();
    flyItem(category, item);
}

void CategoryPanel::flyItem(int category, int item) {
    Sprite* flyer = flyingItemSprite[category];
    // This position is in the sub-panel's space while the flyer lives in this layer's. The two
    // agree because the open sub-panel rests at Vec2::ZERO.
    const Vec2 from = thumbnail[category][item]->getPosition();
    const Vec2 rest = yVariantScale();
    auto* move = MoveTo::create(kFlightSeconds, flightTarget(category));
    if (table_->flight == FlightStyle::AppearThenMove) {
        // A flight still under way would otherwise go on moving the flyer and hide it in the
        // middle of the new one.
        flyer->stopAllActions();
        flyer->setPosition(from);
        flyer->setTexture(panelName(table_->flightPattern, category, item));
        flyer->runAction(
            Sequence::create(ScaleTo::create(0.f, rest.x, rest.y), move, ScaleTo::create(0.f, 0.f)));
    } else {
        flyer->setPosition(from);
        flyer->setScale(0.f);
        flyer->setTexture(panelName(table_->flightPattern, category, item));
        // Both styles end with a scaling of 0 s, an instant step that hides the flyer until its
        // next flight.
        flyer->runAction(Sequence::create(
            Spawn::create(move, ScaleTo::create(kFlightSeconds, rest.x, rest.y)), ScaleTo::create(0.f, 0.f)));
    }
}

void CategoryPanel::textureChange() {
    if (!isCategory(currentCategory) || selectedItem < 1 || selectedItem > kItems) {
        logWarning("CategoryPanel: no item %d of category %d to apply", selectedItem, currentCategory);
        return;
    }
    applyPick(currentCategory, selectedItem);
}

void CategoryPanel::completionCheck() {
    for (int c = 1; c <= categories_; ++c)
        if (categoryDone[c] != 1) return;
    // Categories stay done, so later picks get this far too. phaseComplete has to be true once
    // completePhase has run, or the completion would start again.
    if (phaseComplete()) return;
    completePhase();
}

bool CategoryPanel::takeVoiceLock() {
    if (voiceBusy) return false;
    voiceBusy = true;
    // The lock frees itself through this timer, so a caller that got true only has to play its
    // clip.
    scheduleOnce(&CategoryPanel::funSoundON, kVoiceLock);
    return true;
}

void CategoryPanel::appre() {
    // The lock is asked for last, so an empty praise list neither takes it nor reaches the modulo
    // below with a size of 0.
    if (!table_ || table_->praise.empty() || !takeVoiceLock()) return;
    playEffect(table_->praise[arc4random() % table_->praise.size()]);
}

void CategoryPanel::funSoundON() { voiceBusy = false; }

void CategoryPanel::popupSoundAndClosingLine(const char* line, float seconds) {
    runAction(
        Sequence::create(DelayTime::create(kClosingDelay), SoundAction::create("pop up open.mp3", 0.39f, 1)));
    if (!takeVoiceLock()) return;
    // This waits beside the pop sound's sequence for the same 2.0 s, so both are due at the same
    // moment. The voice lock is already taken at the call and covers the wait.
    runAction(Sequence::create(DelayTime::create(kClosingDelay), SoundAction::create(line, seconds, 1)));
}

PanelPage panelPage(std::initializer_list<Vec2> places, int firstItem) {
    PanelPage page;
    int item = firstItem;
    // With firstItem 4, three places become items 4, 5 and 6. With firstItem 0 the first place
    // goes to the none thumbnail.
    for (const Vec2& p : places) page.push_back({item++, p});
    return page;
}

PanelPage panelColumn(float x, std::initializer_list<float> ys, int firstItem) {
    PanelPage page;
    int item = firstItem;
    for (float y : ys) page.push_back({item++, {x, y}});
    return page;
}

void CategoryPanel::onTouchesMoved(Touch* touch, Event* event) {
    (void)event;
    touchPoint = convertTouchToNodeSpace(touch);
}

void CategoryPanel::onTouchesEnded(Touch* touch, Event* event) {
    (void)event;
    touchPoint = convertTouchToNodeSpace(touch);
    log("Vec2(POSX*%.0f,POSY*%.0f)", touchPoint.x, touchPoint.y);
}

void CategoryPanel::storeTouchPoints(const Vec2& at) {
    // The sub-panel moves, so this point holds only for where the panel stands at the time of the
    // touch.
    subPanelTouchPoint = subPanelLayer->convertToNodeSpace(at);
    mainPanelTouchPoint = mainPanelLayer->convertToNodeSpace(at);
    touchPoint = convertToNodeSpace(at);
}

void CategoryPanel::shutForLeave() {
    unschedule(&CategoryPanel::Touch_Enable);
    Touch_Disable();
}

void CategoryPanel::beginMenuLeave(Node* storyCard, Node* menuButton) {
    storyCard->stopAllActions();
    // Stopping the clips has to come before TapSound, or it would cut off the button's own click.
    stopAllEffects();
    shutForLeave();
    TapSound();
    ScaleInOutEffectOnce1(menuButton);
}

void CategoryPanel::Touch_Enable() { setInputGate(true); }
void CategoryPanel::Touch_Disable() { setInputGate(false); }

bool CategoryPanel::itemWorn(int category) const {
    (void)category;
    return false;
}

void CategoryPanel::takeOff(int category) { (void)category; }
