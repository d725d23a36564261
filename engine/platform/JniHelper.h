#pragma once

#include <string>
#include <vector>

#include "engine/platform/HostRegistry.h"

namespace engine {

// What a successful static-method lookup hands back: the method's identity
// and, in place of the JNI class and method ids, the host's handler.
struct JniMethodInfo {
    std::string className;
    std::string methodName;
    std::string signature;
    HostRegistry::Handler handler;  // empty until a lookup succeeds
};

// Stand-in for the engine's JNI support: the game looks a static Java method
// up by class path, name and signature, then calls it. Calls block until the
// host handler returns; text arguments stand for new Java strings, released
// after the call.
class JniHelper {
public:
    // False, with the engine's log line naming the class and method, when the
    // host has no such method; `info` is then left without a handler.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature);
    static void callStaticVoidMethod(const JniMethodInfo& info, const std::vector<std::string>& args = {});
    // The returned object as text; the game drops it.
    static std::string callStaticObjectMethod(const JniMethodInfo& info,
                                              const std::vector<std::string>& args = {});
};

}  // namespace engine
