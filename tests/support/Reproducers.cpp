/*
 * Produces input bytes for loader tests, either by reading a stored damaged file whole or by
 * converting XML through the C plist API.
 */
#include "support/Reproducers.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <fstream>
#include <iterator>

namespace testsupport {

std::string reproducer(const std::string& name) {
    std::ifstream in(std::string(ICETRUCK_SOURCE_DIR) + "/tests/data/damaged/" + name, std::ios::binary);
    // EXPECT_TRUE does not stop the test, so a missing file is reported and an empty string
    // returned.
    EXPECT_TRUE(in) << "no reproducer " << name;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string binaryPlist(const std::string& xml) {
    plist_t root = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root);
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bin, &length);
    std::string out(bin ? bin : "", bin ? length : 0);
    plist_to_bin_free(bin);
    plist_free(root);
    return out;
}

}  // namespace testsupport
