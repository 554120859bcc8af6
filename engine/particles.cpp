/*
 * Reads particle settings from a property list and runs the effect they describe as a node in the
 * tree. The parsed config sizes the buffers once in setup; after that each frame's update ages,
 * moves, drops and emits particles, and draw turns the survivors into one batch of textured quads.
 * Particles are kept in the parent's space, so moving the node shifts only where new ones are
 * born. The index buffer is filled in advance and never changes, while the vertices are rebuilt on
 * every draw that has something to show. The particle limit must be fixed before the buffers are
 * sized, because emission relies on it to stay within them.
 */
#include "engine/particles.h"

#include "engine/files.h"
#include "engine/log.h"
#include "engine/random.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unordered_map>

namespace engine {

namespace {

constexpr float kDegreesToRadians = 3.14159265358979f / 180.f;
// Bounds of the numbers read from a particle file.
constexpr float kMaxEmissionRate = 100000.f; // particles per second
constexpr float kMaxSeconds = 3600.f;        // durations and lifespans
constexpr float kMaxMagnitude = 1.0e6f;      // sizes, speeds, accelerations, radii, angles

// Takes the leading number of the element's text, so "12px" gives 12. Text with no number, an
// infinity or a NaN gives 0, which keeps non-finite input out of the later arithmetic.
float readNumber(const pugi::xml_node& value) {
    const char* text = value.child_value();
    char* end = nullptr;
    const double number = std::strtod(text, &end);
    if (end == text || !std::isfinite(number)) return 0;
    return float(number);
}

// Limits the factors a file may choose to this list; parse replaces anything else with a default.
bool isBlendFactor(int factor) {
    switch (factor) {
    case 0:     // ZERO
    case 1:     // ONE
    case 0x300: // SRC_COLOR
    case 0x301: // ONE_MINUS_SRC_COLOR
    case 0x302: // SRC_ALPHA
    case 0x303: // ONE_MINUS_SRC_ALPHA
    case 0x304: // DST_ALPHA
    case 0x305: // ONE_MINUS_DST_ALPHA
    case 0x306: // DST_COLOR
    case 0x307: // ONE_MINUS_DST_COLOR
        return true;
    default:
        return false;
    }
}

// Spreads a value evenly to both sides of its base: base 10 with variance 3 lands between 7 and
// 13. The sign of the variance does not change the range.
float vary(float base, float variance) {
    return base + variance * randomMinus1To1();
}
float clamp01(float v) {
    return std::clamp(v, 0.f, 1.f);
}

// Each channel gets its own random draw, so the hue varies as well as the brightness. Clamping
// here keeps both ends of the later colour blend within 0 to 1.
Color4F varyColor(const Color4F& base, const Color4F& variance) {
    const float r = clamp01(vary(base.r, variance.r));
    const float g = clamp01(vary(base.g, variance.g));
    const float b = clamp01(vary(base.b, variance.b));
    const float a = clamp01(vary(base.a, variance.a));
    return {r, g, b, a};
}

} // namespace

// Works on a local config and copies it over this one only at the end, so a false return leaves
// the object as it was. Keys missing from the file keep their defaults and unknown keys are
// ignored.
bool ParticleConfig::parse(const std::string& xml) {
    pugi::xml_document document;
    if (!document.load_buffer(xml.data(), xml.size())) return false;
    pugi::xml_node dict = document.child("plist").child("dict");
    if (!dict) return false;

    ParticleConfig c; // defaults
    // Stays negative when the file gives no rate, which tells effectiveEmissionRate to derive one.
    float rate = -1;
    std::unordered_map<std::string, std::function<void(const pugi::xml_node&)>> setters;
    // The setters write through references to c and to locals of this function, so the table must
    // not outlive the call.
    auto real = [&](const char* key, float& field) {
        setters[key] = [&field](const pugi::xml_node& v) { field = readNumber(v); };
    };
    auto integer = [&](const char* key, int& field) {
        setters[key] = [&field](const pugi::xml_node& v) {
            // Drops the fraction (12.9 becomes 12) and clamps before the cast, since converting a
            // float outside the int range is undefined. The bound of 2.1e9 lies just inside that
            // range.
            field = int(std::clamp(std::trunc(readNumber(v)), -2.1e9f, 2.1e9f));
        };
    };
    setters["textureFileName"] = [&c](const pugi::xml_node& v) { c.textureFileName = v.child_value(); };
    integer("maxParticles", c.maxParticles);
    real("duration", c.duration);
    integer("emitterType", c.emitterType);
    real("emissionRate", rate);
    real("particleLifespan", c.life);
    real("particleLifespanVariance", c.lifeVariance);
    real("angle", c.angle);
    real("angleVariance", c.angleVariance);
    real("speed", c.speed);
    real("speedVariance", c.speedVariance);
    real("gravityx", c.gravity.x);
    real("gravityy", c.gravity.y);
    real("radialAcceleration", c.radialAccel);
    real("radialAccelVariance", c.radialAccelVariance);
    real("tangentialAcceleration", c.tangentialAccel);
    real("tangentialAccelVariance", c.tangentialAccelVariance);
    real("sourcePositionVariancex", c.positionVariance.x);
    real("sourcePositionVariancey", c.positionVariance.y);
    real("startParticleSize", c.startSize);
    real("startParticleSizeVariance", c.startSizeVariance);
    real("finishParticleSize", c.finishSize);
    real("finishParticleSizeVariance", c.finishSizeVariance);
    real("rotationStart", c.rotationStart);
    real("rotationStartVariance", c.rotationStartVariance);
    real("rotationEnd", c.rotationEnd);
    real("rotationEndVariance", c.rotationEndVariance);
    struct ColorKeys {
        const char* prefix;
        Color4F* color;
    };
    // Each prefix is joined with a channel name, giving keys such as "startColorVarianceRed".
    for (ColorKeys k :
         {ColorKeys{"startColor", &c.startColor}, ColorKeys{"startColorVariance", &c.startColorVariance},
          ColorKeys{"finishColor", &c.finishColor},
          ColorKeys{"finishColorVariance", &c.finishColorVariance}}) {
        const std::string p = k.prefix;
        // The map stores its own copy of the key, so the temporary string may go once the call
        // returns.
        real((p + "Red").c_str(), k.color->r);
        real((p + "Green").c_str(), k.color->g);
        real((p + "Blue").c_str(), k.color->b);
        real((p + "Alpha").c_str(), k.color->a);
    }
    real("maxRadius", c.maxRadius);
    real("maxRadiusVariance", c.maxRadiusVariance);
    real("minRadius", c.minRadius);
    real("minRadiusVariance", c.minRadiusVariance);
    real("rotatePerSecond", c.rotatePerSecond);
    real("rotatePerSecondVariance", c.rotatePerSecondVariance);
    // Used when the file names no factors: source alpha over one minus source alpha.
    int blendSource = 0x302, blendDestination = 0x303;
    integer("blendFuncSource", blendSource);
    integer("blendFuncDestination", blendDestination);

    // A plist dictionary is a flat run of keys, each followed by its value, so the value is the
    // next element after the key. If a key is repeated, the last one wins.
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        pugi::xml_node value = key.next_sibling();
        // Steps over comments and text lying between the key and its value.
        while (value && value.type() != pugi::node_element)
            value = value.next_sibling();
        // A key with no element after it is the last one, so nothing is left to read.
        if (!value) break;
        auto setter = setters.find(key.child_value());
        if (setter != setters.end()) setter->second(value);
    }
    c.maxParticles = std::clamp(c.maxParticles, 0, kMaxParticlesPerSystem);
    // Numbers far outside what any effect uses are clamped, so a bad file cannot stall a frame
    // or overflow the arithmetic.
    c.emissionRate = std::min(rate, kMaxEmissionRate);
    // Only the upper end is bounded, because a negative duration means the system emits without
    // end.
    c.duration = std::min(c.duration, kMaxSeconds);
    // A negative lifespan becomes 0, for which the effective rate is 0 and update emits nothing.
    c.life = std::clamp(c.life, 0.f, kMaxSeconds);
    c.lifeVariance = std::clamp(c.lifeVariance, -kMaxSeconds, kMaxSeconds);
    // Sizes may stay negative here: a finish size of -1 has a special meaning in emitParticle,
    // which also raises other negative results to 0.
    for (float* size : {&c.startSize, &c.startSizeVariance, &c.finishSize, &c.finishSizeVariance})
        *size = std::clamp(*size, -kMaxMagnitude, kMaxMagnitude);
    for (float* value : {&c.speed,
                         &c.speedVariance,
                         &c.gravity.x,
                         &c.gravity.y,
                         &c.radialAccel,
                         &c.radialAccelVariance,
                         &c.tangentialAccel,
                         &c.tangentialAccelVariance,
                         &c.positionVariance.x,
                         &c.positionVariance.y,
                         &c.maxRadius,
                         &c.maxRadiusVariance,
                         &c.minRadius,
                         &c.minRadiusVariance,
                         &c.rotatePerSecond,
                         &c.rotatePerSecondVariance,
                         &c.angle,
                         &c.angleVariance,
                         &c.rotationStart,
                         &c.rotationStartVariance,
                         &c.rotationEnd,
                         &c.rotationEndVariance})
        *value = std::clamp(*value, -kMaxMagnitude, kMaxMagnitude);
    // Each factor falls back on its own, so one bad value does not discard the other.
    c.blend = {isBlendFactor(blendSource) ? unsigned(blendSource) : 0x302u,
               isBlendFactor(blendDestination) ? unsigned(blendDestination) : 0x303u};
    *this = c;
    return true;
}

