#pragma once
// Particle systems read from XML property lists (the keys are listed in docs/particles.md).
//
// Particles live in the parent's space: a particle born stays where the physics takes it
// even if the system moves later. Randomness comes from the engine's seeded generator, so a
// seeded run gives the same particles. All particles of a system are one batch (one texture,
// one blend function).

#include "engine/node.h"
#include "engine/renderer.h"
#include "engine/texture.h"

#include <string>
#include <vector>

namespace engine {

// Largest number of particles one system keeps alive (the vertices of one batch).
constexpr int kMaxParticlesPerSystem = 16000;

// The emitter's settings, as read from a plist (defaults are the documented ones).
struct ParticleConfig {
    std::string textureFileName;
    int maxParticles = 0;
    float duration = -1;
    int emitterType = 0;     // 0 gravity, 1 radius
    float emissionRate = -1; // < 0: maxParticles / particleLifespan
    float life = 0, lifeVariance = 0;
    float angle = 0, angleVariance = 0;
    float speed = 0, speedVariance = 0;
    Vec2 gravity;
    float radialAccel = 0, radialAccelVariance = 0;
    float tangentialAccel = 0, tangentialAccelVariance = 0;
    Vec2 positionVariance;
    float startSize = 0, startSizeVariance = 0;
    float finishSize = -1, finishSizeVariance = 0;
    float rotationStart = 0, rotationStartVariance = 0;
    float rotationEnd = 0, rotationEndVariance = 0;
    Color4F startColor{0, 0, 0, 0}, startColorVariance{0, 0, 0, 0};
    Color4F finishColor{0, 0, 0, 0}, finishColorVariance{0, 0, 0, 0};
    float maxRadius = 0, maxRadiusVariance = 0;
    float minRadius = 0, minRadiusVariance = 0;
    float rotatePerSecond = 0, rotatePerSecondVariance = 0;
    BlendFunc blend{0x302, 0x303}; // SRC_ALPHA, ONE_MINUS_SRC_ALPHA

    // Parses plist XML text. False when it is not well-formed or has no <dict>.
    bool parse(const std::string& xml);
    float effectiveEmissionRate() const;
};

class ParticleSystem : public Node {
  public:
    // A system from the plist asset file, emitting at once, or null (one log line) when the
    // file is missing or not a plist.
    static ParticleSystem* create(const std::string& plistFile);
    // A system from settings in memory (tests); the texture is looked up by its file name.
    static ParticleSystem* createWithConfig(const ParticleConfig& config);
    ParticleSystem();
    std::string className() const override { return "ParticleSystem"; }
    std::string pictureName() const override { return plistFile_; }

    // Stops emitting now; living particles play out.
    void stopSystem();
    // Starts over: no particles, emitting from the beginning.
    void resetSystem();
    bool isActive() const { return active_; }
    // Not emitting and no particle left.
    bool isFinished() const { return !active_ && particles_.empty(); }
    size_t getParticleCount() const { return particles_.size(); }
    // Position of living particle i (birth order) in the parent's space.
    Vec2 getParticlePosition(size_t i) const {
        return i < particles_.size() ? particles_[i].position : Vec2();
    }
    // Removes the system from its parent once it has finished.
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    // Offset of the emitter from the system's position (parent's space).
    void setSourcePosition(Vec2 p) { sourcePosition_ = p; }
    Vec2 getSourcePosition() const { return sourcePosition_; }
    void setDuration(float seconds) { config_.duration = seconds; }
    float getDuration() const { return config_.duration; }
    const ParticleConfig& getConfig() const { return config_; }
    Texture2D* getTexture() const { return texture_.get(); }

    void update(float dt) override;
    void draw(Renderer& renderer, const Affine& transform, float displayedOpacity) override;

  private:
    struct Particle {
        Vec2 position, source, velocity;
        float age, life;
        Color4F startColor, finishColor;
        float startSize, finishSize;
        float startRotation, finishRotation;
        float radialAccel, tangentialAccel;
        float angle, degreesPerSecond, startRadius, finishRadius; // radius mode
    };
    void setup(const ParticleConfig& config);
    void emitParticle();

    ParticleConfig config_;
    std::string plistFile_;
    Ref<Texture2D> texture_;
    std::vector<Particle> particles_;
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
    Vec2 sourcePosition_;
    float elapsed_ = 0;
    float emitCounter_ = 0;
    bool active_ = true;
    bool autoRemove_ = false;
};

} // namespace engine
