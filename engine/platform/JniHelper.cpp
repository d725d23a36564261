/*
 * Resolves a static method in the host registry and runs its handler. The lookup must come first:
 * it fills the info struct with the names and the handler, and both call functions pass that
 * struct to one shared helper. After a failed lookup the handler is empty, and a call then only
 * logs a warning.
 */
#include "engine/platform/JniHelper.h"

#include "engine/base/Events.h"
#include "engine/base/Log.h"

namespace engine {

namespace {
const char* orEmpty(const char* s) { return s ? s : ""; }

std::string invoke(const JniMethodInfo& info, const std::vector<std::string>& args) {
    if (!info.handler) {
        // A real JNI call through a failed lookup would crash the app; here it
        // is a programming error reported and skipped.
        logWarning("JniHelper: call of %s.%s without a successful lookup, skipped", info.className.c_str(),
                   info.methodName.c_str());
        return "";
    }
    // Emitted before the handler runs. Only the first argument is recorded: ("a", "b") reports
    // "a", and no arguments report an empty string.
    emitEvent("host", {{"class", Value(info.className)},
                       {"method", Value(info.methodName)},
                       {"signature", Value(info.signature)},
                       {"arg", Value(args.empty() ? std::string() : args.front())}});
    return info.handler(args);
}
}  // namespace

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature) {
    info.className = orEmpty(className);
    info.methodName = orEmpty(methodName);
    info.signature = orEmpty(signature);
    // Drops a handler left by an earlier lookup, so a reused struct cannot call the old method
    // after a failure.
    info.handler = nullptr;
    const auto* handler = HostRegistry::getInstance().find(info.className, info.methodName, info.signature);
    if (!handler) {
        logError("Failed to find static method id of %s in class %s, signature %s", info.methodName.c_str(),
                 info.className.c_str(), info.signature.c_str());
        return false;
    }
    // A copy, so the call still works if the registry entry is later replaced or removed.
    info.handler = *handler;
    return true;
}

void JniHelper::callStaticVoidMethod(const JniMethodInfo& info, const std::vector<std::string>& args) {
    invoke(info, args);
}

std::string JniHelper::callStaticObjectMethod(const JniMethodInfo& info,
                                              const std::vector<std::string>& args) {
    return invoke(info, args);
}

}  // namespace engine
