#include "phases/workshop/Phase2_TruckCleaning.h"

#include <array>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/platform/Random.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "engine/sched/Director.h"
#include "frame/Globals.h"
#include "host/GoogleAnalytics.h"
#include "host/demoClass.h"
#include "kit/HintAnimation.h"
#include "kit/KitCreate.h"
#include "kit/ParticleSetup.h"
#include "kit/SceneKit.h"
#include "kit/SpriteKit.h"
#include "phases/workshop/Phase2_TruckCleaningLayout.h"
#include "phases/workshop/WorkshopKit.h"

using namespace engine;
using namespace cleaning_layout;

ParticleSetup* p2_prtcl = nullptr;
HintAnimation* hint = nullptr;

Scene* Phase2_TruckCleaning::createScene() {
    return sceneHolding(Phase2_TruckCleaning::create(), "Phase2_TruckCleaning: the truck cleaning");
}

Phase2_TruckCleaning* Phase2_TruckCleaning::create() { return createInitialised<Phase2_TruckCleaning>(); }

Phase2_TruckCleaning::~Phase2_TruckCleaning() {
    // The globals may already hold a newer scene's nodes by the time this one is destroyed, so
    // only pointers to this scene's own children are cleared.
    if (p2_prtcl && p2_prtcl->getParent() == this) p2_prtcl = nullptr;
    if (hint && hint->getParent() == this) hint = nullptr;
}

void Phase2_TruckCleaning::update(float dt) { (void)dt; }

bool Phase2_TruckCleaning::init() {
    if (!Layer::init()) return false;
    GoogleAnalytics::sendScreen("KOVRA_Phase2_truckCleaning");
    demoClass::VESKPromotion_ShowHomeScreenPopup(false);
    demoClass::VESKPromotion_HideMoreButton();

    p2_prtcl = ParticleSetup::create();
    if (p2_prtcl) addChild(p2_prtcl, 100);
    hint = HintAnimation::create();
    if (hint) addChild(hint, 101);

    dustCount = 0;
    placedCount = 1;
    // Must come before Create_All, whose glass popup shows the pieces named by the first two
    // entries of uniq.
    dealGlassOrder();

    Create_All();
    CreateCheckList();
    buildPhotoPopup();
    buildProgressBar();
    CreateStory();
    buildCornerButtons();

    scheduleOnce(&Phase2_TruckCleaning::EnabledKeyBack, 3.0f);
    listenForTouches(this);
    return true;
}

// Each draw is 1 to 6 and may repeat; random_array_check then redraws until the entries differ.
// That can end only while kGlassPieces is at most 6, the number of values to draw from.
void Phase2_TruckCleaning::dealGlassOrder() {
    for (int i = 1; i <= kGlassPieces; ++i) uniq[i] = static_cast<int>(arc4random() % 6 + 1);
    random_array_check();
    for (int i = 1; i <= kGlassPieces; ++i) log("uniq[%d]=>%d", i, uniq[i]);
}

// The check restarts from the first pair after every redraw, and only the
// later entry of a repeated pair is drawn again; a loop gives the same draws
// as a check that calls itself through each redraw, without its depth.
void Phase2_TruckCleaning::random_array_check() {
    for (;;) {
        int repeated = 0;
        // Setting repeated ends both loops. If entries 1 and 2 both hold 4, entry 2 is redrawn;
        // drawing 4 again just brings another round, and drawing 3 lets the search move on to
        // later pairs.
        for (int i = 1; i <= kGlassPieces && !repeated; ++i)
            for (int j = i + 1; j <= kGlassPieces && !repeated; ++j)
                if (uniq[i] == uniq[j]) repeated = j;
        if (!repeated) return;
        redrawGlassEntry(repeated);
    }
}

// Forces a new draw for one entry and then restores the rule that no two are equal. An index out
// of range changes nothing by itself, but the check still runs.
void Phase2_TruckCleaning::random_array_set(int j) {
    redrawGlassEntry(j);
    random_array_check();
}

void Phase2_TruckCleaning::redrawGlassEntry(int j) {
    if (j < 1 || j > kGlassPieces) {
        logWarning("Phase2_TruckCleaning: no glass entry %d to draw again", j);
        return;
    }
    uniqDraw = static_cast<int>(arc4random() % 6 + 1);
    uniq[j] = uniqDraw;
}

