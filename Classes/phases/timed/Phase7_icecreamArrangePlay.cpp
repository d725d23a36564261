// The sorting play: the board, the two draws, the swipe and its verdict, the
// refill, the reveals and the spoken praise.

#include <array>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/actions/Animate.h"
#include "engine/actions/ProgressActions.h"
#include "engine/base/Log.h"
#include "engine/platform/Random.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "kit/ParticleSetup.h"
#include "kit/SceneKit.h"
#include "phases/timed/Phase7_icecreamArrange.h"

using namespace engine;

namespace {

// Design positions, 1-based.
constexpr std::array<Vec2, 5> kStandCorner = {{{}, {120, 812}, {656, 812}, {118, 281}, {656, 281}}};
// Place 1 is the bottom one, where ice creams are swiped; refills enter at place 3.
constexpr std::array<Vec2, 4> kQueuePlace = {{{}, {385, 290}, {385, 539}, {384, 777}}};

// A stand is built hidden when its corner lies above this height.
constexpr float kHiddenAbove = 800.f;
// Stand sides: left below the first x, right above the second.
constexpr float kLeftSide = 200.f;
// With stands at x 118 or 120 and at 656, each falls clearly on one side of these two limits.
constexpr float kRightSide = 500.f;
// A swipe towards a left stand is correct left of this x, towards a right one
// right of the other.
constexpr float kCorrectLeftOf = 310.f;
constexpr float kCorrectRightOf = 460.f;
// A touch anywhere in this band of x starts a swipe, at any height.
constexpr float kBandFrom = 340.f;
// The band lies between the two verdict limits: a swipe from its left edge needs 30 more units to
// pass 310, one from its right edge 28 to pass 460.
constexpr float kBandTo = 432.f;

constexpr int kRevealCorner2At = 5;
constexpr int kRevealAllAt = 10;

constexpr float kColumnMoveSeconds = 0.5f;
// As long as the column's slide, so no new swipe starts while the pieces are moving.
constexpr float kCorrectLockSeconds = 0.5f;
constexpr float kPulseSeconds = 0.2f;
constexpr int kPulses = 3;
constexpr float kVoiceLockSeconds = 2.0f;
// The refill swaps the picture through a frame animation this short.
constexpr float kRefillFrameSeconds = 0.00001f;

constexpr std::array<const char*, 6> kPraise = {"Amazing.mp3", "Good Job.mp3", "Fantastic.mp3",
                                                "Perfect.mp3", "Superb.mp3",   "Wow.mp3"};

std::string standPicture(int stand) { return "phase7_candy" + std::to_string(stand) + ".png"; }
std::string kindPicture(int kind) { return "phase7_usecandy" + std::to_string(kind) + ".png"; }

// Filters out the -1 that marks an empty slot of kindTable.
bool isKind(int kind) { return kind >= 1 && kind <= Phase7_icecreamArrange::kKinds; }

// Three bumps to 1.1 times the Y-variant rest scale and back: 1.2 s.
ActionInterval* wrongPulses() {
    const Vec2 rest = yVariantScale();
    return Repeat::create(Sequence::create(ScaleTo::create(kPulseSeconds, 1.1f * rest.x, 1.1f * rest.y),
                                           ScaleTo::create(kPulseSeconds, rest.x, rest.y)),
                          kPulses);
}

}  // namespace

// --- the board -------------------------------------------------------------------

void Phase7_icecreamArrange::bgGenerate() {
    // The order below matters: corners decide where stands go, their height decides which are
    // hidden, randomGenrate leaves out the kinds of hidden stands, and buildColumn takes its
    // pictures from that draw.
    resultShown = false;
    dragging = false;
    score = 0;
    if (replayRound) {
        if (scoreLabel) scoreLabel->setString("0");
        if (progressBar) {
            // The old fill must stop, or two would drive the bar at once. The new one waits 1 s
            // and reads its starting value only then, so the reset to 0 after runAction still
            // counts.
            progressBar->stopAllActions();
            progressBar->runAction(
                Sequence::create(DelayTime::create(1.0f), ProgressTo::create(30.0f, 100.f)));
            progressBar->setPercentage(0.f);
        }
        // Must come before buildStands and buildColumn, which overwrite the pointers this needs to
        // find the old sprites.
        removeBoard();
    }
    drawCorners();
    for (int i = 1; i <= kStands; ++i) standCorner[i] = design(kStandCorner[i]);
    buildStands();
    randomGenrate();
    buildColumn();
}

