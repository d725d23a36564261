// One libFuzzer program per loader: FUZZ_TARGET names which.
#include <cstdio>
#include <cstdlib>

#include "FuzzTargets.h"

namespace {
// The lookup runs once; later inputs reuse the pointer.
const fuzzing::Target* target() {
    static const fuzzing::Target* t = fuzzing::findTarget(FUZZ_TARGET);
    return t;
}
}  // namespace

// libFuzzer calls this before the first input, so an unknown name aborts here and the pointer used
// below is not null.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!target()) {
        std::fprintf(stderr, "no fuzz target named %s\n", FUZZ_TARGET);
        std::abort();
    }
    fuzzing::setUp(ICETRUCK_ASSET_DIR);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    target()->run(data, size);
    return 0;
}
