/*
 * Boots the game and follows the app into and out of the background. Launch readies the view, the
 * language, the strings and the road, then runs the splash scene. The background handler silences
 * both sound channels, and the foreground handler restores each one according to its global
 * switch.
 */
#include "start/GameApplication.h"

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/sched/Director.h"
#include "engine/sched/GLView.h"
#include "frame/Globals.h"
#include "frame/Language.h"
#include "host/GoogleAnalytics.h"
#include "host/HostSettings.h"
#include "host/demoClass.h"
#include "kit/SkeletonDataCache.h"
#include "kit/SplashActivity.h"
#include "start/RoadWiring.h"

using namespace engine;

GameApplication::GameApplication() = default;
GameApplication::~GameApplication() = default;

void GameApplication::initGLContextAttrs() {
    GLContextAttrs attrs;
    attrs.redBits = attrs.greenBits = attrs.blueBits = attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    GLView::setGLContextAttrs(attrs);
}

int GameApplication::getCurrentLanguageID() const { return LanguageIDForCode(getCurrentLanguageCode()); }

bool GameApplication::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    if (!view) {
        view = GLView::create("AndroidSampleProject");
        director->setOpenGLView(view);
    }

    LanguageID = ResolveLanguageID();
    demoClass::My_LanguageCodeIs(LanguageID);

    SkeletonDataCache::reset();
    LoadTranslatedStrings();

    BTN_ScaleY = 0.8f;
    BTN_ScaleX = 1.2f;

    GoogleAnalytics::setTrackerWithTrackingId(hostSettings().trackingId);

    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60.0);
    // EXACT_FIT scales each axis on its own: a 1536 by 1024 view doubles x and leaves y as it is.
    view->setDesignResolutionSize(768, 1024, ResolutionPolicy::EXACT_FIT);
    director->setProjection(Director::Projection::_2D);

    // Must come before the splash, which preloads the menu's pictures and hands over to the menu:
    // an unwired road gives it an empty list and null.
    wireRoad();
    director->runWithScene(SplashActivity::createScene());
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    Director::getInstance()->pause();
    SimpleAudioEngine* audio = SimpleAudioEngine::getInstance();
    audio->pauseAllEffects();
    audio->setEffectsVolume(0.0f);
    audio->setBackgroundMusicVolume(0.0f);
}

void GameApplication::applicationWillEnterForeground() {
    Director::getInstance()->resume();
    SimpleAudioEngine* audio = SimpleAudioEngine::getInstance();
    audio->resumeAllEffects();
    // A channel whose switch is not 1 stays at the volume 0 set on the way out.
    if (music == 1) audio->setBackgroundMusicVolume(1.0f);
    if (effects == 1) audio->setEffectsVolume(1.0f);
}
