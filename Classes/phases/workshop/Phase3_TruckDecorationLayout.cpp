// The decoration scene's panels, truck and painting kit: built once, before
// the scene shows; later steps only change their scale, opacity, picture or
// position.

#include <array>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "frame/Globals.h"
#include "kit/SpriteKit.h"
#include "kit/SceneKit.h"
#include "phases/workshop/Phase3_TruckDecoration.h"
#include "phases/workshop/WorkshopKit.h"

using namespace engine;

namespace {

using P3 = Phase3_TruckDecoration;

// Entry 0 is an empty filler, so category c reads entry c directly. The values are layout
// coordinates and must pass through design() before a sprite uses them, as CreateAll does.
constexpr std::array<Vec2, P3::kCategories + 1> kMainPanelPos = {
    {{}, {169, 94}, {287, 83}, {406, 92}, {522, 91}, {609, 88}}};

// Tool k of category c sits in its page's slot; each category repeats one row
// of slots page by page.
constexpr Vec2 kToolPos[P3::kCategories + 1][P3::kToolsPerCategory + 1] = {
    {},
    {{},
     {214, 97},
     {388, 97},
     {567, 97},
     {214, 97},
     {388, 97},
     {567, 97},
     {214, 97},
     {388, 97},
     {567, 97},
     {214, 97}},
    {{},
     {170, 90},
     {284, 105},
     {403, 102},
     {514, 99},
     {618, 99},
     {167, 105},
     {282, 98},
     {393, 103},
     {506, 106},
     {601, 105}},
    {{},
     {180, 97},
     {318, 97},
     {460, 97},
     {604, 97},
     {180, 97},
     {318, 97},
     {460, 97},
     {604, 97},
     {180, 97},
     {318, 97}},
    {{},
     {177, 98},
     {283, 98},
     {396, 99},
     {501, 100},
     {608, 98},
     {177, 98},
     {283, 98},
     {396, 99},
     {501, 100},
     {608, 98}},
    {{},
     {194, 91},
     {322, 91},
     {461, 91},
     {580, 89},
     {194, 91},
     {322, 91},
     {461, 91},
     {580, 89},
     {194, 91},
     {322, 87}},
};

// 1 sign board, 2 top, 3 body, 4 front tyre, 5 design, 6 back tyre.
constexpr std::array<Vec2, P3::kParts + 1> kPartPos = {
    {{}, {554, 751}, {444, 813}, {389, 518}, {383, 334}, {526, 366}, {637, 358}}};

// The coverage dots over the body picture, by dot number. Given with the
// layout: 1-7, 50, 51-54, 62-67, 68-72, 128-130 and 141-143. The other 114
// are authored to fill their runs: 8-27 carry on the zig-zag of 1-7 (rows at
// y 472 and 440, 20 apart in x up to 576); 28-38 and 39-49 are rows at y 405
// and 300 from x 62 to 572; 55-61 spread over the front end; 73-84 carry on
// the row of 68-72 at y 616, and 85-102, 103-116 and 117-127 are rows at
// y 652, 690 and 728 across the upper band; 131-140 fill the gaps between the
// lower rows. Every dot keeps within its run's bounds, and rows lie less than
// one stamp apart, so back-and-forth strokes over the body reach them all.
constexpr std::array<Vec2, P3::kDots + 1> kCoverageDots = {{
    {},         {57, 450},  {85, 475},  {120, 474}, {99, 443},  {157, 471}, {137, 441},  // 1-6
    {176, 437}, {196, 472}, {216, 440}, {236, 472}, {256, 440}, {276, 472},              // 7-12
    {296, 440}, {316, 472}, {336, 440}, {356, 472}, {376, 440}, {396, 472},              // 13-18
    {416, 440}, {436, 472}, {456, 440}, {476, 472}, {496, 440}, {516, 472},              // 19-24
    {536, 440}, {556, 472}, {576, 440}, {62, 405},  {113, 405}, {164, 405},              // 25-30
    {215, 405}, {266, 405}, {317, 405}, {368, 405}, {419, 405}, {470, 405},              // 31-36
    {521, 405}, {572, 405}, {62, 300},  {113, 300}, {164, 300}, {215, 300},              // 37-42
    {266, 300}, {317, 300}, {368, 300}, {419, 300}, {470, 300}, {521, 300},              // 43-48
    {572, 300}, {328, 515}, {540, 411}, {578, 415}, {501, 419}, {592, 389},              // 49-54
    {620, 425}, {648, 410}, {676, 395}, {704, 380}, {712, 430}, {630, 365},              // 55-60
    {690, 359}, {329, 546}, {331, 576}, {353, 600}, {372, 618}, {399, 623},              // 61-66
    {430, 624}, {140, 616}, {173, 617}, {204, 620}, {233, 616}, {264, 614},              // 67-72
    {295, 616}, {326, 616}, {357, 616}, {388, 616}, {419, 616}, {450, 616},              // 73-78
    {481, 616}, {512, 616}, {543, 616}, {574, 616}, {605, 616}, {636, 616},              // 79-84
    {140, 652}, {170, 652}, {200, 652}, {230, 652}, {260, 652}, {290, 652},              // 85-90
    {320, 652}, {350, 652}, {380, 652}, {410, 652}, {440, 652}, {470, 652},              // 91-96
    {500, 652}, {530, 652}, {560, 652}, {590, 652}, {620, 652}, {650, 652},              // 97-102
    {150, 690}, {189, 690}, {228, 690}, {267, 690}, {306, 690}, {345, 690},              // 103-108
    {384, 690}, {423, 690}, {462, 690}, {501, 690}, {540, 690}, {579, 690},              // 109-114
    {618, 690}, {657, 690}, {160, 728}, {210, 728}, {260, 728}, {310, 728},              // 115-120
    {360, 728}, {410, 728}, {460, 728}, {510, 728}, {560, 728}, {610, 728},              // 121-126
    {660, 728}, {213, 326}, {48, 377},  {79, 445},  {262, 352}, {312, 340},              // 127-132
    {362, 352}, {412, 340}, {462, 352}, {512, 340}, {562, 352}, {150, 360},              // 133-138
    {250, 380}, {450, 380}, {50, 343},  {109, 329}, {174, 319},                          // 139-143
}};

// Far outside the scene, so the eraser is never seen at its resting place. Strokes bring it to the
// finger's path when they stamp it.
constexpr Vec2 kEraserPark{-100000.f, 100000.f};

}  // namespace