// A rate given by the file wins, even 0, which emits nothing. Otherwise the rate is the one that
// keeps the system full: 100 particles living 2 seconds need 50 per second.
float ParticleConfig::effectiveEmissionRate() const {
    if (emissionRate >= 0 && life > 0) return emissionRate;
    return life > 0 ? float(maxParticles) / life : 0.f;
}

ParticleSystem::ParticleSystem() = default;

// Returns null, after a warning, when the file cannot be read or parsed, so callers must check.
// The system is autoreleased and has to be added to the tree or retained before the pool drains.
ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(plistFile);
    auto bytes = path.empty() ? std::nullopt : files->readFileAtPath(path);
    if (!bytes) {
        logWarning("ParticleSystem: missing particle file %s", plistFile.c_str());
        return nullptr;
    }
    ParticleConfig config;
    if (!config.parse(std::string(bytes->begin(), bytes->end()))) {
        logWarning("ParticleSystem: %s is not a particle plist", plistFile.c_str());
        return nullptr;
    }
    ParticleSystem* system = createWithConfig(config);
    system->plistFile_ = plistFile;
    return system;
}

ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& config) {
    auto* system = autoreleased<ParticleSystem>();
    system->setup(config);
    return system;
}

void ParticleSystem::setup(const ParticleConfig& config) {
    config_ = config;
    // Repeated here because a config built in code has not been through parse, and the buffer
    // sizes below depend on it.
    config_.maxParticles = std::clamp(config_.maxParticles, 0, kMaxParticlesPerSystem);
    setBlendFunc(config_.blend);
    // Without a texture the system still runs its simulation, but draw shows nothing.
    texture_ = config_.textureFileName.empty()
                   ? nullptr
                   : TextureCache::getInstance()->addImage(config_.textureFileName);
    // One quad per particle takes 4 vertices and 6 indices. Reserving for the limit means that
    // neither emission nor drawing has to grow these buffers later.
    const size_t count = size_t(config_.maxParticles);
    particles_.reserve(count);
    vertices_.reserve(count * 4);
    indices_.resize(count * 6);
    for (size_t i = 0; i < count; ++i) {
        // Vertex numbers are 16 bits wide, so the particle limit must not exceed 16384 quads
        // (65536 vertices); beyond that they would wrap round.
        quadIndices(uint16_t(i * 4), &indices_[i * 6]);
    }
    resetSystem();
    scheduleUpdate();
}

