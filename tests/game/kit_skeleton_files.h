#pragma once

#include <string>

#include "support/TempDir.h"

namespace kittest {

// A small skeleton on disk: an atlas of one region and JSON files whose bones
// sit where the tests can check them.
//   root    at the origin
//   Hand    at (120, 300), rotation 30, world scale (1.0, 0.5)
//   Arm     at (100, 200), rotation 20
//   Finger  child of Arm, rotation 30 (world rotation 50)
//   Cone    at (0, 0), uniform scale 0.9
// Animations: "Idle" (1.5 s), "Wave" (1 s, moves Hand by +10 in x).
class SkeletonFiles : public testsupport::TempDir {
public:
    SkeletonFiles() {
        write("kit.atlas", atlasText());
        write("sub/kit.atlas", atlasText());
        write("kit.json", json("Hand"));
        write("other.json", json("OtherHand"));
        write("broken.json", "{ not json");
    }

    static std::string atlasText() {
        return "\nkit.png\nsize: 8,8\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
               "hand\n  rotate: false\n  xy: 0, 0\n  size: 8, 8\n  orig: 8, 8\n  offset: 0, 0\n  index: -1\n";
    }

    static std::string json(const std::string& handName) {
        return R"({"skeleton": {"spine": "3.7.94", "width": 100, "height": 100},
  "bones": [
    {"name": "root"},
    {"name": ")" +
               handName +
               R"(", "parent": "root", "x": 120, "y": 300, "rotation": 30, "scaleX": 1, "scaleY": 0.5},
    {"name": "Arm", "parent": "root", "x": 100, "y": 200, "rotation": 20},
    {"name": "Finger", "parent": "Arm", "rotation": 30},
    {"name": "Cone", "parent": "root", "scaleX": 0.9, "scaleY": 0.9}
  ],
  "slots": [],
  "skins": {"default": {}},
  "animations": {
    "Idle": {"bones": {"root": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 1.5, "x": 0, "y": 0}]}}},
    "Wave": {"bones": {")" +
               handName + R"(": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 1, "x": 10, "y": 0}]}}}
  }
})";
    }
};

}  // namespace kittest
