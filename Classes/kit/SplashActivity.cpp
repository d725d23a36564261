#include "kit/SplashActivity.h"

#include <string>

#include "engine/assets/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "engine/sched/Director.h"
#include "frame/Globals.h"
#include "host/demoClass.h"
#include "kit/KitCreate.h"
#include "menus/Mainscreen.h"

using namespace engine;

namespace {

// The pictures the main menu shows as it is built (its skeletons' pages and
// both looks of each sound button included), besides its title in the
// language in play. Loaded while the splash shows, they decode then, not in
// the menu's first frame.
constexpr const char* kMenuPictures[] = {"MainScreen_bg.png",
                                         "mainscreen_window.png",
                                         "Ice_cream_Girl.png",
                                         "p2_car-shadow.png",
                                         "Mainscreentruck_.png",
                                         "MainScreenTitleimg1.png",
                                         "MainScreenTitleimg2.png",
                                         "MainScreenTitleimg3.png",
                                         "Boy.png",
                                         "1.png",
                                         "mainscreenplay_shadow.png",
                                         "MainScreen_play.png",
                                         "Setting1.png",
                                         "Setting2.png",
                                         "Setting3.png",
                                         "Setting33.png",
                                         "Setting4.png",
                                         "Setting44.png"};

}  // namespace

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
    for (const char* picture : kMenuPictures) cache->preloadImage(picture);
    cache->preloadImage("Mainscreentitle" + std::to_string(LanguageID) + ".png");
    scheduleOnce(&SplashActivity::Navigate, kShowSeconds);
    return true;
}

void SplashActivity::Navigate() { Director::getInstance()->replaceScene(Mainscreen::createScene()); }
