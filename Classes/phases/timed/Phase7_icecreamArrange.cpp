#include "phases/timed/Phase7_icecreamArrange.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "host/GoogleAnalytics.h"
#include "kit/KitCreate.h"
#include "kit/ParticleSetup.h"
#include "kit/SpriteKit.h"
#include "menus/MenuKit.h"

using namespace engine;

ParticleSetup* par_phase7 = nullptr;

namespace {

constexpr int kParticleZ = 50;
constexpr int kMenuZ = 100;
constexpr int kRoundNodesZ = 2;
constexpr int kWrongSignZ = 10;

Label* scoreText(const char* text) {
    Label* label = Label::createWithSystemFont(text, "Cars", 27, Size(200, 150), TextHAlignment::LEFT,
                                               TextVAlignment::TOP);
    if (label) label->setTextColor(Color4B::BLACK);
    return label;
}

}  // namespace

Scene* Phase7_icecreamArrange::createScene() {
    return sceneHolding(Phase7_icecreamArrange::create(), "Phase7_icecreamArrange: the sorting scene");
}

Phase7_icecreamArrange* Phase7_icecreamArrange::create() {
    return createInitialised<Phase7_icecreamArrange>();
}

Phase7_icecreamArrange::~Phase7_icecreamArrange() {
    if (par_phase7 && par_phase7->getParent() == this) par_phase7 = nullptr;
}

void Phase7_icecreamArrange::update(float dt) { (void)dt; }

bool Phase7_icecreamArrange::init() {
    if (!Layer::init()) return false;

    par_phase7 = ParticleSetup::create();
    if (par_phase7) addChild(par_phase7, kParticleZ);

    background = createSprite(this, "phase7_bg.png", design({384, 512}));

    bgGenerate();

    menuButton = createSprite(this, "menu.png", design({701, 950}), kMenuZ);
    menuButton->setScale(xVariantScale().x, xVariantScale().y);

    buildRoundNodes();

    GoogleAnalytics::sendScreen("KOVRA_Phase7_IceCreamArrange");

    listenForTouches(this);
    return true;
}

void Phase7_icecreamArrange::buildRoundNodes() {
    progressBack = createSprite(this, "phase7_progressBack.png", design({388, 978}), kRoundNodesZ);

    Sprite* fill = Sprite::create("phase7_progress.png");
    progressBar = fill ? ProgressTimer::create(fill) : nullptr;
    if (progressBar) {
        progressBar->setType(ProgressTimer::Type::BAR);
        progressBar->setMidpoint({0.f, 0.f});
        progressBar->setBarChangeRate({1.f, 0.f});
        progressBar->setPercentage(0.f);
        progressBar->setPosition(design({473, 977}));
        addChild(progressBar, kRoundNodesZ);
    } else {
        log("Phase7_icecreamArrange: the progress bar could not be made");
    }

    targetLabel = scoreText("/30");
    if (targetLabel) {
        targetLabel->setPosition(design({280, 920}));
        addChild(targetLabel, kRoundNodesZ);
    }
    scoreLabel = scoreText("0");
    if (scoreLabel) {
        scoreLabel->setPosition(design({245, 920}));
        addChild(scoreLabel, kRoundNodesZ);
    }

    wrongSign = createSprite(this, "Phase7_wrong.png", design({385, 290}), kWrongSignZ);
    wrongSign->setScale(0.f);
}

bool Phase7_icecreamArrange::onTouchesBegan(Touch* touch, Event* event) {
    (void)event;
    touchPoint = convertTouchToNodeSpace(touch);
    if (resultShown) return true;
    if (startSwipe()) return true;
    return true;
}

void Phase7_icecreamArrange::onKeyReleased(EventKeyboard::KeyCode key, Event* event) {
    (void)key;
    (void)event;
}
