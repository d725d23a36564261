#pragma once

#include "engine/base/Types.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Scene.h"

namespace engine {
class Label;
class ProgressTimer;
class RenderTexture;
class Sprite;
class Touch;
}  // namespace engine

class HintAnimation;
class ParticleSetup;
namespace cleaning_layout {
struct HintSlide;
}

// Phase 2: the dirty truck is cleaned with five tools taken from the panel in
// order (wax on the dust spots, towel on the windshield, the glass puzzle,
// the mirror, the air pump on both tyres). Each finished tool unlocks the
// next; the fifth shows Next, which leads to the decoration.
//
// Member arrays are numbered from 1 as the game numbers tools, spots, dots,
// pieces and stages; slot 0 is never used. Opacities are states: a panel
// tool at 250 is locked, a coverage dot at 254 is wiped, the pump is 255,
// 254 and 253 as the tyres fill, the mirror 254 once set.
class Phase2_TruckCleaning : public engine::Layer {
public:
    static constexpr int kTools = 5;
    static constexpr int kDustSpots = 8;
    static constexpr int kCoverageDots = 66;
    static constexpr int kGlassPieces = 6;
    static constexpr int kStages = 5;

    static engine::Scene* createScene();
    static Phase2_TruckCleaning* create();

    ~Phase2_TruckCleaning() override;
    void update(float dt) override;
    bool init() override;
    virtual void onKeyReleased(engine::EventKeyboard::KeyCode key, engine::Event* event);

    virtual bool onTouchesBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchesMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchesEnded(engine::Touch* touch, engine::Event* event);

    // Building.
    void Create_All();
    void CreateCheckList();
    void CreateStory();
    void CarsetAnchorPoint();

    // Exits and input.
    void levelReplace();
    void NextRedirect();
    void EnabledKeyBack();
    void Touch_Enable();
    void Touch_Disable();

    // Voices.
    void EntryVocal();
    void Start_Vocal();
    void Entry_Sound();
    void Appreciation();
    void CameraClickAppreciation();
    void Tap_Sound();

    // The stage chain.
    void Tool1Complete();
    void Tool2Complete();
    void Tool3Manage();
    void random_array_check();
    void random_array_set(int j);
    void showGlue();
    void GlassChange();
    void TyreAnimation();
    void ChangeTool5();
    void DocheckList();

