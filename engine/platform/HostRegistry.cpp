/*
 * Stores host handlers in one process-wide ordered map keyed by class, method and signature, so a
 * lookup needs an exact match while removal can walk a range.
 */
#include "engine/platform/HostRegistry.h"

namespace engine {

HostRegistry& HostRegistry::getInstance() {
    static HostRegistry instance;
    return instance;
}

void HostRegistry::install(const std::string& className, const std::string& methodName,
                           const std::string& signature, Handler handler) {
    methods_[{className, methodName, signature}] = std::move(handler);
}

void HostRegistry::uninstall(const std::string& className, const std::string& methodName) {
    // Keys sort by class, then method: all signatures of one method are adjacent.
    auto it = methods_.lower_bound({className, methodName, ""});
    // erase returns the following entry, which keeps the iterator valid while the loop removes
    // neighbours.
    while (it != methods_.end() && std::get<0>(it->first) == className &&
           std::get<1>(it->first) == methodName)
        it = methods_.erase(it);
}

const HostRegistry::Handler* HostRegistry::find(const std::string& className, const std::string& methodName,
                                                const std::string& signature) const {
    auto it = methods_.find({className, methodName, signature});
    // The pointer refers into the map: it stays good while other entries change, but dies with its
    // own entry.
    return it == methods_.end() ? nullptr : &it->second;
}

}  // namespace engine
