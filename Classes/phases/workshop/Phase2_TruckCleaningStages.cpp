// What runs when a stage's work is finished: the stage counter, the next
// tool's unlock, the bursts and praise, the glass puzzle's reset and repair,
// the tyre filling and the phase completion.

#include <string>

#include "engine/actions/Actions.h"
#include "engine/actions/Animate.h"
#include "engine/actions/ProgressActions.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/scene/Animation.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "frame/Globals.h"
#include "kit/CustomActions.h"
#include "kit/HintAnimation.h"
#include "kit/ParticleSetup.h"
#include "kit/SceneKit.h"
#include "phases/workshop/Phase2_TruckCleaning.h"
#include "phases/workshop/Phase2_TruckCleaningLayout.h"

using namespace engine;
using namespace cleaning_layout;

namespace {

// The four frames of a tyre filling, shown once.
Animate* tyreFrames(const std::string& prefix) {
    // Reads prefix1.png to prefix4.png. At 0.4 seconds a frame the filling takes 1.6 seconds,
    // which ends inside kTyreSeconds.
    std::vector<std::string> files;
    for (int i = 1; i <= 4; ++i) files.push_back(prefix + std::to_string(i) + ".png");
    return Animate::create(Animation::create(files, 0.4f));
}

// Takes 3.5 seconds in all. The gauge is hidden after 2, just when the needle reaches kNeedleUp.
// The swing ends at kNeedleRest, so the second tyre's swing has the same start as the first.
ActionInterval* needleSwing() {
    return Sequence::create(RotateTo::create(2.0f, kNeedleUp), DelayTime::create(0.5f),
                            RotateTo::create(1.0f, kNeedleRest));
}

// One length for everything that waits for a tyre: the burst, the reopened input, the pump's
// return to the panel and ChangeTool5. They stay in step by sharing it.
constexpr float kTyreSeconds = 2.3f;

}  // namespace

void Phase2_TruckCleaning::shrinkHintBoard() {
    hintBoard->runAction(EaseElasticOut::create(ScaleTo::create(1.0f, 0.f), 1.0f));
}

// Does nothing without a hint hand. The slide is given in design units and turned into scene
// positions here, so callers pass the layout's constants as they are.
void Phase2_TruckCleaning::slideHint(float delay, const HintSlide& slide) {
    if (!hint) return;
    const Vec2 a = design(slide.from), b = design(slide.to);
    hint->OneWayHintAnimation(delay, a.x, a.y, b.x, b.y, kHintRepeats, kHintSlideSeconds);
}

// carryTool hides the three buttons on each move, so whatever ends the carrying has to bring them
// back.
void Phase2_TruckCleaning::setButtonsShown(bool shown) {
    for (Sprite* b : {menuButton, cameraButton, checkListButton}) b->setVisible(shown);
}

// The particles are optional: without them the stage goes on with no burst.
void Phase2_TruckCleaning::burst(bool phaseComplete, const Vec2& at, float delay) {
    if (p2_prtcl) p2_prtcl->ResetParticle(phaseComplete, at, delay, true);
}

void Phase2_TruckCleaning::Tool1Complete() {
    // rubWax schedules this after each cleaned spot, so the early calls end here and only a full
    // count finishes the stage.
    if (dustCount != kDustSpots) return;
    checkListButton->setVisible(true);
    menuButton->setVisible(true);
    cameraButton->setVisible(true);
    progressBar->runAction(ProgressTo::create(1.0f, 100.f));
    progressBar->runAction(Sequence::create(ProgressTo::create(1.0f, 100.f), Hide::create()));
    // Waits out the second that the bar takes to fill, so bar and frame vanish together.
    progressBack->runAction(Sequence::create(DelayTime::create(1.0f), Hide::create()));
    log("complet");
    useTool[1]->setVisible(false);
    panelTool[1]->setVisible(true);
    Touch_Disable();
    scheduleOnce(&Phase2_TruckCleaning::Touch_Enable, 1.0f);
    // Unlocks the towel by fading it off kLocked.
    panelTool[2]->runAction(FadeIn::create(1.5f));
    // Lets go of the tool, so a finger still moving does not bring the wax tool out again.
    currentTool = 0;
    shrinkHintBoard();
    stagesDone = 1;
    scheduleOnce(&Phase2_TruckCleaning::Appreciation, 0.5f);
}

