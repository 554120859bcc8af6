// Any bytes as the settings file: loaded, written back, and the written file must load again
// as a JSON object.
#include "engine/json_limits.h"
#include "engine/store.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
// The static is filled on the first call, so all inputs of one process share a single directory.
std::string folder() {
    static std::string dir = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "papercraft-fuzz-store-XXXXXX").string();
        // mkdtemp overwrites the trailing X characters in place, so it needs the string's writable
        // buffer.
        return std::string(::mkdtemp(pattern.data()));
    }();
    return dir;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string dir = folder();
    std::error_code ec;
    // Empties the directory so that files left by one input cannot change the result of the next.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        std::filesystem::remove_all(entry.path(), ec);
    {
        // The inner scope closes the stream, and so flushes the bytes to disk, before the store
        // loads them.
        std::ofstream out(dir + "/settings.json", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->resetForTests(dir);
    store->setIntegerForKey("levelNum0", 1);
    // Aborting is what makes the fuzzer report the input as a failure.
    if (!store->flush()) std::abort();
    std::ifstream in(dir + "/settings.json", std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::optional<nlohmann::json> parsed = engine::parseJsonBounded(written);
    // Parsing alone is not enough: a file holding just [] is valid JSON but fails here.
    if (!parsed || !parsed->is_object()) std::abort();
    return 0;
}
