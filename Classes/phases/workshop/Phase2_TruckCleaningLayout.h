#pragma once

// The cleaning scene's places and marks, in design units (x times
// ScreenScaleX, y times ScreenScaleY) unless said otherwise. Arrays are
// numbered from 1 like the scene's members.

#include <array>

#include "engine/base/Types.h"

namespace cleaning_layout {

using engine::Vec2;

constexpr uint8_t kLocked = 250;  // a panel tool not yet unlocked
constexpr uint8_t kDotUnwiped = 255;
constexpr uint8_t kDotWiped = 254;
constexpr uint8_t kPumpFresh = 255;   // no tyre filled yet
constexpr uint8_t kPumpParked = 254;  // front tyre filled, waiting at the front valve
constexpr uint8_t kPumpDone = 253;    // both tyres filled
constexpr uint8_t kMirrorSet = 254;
// The windshield's dirt picture below the truck's parts, out of sight: the
// overlay shows the dirt from the first towel on.
constexpr int kDirtHiddenZ = -50;
constexpr float kNeedleRest = 313.f;
constexpr float kNeedleUp = 126.f;

inline const Vec2 kWindowCentre{384, 512};
inline const Vec2 kToolPanelPos{389, 81};
inline const Vec2 kHintBoardPos{201, 762};
inline const Vec2 kHintBoardTowelPos{91, 811};
inline const Vec2 kCameraPos{58, 202};
inline const Vec2 kCheckListButtonPos{710, 208};
inline const Vec2 kBrokenGlassPos{378, 647};

// The air pump parked at a valve while its tyre fills, and between the two
// tyres: the design point, then kPumpParkRaise raw units higher.
inline const Vec2 kPumpAtFrontValve{550, 108};
inline const Vec2 kPumpAtBackValve{795, 123};
constexpr float kPumpParkRaise = 44.f;

// The hint hand's slides, each from one design point to the other, repeated
// kHintRepeats times at kHintSlideSeconds a slide.
struct HintSlide {
    Vec2 from;
    Vec2 to;
};
inline const HintSlide kHintMirror{{543, 81}, {420, 476}};         // the mirror tool chosen
inline const HintSlide kHintFrontValve{{625, 99}, {401, 321}};     // the fresh pump chosen
inline const HintSlide kHintBackValve{{453, 316}, {658, 342}};     // the parked pump picked up
inline const HintSlide kHintParkedToBack{{453, 295}, {658, 295}};  // the pump back at the front valve
constexpr int kHintRepeats = 1000;
constexpr int kHintSlideSeconds = 2;

// Raw: far off screen until the first towel stroke moves it.
inline const Vec2 kEraserParked{100000, 100000};

// The tools on the panel, left to right.
inline const std::array<Vec2, 6> kToolHome = {{{}, {165, 78}, {312, 71}, {441, 72}, {531, 77}, {615, 80}}};

struct DustRow {
    Vec2 position;
    bool small;    // 0.2 of the design scale; the others keep scale 1
    bool flipped;  // horizontally
};
inline const std::array<DustRow, 9> kDust = {{{},
                                              {{384, 418}, true, false},
                                              {{316, 352}, true, true},
                                              {{543, 372}, true, false},
                                              {{547, 300}, false, false},
                                              {{228, 431}, true, false},
                                              {{670, 391}, false, false},
                                              {{147, 438}, false, false},
                                              {{270, 288}, false, false}}};

// Over the windshield (centred at (244,505)): the outline up the left edge
// and along the top, then rows across, each joined to the right edge, then
// the bottom rows.
inline const std::array<Vec2, 67> kCoverageDot = {{
    {},         {163, 472}, {160, 490}, {162, 508}, {165, 528}, {167, 544}, {180, 552}, {197, 550},
    {214, 548}, {232, 548}, {249, 547}, {266, 547}, {285, 549}, {304, 546}, {323, 545},  // 1-14
    {182, 535}, {201, 534}, {219, 534}, {236, 533}, {252, 531}, {269, 531}, {286, 533}, {302, 530},
    {318, 531}, {331, 529},                          // 15-24
    {329, 512}, {330, 495}, {330, 479}, {325, 464},  // 25-28
    {176, 515}, {192, 520}, {208, 519}, {226, 520}, {241, 517}, {259, 517}, {277, 516}, {293, 516},
    {309, 515}, {317, 501}, {314, 485}, {310, 472}, {296, 464},  // 29-41
    {175, 495}, {190, 502}, {208, 503}, {224, 504}, {241, 501}, {258, 501}, {275, 499}, {291, 499},
    {304, 499},  // 42-50
    {177, 481}, {180, 466}, {193, 485}, {196, 468}, {210, 488}, {213, 470}, {229, 489}, {229, 473},
    {245, 485}, {260, 486}, {274, 483}, {291, 483},  // 51-62
    {280, 468}, {264, 467}, {249, 469}, {238, 472},  // 63-66
}};

// Where each glass piece fits in the window, in the glass popup.
inline const std::array<Vec2, 7> kGlassTarget = {
    {{}, {404, 822}, {299, 799}, {414, 740}, {435, 572}, {309, 641}, {338, 510}}};
inline const std::array<Vec2, 3> kGlassSlot = {{{}, {265, 205}, {487, 204}}};

struct GlueStep {
    float seconds;
    Vec2 to;
};
// The glue bottle's path over the mended window, after it starts at (554,790).
inline const Vec2 kGlueStart{554, 790};
inline const std::array<GlueStep, 9> kGluePath = {{{0.4f, {509, 756}},
                                                   {0.4f, {405, 744}},
                                                   {0.4f, {377, 704}},
                                                   {0.4f, {395, 666}},
                                                   {0.5f, {420, 618}},
                                                   {0.8f, {424, 516}},
                                                   {0.4f, {461, 479}},
                                                   {0.45f, {477, 436}},
                                                   {0.45f, {470, 405}}}};

}  // namespace cleaning_layout