void Phase7_icecreamArrange::removeBoard() {
    for (int i = 1; i <= kStands; ++i) {
        if (!standSprites[i]) continue;
        standSprites[i]->stopAllActions();
        standSprites[i]->removeFromParent();
        standSprites[i] = nullptr;
    }
    // The previous board's ice creams, whatever their tags have become.
    for (int i = 1; i <= kPlaces; ++i) {
        if (!queueSprites[i]) continue;
        queueSprites[i]->stopAllActions();
        queueSprites[i]->removeFromParent();
        queueSprites[i] = nullptr;
    }
}

// Deals the four corners to the stands in random order by drawing again on a repeat: draws 3, 3, 1
// give stand 1 corner 3 and stand 2 corner 1. The -1 fill matches no draw.
void Phase7_icecreamArrange::drawCorners() {
    for (int i = 1; i <= kStands; ++i) standCornerOf[i] = -1;
    cornersPlaced = 0;
    while (cornersPlaced < kStands) {
        drawnCorner = static_cast<int>(arc4random() & 3u) + 1;
        cornerTaken = 0;
        for (int i = 1; i <= kStands; ++i) cornerTaken |= standCornerOf[i] == drawnCorner;
        if (cornerTaken) continue;
        standCornerOf[++cornersPlaced] = drawnCorner;
    }
}

void Phase7_icecreamArrange::buildStands() {
    const Vec2 rest = yVariantScale();
    for (int i = 1; i <= kStands; ++i) {
        Sprite* stand = Sprite::create(standPicture(i));
        standSprites[i] = stand;
        if (!stand) {
            logWarning("Phase7_icecreamArrange: stand %d could not be made", i);
            continue;
        }
        stand->setScale(rest.x, rest.y);
        stand->setPosition(standCorner[standCornerOf[i]]);
        // Corners 1 and 2 lie at 812, above the limit, and 3 and 4 at 281. As the corners are all
        // different, two stands start hidden.
        if (stand->getPositionY() > kHiddenAbove * ScreenScaleY()) stand->setVisible(false);
        addChild(stand);
    }
    for (int i = 1; i <= kStands; ++i)
        if (standSprites[i]) standSprites[i]->setLocalZOrder(groupZ(i));
}

void Phase7_icecreamArrange::buildColumn() {
    const Vec2 rest = yVariantScale();
    for (int i = 1; i <= kPlaces; ++i) {
        const int kind = kindTable[6 + i];
        queueSprites[i] = isKind(kind) ? Sprite::create(kindPicture(kind)) : nullptr;
        if (!queueSprites[i])
            logWarning("Phase7_icecreamArrange: the ice cream of place %d could not be made", i);
    }
    for (int i = 1; i <= kPlaces; ++i) queuePlace[i] = design(kQueuePlace[i]);
    for (int i = 1; i <= kPlaces; ++i) {
        Sprite* cream = queueSprites[i];
        if (!cream) continue;
        cream->setScale(rest.x, rest.y);
        // The z order is what ties an ice cream to its stand: kind 8 is in group (8 + 2) / 3 = 3
        // and gets z 3, the same as stand 3. The tag is its place in the column.
        addChild(cream, groupZ(groupOfKind(kindTable[6 + i])), i);
        cream->setPosition(queuePlace[i]);
    }
}

// Draws six different kinds into slots 7..12, leaving out those of hidden stands. With stands 1
// and 4 hidden, 1..3 and 10..12 are excluded and the draw is a shuffle of 4..9.
void Phase7_icecreamArrange::randomGenrate() {
    for (int s = 1; s <= 2 * 6; ++s) kindTable[s] = -1;
    excludedCount = 0;
    for (int g = 1; g <= kStands; ++g) {
        if (!standSprites[g] || standSprites[g]->isVisible()) continue;
        // Six kinds must stay drawable, or the draw below could never end.
        if (excludedCount + 3 > 6) {
            logWarning("Phase7_icecreamArrange: more than two stands hidden; stand %d's kinds stay drawable",
                       g);
            continue;
        }
        // Stand g owns three kinds in a row; for stand 2 these are 4, 5 and 6, matching
        // groupOfKind.
        for (int k = 3 * g - 2; k <= 3 * g; ++k) kindTable[++excludedCount] = k;
    }
    for (int s = 7; s <= 12; ++s) kindTable[s] = -1;
    kindsDrawn = 0;
    // Repeats are drawn again, so this ends only if six kinds remain outside slots 1..6, which the
    // check above ensures.
    while (kindsDrawn < 6) {
        drawnKind = static_cast<int>(arc4random() % kKinds) + 1;
        kindPresent = 0;
        for (int s = 1; s <= 12; ++s) kindPresent |= kindTable[s] == drawnKind;
        if (kindPresent) continue;
        kindTable[7 + kindsDrawn++] = drawnKind;
    }
}