// Ends emission only: particles already alive go on moving and ageing in update until they die.
void ParticleSystem::stopSystem() {
    active_ = false;
    emitCounter_ = 0;
}

// Removes the living particles at once and starts emission again from time zero, also after a
// stop.
void ParticleSystem::resetSystem() {
    particles_.clear();
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
}

void ParticleSystem::emitParticle() {
    if (int(particles_.size()) >= config_.maxParticles) return;
    const ParticleConfig& c = config_;
    Particle p{};
    p.life = vary(c.life, c.lifeVariance);
    // A large variance can make the lifespan zero or negative. Such a particle is not born, which
    // also keeps the divisions of age by life valid.
    if (p.life <= 0) return;
    p.age = 0;
    // Fixed at birth in the parent's space, so a moving emitter leaves its earlier particles
    // behind as a trail.
    p.source = getPosition() + sourcePosition_;
    p.position =
        p.source + Vec2(c.positionVariance.x * randomMinus1To1(), c.positionVariance.y * randomMinus1To1());
    p.startColor = varyColor(c.startColor, c.startColorVariance);
    p.finishColor = varyColor(c.finishColor, c.finishColorVariance);
    p.startSize = std::max(0.f, vary(c.startSize, c.startSizeVariance));
    // A finish size of -1 keeps the particle at its own start size, variance included.
    p.finishSize = c.finishSize == -1 ? p.startSize : std::max(0.f, vary(c.finishSize, c.finishSizeVariance));
    p.startRotation = vary(c.rotationStart, c.rotationStartVariance);
    p.finishRotation = vary(c.rotationEnd, c.rotationEndVariance);
    const float angle = vary(c.angle, c.angleVariance) * kDegreesToRadians;
    // Type 1 circles its source while the radius runs from the max to the min value; the position
    // variance set above is overwritten. Any other type flies freely under gravity and
    // acceleration.
    if (c.emitterType == 1) {
        p.angle = angle;
        p.degreesPerSecond = vary(c.rotatePerSecond, c.rotatePerSecondVariance);
        p.startRadius = vary(c.maxRadius, c.maxRadiusVariance);
        p.finishRadius = vary(c.minRadius, c.minRadiusVariance);
        p.position = p.source + Vec2(std::cos(angle), std::sin(angle)) * p.startRadius;
    } else {
        const float speed = vary(c.speed, c.speedVariance);
        p.velocity = Vec2(std::cos(angle), std::sin(angle)) * speed;
        p.radialAccel = vary(c.radialAccel, c.radialAccelVariance);
        p.tangentialAccel = vary(c.tangentialAccel, c.tangentialAccelVariance);
    }
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (dt < 0) dt = 0;
    // Age and move the living particles; drop the dead, keeping birth order.
    for (Particle& p : particles_) {
        p.age += dt;
        // Expired particles are not moved; the erase below removes them.
        if (p.age >= p.life) continue;
        if (config_.emitterType == 1) {
            p.angle += p.degreesPerSecond * kDegreesToRadians * dt;
            const float u = p.age / p.life;
            // The radius follows age in a straight line: from 100 to 20, it is 60 at half life.
            const float d = p.startRadius + (p.finishRadius - p.startRadius) * u;
            p.position = p.source + Vec2(std::cos(p.angle), std::sin(p.angle)) * d;
        } else {
            Vec2 radial;
            const Vec2 offset = p.position - p.source;
            const float length = offset.length();
            // At the source itself there is no outward direction, and dividing by a length near
            // zero would give huge or invalid values.
            if (length > 1e-6f) radial = offset / length;
            // The outward direction turned a quarter counter-clockwise: (1, 0) becomes (0, 1).
            const Vec2 tangential(-radial.y, radial.x);
            const Vec2 accel = config_.gravity + radial * p.radialAccel + tangential * p.tangentialAccel;
            // Velocity changes first, so the new velocity already drives this frame's move.
            p.velocity += accel * dt;
            p.position += p.velocity * dt;
        }
    }
    // Done before emission so that the places of the dead can be refilled in the same frame.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.life; }),
                     particles_.end());

    if (active_) {
        const float rate = config_.effectiveEmissionRate();
        if (rate > 0) {
            // At most a full system's worth per update: any rate, however large, ends the loop.
            emitCounter_ = std::min(emitCounter_ + rate * dt, float(config_.maxParticles) + 1.f);
            // Whole particles are emitted and the fraction is carried over: 25 per second with
            // steps of 0.1 s gives 2, then 3. Without the carry, a rate below one per frame would
            // never emit.
            const int due = int(emitCounter_);
            emitCounter_ -= float(due);
            // Particles that find no room are dropped, not owed, so no burst follows when space
            // appears.
            const int room = config_.maxParticles - int(particles_.size());
            for (int i = 0; i < std::min(due, room); ++i)
                emitParticle();
        }
        elapsed_ += dt;
        // Checked after emission, so even a duration of 0 gets one update's worth of particles.
        if (config_.duration >= 0 && elapsed_ >= config_.duration) stopSystem();
    }
    if (autoRemove_ && isFinished() && getParent()) {
        // Last statement: removing may free this system.
        removeFromParent(true);
    }
}

