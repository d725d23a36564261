// The category panel's pages, the part change, the praise and the phase's end.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/Random.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "frame/Globals.h"
#include "kit/ParticleSetup.h"
#include "kit/SceneKit.h"
#include "phases/workshop/Phase3_TruckDecoration.h"

using namespace engine;

namespace {

using P3 = Phase3_TruckDecoration;

// Tools shown per page, by category; the pages run 1..n, n+1..2n, ... and
// the last one ends with tool 10.
constexpr std::array<int, P3::kCategories + 1> kToolsPerPage = {0, 3, 5, 4, 5, 4};

// Indexed by category; entry 0 is null and is never played because Start_Vocal checks the range
// first.
constexpr std::array<const char*, P3::kCategories + 1> kPrompts = {
    nullptr,
    "A good sign board is neccesary.mp3",
    "Decorate the top.mp3",
    "Select a beautiful color.mp3",
    "Choose the tires.mp3",
    "Select your favourite design.mp3",
};

constexpr std::array<const char*, 8> kPraise = {"Ohh Wow.mp3",          "Amazing.mp3", "Fantastic.mp3",
                                                "Looks Awesome.mp3",    "Lovely.mp3",  "marvellous.mp3",
                                                "That's Beautiful.mp3", "Too Good.mp3"};

// Must hold before a per-category table is used: entry 0 of kToolsPerPage is 0 and would be a
// division by zero in the page count.
bool isCategory(int c) { return c >= 1 && c <= P3::kCategories; }
bool isTool(int k) { return k >= 1 && k <= P3::kToolsPerCategory; }

// The cool-down between praise clips of part changes: 5 to 7 s, from one
// draw of the random source, in double so that the top draw gives 7 s exactly.
double praiseCooldownSeconds(uint32_t draw) { return 5.0 + 2.0 * static_cast<double>(draw) / 4294967295.0; }

}  // namespace

// Serves both for opening a category and for turning a page; the callers set currentCategory and
// currentPage beforehand.
void Phase3_TruckDecoration::ShowSubPanel() {
    subPanelLayer->stopAllActions();
    playEffect("Panel Entry.mp3");
    // The trailing delay keeps this action running for 1.0 s in all, and onTouchesBegan ignores
    // the panel while it runs. On a page turn the panel is already at zero, so the action works
    // purely as that lock.
    subPanelLayer->runAction(Sequence::create(MoveTo::create(0.5f, Vec2::ZERO), DelayTime::create(0.5f)));
    for (int c = 1; c <= kCategories; ++c)
        for (int k = 1; k <= kToolsPerCategory; ++k) {
            // Tools of every category are shrunk, so nothing remains from the previous page or
            // category. toolStep takes scale 0 as not on show. Stopping the actions also ends the
            // swing of a picked tool.
            toolSprite[c][k]->stopAllActions();
            toolSprite[c][k]->setScale(0.f);
            toolSprite[c][k]->setRotation(0.f);
        }
    // Has to come before the loop below, which reads the page range set here.
    NextPreviousManageMethod();
    if (!isCategory(currentCategory)) return;
    const Vec2 rest = yVariantScale();
    for (int k = pageFirstTool; k <= pageLastTool; ++k)
        if (isTool(k))
            toolSprite[currentCategory][k]->runAction(
                EaseBackOut::create(ScaleTo::create(0.5f, rest.x, rest.y)));
}