void Phase2_TruckCleaning::Create_All() {
    buildPanel();
    buildTruck();

    const float mean = (ScreenScaleX() + ScreenScaleY()) / 2.f;
    // The dirt is wiped by the overlay's own alpha: the eraser's pixels are
    // never read.
    eraser = workshop::addSpinningEraser(this, "White_Dot.png", kEraserParked, -500, 1.5f * mean,
                                         {BlendFunc::ZERO, BlendFunc::ONE_MINUS_DST_ALPHA});

    dirtOverlay = workshop::windowTexture();
    if (dirtOverlay) {
        dirtOverlay->clear(0.f, 0.f, 0.f, 0.f);
        dirtOverlay->setPosition(design(kWindowCentre));
        carLayer->addChild(dirtOverlay, 5);
    } else {
        logWarning(
            "Phase2_TruckCleaning: the windshield overlay could not be made; the dirt stays until the towel "
            "has wiped every dot");
    }

    toolTipDot = createSprite(this, "White_Dot.png", design(kToolPanelPos), -500);
    toolTipDot->setScale(4.f);

    const Vec2 y = yVariantScale();
    cameraButton = createSprite(this, "common_Camera_-button.png", design(kCameraPos));
    cameraButton->setScale(y.x, y.y);
    checkListButton = createSprite(this, "P2_Checklistsmallbutton.png", design(kCheckListButtonPos));
    checkListButton->setScale(y.x, y.y);

    buildGlassPopup();
}

void Phase2_TruckCleaning::buildPanel() {
    backgroundSprite = createSprite(this, "p2_i pad.png", design(kWindowCentre));
    toolPanel = createSprite(this, "common_panel.png", design(kToolPanelPos));
    hintBoard = createSprite(this, "P2_Hint1.png", design(kHintBoardPos), 100);
    // The anchor at the middle of the lower edge makes the board grow upward from its position
    // when it is scaled up from 0.
    hintBoard->setAnchorPoint({0.5f, 0.f});
    hintBoard->setScale(0.f);
    toolPanel->setRotation(270.f);

    for (int t = 1; t <= kTools; ++t) toolHomePos[t] = design(kToolHome[t]);
    const Vec2 y = yVariantScale();
    for (int t = 1; t <= kTools; ++t) {
        const std::string n = std::to_string(t);
        panelTool[t] = createSprite(this, "P2_PanelTool" + n + ".png", Vec2::ZERO);
        panelTool[t]->setPosition(toolHomePos[t]);
        panelTool[t]->setScale(y.x, y.y);
        // A child is placed in its parent's own coordinates, so half the content size centres the
        // shadow on the tool, and z -1 draws it behind. The shadow then follows the tool wherever
        // it is moved or scaled.
        const Size own = panelTool[t]->getContentSize();
        panelToolShadow[t] = createSprite(panelTool[t], "P2_PanelToolShadow" + n + ".png",
                                          {own.width / 2.f, own.height / 2.f}, -1);
        useTool[t] = createSprite(this, "P2_Usetool" + n + ".png", Vec2::ZERO, 50);
        useTool[t]->setPosition(toolHomePos[t]);
        useTool[t]->setScale(y.x, y.y);
        useTool[t]->setVisible(false);
        if (t >= 2) panelTool[t]->setOpacity(kLocked);
    }
}

