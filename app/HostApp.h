#pragma once

#include <functional>
#include <string>

// The desktop plays the Android host: it answers the game's host calls.
// "SaveImageToGallery" copies the picture into a gallery/ folder beside the
// writable folder; "SaveImageAndroidJNI" (the share sheet) logs the picture
// and answers with the sharing callback; the promotion calls, the language
// report, "getInstance" and the analytics calls are logged. "getInstance" is
// the main menu's back-key request, which opens the exit prompt on a phone:
// `onExitRequest`, when given, answers it (the window closes).
void installDesktopHost(const std::string& writableDir, std::function<void()> onExitRequest = {});