// Only the towel's 66th dot schedules this, while a closed gate keeps the
// towel's release away, so the towel is still the tool in hand.
void Phase2_TruckCleaning::Tool2Complete() {
    constexpr int towel = 2;
    checkListButton->setVisible(true);
    menuButton->setVisible(true);
    cameraButton->setVisible(true);
    // Stops the zoom that chooseTool started; left running, it would pull the truck against the
    // way back.
    carLayer->stopAllActions();
    // Undoes the towel's zoom to 1.5 and its shift of 80 upwards. The anchor is reset last, when
    // the truck is back at scale 1 and in its place.
    carLayer->runAction(
        Sequence::create(Spawn::create(ScaleTo::create(0.5f, 1.f, 1.f), MoveTo::create(0.5f, Vec2::ZERO)),
                         DelayTime::create(0.2f), CallFunc::create([this] { CarsetAnchorPoint(); })));
    burst(false, dirtyGlass->getPosition(), 0.f);
    log("complet");
    useTool[towel]->setVisible(false);
    panelTool[towel]->setVisible(true);
    panelTool[3]->runAction(FadeIn::create(1.5f));
    // Opens the gate that wipeWindshield closed at the last dot. That was half a second before
    // this call, so input rests for 1.5 seconds in all.
    scheduleOnce(&Phase2_TruckCleaning::Touch_Enable, 1.0f);
    currentTool = 0;
    shrinkHintBoard();
    // Carries -1 as an unsigned number, where it wraps to the largest value; converted to a signed
    // int of the same width it is -1 again.
    const unsigned below = static_cast<unsigned>(-1);
    progressBar->runAction(Sequence::create(Hide::create(), ZorderLocalAction::create(below)));
    progressBack->runAction(Sequence::create(Hide::create(), ZorderLocalAction::create(below)));
    stagesDone = 2;
    scheduleOnce(&Phase2_TruckCleaning::Appreciation, 0.5f);
}

// Brings the puzzle back to its start, whatever state it was left in: nothing selected, no target
// filled, all pieces hidden and a new order dealt.
void Phase2_TruckCleaning::Tool3Manage() {
    brokenGlass->setTexture("p2_PopUpglassbroken.png");
    scheduleOnce(&Phase2_TruckCleaning::Entry_Sound, 1.0f);
    selectedPiece = 0;
    // Counts from 1, not 0; placeGlassPiece relies on this for both its next piece and its last
    // one.
    placedCount = 1;
    dealGlassOrder();
    for (int i = 1; i <= kGlassPieces; ++i) {
        // Actions are stopped before the opacity is set, or a running one could write its own
        // value over the reset. The same holds for the pieces and shadows below.
        glassTarget[i]->stopAllActions();
        glassTarget[i]->setOpacity(0);
    }
    for (int s = 1; s <= 2; ++s) glassSlotPos[s] = design(kGlassSlot[s]);
    for (int i = 1; i <= kGlassPieces; ++i) {
        for (Sprite* p : {glassPiece[i], glassPieceShadow[i]}) {
            p->stopAllActions();
            p->setOpacity(0);
        }
    }
    // Has to follow the loop above, which hides every piece and stops its actions.
    offerFirstPieces();
}

// The glue mark blinks three times in 0.6 seconds before GlassChange swaps the pictures. The
// rubbing sound that placeGlassPiece started is stopped here, by its stored id.
void Phase2_TruckCleaning::showGlue() {
    glueMark->runAction(Sequence::create(Show::create(), Repeat::create(Blink::create(0.2f, 1), 3),
                                         Hide::create(), CallFunc::create([this] { GlassChange(); })));
    SimpleAudioEngine::getInstance()->stopEffect(toolEffectId);
}

