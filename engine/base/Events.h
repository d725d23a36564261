#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Value.h"

namespace engine {

// One thing a player or the host would notice: a sound, a host call, a file
// written, a scene change... Tests and the replay trace subscribe to these.
// `ev` names the kind ("effect", "music", "host", "file", ...); `fields` are
// its named values in a fixed order, so that a trace line is reproducible.
struct TraceEvent {
    double t = 0.0;  // engine time in seconds when it happened
    std::string ev;
    std::vector<std::pair<std::string, Value>> fields;

    const Value& get(const std::string& key) const;
};

using EventSink = std::function<void(const TraceEvent&)>;
int addEventSink(EventSink sink);
void removeEventSink(int id);
// Stamps the event with the engine clock and hands it to every sink.
void emitEvent(std::string ev, std::vector<std::pair<std::string, Value>> fields = {});

// The engine's clock in seconds since the director started; the director
// advances it each frame.
double engineTime();
void setEngineTime(double t);

}  // namespace engine
