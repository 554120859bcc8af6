#pragma once
// Sound effects and background music over SDL2_mixer. The device opens on first use; without
// a device (no sound card) every call still works and plays nothing. Every start of an effect
// or of music is recorded for the state dump, also when its file is missing.

#include <map>
#include <string>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

struct SoundRecord {
    double time; // game time of the start
    std::string file;
    bool loop;
    bool music;
    bool found; // false: the file was missing or unreadable, nothing played
};

class AudioEngine {
  public:
    static AudioEngine* getInstance();

    // Uses SDL's dummy audio driver (headless runs). Takes effect when the device next opens.
    void setHeadless(bool headless) { headless_ = headless; }

    // Starts an effect found through the asset search paths. pan -1 (left) .. 1 (right),
    // gain 0..1 on top of the effects volume. Pitch other than 1 is not supported and is
    // ignored (logged once). Returns the effect's id (from 1 up), or 0 when nothing plays.
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    // Loads an effect into the cache without playing it.
    void preloadEffect(const std::string& file);
    void stopEffect(unsigned id);
    void stopAllEffects();
    void pauseEffect(unsigned id);
    void resumeEffect(unsigned id);
    // Pauses every playing effect; resumeAllEffects resumes them, except those paused one by
    // one with pauseEffect.
    void pauseAllEffects();
    void resumeAllEffects();
    // True while the effect plays or is paused.
    bool isEffectPlaying(unsigned id) const;
    bool isEffectPaused(unsigned id) const;
    // 0..1, applied to playing effects too.
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return effectsVolume_; }

    // Starts music (replacing any playing track), once or looping.
    void playBackgroundMusic(const std::string& file, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    // Continues paused music where it stopped.
    void resumeBackgroundMusic();
    // 0..1.
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return musicVolume_; }
    // True while music plays and is not paused.
    bool isBackgroundMusicPlaying() const;

    // Stops everything, frees every sound and closes the device; the next call opens it again.
    void end();
    // Whether the device is open (false without a sound card, or before the first sound).
    bool isDeviceOpen() const { return deviceOpen_; }

    const std::vector<SoundRecord>& records() const { return records_; }
    void clearRecords() { records_.clear(); }

  private:
    struct Effect {
        int channel;
        float gain;
        bool pausedAlone; // paused by pauseEffect, so resumeAllEffects leaves it
    };

    AudioEngine() = default;
    bool openDevice();
    Mix_Chunk* chunkFor(const std::string& file);
    int freeChannel();
    const Effect* find(unsigned id) const;
    void applyChannelVolume(const Effect& effect) const;
    void forgetFinishedEffects();
    void record(const std::string& file, bool loop, bool music, bool found);

    bool headless_ = false;
    bool deviceOpen_ = false;
    bool deviceFailed_ = false;
    bool startedSdlAudio_ = false;
    float effectsVolume_ = 1.0f;
    float musicVolume_ = 1.0f;
    unsigned nextId_ = 1;
    std::map<unsigned, Effect> effects_;
    std::vector<unsigned> channelOwner_;       // effect id per mixer channel, 0 when free
    std::map<std::string, Mix_Chunk*> chunks_; // null: failed to load, not retried
    Mix_Music* music_ = nullptr;
    std::vector<SoundRecord> records_;
};

} // namespace engine
