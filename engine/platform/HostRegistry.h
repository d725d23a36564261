#pragma once

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace engine {

// The host side of the JNI stand-in: the static Java methods the host app
// offers, by class path, method name and JNI signature. The app and the tests
// install handlers; a method that nobody installed does not exist.
class HostRegistry {
public:
    // Text arguments in, the returned object as text out ("" for void).
    using Handler = std::function<std::string(const std::vector<std::string>&)>;

    static HostRegistry& getInstance();

    // Replaces any handler of the same class, method and signature.
    void install(const std::string& className, const std::string& methodName, const std::string& signature,
                 Handler handler);
    // Removes every signature of the method.
    void uninstall(const std::string& className, const std::string& methodName);
    void clear() { methods_.clear(); }

    // Null when the method with exactly that signature is not installed.
    const Handler* find(const std::string& className, const std::string& methodName,
                        const std::string& signature) const;

private:
    HostRegistry() = default;
    std::map<std::tuple<std::string, std::string, std::string>, Handler> methods_;
};

}  // namespace engine
