/*
 * Drives the shared audio engine with small sound files made on the spot and checks what it plays,
 * keeps and records. Nothing is listened to: the tests judge by the returned ids, the playing and
 * paused states, the log lines and the list of records, which gains an entry for each request to
 * play, even one that fails. The engine outlives a test, so the fixture ends it, then sets
 * volumes, records and once-only log lines back before each one. The device opens with the first
 * sound and not in the fixture.
 */
#include "engine/audio.h"

#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using engine::AudioEngine;

struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp writes the folder's real name over the six X's, so it needs a string it may
        // change.
        std::string tmpl = (fs::temp_directory_path() / "papercraft-audio-XXXXXX").string();
        path = ::mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Writes a mono 16-bit PCM WAV file of a square wave lasting the given seconds.
void writeWav(const fs::path& path, double seconds) {
    constexpr uint32_t rate = 22050;
    auto samples = static_cast<uint32_t>(rate * seconds);
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The size field counts what follows it: 36 bytes of header and the samples. Three seconds
    // make 66150 samples, so 132300 data bytes and 132336 here.
    u32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(samples * 2);
    // The sign changes every 50 samples, so a full wave takes 100 and sounds at 220.5 Hz. The cast
    // keeps the bits of -8000.
    for (uint32_t i = 0; i < samples; ++i)
        u16((i / 50) % 2 ? 8000 : static_cast<uint16_t>(-8000));
}

class AudioTest : public ::testing::Test {
  protected:
    // The old asset root is saved before it is replaced. The engine is ended before headless is
    // set, so a device left open by another test is not reused, and the volumes are set by hand
    // because they survive end().
    void SetUp() override {
        savedRoot = files->getAssetRoot();
        files->clearSearchPaths();
        files->setAssetRoot(dir.path.string());
        writeWav(dir.path / "Tap Button.wav", 3.0);
        writeWav(dir.path / "BGSound.wav", 3.0);
        std::ofstream(dir.path / "broken.mp3") << "this is not a sound";
        audio->end();
        audio->setHeadless(true);
        audio->clearRecords();
        audio->setEffectsVolume(1.0f);
        audio->setBackgroundMusicVolume(1.0f);
        engine::resetLogOnce();
    }
    // Ends the engine while the sound files still exist, as dir is deleted after this. The log
    // sink is cleared because the tests' sinks refer to local counters that are gone by now.
    void TearDown() override {
        audio->end();
        files->setAssetRoot(savedRoot);
        engine::setLogSink({});
    }

    AudioEngine* audio = AudioEngine::getInstance();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    TempDir dir;
    std::string savedRoot;
};

TEST_F(AudioTest, MissingOrBrokenFilesPlayNothingLogOnceAndAreStillRecorded) {
    int missingLines = 0, brokenLines = 0;
    engine::setLogSink([&](engine::LogLevel, const std::string& line) {
        if (line.find("nothing.mp3") != std::string::npos) ++missingLines;
        if (line.find("broken.mp3") != std::string::npos) ++brokenLines;
    });
    EXPECT_EQ(audio->playEffect("nothing.mp3"), 0u);
    EXPECT_EQ(audio->playEffect("nothing.mp3", true), 0u);
    EXPECT_EQ(audio->playEffect("broken.mp3"), 0u);
    EXPECT_EQ(audio->playEffect("broken.mp3"), 0u);
    // The same missing file asked for as music adds no second line: the once-only rule spans
    // effects and music.
    audio->playBackgroundMusic("nothing.mp3", true);
    EXPECT_EQ(missingLines, 1);
    EXPECT_EQ(brokenLines, 1);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    const auto& records = audio->records();
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].file, "nothing.mp3");
    EXPECT_FALSE(records[0].loop);
    EXPECT_TRUE(records[1].loop);
    // broken.mp3 is on disk and still counts as not found, so the flag takes more than a file of
    // that name.
    for (const auto& r : records)
        EXPECT_FALSE(r.found);
    EXPECT_TRUE(records[4].music);
}

TEST_F(AudioTest, EffectsGetGrowingIdsAndAreRecorded) {
    unsigned first = audio->playEffect("Tap Button.wav");
    unsigned second = audio->playEffect("Tap Button.wav", true, 1.0f, -0.5f, 0.5f);
    ASSERT_TRUE(audio->isDeviceOpen()) << "the dummy driver should open";
    EXPECT_GE(first, 1u);
    EXPECT_GT(second, first);
    EXPECT_TRUE(audio->isEffectPlaying(first));
    EXPECT_TRUE(audio->isEffectPlaying(second));
    audio->stopEffect(first);
    EXPECT_FALSE(audio->isEffectPlaying(first));
    EXPECT_TRUE(audio->isEffectPlaying(second));
    // A new effect may reuse the stopped one's channel; the old id stays dead.
    unsigned third = audio->playEffect("Tap Button.wav");
    EXPECT_GT(third, second);
    EXPECT_FALSE(audio->isEffectPlaying(first));
    audio->stopAllEffects();
    EXPECT_FALSE(audio->isEffectPlaying(second));
    EXPECT_FALSE(audio->isEffectPlaying(third));
    EXPECT_FALSE(audio->isEffectPlaying(0));

    const auto& records = audio->records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].file, "Tap Button.wav");
    EXPECT_TRUE(records[1].loop);
    EXPECT_FALSE(records[1].music);
    EXPECT_TRUE(records[1].found);
    // No frame runs during this test, so the director's clock has not moved and the times can be
    // compared exactly.
    EXPECT_EQ(records[1].time, engine::Director::getInstance()->getTotalTime());
}

