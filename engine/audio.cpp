/*
 * Plays effects and music through SDL2_mixer, whose functions are reached by pointers that mix()
 * fills on first use. playEffect, preloadEffect and playBackgroundMusic open the device when
 * needed; the other calls touch the mixer only when the device is already open. An effect goes
 * from file name to cached chunk to mixer channel, and its id is written both into effects_ and
 * into channelOwner_, which must agree for the id to count as live. A failure to open is
 * remembered until end(), so later calls do not retry it. Starts are recorded whether or not sound
 * comes out.
 */
#include "engine/audio.h"

#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"

#include <SDL.h>
#include <SDL_loadso.h>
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

// NaN is caught first because std::clamp would hand it back unchanged, and rounding it to an
// integer has no defined result.
float clampUnit(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

// Maps 0..1 onto the mixer's 0..128 steps: 0.5 gives 64, and 1.7 is clamped to 128.
int mixVolume(float unit) {
    return static_cast<int>(std::lround(clampUnit(unit) * MIX_MAX_VOLUME));
}

// The mixer's functions. On the desktop the library is opened when the first sound plays, not
// at start-up: with its codecs and synthesiser it brings some twenty libraries that would
// otherwise all load before the first frame.
// clang-format off
#define PAPERCRAFT_MIXER_FUNCTIONS(X)                                                               \
    X(Init) X(Quit) X(OpenAudio) X(CloseAudio) X(AllocateChannels) X(VolumeMusic) X(LoadWAV)        \
    X(FreeChunk) X(Playing) X(Volume) X(SetPanning) X(PlayChannel) X(HaltChannel) X(Pause)          \
    X(Resume) X(Paused) X(LoadMUS) X(FreeMusic) X(PlayMusic) X(HaltMusic) X(PauseMusic)             \
    X(ResumeMusic) X(PausedMusic) X(PlayingMusic)
// clang-format on

struct Mixer {
// The type comes from the header's own declaration, so a pointer cannot drift from the signature.
// decltype does not evaluate its operand, so this creates no link-time need for the library.
#define PAPERCRAFT_MIXER_POINTER(name) decltype(&Mix_##name) name = nullptr;
    PAPERCRAFT_MIXER_FUNCTIONS(PAPERCRAFT_MIXER_POINTER)
#undef PAPERCRAFT_MIXER_POINTER
    bool loaded = false;
};

#if defined(__ANDROID__)
#elif defined(_WIN32)
const char* const kMixerLibrary = "SDL2_mixer.dll";
#elif defined(__APPLE__)
const char* const kMixerLibrary = "libSDL2_mixer-2.0.0.dylib";
#else
const char* const kMixerLibrary = "libSDL2_mixer-2.0.so.0";
#endif

// Loaded on the first call; every function is null when the library could not be opened.
Mixer& mix() {
    // A static local is initialised once, so a failed load is final for the process too: later
    // calls get the same unloaded table.
    static Mixer mixer = [] {
        Mixer m;
#if defined(__ANDROID__)
#define PAPERCRAFT_MIXER_LINKED(name) m.name = &Mix_##name;
        PAPERCRAFT_MIXER_FUNCTIONS(PAPERCRAFT_MIXER_LINKED)
#undef PAPERCRAFT_MIXER_LINKED
        m.loaded = true;
#else
        void* library = SDL_LoadObject(kMixerLibrary);
        if (!library) {
            logWarning("audio: cannot open %s (%s)", kMixerLibrary, SDL_GetError());
            return m;
        }
        bool complete = true;
#define PAPERCRAFT_MIXER_LOOKUP(name)                                                                        \
    m.name = reinterpret_cast<decltype(m.name)>(SDL_LoadFunction(library, "Mix_" #name));                    \
    complete = complete && m.name;
        PAPERCRAFT_MIXER_FUNCTIONS(PAPERCRAFT_MIXER_LOOKUP)
#undef PAPERCRAFT_MIXER_LOOKUP
        if (!complete) {
            logWarning("audio: %s lacks functions this game uses", kMixerLibrary);
            SDL_UnloadObject(library);
            // A fresh table is returned because the pointers already found in m lead into the
            // library just unloaded.
            return Mixer{};
        }
        m.loaded = true; // kept open for the life of the process
#endif
        return m;
    }();
    return mixer;
}

} // namespace

AudioEngine* AudioEngine::getInstance() {
    // Never destroyed: SDL may already be shut down when static objects die; end() frees.
    static AudioEngine* instance = new AudioEngine();
    return instance;
}

// Steps build on one another: SDL audio, mixer library, device, channels. A failing step undoes
// what this call started and sets deviceFailed_, so the warning appears once and not at each
// sound; end() clears the flag.
bool AudioEngine::openDevice() {
    if (deviceOpen_) return true;
    if (deviceFailed_) return false;
    // Must come before the subsystem starts, since SDL picks its driver at that point.
    if (headless_) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            deviceFailed_ = true;
            logWarning("audio: no audio (%s); sounds are silent", SDL_GetError());
            return false;
        }
        // Set only when this class started SDL audio; if the host had it running already, it is
        // left running on failure and in end().
        startedSdlAudio_ = true;
    }
    if (!mix().loaded) {
        deviceFailed_ = true;
        logWarning("audio: no mixer; sounds are silent");
        if (startedSdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        startedSdlAudio_ = false;
        return false;
    }
    mix().Init(MIX_INIT_MP3);
    if (mix().OpenAudio(mixFrequency, MIX_DEFAULT_FORMAT, mixChannels, mixChunkSize) != 0) {
        deviceFailed_ = true;
        logWarning("audio: cannot open the audio device (%s); sounds are silent", SDL_GetError());
        mix().Quit();
        if (startedSdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        startedSdlAudio_ = false;
        return false;
    }
    mix().AllocateChannels(initialChannels);
    // Indexed by mixer channel number, so its size has to match the count given to
    // AllocateChannels, here and in freeChannel.
    channelOwner_.assign(initialChannels, 0);
    mix().VolumeMusic(mixVolume(musicVolume_));
    deviceOpen_ = true;
    return true;
}

void AudioEngine::record(const std::string& file, bool loop, bool music, bool found) {
    records_.push_back({Director::getInstance()->getTotalTime(), file, loop, music, found});
}

// Needs an open device. The cache is keyed by the name as asked for, and a null is stored for a
// failure as well, so a missing file costs one search and not one per play.
Mix_Chunk* AudioEngine::chunkFor(const std::string& file) {
    auto cached = chunks_.find(file);
    if (cached != chunks_.end()) return cached->second;
    Mix_Chunk* chunk = nullptr;
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) {
        logOnce("audio:missing:" + file, LogLevel::Warning, "audio: sound \"%s\" not found", file.c_str());
    } else {
        chunk = mix().LoadWAV(path.c_str());
        if (!chunk)
            logOnce("audio:missing:" + file, LogLevel::Warning, "audio: cannot load \"%s\": %s", path.c_str(),
                    SDL_GetError());
    }
    chunks_[file] = chunk;
    return chunk;
}

// An effect lives while its channel still carries its id and the mixer reports the channel as
// playing, which includes paused ones. The owner entry is cleared only if it is still this
// effect's, so a channel passed on to another id keeps its new owner.
void AudioEngine::forgetFinishedEffects() {
    for (auto it = effects_.begin(); it != effects_.end();) {
        int ch = it->second.channel;
        bool alive = channelOwner_[ch] == it->first && mix().Playing(ch);
        if (!alive && channelOwner_[ch] == it->first) channelOwner_[ch] = 0;
        it = alive ? std::next(it) : effects_.erase(it);
    }
}

// Finished effects are swept out first so their channels can be reused. When none is free the pool
// doubles, 16 to 32 to 64, and the first new channel is returned; at 64 the answer is -1.
int AudioEngine::freeChannel() {
    forgetFinishedEffects();
    for (int ch = 0; ch < static_cast<int>(channelOwner_.size()); ++ch) {
        if (channelOwner_[ch] == 0 && !mix().Playing(ch)) return ch;
    }
    if (channelOwner_.size() >= static_cast<size_t>(maximumChannels)) return -1;
    int first = static_cast<int>(channelOwner_.size());
    int count = std::min(maximumChannels, first * 2);
    mix().AllocateChannels(count);
    channelOwner_.resize(static_cast<size_t>(count), 0);
    return first;
}

// Gain and master volume multiply: gain 0.5 at effects volume 0.5 gives 0.25, which is mixer
// volume 32.
void AudioEngine::applyChannelVolume(const Effect& effect) const {
    mix().Volume(effect.channel, mixVolume(clampUnit(effect.gain) * effectsVolume_));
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
    // Recorded before a channel is looked for, so an effect dropped because the channels are full
    // still shows up as found.
    record(file, loop, false, chunk != nullptr);
    if (!chunk) return 0;

    int ch = freeChannel();
    if (ch < 0) {
        logOnce("audio:channels", LogLevel::Warning, "audio: all %d channels busy; an effect was dropped",
                maximumChannels);
        return 0;
    }
    Effect effect{ch, gain, false};
    // Volume and panning are set before PlayChannel, so the first samples already sound right.
    applyChannelVolume(effect);
    float p = std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
    // Only the side away from the pan is lowered: pan 0.5 gives left 128 and right 255, pan 0
    // leaves both at 255.
    auto left = static_cast<Uint8>(std::lround(255 * (p > 0 ? 1 - p : 1.0f)));
    auto right = static_cast<Uint8>(std::lround(255 * (p < 0 ? 1 + p : 1.0f)));
    mix().SetPanning(ch, left, right);
    if (mix().PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
        logOnce("audio:play:" + file, LogLevel::Warning, "audio: cannot play \"%s\": %s", file.c_str(),
                SDL_GetError());
        return 0;
    }
    // An id is used up only by a successful start. Counting begins at 1, which leaves 0 free to
    // mean "nothing plays" for callers and "free" in channelOwner_.
    unsigned id = nextId_++;
    channelOwner_[ch] = id;
    effects_[id] = effect;
    return id;
}

void AudioEngine::preloadEffect(const std::string& file) {
    if (openDevice()) chunkFor(file);
}

// Returns null for an unknown or replaced id. effects_ is empty while no device is open, so
// callers that test this result first do not reach the mixer without one.
const AudioEngine::Effect* AudioEngine::find(unsigned id) const {
    auto it = effects_.find(id);
    if (it == effects_.end() || channelOwner_[it->second.channel] != id) return nullptr;
    return &it->second;
}

bool AudioEngine::isEffectPlaying(unsigned id) const {
    const Effect* effect = find(id);
    return effect && mix().Playing(effect->channel);
}

bool AudioEngine::isEffectPaused(unsigned id) const {
    const Effect* effect = find(id);
    return effect && mix().Playing(effect->channel) && mix().Paused(effect->channel);
}

void AudioEngine::stopEffect(unsigned id) {
    if (const Effect* effect = find(id)) {
        // Copied out because effect points into the map entry that is erased below.
        int ch = effect->channel;
        mix().HaltChannel(ch);
        channelOwner_[ch] = 0;
        effects_.erase(id);
    }
}

void AudioEngine::stopAllEffects() {
    if (!deviceOpen_) return;
    mix().HaltChannel(-1);
    std::fill(channelOwner_.begin(), channelOwner_.end(), 0);
    effects_.clear();
}

void AudioEngine::pauseEffect(unsigned id) {
    auto it = effects_.find(id);
    if (it == effects_.end() || !find(id)) return;
    mix().Pause(it->second.channel);
    // Written through the iterator, since find() only gives a const view.
    it->second.pausedAlone = true;
}

void AudioEngine::resumeEffect(unsigned id) {
    auto it = effects_.find(id);
    if (it == effects_.end() || !find(id)) return;
    mix().Resume(it->second.channel);
    it->second.pausedAlone = false;
}

void AudioEngine::pauseAllEffects() {
    if (deviceOpen_) mix().Pause(-1);
}

void AudioEngine::resumeAllEffects() {
    if (!deviceOpen_) return;
    // Resumed one by one rather than with channel -1, which would also wake the effects paused
    // alone.
    for (const auto& [id, effect] : effects_) {
        if (channelOwner_[effect.channel] == id && !effect.pausedAlone) mix().Resume(effect.channel);
    }
}

void AudioEngine::setEffectsVolume(float volume) {
    // Kept even without a device; playEffect reads it for later effects through
    // applyChannelVolume.
    effectsVolume_ = clampUnit(volume);
    if (!deviceOpen_) return;
    for (const auto& [id, effect] : effects_) {
        if (channelOwner_[effect.channel] == id) applyChannelVolume(effect);
    }
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    bool found = false;
    if (openDevice()) {
        // The old track goes before the new file is looked up, so a missing file leaves silence
        // and not the previous music.
        stopBackgroundMusic();
        std::string path = FileUtils::getInstance()->fullPathForFilename(file);
        if (path.empty()) {
            logOnce("audio:missing:" + file, LogLevel::Warning, "audio: music \"%s\" not found",
                    file.c_str());
        } else if (!(music_ = mix().LoadMUS(path.c_str()))) {
            logOnce("audio:missing:" + file, LogLevel::Warning, "audio: cannot load \"%s\": %s", path.c_str(),
                    SDL_GetError());
        } else {
            found = true;
            mix().VolumeMusic(mixVolume(musicVolume_));
            // SDL_mixer counts plays here: 1 plays the track once.
            if (mix().PlayMusic(music_, loop ? -1 : 1) != 0)
                logOnce("audio:play:" + file, LogLevel::Warning, "audio: cannot play \"%s\": %s",
                        file.c_str(), SDL_GetError());
        }
    } else {
        found = !FileUtils::getInstance()->fullPathForFilename(file).empty();
    }
    record(file, loop, true, found);
}

void AudioEngine::stopBackgroundMusic() {
    if (!deviceOpen_) return;
    // Halted before it is freed, and the pointer is nulled so that end() or the next start does
    // not free it twice.
    mix().HaltMusic();
    if (music_) mix().FreeMusic(music_);
    music_ = nullptr;
}

void AudioEngine::pauseBackgroundMusic() {
    if (deviceOpen_ && music_) mix().PauseMusic();
}

void AudioEngine::resumeBackgroundMusic() {
    if (deviceOpen_ && music_) mix().ResumeMusic();
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clampUnit(volume);
    if (deviceOpen_) mix().VolumeMusic(mixVolume(musicVolume_));
}

bool AudioEngine::isBackgroundMusicPlaying() const {
    return deviceOpen_ && music_ && mix().PlayingMusic() && !mix().PausedMusic();
}

// Sounds are halted, then freed, and only then is the device closed. Volumes, records and nextId_
// survive, so an id from before end() does not come to mean a new effect.
void AudioEngine::end() {
    if (deviceOpen_) {
        mix().HaltChannel(-1);
        mix().HaltMusic();
        for (auto& entry : chunks_) {
            if (entry.second) mix().FreeChunk(entry.second);
        }
        if (music_) mix().FreeMusic(music_);
        mix().CloseAudio();
        mix().Quit();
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
