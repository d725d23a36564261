#pragma once

#include <functional>
#include <string>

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
// key, and losing the focus is going to the background. False, with a log
// line, when no window can be opened.
bool runWindow(const WindowCallbacks& callbacks, const engine::Size& designSize, const std::string& title);

// The game in a window: boots it as the headless runner does (same asset and
// writable folders, seed and language; the device's language when
// `useDeviceLanguage`), with the desktop host and real sound where an audio
// device is there. Returns the process exit code.
int runWindowedGame(const engine::testing::HarnessOptions& options, bool useDeviceLanguage);
