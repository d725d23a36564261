#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "engine/base/Types.h"

namespace engine {
class Label;
class Layer;
class Node;
class RenderTexture;
class Scene;
class Sprite;
}  // namespace engine

// The pieces the two truck-workshop scenes (the cleaning and the decoration)
// build the same way: the story card, the checklist popup, the camera shot
// and the photo popup with its save, the erase overlay's strokes and
// coverage dots, and the round-fade exit. Each scene hands in its own
// pictures, timings, blend pair and drawing; where the two behave apart on
// purpose (sounds, which icons tick, what a picture shows, the log lines) the
// scene keeps that step itself. Nothing here keeps state.
namespace workshop {

// ---- Story card ----

// How far right the card waits before it slides in, and how far left it
// leaves, in design units.
constexpr float kStoryOffX = 1300.f;

struct StoryCard {
    engine::Layer* layer = nullptr;
    engine::Sprite* picture = nullptr;
    engine::Sprite* tag = nullptr;
    // Null when the caption could not be made: the card shows its picture only.
    engine::Label* caption = nullptr;
};

// The card on `scene` at z 100, right of the window, sliding in after 0.5 s
// with "Panel Entry.mp3": `picture` at the window centre, the tag at the
// corner and `sentence` (translated) as the caption below.
StoryCard buildStoryCard(engine::Layer* scene, const std::string& picture, const std::string& sentence);
// The card's own way out after `delay` seconds, with "Panel Exit.mp3" on
// its timeline.
void slideStoryOutAfter(engine::Layer* card, float delay);
// The card sent out at once (the tag or the back key): "Panel Exit.mp3" and
// an elastic slide of period 1.0.
void slideStoryOutNow(engine::Layer* card);

// ---- Checklist popup ----

constexpr int kMaxChecklistItems = 5;

struct ChecklistLook {
    // The icons are "<iconPrefix><n>.png", n = 1..count.
    std::string iconPrefix;
    // The backdrop's height over the window's.
    float backdropScaleY = 1.f;
    int count = 0;
};

struct Checklist {
    engine::Layer* layer = nullptr;
    engine::Sprite* backdrop = nullptr;
    engine::Sprite* board = nullptr;
    std::array<engine::Sprite*, kMaxChecklistItems + 1> back{};
    std::array<engine::Sprite*, kMaxChecklistItems + 1> icon{};
    engine::Sprite* closeButton = nullptr;
};

// The popup on `scene` at z 60, closed (scale 0), every icon grey, the items
// in the board's five slots.
Checklist buildChecklist(engine::Layer* scene, const ChecklistLook& look);
// The popup grows to the buttons' rest scale.
void openChecklistPopup(engine::Layer* popup);
// Icon `place` (1-based) turns to full colour 0.2 s per place after now,
// with "right tick.mp3".
void tickChecklistIcon(engine::Sprite* icon, int place);
// Icons 1..count fade back to grey over `seconds`.
void greyChecklistIcons(engine::Sprite* const* icons, int count, float seconds);
// The checklist's and the photo's way out: a short pause, then a back-in
// shrink to nothing, with "Tool Entry & Exit 1.mp3" when `withSound`.
void closePopupAfterPause(engine::Node* popup, bool withSound);

// ---- Photo popup ----

// The snapshot's file names are reused: the cache must read them afresh.
void purgeTextureCache();
// A window-size render texture at the window centre; null when it cannot be
// made.
engine::RenderTexture* windowTexture();
// A window-size picture drawn from `nodes` in order; null when the texture
// cannot be made.
engine::RenderTexture* renderSnapshot(std::initializer_list<engine::Node*> nodes);
// The photo popup grows to the window's scale after a 0.2 s pause.
void openPhotoPopup(engine::Layer* popup);
// The camera button's bump and "Camera Click.mp3", then `draw` makes the
// picture (after the cache is purged) and it is written as
// "Image_Save_A.png"; false when none could be made or written.
bool takeCameraShot(engine::Sprite* cameraButton, const std::function<engine::RenderTexture*()>& draw);
// One of the three photo praises, drawn from the injectable random source.
void playPhotoPraise();

struct PhotoSave {
    engine::Layer* popup = nullptr;
    engine::Sprite* saveButton = nullptr;
    engine::Sprite* closeButton = nullptr;
    engine::Sprite* menuButton = nullptr;
    engine::Sprite* nextButton = nullptr;
};
// The saved photo: the popup's buttons, the menu and Next out of the way and
// the popup enlarged 1.3 times while `draw` makes the picture, then all put
// back. A picture written as "Image_Save.png" goes to the gallery; false when
// none could be made or written.
bool savePhotoToGallery(const PhotoSave& parts, const std::function<engine::RenderTexture*()>& draw);

// ---- Erase overlay ----

// The eraser: `file` at `position`, scaled by `scale`, on `parent` at z,
// drawn with the blend pair and spinning a turn every 0.1 s.
engine::Sprite* addSpinningEraser(engine::Node* parent, const std::string& file, engine::Vec2 position, int z,
                                  float scale, engine::BlendFunc blend);
// Stamps the eraser at every unit step from `from` towards `to` (none for a
// move of a unit or less), each `offset` away from the path, into `overlay`.
// With no overlay the eraser still moves along, so the coverage test sees
// where the stroke went.
void stampStroke(engine::Sprite* eraser, engine::RenderTexture* overlay, engine::Vec2 from, engine::Vec2 to,
                 engine::Vec2 offset);

// Every dot 1..count still at `open` opacity under `stamp` is set to
// `covered`, and `onCovered()` runs after each, in dot order.
void coverDotsUnder(const engine::Rect& stamp, engine::Sprite* const* dots, int count, uint8_t open,
                    uint8_t covered, const std::function<void()>& onCovered);

}  // namespace workshop