// Shows the mended glass both in the popup and on the truck. The popup stays for 3 seconds and
// then takes half a second to close; openGlassPopup cancels this if the puzzle is opened again
// meanwhile.
void Phase2_TruckCleaning::GlassChange() {
    // The single picture of the whole pane replaces the separate pieces, so they are hidden.
    for (int i = 1; i <= kGlassPieces; ++i) glassTarget[i]->setOpacity(0);
    sideGlass->setTexture("p2_SideGlass2.png");
    brokenGlass->setTexture("P2_Bigside-glass.png");
    burst(false, brokenGlass->getPosition(), 0.2f);
    glassPopupLayer->runAction(
        Sequence::create(DelayTime::create(3.0f), EaseBackIn::create(ScaleTo::create(0.5f, 0.f))));
}

// Fills the tyre that the pump's current mark stands for: the front one at kPumpFresh, the back
// one at kPumpParked. Callers close input first and change the mark only after this returns.
void Phase2_TruckCleaning::TyreAnimation() {
    toolEffectId = playEffect("Air Fill in Tyre.mp3", true);
    Sprite* pump = useTool[5];
    const uint8_t mark = pump->getOpacity();
    if (mark == kPumpFresh || mark == kPumpParked) {
        const bool front = mark == kPumpFresh;
        Sprite* tyre = front ? frontTyre : backTyre;
        if (Animate* frames = tyreFrames(front ? "P2_FrontTyre" : "P2_BackTyre")) tyre->runAction(frames);
        gaugeNeedle->runAction(needleSwing());
        gauge->runAction(Sequence::create(DelayTime::create(2.0f), Hide::create()));
        burst(false, tyre->getPosition(), kTyreSeconds);
        scheduleOnce(&Phase2_TruckCleaning::Touch_Enable, kTyreSeconds);
        if (front) {
            slideHint(kTyreSeconds, kHintParkedToBack);
        } else {
            // After the back tyre the pump leaves the scene and its panel picture returns; after
            // the front tyre it stays at the valve to be picked up.
            pump->runAction(Sequence::create(DelayTime::create(kTyreSeconds), Hide::create()));
            panelTool[5]->runAction(Sequence::create(DelayTime::create(kTyreSeconds), Show::create()));
            panelToolShadow[5]->runAction(Sequence::create(DelayTime::create(kTyreSeconds), Show::create()));
            stagesDone = 5;
        }
    } else {
        // The callers only come here at 255 or 254; anything else must not
        // leave the gate they closed shut.
        logWarning("Phase2_TruckCleaning: the pump's mark %d is no tyre's; input opens again", mark);
        Touch_Enable();
    }
    scheduleOnce(&Phase2_TruckCleaning::ChangeTool5, kTyreSeconds);
}

// Runs after either tyre. The front one does not raise stagesDone, so it normally gets just the
// clean-up and the praise; once stagesDone equals kStages the checklist opens and the Next button
// appears.
void Phase2_TruckCleaning::ChangeTool5() {
    SimpleAudioEngine::getInstance()->stopEffect(toolEffectId);
    shrinkHintBoard();
    useTool[5]->setTexture("P2_Usetool5.png");
    if (stagesDone == kStages) {
        nextButton->setVisible(true);
        const Vec2 open = yVariantScale();
        checkListLayer->runAction(EaseBackOut::create(ScaleTo::create(0.5f, open.x, open.y)));
        playEffect("Tool Entry & Exit 1.mp3");
        // The popup needs half a second to open, so the ticks come when it already stands.
        scheduleOnce(&Phase2_TruckCleaning::DocheckList, 1.0f);
        playEffect("Well done,The truck look so clean.mp3");
        burst(true, design(kWindowCentre), 0.9f);
    }
    scheduleOnce(&Phase2_TruckCleaning::Appreciation, 0.5f);
}
