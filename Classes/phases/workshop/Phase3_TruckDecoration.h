#pragma once

#include <string>

#include "engine/input/EventListener.h"
#include "engine/scene/Scene.h"

namespace engine {
class Label;
class RenderTexture;
class Sprite;
class Touch;
}  // namespace engine

class HintAnimation;
class ParticleSetup;

// Phase 3: the player decorates the ice-cream truck from five categories
// (1 sign board, 2 top, 3 body colour, 4 tyres, 5 design). Four of them fly
// a picked part onto the truck; the body colour is painted with a brush.
// Leaving by the menu or Next saves the decorated truck as a transparent
// window-size picture for the final scene.
//
// Arrays are indexed from 1 (slot 0 unused) as the categories, tools, parts
// and dots are numbered.
class Phase3_TruckDecoration : public engine::Layer {
public:
    static constexpr int kCategories = 5;
    static constexpr int kToolsPerCategory = 10;
    static constexpr int kParts = 6;  // 1..5 by category, 6 the back tyre
    static constexpr int kDots = 143;
    static constexpr int kPaintArmed = 13;
    static constexpr int kDotOpen = 255;
    static constexpr int kDotCovered = 254;
    static constexpr int kArrowLit = 255;
    static constexpr int kArrowDim = 150;
    static constexpr float kEraserStampScale = 5.0f;

    static engine::Scene* createScene();
    static Phase3_TruckDecoration* create();

    ~Phase3_TruckDecoration() override;
    void update(float dt) override;
    bool init() override;
    virtual void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event* event);
    virtual bool onTouchesBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchesMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchesEnded(engine::Touch* touch, engine::Event* event);

    // Frame and exits.
    void Touch_Disable();
    void Touch_Enable();
    void SettouchEnableWithDuration(float seconds);
    void viewReplace();
    void NextRedirect();
    void EnabledKeyBack();

    // Story card, checklist, photo and the saved truck.
    void CreateStory();
    void Entry_Sound();
    void CreateCheckList();
    void DocheckList();
    void CameraClickAppreciation();
    // Writes "Image_Save_C.png" (the truck alone on a transparent ground);
    // true when the file was written.
    bool captureIMage();

    // Layout.
    void CreateAll();

    // Category panel and part change.
    void ShowSubPanel();
    void NextPreviousManageMethod();
    void Start_Vocal();
    // Applies item `item` of `category`, both bound when the flight started.
    void ChangeThing(int category, int item);
    void Appreciation();

    // Frame nodes.
    engine::Sprite* background = nullptr;
    engine::Sprite* checklistButton = nullptr;
    engine::Sprite* cameraButton = nullptr;
    engine::Layer* photoPopupLayer = nullptr;
    engine::Sprite* photoBackdrop = nullptr;
    engine::Sprite* photoFrame = nullptr;
    engine::Sprite* photoHolder = nullptr;
    engine::Sprite* photoCloseButton = nullptr;
    engine::Sprite* saveButton = nullptr;
    engine::Sprite* menuButton = nullptr;
    engine::Sprite* nextButton = nullptr;

    // Story card (built at 0.3 s; null before) and checklist popup.
    engine::Layer* storyLayer = nullptr;
    engine::Sprite* storyPicture = nullptr;
    engine::Sprite* storyTag = nullptr;
    // Also carries the praise cool-down as its running action.
    engine::Label* storyCaption = nullptr;
    unsigned storyVoiceId = 0;
    engine::Layer* checkListLayer = nullptr;
    engine::Sprite* checkBackdrop = nullptr;
    engine::Sprite* checkBoard = nullptr;
    engine::Sprite* checkBack[kCategories + 1] = {};
    engine::Sprite* checkIcon[kCategories + 1] = {};
    engine::Sprite* checkCloseButton = nullptr;
    engine::Vec2 popupTouchPoint;

    // Category panel.
    engine::Layer* mainPanelLayer = nullptr;
    engine::Sprite* mainPanelBackground = nullptr;
    engine::Vec2 mainPanelPos[kCategories + 1];
    engine::Sprite* mainPanelItem[kCategories + 1] = {};
    engine::Layer* subPanelLayer = nullptr;
    engine::Sprite* subPanelBackground = nullptr;
    engine::Sprite* prevPageArrow = nullptr;
    engine::Sprite* nextPageArrow = nullptr;
    engine::Sprite* subPanelCloseButton = nullptr;
    engine::Vec2 toolPos[kCategories + 1][kToolsPerCategory + 1];
    engine::Sprite* toolSprite[kCategories + 1][kToolsPerCategory + 1] = {};

    // Truck.
    engine::Vec2 partPos[kParts + 1];
    engine::Sprite* truckShadow = nullptr;
    engine::Sprite* truckBackPart = nullptr;
    engine::Sprite* truckUpPart = nullptr;
    engine::Sprite* truckPart[kParts + 1] = {};
    engine::Sprite* flyingItemSprite[kParts + 1] = {};

    // Painting kit.
    engine::Sprite* bigBrush = nullptr;
    engine::Sprite* coverageDot[kDots + 1] = {};
    engine::Sprite* colourTub = nullptr;
    engine::Sprite* paintBrush = nullptr;
    engine::Sprite* eraserSprite = nullptr;
    engine::RenderTexture* paintOverlay = nullptr;

    // Panel state.
    int currentCategory = 0;
    int currentPage = 0;
    int pageFirstTool = 0;
    int pageLastTool = 0;
    int selectedItem = 0;
    bool promptPlayed[kCategories + 1] = {};
    int categoryDone[kCategories + 1] = {};
    int categoriesDone = 0;

    // The touch in the scene layer's space.
    engine::Vec2 touchPoint;

    // Painting state.
    int paintState = 0;
    bool strokePainted = false;
    int paintedDotCount = 0;

    // The design point of coverage dot k (1..143).
    static engine::Vec2 coverageDotPoint(int k);

private:
    // The picture that item `item` gives truck part `part` (1..5 by category,
    // 6 the back tyre, whose name carries the tyre number twice).
    static std::string partPicture(int part, int item);
    // Nodes the camera shot and the saved truck draw, in their drawing order.
    void visitTruckPictures();
    bool storyShown() const;
    void slideStoryOut();
    void closeChecklist(bool withSound);
    void closePhotoPopup();
    // Leaves for `next` through the round fade, or stays, saying that `what`
    // could not be built, when it is null.
    void leaveOrStay(engine::Scene* next, const char* what);
    void stayInScene(const char* reason);
    void saveTruckForFinalScene();

    // Routing steps of onTouchesBegan.
    void storyTagStep();
    void photoSaveStep();
    void photoCloseStep();
    void cameraAndChecklistStep(const engine::Vec2& inChecklist);
    void cameraShot();
    void subPanelButtonsStep();
    void toolStep();
    void pickTool(int tool);
    void startFlight(int part, const std::string& picture, int category, int item);
    void mainPanelStep();
    void menuAndNextStep();

    // Category done (flown or painted); the fifth completes the phase.
    void markCategoryDone(int category);
    void completePhase();

    // Painting.
    void resetCoverage();
    void armPainting();
    void paintStroke(engine::Touch* touch);
    void testCoverage();
    void completePainting();
    void releasePainting();
    void putBrushBack();

    engine::EventListenerKeyboard* keyListener_ = nullptr;
};

// The scene's particle layers (slots 1..3: parts and painting, back tyre,
// phase completion; 0 and 4 unused) and its hint hand; they point into the
// running decoration scene and are cleared when it goes.
extern ParticleSetup* P3_prtcl[5];
extern HintAnimation* Hint;
