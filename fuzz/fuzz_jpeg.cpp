// Any bytes handed to the JPEG decoder.
#include "engine/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::decodeJPEG(data, size);
    return 0;
}