void Phase7_icecreamArrange::candyGenrate() {
    randomGenrate();
    // By now retagColumn has given tag 3 to the piece just swiped away, so the same sprite is used
    // again as the new top one.
    auto* top = static_cast<Sprite*>(getChildByTag(3));
    if (!top) {
        logWarning("Phase7_icecreamArrange: no ice cream at the top of the column to refill");
        return;
    }
    const int kind = kindTable[7];
    Animation* refill = Animation::create({kindPicture(kind)}, kRefillFrameSeconds);
    if (Animate* animate = Animate::create(refill)) top->runAction(animate);
    top->setPosition(queuePlace[3]);
    top->setVisible(true);
    // Without the new z order, targetStand would still match the piece to the stand of its former
    // kind.
    top->setLocalZOrder(groupZ(groupOfKind(kind)));
}

// --- the swipe -------------------------------------------------------------------

bool Phase7_icecreamArrange::swipeLocked() const {
    const Node* bottom = getChildByTag(1);
    // Locked by a delay on the background (round start or correct swipe) or by an action on the
    // bottom piece, such as the 1.2 s of pulses after a wrong swipe.
    return (background && background->getNumberOfRunningActions() > 0) ||
           (bottom && bottom->getNumberOfRunningActions() > 0);
}

bool Phase7_icecreamArrange::startSwipe() {
    const float x = touchPoint.x;
    const bool inBand = x >= kBandFrom * ScreenScaleX() && x <= kBandTo * ScreenScaleX();
    for (int i = 1; i <= kPlaces; ++i) {
        const Node* cream = getChildByTag(i);
        const bool onCream = cream && cream->getBoundingBox().containsPoint(touchPoint);
        // A touch in the band passes at i = 1 and starts a swipe. Pieces 2 and 3 matter only
        // outside the band, where they take the touch without starting one. While locked, the loop
        // finds nothing and the answer is false.
        if (!(onCream || inBand) || swipeLocked()) continue;
        if (i == 1) {
            dragStart = touchPoint;
            dragging = true;
        }
        return true;
    }
    return false;
}

int Phase7_icecreamArrange::targetStand() const {
    const Node* bottom = getChildByTag(1);
    if (!bottom) return 0;
    for (int s = 1; s <= kStands; ++s)
        if (standSprites[s] && standSprites[s]->getLocalZOrder() == bottom->getLocalZOrder()) return s;
    return 0;
}

void Phase7_icecreamArrange::onTouchesMoved(Touch* touch, Event* event) {
    (void)event;
    touchPoint = convertTouchToNodeSpace(touch);
    lastMovePoint.x = touchPoint.x;
    if (!dragging) return;
    const int stand = targetStand();
    // Without a matching stand there is nothing to judge, so the drag simply goes on.
    if (stand == 0) return;
    if (menuButton) menuButton->setVisible(false);
    const float sx = standSprites[stand]->getPositionX();
    const float tx = touchPoint.x;
    log("candyPOS %f", sx);
    log("candyPOS1 %f", tx);
    const bool left = sx < kLeftSide * ScreenScaleX();
    const bool right = sx > kRightSide * ScreenScaleX();
    if ((left && tx < kCorrectLeftOf * ScreenScaleX()) || (right && tx > kCorrectRightOf * ScreenScaleX())) {
        judgeCorrect();
        return;
    }
    // On the right side of the start but not far enough yet. For a left stand and a start at 386
    // on a scale of 1, x 350 waits, 305 is correct, and 387 is wrong at once.
    const bool undecided =
        (left && lastMovePoint.x <= dragStart.x) || (right && lastMovePoint.x >= dragStart.x);
    if (!undecided) judgeWrong();
}

