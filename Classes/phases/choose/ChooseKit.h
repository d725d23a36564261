#pragma once

// Steps the item-choosing scenes share: the story card's slides, the photo
// popup with its camera shot and save, and the exits. Each scene passes its
// own values (pictures, sounds, timings); what differs on purpose stays in the
// scene.

#include <functional>
#include <initializer_list>
#include <string>

#include "engine/base/Types.h"

namespace engine {
class ActionInterval;
class FiniteTimeAction;
class Label;
class Layer;
class Node;
class Scene;
class Sprite;
}  // namespace engine

// Whole-window position of the design centre, in window points.
engine::Vec2 windowCentre();

// `action` after a delay of `seconds`.
engine::ActionInterval* after(float seconds, engine::FiniteTimeAction* action);

// --- story card ------------------------------------------------------------------

// Where the card waits before it slides in, and where it goes (design units).
constexpr float kCardParked = 1300.f;
constexpr float kCardAway = -1300.f;

struct StoryCard {
    engine::Layer*& layer;
    engine::Sprite*& picture;
    engine::Sprite*& tag;
    engine::Label*& caption;
};

// A one-second elastic slide of the card to `x` (design units).
engine::ActionInterval* cardSlide(float x, float period);
// The card's own timed slide: `sound` loops for 0.42 s while it moves.
engine::ActionInterval* cardSlideWithSound(float x, const char* sound);
// Builds the card on `scene` at z 100, parked off the right edge, and starts
// `entry` on it; the caption (in the language's font) sits at `captionAt`.
void buildStoryCard(engine::Layer* scene, const StoryCard& card, const char* picture, const std::string& text,
                    engine::Vec2 captionAt, engine::FiniteTimeAction* entry);
// Sends the card away early (back key): the automatic slide-out stays pending.
void sendStoryCardAway(engine::Layer* card);
// The same from a tap on the card's tag, which answers with a tap and a bump.
void tapStoryTag(engine::Layer* card, engine::Sprite* tag);
// The card is shown exactly while its x is 0.
bool storyCardShown(const engine::Layer* card);

// --- photo popup -------------------------------------------------------------------

struct PhotoPopup {
    engine::Layer*& layer;
    engine::Sprite*& backdrop;
    engine::Sprite*& frame;
    engine::Sprite*& holder;
    engine::Sprite*& closeButton;
    engine::Sprite*& saveButton;
    engine::Sprite*& flash;
};

// Builds the popup shut (scale 0) at z 102 and the camera flash on `scene`.
// The close button's Y scale takes `closeScaleY` on top of the screen's.
void buildPhotoPopup(engine::Layer* scene, const PhotoPopup& popup, float closeScaleY);
// Draws `scene` into `file` in the writable folder (no alpha): a picture of
// `size` in whole pixels, from the window's bottom-left corner (its centre at
// the middle of `size`); without a size, the window's. False when it was not
// written.
bool saveSnapshot(engine::Node* scene, const char* file, const engine::Size& size);
bool saveSnapshot(engine::Node* scene, const char* file);
// The camera shot: `showChrome(false)` for the drawing into `file`, the flash,
// then the holder takes the picture read back from `readBack` and the popup
// grows in 0.9 s later. A file not written or not readable is logged under
// `who` and the popup stays shut.
void takePhoto(engine::Layer* scene, const PhotoPopup& popup, const char* file, const std::string& readBack,
               const std::function<void(bool shown)>& showChrome, const char* who);
// The save button's tap after its sound: the popup shrinks away, and `scene` is drawn into
// `file` with the popup enlarged 1.3 times and `showChrome(false)`, then
// handed to the gallery; a file not written is logged under `who`.
void saveShownPhoto(engine::Layer* scene, const PhotoPopup& popup, const char* file,
                    const std::function<void(bool shown)>& showChrome, const char* who);
// Shows or hides `chrome`, what stays out of a photo, and puts the Next button
// over or under the background: under it, it stays out of the picture whether
// it is shown or not.
void showPhotoChrome(std::initializer_list<engine::Node*> chrome, engine::Node* nextButton, bool shown);
// The popup shrinks away after 0.2 s.
void popPhotoOut(engine::Layer* popup);
// Fully grown and still: its close button may answer.
bool photoPopupAtRest(const engine::Layer* popup);

// --- buttons and exits -------------------------------------------------------------

// The menu button (top left) and the hidden, pulsing Next button (top right)
// at z 100 on `scene`.
void buildMenuAndNext(engine::Layer* scene, engine::Sprite*& menuButton, engine::Sprite*& nextButton);

// Leaves for the phase of `house` through the round fade (kit/SceneExit.h);
// otherwise the reason, naming `phase`, for the scene's log line (empty when
// the fade started).
std::string fadeToHouse(int house, const std::string& phase);
