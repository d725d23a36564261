#pragma once

#include <string>

namespace engine {

// The game's application object: the host creates exactly one, then the
// engine calls its start-up once and its background/foreground callbacks as
// the app leaves and returns.
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* getInstance();

    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}

    // The device language as a two-letter code, from the host.
    std::string getCurrentLanguageCode() const;

private:
    static Application* instance_;
};

}  // namespace engine
