// Painting the body colour: the overlay holds the body's old look and each
// finger move erases it along the path, so the new colour shows through; the
// coverage dots under the background measure how much was painted.

#include <string>

#include "engine/actions/Actions.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "kit/ParticleSetup.h"
#include "kit/SceneKit.h"
#include "phases/workshop/Phase3_TruckDecoration.h"
#include "phases/workshop/WorkshopKit.h"

using namespace engine;

namespace {

constexpr int kBodyCategory = 3;
constexpr float kPaintSoundGap = 0.72f;
// Where the moving brush and the paint land, from the finger.
const Vec2 kBrushFromFinger{35.f, -80.f};
const Vec2 kPaintFromFinger{40.f, -140.f};
const Vec2 kBigBrushRest{699.f, 243.f};
const Vec2 kPaintedBurst{449.f, 532.f};
// More than this many dots covered since the colour pick counts the body done
// at a release.
constexpr int kReleaseThreshold = 3;

}  // namespace

void Phase3_TruckDecoration::resetCoverage() {
    paintedDotCount = 0;
    for (int k = 1; k <= kDots; ++k) coverageDot[k]->setOpacity(kDotOpen);
}

void Phase3_TruckDecoration::armPainting() {
    paintState = kPaintArmed;
    workshop::purgeTextureCache();
    if (paintOverlay) {
        // The overlay takes what the player sees of the body, earlier paint
        // included, so the new colour appears only where strokes erase it.
        RenderTexture* look = workshop::windowTexture();
        if (look) {
            look->begin();
            truckPart[3]->visit();
            paintOverlay->visit();
            look->end();
            paintOverlay->begin();
            look->visit();
            paintOverlay->end();
        }
    }
    truckPart[3]->setTexture(partPicture(3, selectedItem));
}

void Phase3_TruckDecoration::paintStroke(Touch* touch) {
    if (background->getNumberOfRunningActions() == 0) {
        background->runAction(DelayTime::create(kPaintSoundGap));
        playEffect("color paint.mp3");
    }
    menuButton->setVisible(false);
    paintBrush->setVisible(false);
    bigBrush->setVisible(true);
    bigBrush->setPosition(touchPoint + kBrushFromFinger);

    const Vec2 c = convertToNodeSpace(touch->getLocation());
    const Vec2 p = convertToNodeSpace(touch->getPreviousLocation());
    strokePainted = true;
    eraserSprite->setScale(kEraserStampScale);
    // From the finger back towards where it was.
    workshop::stampStroke(eraserSprite, paintOverlay, c, p, kPaintFromFinger);
    testCoverage();
}

void Phase3_TruckDecoration::testCoverage() {
    // Only the stroke's last stamp counts.
    workshop::coverDotsUnder(eraserSprite->getBoundingBox(), coverageDot, kDots, kDotOpen, kDotCovered,
                             [this] {
                                 ++paintedDotCount;
                                 log("trcator Color %d", paintedDotCount);
                                 if (paintedDotCount == kDots) completePainting();
                             });
}

void Phase3_TruckDecoration::putBrushBack() {
    paintState = 0;
    paintBrush->setVisible(true);
    bigBrush->setVisible(false);
    bigBrush->setPosition(design(kBigBrushRest));
    strokePainted = false;
}

void Phase3_TruckDecoration::completePainting() {
    if (paintOverlay) paintOverlay->clear(0, 0, 0, 0);
    putBrushBack();
    if (P3_prtcl[1]) P3_prtcl[1]->ResetParticle(false, design(kPaintedBurst), 0.2f, true);
    Appreciation();
    markCategoryDone(kBodyCategory);
}

void Phase3_TruckDecoration::releasePainting() {
    if (paintedDotCount > kReleaseThreshold) {
        if (P3_prtcl[1]) P3_prtcl[1]->ResetParticle(false, design(kPaintedBurst), 0.2f, true);
        markCategoryDone(kBodyCategory);
    }
    putBrushBack();
}
