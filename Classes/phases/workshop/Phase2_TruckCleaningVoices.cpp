// The spoken side of the cleaning: the story line, one prompt per tool, the
// glass instruction and the praise. Clips may overlap: there is no voice lock.

#include <array>

#include "engine/actions/Actions.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/platform/Random.h"
#include "frame/Globals.h"
#include "kit/CustomActions.h"
#include "kit/SceneKit.h"
#include "kit/SpriteKit.h"
#include "phases/workshop/Phase2_TruckCleaning.h"
#include "phases/workshop/WorkshopKit.h"

using namespace engine;

namespace {

// By tool, 1..5.
constexpr std::array<const char*, 6> kToolPrompt = {
    nullptr,
    "Remove the stains.mp3",
    "Wipe  the glass.mp3",
    "repair the window.mp3",
    "Change the side glass.mp3",
    "Fill the air in the tire.mp3",
};

constexpr std::array<const char*, 7> kPraise = {"Good One.mp3", "Amazing.mp3", "Good Job.mp3", "Perfect.mp3",
                                                "Nice One.mp3", "Superb.mp3",  "Well Done.mp3"};

}  // namespace

void Phase2_TruckCleaning::EntryVocal() {
    playEffect("The truck looks so dirty,let's clean it.mp3");
    workshop::slideStoryOutAfter(storyLayer, 4.0f);
}

void Phase2_TruckCleaning::Start_Vocal() {
    // Nothing reads slot 0: no tool, no prompt.
    if (currentTool < 1 || currentTool > kTools) return;
    if (promptPlayed[currentTool]) return;
    promptPlayed[currentTool] = true;
    const unsigned id = playEffect(kToolPrompt[currentTool]);
    if (currentTool == 3) glassPromptEffectId = id;
}

void Phase2_TruckCleaning::Entry_Sound() {
    if (glassInstructionPlayed) return;
    glassInstructionPlayed = true;
    if (glassPromptEffectId != 0) SimpleAudioEngine::getInstance()->stopEffect(glassPromptEffectId);
    playEffect("Put the peaces of glass in to right places.mp3");
}

void Phase2_TruckCleaning::Appreciation() {
    // The closing line speaks instead once every stage is done.
    if (stagesDone == kStages) return;
    playEffect(kPraise[arc4random() % kPraise.size()]);
}

void Phase2_TruckCleaning::CameraClickAppreciation() { workshop::playPhotoPraise(); }

void Phase2_TruckCleaning::Tap_Sound() { TapSound(); }
