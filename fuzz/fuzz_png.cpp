// Any bytes handed to the PNG decoder: no crash, no sanitizer report, no huge allocation.
#include "engine/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::decodePNG(data, size);
    return 0;
}
