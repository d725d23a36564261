#pragma once

#include <string>

namespace engine::spine {
class SkeletonAnimation;
class SkeletonData;
}  // namespace engine::spine

// Parsed skeletons kept for the whole run, keyed by the atlas file name as the
// caller passes it: the first build of an atlas in a run parses the atlas and
// the JSON, later builds naming the same atlas reuse that data (its JSON and
// scale included). Every skeleton node of the game is built through here.
//
// The in-memory slot store is the authority; the settings store only keeps its
// bookkeeping ("SpineDataFlag_%s", "SpineDataIndexNumber_%s", "SpineIndex",
// "SpineResetData", the name keys from "1000" up, "IsAppOpenFirsTime_Spine"),
// which start-up clears with `reset`. A stored flag without a live entry in
// this run (a run killed between two writes, a reset missed) is a miss: the
// files are read and entered again.
class SkeletonDataCache {
public:
    // Slot 0 is never used, so a run holds 199 entries; a build beyond that
    // gets a node of its own data, parsed afresh and freed with the node.
    static constexpr int kSlotCount = 200;
    // The number of the first name key.
    static constexpr int kFirstNameKey = 1000;

    SkeletonDataCache() = delete;

    // A skeleton node of `jsonFile` read with `atlasFile` at data scale
    // `scale` (the scale counts only on the atlas's first build). Never null:
    // unreadable files give an empty node, with the reason in the log, and are
    // not entered, so a later build reads them again.
    static engine::spine::SkeletonAnimation* createSkeletonAnimation(const std::string& jsonFile,
                                                                     const std::string& atlasFile,
                                                                     float scale);

    // Start-up: clears the stored flag of every name entered in an earlier run,
    // then sets "SpineIndex" to 1, "IsAppOpenFirsTime_Spine" to false and
    // "SpineResetData" to 1000, flushing after each write.
    static void reset();

    // The data entered for the atlas in this run, or null.
    static const engine::spine::SkeletonData* find(const std::string& atlasFile);

    // Drops every entry, as a new process starts with an empty store. Only safe
    // while no node built from the cache is alive (tests, between runs).
    static void clearForNewRun();
};