TEST_F(AudioTest, ManyEffectsAtOnceGrowTheChannelPool) {
    std::vector<unsigned> ids;
    for (int i = 0; i < 40; ++i)
        ids.push_back(audio->playEffect("Tap Button.wav"));
    // Checked after all 40 have started, so an early effect cut off to make room for a later one
    // would show. The sounds last three seconds to outlive the loop.
    for (unsigned id : ids)
        EXPECT_TRUE(audio->isEffectPlaying(id)) << id;
}

TEST_F(AudioTest, PitchOtherThanOneStillPlaysAndLogsOnce) {
    int pitchLines = 0;
    engine::setLogSink([&](engine::LogLevel, const std::string& line) {
        if (line.find("pitch") != std::string::npos) ++pitchLines;
    });
    // Two different pitches still give one line between them, and the default pitch below adds
    // none.
    EXPECT_NE(audio->playEffect("Tap Button.wav", false, 1.5f), 0u);
    EXPECT_NE(audio->playEffect("Tap Button.wav", false, 0.5f), 0u);
    EXPECT_NE(audio->playEffect("Tap Button.wav"), 0u);
    EXPECT_EQ(pitchLines, 1);
}

TEST_F(AudioTest, VolumesAreKeptAndClamped) {
    audio->setEffectsVolume(0.0001f);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.0001f);
    audio->setBackgroundMusicVolume(0.05f);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.05f);
    audio->setEffectsVolume(3.0f);
    EXPECT_EQ(audio->getEffectsVolume(), 1.0f);
    audio->setBackgroundMusicVolume(-1.0f);
    EXPECT_EQ(audio->getBackgroundMusicVolume(), 0.0f);
    // Volumes are state, not records; and they hold across a device restart.
    EXPECT_TRUE(audio->records().empty());
    audio->end();
    EXPECT_EQ(audio->getEffectsVolume(), 1.0f);
}

TEST_F(AudioTest, PauseAndResumeAroundTheBackground) {
    unsigned alone = audio->playEffect("Tap Button.wav", true);
    unsigned other = audio->playEffect("Tap Button.wav", true);
    audio->playBackgroundMusic("BGSound.wav", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());

    // This effect is paused twice, on its own and with all the others. The two pauses are kept
    // apart, so resumeAllEffects lifts just the second.
    audio->pauseEffect(alone);
    audio->pauseAllEffects();
    audio->pauseBackgroundMusic();
    EXPECT_TRUE(audio->isEffectPaused(alone));
    EXPECT_TRUE(audio->isEffectPaused(other));
    EXPECT_TRUE(audio->isEffectPlaying(other)); // paused, not stopped
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    audio->resumeAllEffects();
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isEffectPaused(alone)); // paused on its own, stays paused
    EXPECT_FALSE(audio->isEffectPaused(other));
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->resumeEffect(alone);
    EXPECT_FALSE(audio->isEffectPaused(alone));

    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic(); // nothing to resume
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    // Only the three requests to play are recorded; pausing, resuming and stopping leave no entry.
    const auto& records = audio->records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_TRUE(records[2].music);
    EXPECT_TRUE(records[2].loop);
    EXPECT_TRUE(records[2].found);
}

TEST_F(AudioTest, EndReleasesEverythingAndTheNextSoundReopens) {
    unsigned id = audio->playEffect("Tap Button.wav", true);
    audio->playBackgroundMusic("BGSound.wav", false);
    audio->end();
    EXPECT_FALSE(audio->isDeviceOpen());
    EXPECT_FALSE(audio->isEffectPlaying(id));
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->pauseAllEffects(); // harmless without a device
    audio->resumeAllEffects();
    unsigned next = audio->playEffect("Tap Button.wav");
    // The ids go on counting across end(), so an id from before it cannot come to mean a new
    // sound.
    EXPECT_GT(next, id);
    EXPECT_TRUE(audio->isEffectPlaying(next));
}

TEST_F(AudioTest, WithoutADeviceEverythingIsSilentButRecorded) {
    audio->setHeadless(false);
    // The override priority makes this hint win over a driver named in the environment, so that
    // opening the device fails for certain.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "no_such_driver", SDL_HINT_OVERRIDE);
    EXPECT_EQ(audio->playEffect("Tap Button.wav"), 0u);
    EXPECT_FALSE(audio->isDeviceOpen());
    audio->playBackgroundMusic("BGSound.wav", true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->pauseAllEffects();
    audio->resumeAllEffects();
    audio->stopAllEffects();
    audio->setEffectsVolume(0.5f);
    EXPECT_EQ(audio->getEffectsVolume(), 0.5f);
    ASSERT_EQ(audio->records().size(), 2u);
    // The play returned 0, yet found is true: the flag speaks of the file and not of whether it
    // was heard.
    EXPECT_TRUE(audio->records()[0].found);
    // The engine is ended before the hint is reset, so the next test starts with a normal choice
    // of driver.
    audio->end();
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
}

TEST_F(AudioTest, PlaysMp3) {
    // The game's sounds are MP3; encode one with the build's own encoder when it is there.
    if (std::system("command -v lame >/dev/null 2>&1") != 0) GTEST_SKIP() << "lame is not installed";
    // The quotes are needed because the file name contains a space.
    std::string cmd = "lame --quiet '" + (dir.path / "BGSound.wav").string() + "' '" +
                      (dir.path / "Tap Button.mp3").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    unsigned id = audio->playEffect("Tap Button.mp3");
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(audio->isEffectPlaying(id));
    audio->playBackgroundMusic("Tap Button.mp3", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
}

} // namespace
