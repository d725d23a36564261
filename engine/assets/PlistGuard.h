#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// Checks the bytes of a property list before the plist library sees them.
// The library trusts its input in ways a damaged file can exploit: it
// recurses once per nesting level (when parsing, converting and freeing), it
// expands every shared reference of a binary list into a copy of its own, and
// it aborts on a binary dictionary key that holds a NUL character. These
// bounds are far above anything the game writes or ships.
struct PlistLimits {
    // Containers inside containers, counting the root as 1.
    static constexpr int kMaxDepth = 256;
    // Bytes of the file itself.
    static constexpr size_t kMaxFileBytes = 4u << 20;
    // Objects of the list (elements of an XML one) and what the library would
    // build from a binary one once every shared reference is copied: objects,
    // and the bytes of their strings and data. The game's largest list, its
    // translations, has some 500 objects in 37 KB; writing a list back takes
    // the library time that grows with the square of its objects.
    static constexpr uint64_t kMaxExpandedObjects = 20000;
    static constexpr uint64_t kMaxExpandedBytes = 4u << 20;
};

// Null when the bytes are safe to hand to the plist library, else what is
// wrong with them (for a log line). Binary lists are walked through their
// object table; XML lists have their nesting counted.
const char* plistProblem(const unsigned char* data, size_t size);

}  // namespace engine