void Phase2_TruckCleaning::buildTruck() {
    carLayer = Layer::create();
    addChild(carLayer);
    carShadow = createSprite(carLayer, "p2_car-shadow.png", design({399, 280}));
    truckBackPart = createSprite(carLayer, "P3_truckBackPart11.png", design({422, 483}));
    frontTyre = createSprite(carLayer, "P2_FrontTyre1.png", design({413, 297}));
    carBody = createSprite(carLayer, "p2_CarBody.png", design({440, 479}));
    backTyre = createSprite(carLayer, "P2_BackTyre1.png", design({664, 320}));
    sideGlass = createSprite(carLayer, "p2_SideGlass1.png", design({442, 507}));
    mirror = createSprite(carLayer, "P2_Mirror1.png", design({401, 490}));

    const Vec2 y = yVariantScale();
    for (int j = 1; j <= kDustSpots; ++j) {
        dustSpot[j] = createSprite(carLayer, "P2_Dust" + std::to_string(j) + ".png", Vec2::ZERO);
        if (kDust[j].small)
            dustSpot[j]->setScale(0.2f * ScreenScaleX(), 0.2f * ScreenScaleY());
        else
            dustSpot[j]->setScale(1.f);
        dustMarker[j] = createSprite(carLayer, "p2_DustIndication.png", Vec2::ZERO);
        dustMarker[j]->setScale(y.x, y.y);
        // The effect starts while the marker is being built, so showing the marker later takes
        // only the visible flag.
        ScaleInOutEffect(dustMarker[j]);
        dustMarker[j]->setVisible(false);
    }
    for (int j = 1; j <= kDustSpots; ++j) {
        if (kDust[j].flipped) dustSpot[j]->setFlippedX(true);
        dustSpot[j]->setPosition(design(kDust[j].position));
    }
    for (int j = 1; j <= kDustSpots; ++j) dustMarker[j]->setPosition(dustSpot[j]->getPosition());

    dirtyGlass = createSprite(carLayer, "p2_dust_On_glass.png", design({244, 505}));
    for (int k = 1; k <= kCoverageDots; ++k) {
        // At z -500 the dots lie behind the truck's artwork, so they mark places without being
        // seen.
        coverageDot[k] = createSprite(carLayer, "White_Dot.png", Vec2::ZERO, -500);
        coverageDot[k]->setScale(0.5f);
        coverageDot[k]->setPosition(design(kCoverageDot[k]));
    }

    gauge = createSprite(carLayer, "P2_blow-mitar-1.png", design({206, 449}), 50);
    gauge->setScale(y.x, y.y);
    // The needle's position is in the gauge's own picture, not in design units, so it stays on the
    // dial at any gauge scale, and hiding the gauge hides it too.
    gaugeNeedle = createSprite(gauge, "P2_Petrolarrow.png", {130, 127}, 50);
    gaugeNeedle->setRotation(kNeedleRest);
    gaugeNeedle->setAnchorPoint({1.f, 0.f});
    gaugeNeedle->setFlippedX(true);
    gauge->setVisible(false);
}

void Phase2_TruckCleaning::buildGlassPopup() {
    glassPopupLayer = Layer::create();
    addChild(glassPopupLayer, 1);
    glassPopupLayer->setScale(0.f);

    glassBackdrop = createSprite(glassPopupLayer, "Complete_PopupBg1.png", design(kWindowCentre));
    glassBackdrop->setOpacity(170);
    glassBoard = createSprite(glassPopupLayer, "P2_Glasspopup.png", design({374, 674}));
    glassCloseButton = createSprite(glassPopupLayer, "common_close-button.png", design({689, 908}));
    glassTray = createSprite(glassPopupLayer, "P2_Glasspanel.png", design({381, 209}));
    brokenGlass = createSprite(glassPopupLayer, "p2_PopUpglassbroken.png", design(kBrokenGlassPos));
    for (int l = 1; l <= kGlassPieces; ++l) {
        glassTarget[l] = createSprite(glassPopupLayer, "P2_GlassBroken" + std::to_string(l) + ".png",
                                      design(kBrokenGlassPos));
        glassTarget[l]->setOpacity(0);
        glassTarget[l]->setPosition(design(kGlassTarget[l]));
    }
    for (int s = 1; s <= 2; ++s) glassSlotPos[s] = design(kGlassSlot[s]);

    const Vec2 y = yVariantScale();
    // Shadows are added before the pieces at the same z, so each piece is drawn over its own
    // shadow. All start at opacity 0; offerFirstPieces then reveals two.
    for (int m = 1; m <= kGlassPieces; ++m) {
        const std::string n = std::to_string(m);
        glassPieceShadow[m] =
            createSprite(glassPopupLayer, "P2_PanelGlassShadow" + n + ".png", Vec2::ZERO, 5);
        glassPieceShadow[m]->setScale(y.x, y.y);
        glassPieceShadow[m]->setOpacity(0);
        glassPiece[m] = createSprite(glassPopupLayer, "P2_PanelGlass" + n + ".png", Vec2::ZERO, 5);
        glassPiece[m]->setScale(y.x, y.y);
        glassPiece[m]->setOpacity(0);
    }
    // Needs glassSlotPos filled and the pieces and shadows created already.
    offerFirstPieces();
    glueBottle = createSprite(glassPopupLayer, "P2_GlueBottle.png", Vec2::ZERO, 50);
    glueBottle->setVisible(false);
    glueMark = createSprite(glassPopupLayer, "P2_glue.png", design({373, 651}), 50);
    glueMark->setVisible(false);
    glassBackdrop->setScaleY(1.2f * ScreenScaleY());
}

