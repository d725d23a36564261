#pragma once

#include <string>
#include <vector>

#include "engine/skeleton/Timeline.h"

namespace engine::spine {

class Skeleton;

class Animation {
public:
    Animation(std::string name, std::vector<Timeline> timelines, float duration)
        : name_(std::move(name)), timelines_(std::move(timelines)), duration_(duration) {}

    const std::string& getName() const { return name_; }
    // Seconds: the time of the animation's latest key.
    float getDuration() const { return duration_; }
    const std::vector<Timeline>& getTimelines() const { return timelines_; }

    // Poses the skeleton at `time`. A looping animation wraps the time into its
    // duration; one that does not loop holds its last keys after the end.
    // Properties the animation does not key are left as they are.
    void apply(Skeleton& skeleton, float time, bool loop) const;

private:
    std::string name_;
    std::vector<Timeline> timelines_;
    float duration_;
};

}  // namespace engine::spine