    engine::Sprite* backgroundSprite = nullptr;
    engine::Sprite* truckBackPart = nullptr;
    // The latest touch point, in the scene layer's space.
    engine::Vec2 touchPoint;
    engine::Sprite* menuButton = nullptr;
    engine::Vec2 toolHomePos[kTools + 1];
    engine::Sprite* toolPanel = nullptr;
    engine::Sprite* panelTool[kTools + 1] = {};
    engine::Sprite* panelToolShadow[kTools + 1] = {};
    engine::Layer* carLayer = nullptr;
    engine::Sprite* carShadow = nullptr;
    engine::Sprite* carBody = nullptr;
    engine::Sprite* frontTyre = nullptr;
    engine::Sprite* backTyre = nullptr;
    engine::Sprite* sideGlass = nullptr;
    engine::Sprite* mirror = nullptr;
    engine::Sprite* dustSpot[kDustSpots + 1] = {};
    engine::Sprite* dirtyGlass = nullptr;
    // 1..5; 0 = none.
    int currentTool = 0;
    // The in-hand pictures; useTool[5] is the air pump.
    engine::Sprite* useTool[kTools + 1] = {};
    engine::Sprite* dustMarker[kDustSpots + 1] = {};
    int dustCount = 0;
    // Window-size; holds the windshield dirt once the towel is first taken.
    engine::RenderTexture* dirtOverlay = nullptr;
    engine::Sprite* eraser = nullptr;
    engine::Vec2 previousStrokePoint;
    engine::Vec2 currentStrokePoint;
    bool dirtCaptured = false;
    // Invisible hit boxes over the windshield; they decide when it is clean.
    engine::Sprite* coverageDot[kCoverageDots + 1] = {};
    int wipedDotCount = 0;
    // The working point of the wax tool and of the pump.
    engine::Sprite* toolTipDot = nullptr;
    engine::Sprite* gauge = nullptr;
    engine::Sprite* gaugeNeedle = nullptr;
    // Open only while its X scale is exactly the open scale's.
    engine::Layer* glassPopupLayer = nullptr;
    engine::Sprite* glassBackdrop = nullptr;
    engine::Sprite* glassBoard = nullptr;
    engine::Sprite* glassTray = nullptr;
    engine::Sprite* glassCloseButton = nullptr;
    engine::Sprite* brokenGlass = nullptr;
    engine::Sprite* glassTarget[kGlassPieces + 1] = {};
    engine::Sprite* glassPiece[kGlassPieces + 1] = {};
    engine::Sprite* glassPieceShadow[kGlassPieces + 1] = {};
    engine::Vec2 glassSlotPos[3];
    // The piece being dragged, 1..6; 0 = none.
    int selectedPiece = 0;
    engine::Vec2 selectedPieceStart;
    // Pieces placed plus one, 1..7.
    int placedCount = 1;
    int pumpSecondStage = 0;
    engine::Sprite* hintBoard = nullptr;
    engine::Sprite* glueBottle = nullptr;
    engine::Sprite* glueMark = nullptr;
    // The stage finished last, 0..5; set, not raised, by each stage.
    int stagesDone = 0;
    int uniqDraw = 0;
    // The order in which the six pieces enter the two tray slots.
    int uniq[kGlassPieces + 1] = {};
    engine::Vec2 popupTouchPoint;
    engine::Layer* photoPopupLayer = nullptr;
    engine::Sprite* cameraButton = nullptr;
    engine::Sprite* photoSaveButton = nullptr;
    engine::Sprite* photoBackdrop = nullptr;
    engine::Sprite* photoFrame = nullptr;
    engine::Sprite* photoHolder = nullptr;
    engine::Sprite* photoCloseButton = nullptr;
    engine::Sprite* progressBack = nullptr;
    engine::ProgressTimer* progressBar = nullptr;
    engine::Layer* checkListLayer = nullptr;
    engine::Sprite* checkListBackdrop = nullptr;
    engine::Sprite* checkListBoard = nullptr;
    engine::Sprite* checkListButton = nullptr;
    engine::Sprite* checkListCloseButton = nullptr;
    engine::Sprite* checkListIcon[kStages + 1] = {};
    engine::Sprite* checkBack[kStages + 1] = {};
    bool promptPlayed[kTools + 1] = {};
    bool glassInstructionPlayed = false;
    unsigned toolEffectId = 0;
    unsigned glassPromptEffectId = 0;
    engine::Layer* storyLayer = nullptr;
    engine::Sprite* storyPicture = nullptr;
    engine::Sprite* storyTag = nullptr;
    engine::Label* storyCaption = nullptr;
    engine::Sprite* nextButton = nullptr;
    // Armed once by EnabledKeyBack; later calls add nothing.
    engine::EventListenerKeyboard* keyListener = nullptr;

private:
    // Building (Phase2_TruckCleaning.cpp).
    void buildPanel();
    void buildTruck();
    void buildGlassPopup();
    void buildPhotoPopup();
    void buildProgressBar();
    void buildCornerButtons();
    void dealGlassOrder();
    // Pieces uniq[1] and uniq[2] and their shadows into the two tray slots.
    void offerFirstPieces();
    void redrawGlassEntry(int j);

    // Touch-down rows (Phase2_TruckCleaningTouch.cpp).
    void skipStory();
    void openCheckList();
    void closeCheckList();
    void tapMenu();
    void tapNext();
    void chooseTool(int k);
    void carryTool(int k, engine::Touch* touch);
    void rubWax();
    void wipeWindshield(engine::Touch* touch);
    void putToolBack(int k);

    // Glass, mirror, pump, photo (Phase2_TruckCleaningGlass.cpp).
    void openGlassPopup();
    void pickGlassPiece(const engine::Vec2& inPopup);
    void dragGlassPiece();
    void placeGlassPiece(int k);
    void dropGlassPiece();
    void tapGlassClose();
    void carryMirror();
    void carryPumpFirstStage();
    void pickPumpSecondStage();
    void carryPumpSecondStage();
    void releasePumpSecondStage();
    void tapCamera();
    void tapPhotoSave();
    void tapPhotoClose();

    // Shared steps.
    void shrinkHintBoard();
    // The hint hand runs `slide` after `delay`.
    void slideHint(float delay, const cleaning_layout::HintSlide& slide);
    void showHintBoard(int tool);
    void setButtonsShown(bool shown);
    void burst(bool phaseComplete, const engine::Vec2& at, float delay);
    void closePopupAfterPause(engine::Node* popup, bool withSound);
    void greyCheckListIcons(float seconds);
    bool isOpen(const engine::Layer* popup) const;
    // Makes the scene usable again after a scene change that could not happen.
    void stayInScene(const char* reason);
};

// This scene's particle layer and hint hand; they point into the running
// cleaning scene and are cleared when it is destroyed.
extern ParticleSetup* p2_prtcl;
extern HintAnimation* hint;