void Phase2_TruckCleaning::offerFirstPieces() {
    for (int s = 1; s <= 2; ++s) {
        const int m = uniq[s];
        // Draws run from 1 to 6 whatever kGlassPieces is, so a value with no piece behind it is
        // skipped and its slot stays empty.
        if (m < 1 || m > kGlassPieces) continue;
        for (Sprite* p : {glassPiece[m], glassPieceShadow[m]}) {
            p->setPosition(glassSlotPos[s]);
            p->setOpacity(255);
        }
    }
}

void Phase2_TruckCleaning::buildPhotoPopup() {
    photoPopupLayer = Layer::create();
    // A z of 102 puts the popup above the particles at 100 and the hint at 101.
    addChild(photoPopupLayer, 102);
    photoPopupLayer->setScale(0.f);
    photoBackdrop = createSprite(photoPopupLayer, "Complete_PopupBg.png", design(kWindowCentre), 1);
    photoFrame = createSprite(photoPopupLayer, "common_cameraframe.png", design(kWindowCentre), 2);
    photoHolder = createSprite(photoPopupLayer, "common_cameraframe.png", design(kWindowCentre), 1);
    // The holder uses the same picture as the frame but smaller and one z lower, so it sits inside
    // and behind it.
    photoHolder->setScale(0.8f * ScreenScaleX(), 0.84f * ScreenScaleY());
    photoCloseButton = createSprite(photoPopupLayer, "common_close-button.png", design({710, 870}), 2);
    photoCloseButton->setScale(0.7f * ScreenScaleX(), 0.7f * ScreenScaleY() * BTN_ScaleY);
    photoSaveButton = createSprite(photoPopupLayer, "common_imagesavebtn.png", design({600, 110}), 2);
    const Vec2 y = yVariantScale();
    photoSaveButton->setScale(y.x, y.y);
}

void Phase2_TruckCleaning::buildProgressBar() {
    progressBack = createSprite(this, "phase2_progressBack.png", design({464, 954}), 100);
    progressBack->setVisible(false);
    progressBar = ProgressTimer::create(Sprite::create("phase2_progress.png"));
    progressBar->setType(ProgressTimer::Type::BAR);
    // A midpoint at the left edge and a change rate in x only make the bar grow from left to right
    // at full height: 50 percent shows the left half.
    progressBar->setMidpoint({0.f, 0.f});
    progressBar->setBarChangeRate({1.f, 0.f});
    progressBar->setPercentage(0.f);
    progressBar->setPosition(design({465, 955}));
    addChild(progressBar, 100);
    progressBar->setVisible(false);
}

void Phase2_TruckCleaning::buildCornerButtons() {
    const Vec2 x = xVariantScale();
    menuButton = createSprite(this, "menu.png", design({70, 950}));
    menuButton->setScale(x.x, x.y);
    nextButton = createSprite(this, "nextBtn.png", design({701, 950}), 100);
    nextButton->setScale(x.x, x.y);
    ScaleInOutEffect1(nextButton);
    nextButton->setVisible(false);
}

void Phase2_TruckCleaning::CarsetAnchorPoint() { carLayer->setAnchorPoint({0.5f, 0.5f}); }

void Phase2_TruckCleaning::Touch_Enable() { setInputGate(true); }
void Phase2_TruckCleaning::Touch_Disable() { setInputGate(false); }
