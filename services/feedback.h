#pragma once
// The rewards every screen shares: spoken praise, the particle burst and its sound.

#include "engine/engine.h"

#include <string>

// Maybe starts a praise clip: about one call in four (a draw of 7..10 hitting 9) stops the
// previous clip and starts one of the six at random.
void appriciationVocal();
// Plays the particle sound ("ParticalSound3.mp3" when alternate, else "particle1.mp3" and a
// praise draw).
void particleSFX(bool alternate);
// A particle system from plistFile at position in parent at z; stopAtOnce stops its emission
// at once; autoRemove lets the engine remove it when finished. Null when the file is missing.
engine::ParticleSystem* addParticle(const std::string& plistFile, engine::Vec2 position, engine::Node* parent,
                                    int z, bool stopAtOnce, bool autoRemove);
// Plays an effect once at pitch 1, pan 0, gain 1 and returns its id.
unsigned playEffect(const std::string& file);
