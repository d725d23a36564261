#pragma once

#include "engine/platform/Application.h"

// The game's application object: start-up, background and foreground.
class GameApplication : public engine::Application {
public:
    GameApplication();
    ~GameApplication() override;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The device language's ID (13 when the code is not in the table).
    int getCurrentLanguageID() const;
};
