#include "window/WindowRunner.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "HostApp.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/Device.h"
#include "engine/render/Canvas.h"
#include "engine/render/SceneSnapshot.h"
#include "engine/sched/Director.h"
#include "start/GameApplication.h"
#include "window/MixerAudioBackend.h"

using namespace engine;

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

// The largest window of the design's proportions that fits the display's
// usable area.
SDL_Point fittedWindowSize(const Size& design) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        return {static_cast<int>(design.width), static_cast<int>(design.height)};
    // The tighter side decides: a 960 x 640 design on a usable 1920 x 1040 gives min(2, 1.625), so
    // the window is 1560 x 1040.
    const double k = std::min(usable.w / design.width, usable.h / design.height);
    return {std::max(1, static_cast<int>(design.width * k)),
            std::max(1, static_cast<int>(design.height * k))};
}

const char* environment(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value ? value : nullptr;
}

// Starts SDL's video on the display the environment names, and only there:
// left to itself SDL would fall back to drivers that show nothing (or print
// their own complaints), and the game would run invisibly. One message and
// false when the display cannot be opened.
bool openDisplay() {
    const char* wayland = environment("WAYLAND_DISPLAY");
    const char* x11 = environment("DISPLAY");
    // A Wayland display named relative to XDG_RUNTIME_DIR cannot be reached
    // without it (and the Wayland library would complain on its own).
    const bool waylandReachable = wayland && (wayland[0] == '/' || environment("XDG_RUNTIME_DIR"));
    std::string why;
    if (waylandReachable || x11) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, waylandReachable && x11 ? "wayland,x11" : x11 ? "x11" : "wayland");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) return true;
        why = SDL_GetError();
    } else {
        why = "XDG_RUNTIME_DIR is not set";
    }
    std::string display = wayland ? std::string("the Wayland display ") + wayland : "";
    if (x11) display += (display.empty() ? "the display " : " nor the display ") + std::string(x11);
    std::fprintf(stderr,
                 "icetruck: cannot open %s (%s); to play without a window, unset DISPLAY and "
                 "WAYLAND_DISPLAY before scripts/play, or run icetruck --headless\n",
                 printable(display).c_str(), printable(why).c_str());
    return false;
}

bool isBackKey(SDL_Keycode key) { return key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK; }

// Owns what the window loop creates, in reverse order of creation.
struct Screen {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    // A texture belongs to its renderer and a renderer to its window, so they are destroyed in
    // that order. Null members are skipped, which lets a half-finished set-up unwind through here
    // too.
    ~Screen() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
    }
};

// Turns SDL events into game input, keeping just enough state to send matched pairs: a touch has
// one beginning and one end, and the focus hooks alternate.
class InputRouter {
public:
    // Only a reference to the callbacks is kept, so they must outlive the router.
    InputRouter(const WindowCallbacks& callbacks, float designHeight)
        : callbacks_(callbacks), designHeight_(designHeight) {}

    // False when the window was closed.
    bool handle(const SDL_Event& e) {
        Director* d = Director::getInstance();
        using Phase = EventDispatcher::TouchPhase;
        switch (e.type) {
            case SDL_QUIT:
                return false;
            case SDL_MOUSEBUTTONDOWN:
                // A second press during a touch is ignored, as are the other buttons, so touch id
                // 0 never begins twice without ending.
                if (e.button.button == SDL_BUTTON_LEFT && !touching_) {
                    touching_ = true;
                    d->queueTouch(Phase::BEGAN, 0, designPoint(e.button.x, e.button.y));
                }
                break;
            case SDL_MOUSEMOTION:
                // Plain hovering is not a touch; motion counts only between press and release.
                if (touching_) d->queueTouch(Phase::MOVED, 0, designPoint(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && touching_) {
                    touching_ = false;
                    d->queueTouch(Phase::ENDED, 0, designPoint(e.button.x, e.button.y));
                }
                break;
            case SDL_KEYDOWN:
                // Holding the key makes SDL send repeated key-down events; only the first is
                // passed on.
                if (isBackKey(e.key.keysym.sym) && !e.key.repeat)
                    d->queueKey(EventKeyboard::KeyCode::KEY_BACK, true);
                break;
            case SDL_KEYUP:
                if (isBackKey(e.key.keysym.sym)) d->queueKey(EventKeyboard::KeyCode::KEY_BACK, false);
                break;
            case SDL_WINDOWEVENT:
                // Minimizing can bring both a focus loss and a minimize event; `setBackground`
                // lets the hook run only for the first of them.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                    e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                    setBackground(true);
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                         e.window.event == SDL_WINDOWEVENT_RESTORED)
                    setBackground(false);
                break;
            default:
                break;
        }
        return true;
    }

private:
    // The renderer's logical size turns window pixels into design points, y
    // down; the game's y is up.
    Vec2 designPoint(int x, int y) const {
        // With a design height of 640, a click at y = 100 from the top becomes 540 from the
        // bottom.
        return {static_cast<float>(x), designHeight_ - static_cast<float>(y)};
    }

