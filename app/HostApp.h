#pragma once

#include <functional>
#include <string>

// What the program around the desktop host does with its answers.
struct DesktopHostHooks {
    // The main menu's back-key request, which opens the exit prompt on a
    // phone (the window closes).
    std::function<void()> onExitRequest;
    // A picture kept in the gallery, by its path.
    std::function<void(const std::string&)> onPictureKept;
    // A picture the game offers to share (a phone opens its share sheet),
    // by its path in the writable folder.
    std::function<void(const std::string&)> onShareSheet;
};

// The desktop plays the Android host: it answers the game's host calls.
// "SaveImageToGallery" copies the picture into a gallery/ folder beside the
// writable folder under a numbered name of its own (Image_Save-0001.png,
// then -0002, after the highest number already there), so that a phone's
// gallery is mimicked: every picture is kept, none is overwritten.
// "SaveImageAndroidJNI" (the share sheet) logs the picture, tells
// `onShareSheet` where it is and answers with the sharing callback; the
// promotion calls, the language report, "getInstance" and the analytics
// calls are logged.
void installDesktopHost(const std::string& writableDir, DesktopHostHooks hooks = {});

// The gallery folder of the writable folder `writableDir`: gallery/ beside
// it, whether or not its name ends in a slash or a dot.
std::string galleryFolderFor(const std::string& writableDir);
