/*
 * Holds the engine clock and the event sinks in one state object, and delivers each emitted event
 * at once, in the order the sinks were added.
 */
#include "engine/base/Events.h"

#include <map>

namespace engine {

namespace {
struct EventState {
    std::map<int, EventSink> sinks;
    int nextId = 1;
    double now = 0.0;
};
EventState& state() {
    static EventState s;
    return s;
}
}  // namespace

const Value& TraceEvent::get(const std::string& key) const {
    // With duplicate keys the first one wins; a missing key gives the shared null value.
    for (const auto& [k, v] : fields)
        if (k == key) return v;
    return Value::Null;
}

int addEventSink(EventSink sink) {
    auto& s = state();
    int id = s.nextId++;
    s.sinks[id] = std::move(sink);
    return id;
}

void removeEventSink(int id) { state().sinks.erase(id); }

void emitEvent(std::string ev, std::vector<std::pair<std::string, Value>> fields) {
    auto& s = state();
    TraceEvent e{s.now, std::move(ev), std::move(fields)};
    std::vector<EventSink> sinks;
    // Run from a copy, so that a sink may add or remove sinks while it handles the event.
    for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
    for (auto& sink : sinks) sink(e);
}

double engineTime() { return state().now; }
void setEngineTime(double t) { state().now = t; }

}  // namespace engine