void Phase7_icecreamArrange::onTouchesEnded(Touch* touch, Event* event) {
    (void)event;
    touchPoint = convertTouchToNodeSpace(touch);
    // Lifting the finger before a verdict ends the swipe with no score and no penalty.
    dragging = false;
    if (menuButton) menuButton->setVisible(true);
    log("Vec2(POSX*%.0f,POSY*%.0f)", touchPoint.x, touchPoint.y);
}

void Phase7_icecreamArrange::retagColumn() {
    // Goes through tags 4..6 first so that no two pieces share a tag halfway; otherwise
    // getChildByTag could return the wrong one. Piece 2, for example, goes to 5 and then to 1.
    for (int from = 1; from <= kPlaces; ++from)
        if (Node* n = getChildByTag(from)) n->setTag(from + 3);
    // The swiped one goes to the top; the others move down one place.
    constexpr int kNewTag[] = {0, 0, 0, 0, 3, 1, 2};
    for (int from = 4; from <= 6; ++from)
        if (Node* n = getChildByTag(from)) n->setTag(kNewTag[from]);
}

void Phase7_icecreamArrange::judgeCorrect() {
    // Set before appre, which chooses between praise and correction by it.
    lastSwipeCorrect = true;
    appre();
    playEffect("Ice Creeam drag.mp3");
    if (par_phase7) par_phase7->ResetParticle(false, queuePlace[1], 0.1f, true);
    dragging = false;
    // Hidden at the bottom and shown again by candyGenrate at the top, so the jump is not seen.
    if (Node* swiped = getChildByTag(1)) swiped->setVisible(false);
    retagColumn();
    // Ends leftover slides before new ones start. It must also precede candyGenrate, whose picture
    // change is itself an action and would be stopped.
    for (int i = 1; i <= kPlaces; ++i)
        if (Node* n = getChildByTag(i)) n->stopAllActions();
    for (int i = 1; i <= 2; ++i)
        if (Node* n = getChildByTag(i)) n->runAction(MoveTo::create(kColumnMoveSeconds, queuePlace[i]));
    candyGenrate();
    if (background) background->runAction(DelayTime::create(kCorrectLockSeconds));
    ++score;
    if (scoreLabel) scoreLabel->setString(std::to_string(score));
    // Comes after the refill, so a stand revealed by this swipe can first have its kinds drawn at
    // the next one.
    revealStands();
}

void Phase7_icecreamArrange::revealStands() {
    // Testing for equality is enough because the score rises by one at a time and passes through
    // both 5 and 10.
    if (score == kRevealCorner2At) {
        // Finds the stand by position, since its number varies with the draw. Exact comparison
        // works because buildStands set the position from this same standCorner entry.
        for (int s = 1; s <= kStands; ++s)
            if (standSprites[s] && standSprites[s]->getPosition() == standCorner[2])
                standSprites[s]->setVisible(true);
    } else if (score == kRevealAllAt) {
        for (int s = 1; s <= kStands; ++s)
            if (standSprites[s]) standSprites[s]->setVisible(true);
    }
}

void Phase7_icecreamArrange::judgeWrong() {
    lastSwipeCorrect = false;
    playEffect("wrong Drag.mp3");
    appre();
    // The finger must lift and touch again for another try, and the pulses started below keep
    // swipes locked until they end.
    dragging = false;
    const Vec2 rest = yVariantScale();
    // Jumps to full size, pulses for 1.2 s and drops back to scale 0. The sign and the ice cream
    // each get their own wrongPulses, as a running action belongs to one node.
    if (wrongSign)
        wrongSign->runAction(
            Sequence::create(ScaleTo::create(0.f, rest.x, rest.y), wrongPulses(), ScaleTo::create(0.f, 0.f)));
    if (Node* bottom = getChildByTag(1)) bottom->runAction(wrongPulses());
}

// --- praise ----------------------------------------------------------------------

void Phase7_icecreamArrange::appre() {
    if (voiceBusy) return;
    voiceBusy = true;
    scheduleOnce(&Phase7_icecreamArrange::funSOundON, kVoiceLockSeconds);
    // Right and wrong swipes share one voice lock, so a correction within 2 s of a praise is
    // dropped too.
    if (lastSwipeCorrect)
        playEffect(kPraise[arc4random() % kPraise.size()]);
    else
        playEffect(arc4random() % 2 == 0 ? "o aww not there.mp3" : "No that's wrong way.mp3");
}

void Phase7_icecreamArrange::funSOundON() { voiceBusy = false; }
