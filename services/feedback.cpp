/*
 * Plays the shared reward sounds and builds particle systems. The particle sound may lead on to a
 * praise clip, whose effect id is kept in a global so that the next clip can stop it.
 */
#include "services/feedback.h"

#include "app/globals.h"

using namespace engine;

namespace {
// A praise clip plays when a draw from 7..10 hits 9.
constexpr int kPraiseDrawLow = 7;
constexpr int kPraiseDrawHigh = 10;
constexpr int kPraiseDrawHit = 9;
constexpr int kPraiseClipCount = 6;
} // namespace

unsigned playEffect(const std::string& file) {
    return AudioEngine::getInstance()->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

void appriciationVocal() {
    // A draw of 7, 8 or 10 returns before stopEffect, so a clip already playing runs on.
    if (randomInt(kPraiseDrawLow, kPraiseDrawHigh) != kPraiseDrawHit) return;
    AudioEngine::getInstance()->stopEffect(AppriciationVocalID);
    int clip = randomInt(0, kPraiseClipCount - 1);
    AppriciationVocalID = playEffect("appriciation_" + std::to_string(clip) + ".mp3");
}

void particleSFX(bool alternate) {
    playEffect(alternate ? "ParticalSound3.mp3" : "particle1.mp3");
    if (!alternate) appriciationVocal();
}

ParticleSystem* addParticle(const std::string& plistFile, Vec2 position, Node* parent, int z, bool stopAtOnce,
                            bool autoRemove) {
    ParticleSystem* particles = ParticleSystem::create(plistFile);
    // Returns before the parent is touched, so a failed load leaves the node tree as it was.
    if (!particles) return nullptr;
    if (parent) parent->addChild(particles, z);
    particles->setPosition(position);
    if (stopAtOnce) particles->stopSystem();
    particles->setAutoRemoveOnFinish(autoRemove);
    return particles;
}