void Phase3_TruckDecoration::NextPreviousManageMethod() {
    // Opacity is more than looks: subPanelButtonsStep accepts an arrow only at kArrowLit, so
    // dimming at the first and last page keeps currentPage in range.
    prevPageArrow->setOpacity(currentPage == 1 ? kArrowDim : kArrowLit);
    if (isCategory(currentCategory)) {
        const int perPage = kToolsPerPage[currentCategory];
        // Rounds up so that a short last page counts. With 10 tools and 3 per page this gives 12 /
        // 3 = 4 pages; page 4 starts at tool 10, and the minimum cuts its end from 12 to 10.
        const int pages = (kToolsPerCategory + perPage - 1) / perPage;
        if (currentPage >= 1 && currentPage <= pages) {
            pageFirstTool = (currentPage - 1) * perPage + 1;
            pageLastTool = std::min(currentPage * perPage, kToolsPerCategory);
        } else {
            logWarning("Phase3_TruckDecoration: category %d has no page %d", currentCategory, currentPage);
        }
    }
    nextPageArrow->setOpacity(pageLastTool == kToolsPerCategory ? kArrowDim : kArrowLit);
}

void Phase3_TruckDecoration::Start_Vocal() {
    if (isCategory(currentCategory)) playEffect(kPrompts[currentCategory]);
}

std::string Phase3_TruckDecoration::partPicture(int part, int item) {
    const std::string n = std::to_string(item);
    // Part 6 is the back tyre and borrows category 4's name with the item number doubled: item 3
    // gives P3_Panel4UseTool33.png, while part 4 gives P3_Panel4UseTool3.png.
    if (part == 6) return "P3_Panel4UseTool" + n + n + ".png";
    return "P3_Panel" + std::to_string(part) + "UseTool" + n + ".png";
}

void Phase3_TruckDecoration::ChangeThing(int category, int item) {
    // The body colour is not swapped at once; armPainting and the strokes bring it in.
    if (category == 3) return;
    if (!isCategory(category) || !isTool(item)) {
        logWarning("Phase3_TruckDecoration: no part for category %d item %d", category, item);
        return;
    }
    Sprite* part = truckPart[category];
    part->setVisible(true);
    part->setTexture(partPicture(category, item));
    if (P3_prtcl[1]) P3_prtcl[1]->ResetParticle(false, part->getPosition(), 0.3f, true);
    // Both tyre flights end in this method with category 4, so it runs twice per pick. The second
    // run sets the same pictures, and markCategoryDone ignores the repeat.
    if (category == 4) {
        Sprite* backTyre = truckPart[6];
        backTyre->setVisible(true);
        backTyre->setTexture(partPicture(6, item));
        if (P3_prtcl[2]) P3_prtcl[2]->ResetParticle(false, backTyre->getPosition(), 0.1f, true);
    }
    markCategoryDone(category);
    if (storyCaption && storyCaption->getNumberOfRunningActions() == 0) {
        // The delay changes nothing on screen; it keeps the caption busy, and part changes during
        // that time get no praise.
        storyCaption->runAction(DelayTime::create(static_cast<float>(praiseCooldownSeconds(arc4random()))));
        scheduleOnce(&Phase3_TruckDecoration::Appreciation, 0.5f);
    }
}

void Phase3_TruckDecoration::markCategoryDone(int category) {
    // A category counts once however often its part changes, so categoriesDone reaches kCategories
    // a single time and completePhase is not repeated.
    if (!isCategory(category) || categoryDone[category] != 0) return;
    categoryDone[category] = 1;
    ++categoriesDone;
    if (categoriesDone == kCategories) completePhase();
}

void Phase3_TruckDecoration::completePhase() {
    nextButton->setVisible(true);
    checkListLayer->runAction(
        EaseBackOut::create(ScaleTo::create(0.5f, ScreenScaleX(), ScreenScaleY() * BTN_ScaleY)));
    scheduleOnce(&Phase3_TruckDecoration::DocheckList, 0.5f);
    log("level complete");
    playEffect("Wow truck look so beautiful.mp3");
    if (P3_prtcl[3]) P3_prtcl[3]->ResetParticle(true, design({384, 512}), 0.1f, true);
}

void Phase3_TruckDecoration::Appreciation() {
    SimpleAudioEngine::getInstance()->stopEffect(storyVoiceId);
    // The remainder is always a valid index: a draw of 13 gives 13 % 8 = 5, "marvellous.mp3".
    playEffect(kPraise[arc4random() % kPraise.size()]);
}