    void setBackground(bool on) {
        if (on == background_) return;
        background_ = on;
        const auto& hook = on ? callbacks_.background : callbacks_.foreground;
        if (hook) hook();
    }

    const WindowCallbacks& callbacks_;
    float designHeight_;
    bool touching_ = false;
    bool background_ = false;
};

}  // namespace

bool runWindow(const WindowCallbacks& callbacks, const Size& designSize, const std::string& title) {
    const int w = static_cast<int>(designSize.width), h = static_cast<int>(designSize.height);
    bool shown = false;
    {
        Screen screen;
        const SDL_Point size = fittedWindowSize(designSize);
        screen.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                         size.x, size.y, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (screen.window) {
            SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
            screen.renderer =
                SDL_CreateRenderer(screen.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
            if (!screen.renderer)
                screen.renderer = SDL_CreateRenderer(screen.window, -1, SDL_RENDERER_SOFTWARE);
        }
        if (screen.renderer) {
            // Letterboxed to the design's proportions; mouse events arrive in design pixels.
            SDL_RenderSetLogicalSize(screen.renderer, w, h);
            // Canvas pixels are native-endian ARGB words, which is this format.
            screen.texture = SDL_CreateTexture(screen.renderer, SDL_PIXELFORMAT_ARGB8888,
                                               SDL_TEXTUREACCESS_STREAMING, w, h);
        }
        Canvas canvas(w, h);
        if (!screen.texture || !canvas.valid()) {
            logError("window: cannot open a %d x %d window (%s)", w, h, SDL_GetError());
        } else {
            shown = true;
            InputRouter input(callbacks, designSize.height);
            const Uint64 ticksPerFrame = SDL_GetPerformanceFrequency() / 60;
            Uint64 due = SDL_GetPerformanceCounter();
            for (bool open = true; open;) {
                SDL_Event e;
                while (open && SDL_PollEvent(&e)) open = input.handle(e);
                if (!open) break;
                if (callbacks.frame) callbacks.frame(static_cast<float>(kFrameSeconds));
                renderSceneInto(Director::getInstance()->getRunningScene(), canvas);
                SDL_UpdateTexture(screen.texture, nullptr, canvas.beginPixels(), canvas.strideInPixels() * 4);
                SDL_RenderClear(screen.renderer);
                SDL_RenderCopy(screen.renderer, screen.texture, nullptr, nullptr);
                SDL_RenderPresent(screen.renderer);
                // A steady 60 frames a second of game time; after a stall the
                // game slows down rather than racing to catch up.
                due += ticksPerFrame;
                const Uint64 now = SDL_GetPerformanceCounter();
                if (now < due)
                    SDL_Delay(static_cast<Uint32>((due - now) * 1000 / SDL_GetPerformanceFrequency()));
                else if (now > due + 5 * ticksPerFrame)
                    due = now;
            }
        }
    }
    return shown;
}

int runWindowedGame(const testing::HarnessOptions& options, bool useDeviceLanguage, DesktopHostHooks hooks) {
    if (!openDisplay()) {
        SDL_Quit();  // what a failed start left behind (its bus connection)
        return 1;
    }
    int code = 1;
    {
        testing::Harness harness(options);
        if (useDeviceLanguage) Device::useSystemLanguage();
        // The main menu's back key asks the host for its exit prompt; on the
        // desktop that is closing the window, as a player expects of Escape.
        hooks.onExitRequest = [] {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        };
        installDesktopHost(harness.writablePath(), std::move(hooks));
        SimpleAudioEngine::getInstance()->setBackend(std::make_unique<MixerAudioBackend>());
        GameApplication app;
        harness.boot(app);
        WindowCallbacks callbacks;
        callbacks.frame = [&harness](float) { harness.frame(); };
        callbacks.background = [&harness] { harness.background(); };
        callbacks.foreground = [&harness] { harness.foreground(); };
        if (runWindow(callbacks, Director::getInstance()->getWinSize(), "icetruck")) code = 0;
        SimpleAudioEngine::end();  // closes the audio device while SDL is still up
    }
    SDL_Quit();
    return code;
}
