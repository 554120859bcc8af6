// Any text as the test-ads configuration.
#include "desktop/test_ads.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    desktop::TestAds::parseUnits(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
