// Differential fuzzing of the bag against a plain model (see DifferentialRun).
#include "fuzz/DifferentialRun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    DifferentialRun(ByteStream(data, size)).Play();
    return 0;
}
