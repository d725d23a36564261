#pragma once

#include <functional>
#include <string>

#include "HostApp.h"
#include "engine/base/Types.h"
#include "engine/testing/Harness.h"

// What the window loop calls back.
struct WindowCallbacks {
    std::function<void(float)> frame;  // one engine frame of the given seconds
    std::function<void()> background;  // the window lost the focus
    std::function<void()> foreground;  // and got it back
};

// Opens a window that shows the running scene at 60 frames a second, scaled
// to fit the screen with the design size's proportions, until it is closed.
// The mouse is the touch (left button), Escape and Backspace are the back
// key, and losing the focus is going to the background. The display must be
// open already (SDL's video started). False, with a log line, when no window
// can be opened.
bool runWindow(const WindowCallbacks& callbacks, const engine::Size& designSize, const std::string& title);

// The game in a window: opens the display first (a display that cannot be
// opened ends the run at once, with one message naming it and exit code 1),
// then boots the game as the headless runner does (same asset and writable
// folders, seed and language; the device's language when
// `useDeviceLanguage`), with the desktop host and real sound where an audio
// device is there. `hooks` hear of the pictures the gallery keeps and the
// ones offered to share; the window sets its own exit request. Returns the
// process exit code.
int runWindowedGame(const engine::testing::HarnessOptions& options, bool useDeviceLanguage,
                    DesktopHostHooks hooks);
