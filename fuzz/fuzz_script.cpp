// Any text as an automation script: parsed and checked, never run.
#include "engine/automation.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::AutomationDriver::checkScript(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
    return 0;
}
