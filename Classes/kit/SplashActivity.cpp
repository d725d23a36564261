#include "kit/SplashActivity.h"

#include <string>

#include "engine/assets/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "engine/sched/Director.h"
#include "frame/Globals.h"
#include "host/demoClass.h"
#include "kit/KitCreate.h"
#include "road/Road.h"

using namespace engine;

Scene* SplashActivity::createScene() {
    Scene* scene = Scene::create();
    if (SplashActivity* layer = create()) scene->addChild(layer);
    return scene;
}

SplashActivity* SplashActivity::create() { return createInitialised<SplashActivity>(); }

bool SplashActivity::init() {
    if (!Layer::init()) return false;
    demoClass::VESKPromotion_HideMoreButton();
    // A missing picture leaves an empty sprite; the hand-over below happens anyway.
    splashPicture = Sprite::create(kPictureFile);
    const Size win = Director::getInstance()->getWinSize();
    splashPicture->setPosition(win.width / 2.f, win.height / 2.f);
    splashPicture->setScale(ScreenScaleX(), ScreenScaleY());
    addChild(splashPicture, 0);
    TextureCache* cache = TextureCache::getInstance();
    // Decoded while the splash shows, the menu's pictures are ready for its first frame.
    for (const std::string& picture : mainMenuPictures()) cache->preloadImage(picture);
    scheduleOnce(&SplashActivity::Navigate, kShowSeconds);
    return true;
}

void SplashActivity::Navigate() { Director::getInstance()->replaceScene(buildMainMenu()); }
