#pragma once

#include <string>

namespace testsupport {

// The bytes of a damaged file kept in tests/data/damaged/ (inputs that once
// stopped a loader).
std::string reproducer(const std::string& name);

// The binary property list of an XML one, as the plist library writes it.
std::string binaryPlist(const std::string& xml);

}  // namespace testsupport
