// Any bytes handed to the PNG decoder: no crash, no sanitizer report, no huge allocation.
#include "engine/image.h"

#include <algorithm>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::decodePNG(data, size);
    // The row reader (pictures streamed to the GPU) reads the same data in strips.
    engine::ImageRowReader reader;
    if (reader.open(data, size)) {
        std::vector<uint8_t> strip(size_t(reader.width()) * 4 * 16);
        for (int y = 0; y < reader.height(); y += 16)
            if (!reader.readRows(strip.data(), std::min(16, reader.height() - y))) break;
    }
    return 0;
}