// Gives the dot's raw layout point, without design(), so a caller that compares it with sprite
// positions has to convert it first. Dots count from 1: 0, negative numbers and numbers above
// kDots give the zero vector instead of reading outside the table.
Vec2 Phase3_TruckDecoration::coverageDotPoint(int k) {
    if (k < 1 || k > kDots) return {};
    return kCoverageDots[k];
}

void Phase3_TruckDecoration::CreateAll() {
    const Vec2 rest = yVariantScale();

    mainPanelLayer = Layer::create();
    addChild(mainPanelLayer, 0);
    mainPanelBackground = createSprite(mainPanelLayer, "common_panel.png", design({389, 101}));
    mainPanelBackground->setRotation(270.f);
    for (int c = 1; c <= kCategories; ++c) mainPanelPos[c] = design(kMainPanelPos[c]);
    for (int c = 1; c <= kCategories; ++c) {
        mainPanelItem[c] =
            createSprite(mainPanelLayer, "p2_Mainpanelitem" + std::to_string(c) + ".png", mainPanelPos[c]);
        mainPanelItem[c]->setScale(rest.x, rest.y);
    }

    subPanelLayer = Layer::create();
    addChild(subPanelLayer, 5);
    subPanelLayer->setPosition(0.f, -500.f);
    subPanelBackground = createSprite(subPanelLayer, "common_panel.png", design({389, 101}));
    subPanelBackground->setRotation(270.f);
    prevPageArrow = createSprite(subPanelLayer, "common_panel_up-button.png", design({69, 99}));
    prevPageArrow->setRotation(270.f);
    nextPageArrow = createSprite(subPanelLayer, "common_panel_down-button.png", design({715, 99}));
    nextPageArrow->setRotation(268.f);
    subPanelCloseButton = createSprite(subPanelLayer, "common_panel_right-button.png", design({668, 201}));
    for (Sprite* button : {prevPageArrow, nextPageArrow, subPanelCloseButton})
        button->setScale(rest.x, rest.y);
    for (int c = 1; c <= kCategories; ++c)
        for (int k = 1; k <= kToolsPerCategory; ++k) toolPos[c][k] = design(kToolPos[c][k]);
    for (int c = 1; c <= kCategories; ++c)
        for (int k = 1; k <= kToolsPerCategory; ++k) {
            toolSprite[c][k] =
                createSprite(subPanelLayer, "Panel" + std::to_string(c) + "Tool" + std::to_string(k) + ".png",
                             toolPos[c][k]);
            toolSprite[c][k]->setScale(0.f, 0.f);
        }

    for (int p = 1; p <= kParts; ++p) partPos[p] = design(kPartPos[p]);
    truckShadow = Sprite::create("p2_car-shadow.png");
    truckShadow->setPosition(design({363, 307}));
    truckShadow->setScale(ScreenScaleX(), ScreenScaleY());
    addChild(truckShadow, 0);
    truckBackPart = createSprite(this, "P3_truckBackPart11.png", design({389, 516}), 1);
    truckPart[4] = createSprite(this, "P3_FrontTyreDefault.png", partPos[4], 1);
    truckPart[6] = createSprite(this, "P3_BackTyreDefault.png", partPos[6], 1);
    truckPart[3] = createSprite(this, "P3_Panel3UseTool10.png", partPos[3], 1);
    truckPart[2] = createSprite(this, "P3_Panel2UseTool1.png", partPos[2], 3);
    truckPart[1] = createSprite(this, "P3_Panel1UseTool1.png", partPos[1], 3);
    truckPart[5] = createSprite(this, "P3_Panel5UseTool1.png", partPos[5], 3);
    truckUpPart = createSprite(this, "P3_truckup-part.png", design({388, 509}), 4);
    for (int p : {2, 1, 5}) truckPart[p]->setVisible(false);

    const std::pair<int, const char*> flights[] = {
        {4, "P3_FrontTyreDefault.png"}, {6, "P3_BackTyreDefault.png"}, {3, "P3_Panel3UseTool10.png"},
        {1, "P3_Panel1UseTool1.png"},   {2, "P3_Panel2UseTool1.png"},  {5, "P3_Panel5UseTool1.png"}};
    for (const auto& [p, picture] : flights)
        flyingItemSprite[p] = createSprite(this, picture, partPos[p], 20);
    for (int p = 1; p <= kParts; ++p) flyingItemSprite[p]->setVisible(false);

    bigBrush = createSprite(this, "P3_Movebig-brush.png", design({699, 243}), 20);
    bigBrush->setVisible(false);
    for (int k = 1; k <= kDots; ++k) coverageDot[k] = createSprite(this, "White_Dot.png", Vec2::ZERO, -200);
    for (int k = 1; k <= kDots; ++k) coverageDot[k]->setPosition(design(kCoverageDots[k]));
    colourTub = createSprite(this, "p3_colortub.png", design({690, 252}), 4);
    paintBrush = createSprite(this, "P3_brush.png", design({720, 263}), 4);

    // The old look is wiped where the eraser's own pixels are opaque.
    eraserSprite = workshop::addSpinningEraser(this, "fire.png", kEraserPark, -200,
                                               (ScreenScaleX() + ScreenScaleY()) / 2.f,
                                               {BlendFunc::ZERO, BlendFunc::ONE_MINUS_SRC_ALPHA});

    paintOverlay = workshop::windowTexture();
    if (!paintOverlay) {
        logWarning("Phase3_TruckDecoration: no paint overlay; the body shows its picture unpainted");
        return;
    }
    addChild(paintOverlay, 2);
    // The body's look goes into the overlay in the scene's first frame rather
    // than here, where drawing it would wait for the body picture's decode
    // while the scene is built; no one sees or paints the overlay before then.
    scheduleOnce(
        [this](float) {
            paintOverlay->begin();
            truckPart[3]->visit();
            paintOverlay->end();
        },
        0.f, "paintOverlayLook");
}
