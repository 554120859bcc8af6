// Any text read as a particle file, then a second of updates of a system made from it: the
// numbers it gives must keep every update short.
#include "engine/object.h"
#include "engine/particles.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::ParticleConfig config;
    if (!config.parse(std::string(reinterpret_cast<const char*>(data), size))) return 0;
    engine::ParticleSystem* system = engine::ParticleSystem::createWithConfig(config);
    if (!system) return 0;
    system->retain();
    for (int i = 0; i < 60; ++i)
        system->update(1.f / 60);
    system->release();
    engine::AutoreleasePool::drain();
    return 0;
}
