#include "engine/audio.h"

#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr int mixFrequency = 44100;
constexpr int mixChannels = 2;
constexpr int mixChunkSize = 1024;  // samples per buffer: about 23 ms of latency
constexpr int initialChannels = 16; // effects that can sound at once
constexpr int maximumChannels = 64; // grown to when a scene plays many at once

float clampUnit(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

int mixVolume(float unit) {
    return static_cast<int>(std::lround(clampUnit(unit) * MIX_MAX_VOLUME));
}

} // namespace

AudioEngine* AudioEngine::getInstance() {
    // Never destroyed: SDL may already be shut down when static objects die; end() frees.
    static AudioEngine* instance = new AudioEngine();
    return instance;
}

bool AudioEngine::openDevice() {
    if (deviceOpen_) return true;
    if (deviceFailed_) return false;
    if (headless_) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            deviceFailed_ = true;
            logWarning("audio: no audio (%s); sounds are silent", SDL_GetError());
            return false;
        }
        startedSdlAudio_ = true;
    }
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(mixFrequency, MIX_DEFAULT_FORMAT, mixChannels, mixChunkSize) != 0) {
        deviceFailed_ = true;
        logWarning("audio: cannot open the audio device (%s); sounds are silent", Mix_GetError());
        Mix_Quit();
        if (startedSdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        startedSdlAudio_ = false;
        return false;
    }
    Mix_AllocateChannels(initialChannels);
    channelOwner_.assign(initialChannels, 0);
    Mix_VolumeMusic(mixVolume(musicVolume_));
    deviceOpen_ = true;
    return true;
}

void AudioEngine::record(const std::string& file, bool loop, bool music, bool found) {
    records_.push_back({Director::getInstance()->getTotalTime(), file, loop, music, found});
}

Mix_Chunk* AudioEngine::chunkFor(const std::string& file) {
    auto cached = chunks_.find(file);
    if (cached != chunks_.end()) return cached->second;
    Mix_Chunk* chunk = nullptr;
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) {
        logOnce("audio:missing:" + file, LogLevel::Warning, "audio: sound \"%s\" not found", file.c_str());
    } else {
        chunk = Mix_LoadWAV(path.c_str());
        if (!chunk)
            logOnce("audio:missing:" + file, LogLevel::Warning, "audio: cannot load \"%s\": %s", path.c_str(),
                    Mix_GetError());
    }
    chunks_[file] = chunk;
    return chunk;
}

void AudioEngine::forgetFinishedEffects() {
    for (auto it = effects_.begin(); it != effects_.end();) {
        int ch = it->second.channel;
        bool alive = channelOwner_[ch] == it->first && Mix_Playing(ch);
        if (!alive && channelOwner_[ch] == it->first) channelOwner_[ch] = 0;
        it = alive ? std::next(it) : effects_.erase(it);
    }
}

int AudioEngine::freeChannel() {
    forgetFinishedEffects();
    for (int ch = 0; ch < static_cast<int>(channelOwner_.size()); ++ch) {
        if (channelOwner_[ch] == 0 && !Mix_Playing(ch)) return ch;
    }
    if (channelOwner_.size() >= static_cast<size_t>(maximumChannels)) return -1;
    int first = static_cast<int>(channelOwner_.size());
    int count = std::min(maximumChannels, first * 2);
    Mix_AllocateChannels(count);
    channelOwner_.resize(static_cast<size_t>(count), 0);
    return first;
}

void AudioEngine::applyChannelVolume(const Effect& effect) const {
    Mix_Volume(effect.channel, mixVolume(clampUnit(effect.gain) * effectsVolume_));
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    if (pitch != 1.0f)
        logOnce("audio:pitch", LogLevel::Warning, "audio: pitch is not supported; playing at pitch 1");
    if (!openDevice()) {
        // Without a device nothing can be loaded; still note what the game asked for.
        bool exists = !FileUtils::getInstance()->fullPathForFilename(file).empty();
        record(file, loop, false, exists);
        return 0;
    }
    Mix_Chunk* chunk = chunkFor(file);
    record(file, loop, false, chunk != nullptr);
    if (!chunk) return 0;

    int ch = freeChannel();
    if (ch < 0) {
        logOnce("audio:channels", LogLevel::Warning, "audio: all %d channels busy; an effect was dropped",
                maximumChannels);
        return 0;
    }
    Effect effect{ch, gain, false};
    applyChannelVolume(effect);
    float p = std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
    auto left = static_cast<Uint8>(std::lround(255 * (p > 0 ? 1 - p : 1.0f)));
    auto right = static_cast<Uint8>(std::lround(255 * (p < 0 ? 1 + p : 1.0f)));
    Mix_SetPanning(ch, left, right);
    if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
        logOnce("audio:play:" + file, LogLevel::Warning, "audio: cannot play \"%s\": %s", file.c_str(),
                Mix_GetError());
        return 0;
    }
    unsigned id = nextId_++;
    channelOwner_[ch] = id;
    effects_[id] = effect;
    return id;
}