void ParticleSystem::draw(Renderer& renderer, const Affine& transform, float displayedOpacity) {
    if (!texture_ || particles_.empty() || displayedOpacity <= 0) return;
    // Particles are in the parent's space: undo this node's own transform.
    const Affine toTarget = transform * getNodeToParentTransform().inverse();
    vertices_.clear();
    for (const Particle& p : particles_) {
        const float u = std::clamp(p.age / p.life, 0.f, 1.f);
        const float size = p.startSize + (p.finishSize - p.startSize) * u;
        // Skipped particles leave no gap, so the vertex count may be less than four per living
        // particle.
        if (size <= 0) continue;
        const float rotation = p.startRotation + (p.finishRotation - p.startRotation) * u;
        const Color4F c{p.startColor.r + (p.finishColor.r - p.startColor.r) * u,
                        p.startColor.g + (p.finishColor.g - p.startColor.g) * u,
                        p.startColor.b + (p.finishColor.b - p.startColor.b) * u,
                        p.startColor.a + (p.finishColor.a - p.startColor.a) * u};
        const Color3B tint{uint8_t(std::lround(clamp01(c.r) * 255)), uint8_t(std::lround(clamp01(c.g) * 255)),
                           uint8_t(std::lround(clamp01(c.b) * 255))};
        const float alpha = clamp01(c.a) * displayedOpacity;
        // Clockwise rotation of the square's half-diagonals.
        const float r = -rotation * kDegreesToRadians;
        // Half the size along each axis: size 10 without rotation gives right (5, 0) and up (0,
        // 5), a square reaching 5 units each way from the position.
        const float cs = std::cos(r) * size * 0.5f, sn = std::sin(r) * size * 0.5f;
        const Vec2 right(cs, sn), up(-sn, cs);
        // Bottom-left, bottom-right, top-left, top-right; the texture coordinates below follow the
        // same order, with v = 1 at the bottom edge. The order must also agree with the pattern
        // quadIndices wrote in setup.
        const Vec2 corners[4] = {p.position - right - up, p.position + right - up, p.position - right + up,
                                 p.position + right + up};
        const Vec2 uv[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
        for (int i = 0; i < 4; ++i)
            vertices_.push_back(makeVertex(toTarget.apply(corners[i]), uv[i], tint, alpha));
    }
    if (vertices_.empty()) return;
    // Only the first part of the ready-made indices is used: 12 vertices make 3 quads and take 18
    // indices.
    renderer.drawTriangles(texture_.get(), blend_, vertices_.data(), vertices_.size(), indices_.data(),
                           vertices_.size() / 4 * 6);
}

} // namespace engine