void AudioEngine::preloadEffect(const std::string& file) {
    if (openDevice()) chunkFor(file);
}

const AudioEngine::Effect* AudioEngine::find(unsigned id) const {
    auto it = effects_.find(id);
    if (it == effects_.end() || channelOwner_[it->second.channel] != id) return nullptr;
    return &it->second;
}

bool AudioEngine::isEffectPlaying(unsigned id) const {
    const Effect* effect = find(id);
    return effect && Mix_Playing(effect->channel);
}

bool AudioEngine::isEffectPaused(unsigned id) const {
    const Effect* effect = find(id);
    return effect && Mix_Playing(effect->channel) && Mix_Paused(effect->channel);
}

void AudioEngine::stopEffect(unsigned id) {
    if (const Effect* effect = find(id)) {
        int ch = effect->channel;
        Mix_HaltChannel(ch);
        channelOwner_[ch] = 0;
        effects_.erase(id);
    }
}

void AudioEngine::stopAllEffects() {
    if (!deviceOpen_) return;
    Mix_HaltChannel(-1);
    std::fill(channelOwner_.begin(), channelOwner_.end(), 0);
    effects_.clear();
}

void AudioEngine::pauseEffect(unsigned id) {
    auto it = effects_.find(id);
    if (it == effects_.end() || !find(id)) return;
    Mix_Pause(it->second.channel);
    it->second.pausedAlone = true;
}

void AudioEngine::resumeEffect(unsigned id) {
    auto it = effects_.find(id);
    if (it == effects_.end() || !find(id)) return;
    Mix_Resume(it->second.channel);
    it->second.pausedAlone = false;
}

void AudioEngine::pauseAllEffects() {
    if (deviceOpen_) Mix_Pause(-1);
}

void AudioEngine::resumeAllEffects() {
    if (!deviceOpen_) return;
    for (const auto& [id, effect] : effects_) {
        if (channelOwner_[effect.channel] == id && !effect.pausedAlone) Mix_Resume(effect.channel);
    }
}

void AudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clampUnit(volume);
    if (!deviceOpen_) return;
    for (const auto& [id, effect] : effects_) {
        if (channelOwner_[effect.channel] == id) applyChannelVolume(effect);
    }
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    bool found = false;
    if (openDevice()) {
        stopBackgroundMusic();
        std::string path = FileUtils::getInstance()->fullPathForFilename(file);
        if (path.empty()) {
            logOnce("audio:missing:" + file, LogLevel::Warning, "audio: music \"%s\" not found",
                    file.c_str());
        } else if (!(music_ = Mix_LoadMUS(path.c_str()))) {
            logOnce("audio:missing:" + file, LogLevel::Warning, "audio: cannot load \"%s\": %s", path.c_str(),
                    Mix_GetError());
        } else {
            found = true;
            Mix_VolumeMusic(mixVolume(musicVolume_));
            // SDL_mixer counts plays here: 1 plays the track once.
            if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0)
                logOnce("audio:play:" + file, LogLevel::Warning, "audio: cannot play \"%s\": %s",
                        file.c_str(), Mix_GetError());
        }
    } else {
        found = !FileUtils::getInstance()->fullPathForFilename(file).empty();
    }
    record(file, loop, true, found);
}

void AudioEngine::stopBackgroundMusic() {
    if (!deviceOpen_) return;
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    music_ = nullptr;
}

void AudioEngine::pauseBackgroundMusic() {
    if (deviceOpen_ && music_) Mix_PauseMusic();
}

void AudioEngine::resumeBackgroundMusic() {
    if (deviceOpen_ && music_) Mix_ResumeMusic();
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clampUnit(volume);
    if (deviceOpen_) Mix_VolumeMusic(mixVolume(musicVolume_));
}

bool AudioEngine::isBackgroundMusicPlaying() const {
    return deviceOpen_ && music_ && Mix_PlayingMusic() && !Mix_PausedMusic();
}

void AudioEngine::end() {
    if (deviceOpen_) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& entry : chunks_) {
            if (entry.second) Mix_FreeChunk(entry.second);
        }
        if (music_) Mix_FreeMusic(music_);
        Mix_CloseAudio();
        Mix_Quit();
    }
    if (startedSdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    chunks_.clear();
    music_ = nullptr;
    effects_.clear();
    channelOwner_.clear();
    deviceOpen_ = false;
    deviceFailed_ = false;
    startedSdlAudio_ = false;
}

} // namespace engine
