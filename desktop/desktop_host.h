#pragma once
// The desktop host: the command line, the window, the frame loop and the hand-off to a script
// runner.

#include "engine/image.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class GLView;
}

namespace desktop {

// Exit statuses of the binary (the automation contract).
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitScriptUnreadable = 2;
constexpr int kExitCheckFailed = 3;

constexpr int kMaxFrameSide =
    int(engine::kMaxImageSide);          // pixels, per side of --size: every frame can be saved
constexpr float kMaxFrameSeconds = 0.1f; // a longer frame (a stall, a breakpoint) counts as this
constexpr float kScriptFrameSeconds = 1.f / 60;

enum class AdsMode { Always, Never, Flaky, Off };

struct DesktopOptions {
    bool headless = false;
    int width = 1136;
    int height = 640;
    std::string dataDir;          // empty: the default writable directory
    std::string assetDir;         // where the built assets are
    std::optional<uint32_t> seed; // none: seeded from the clock
    AdsMode ads = AdsMode::Always;
    std::string scriptFile; // empty: play until the window closes
    long monkeyEvents = 0;  // > 0: play that many random events instead (see --monkey)
    std::string outDir = ".";
    bool fullscreen = false;
    bool drawFrames = false; // headless scripts and the monkey draw every frame (see --draw-frames)
};

// The folder of the running binary ("" when it cannot be told).
std::string executableDir();
// The asset folder: `requested` when given, else assets/ beside the binary (a build tree), else
// ../share/papercraft/assets from it (an installed tree). "" when none is a folder; `looked`
// lists the places tried.
std::string findAssetDir(const std::string& requested, const std::string& binaryDir,
                         std::vector<std::string>& looked);

// Parses "WxH" with two whole numbers from 1 to kMaxFrameSide; false for anything else.
bool parseFrameSize(const std::string& text, int& width, int& height);

// Parses the command line into options. Returns an exit status when the program should stop
// now (help printed: 0; a bad flag: 1, with a message on stderr), else nothing.
std::optional<int> parseCommandLine(int argc, char** argv, DesktopOptions& options);

// Runs the script of options.scriptFile against the started game and returns the exit status.
// The automation driver installs itself here; until then a script is refused.
using ScriptRunner = std::function<int(const DesktopOptions& options, engine::GLView& view)>;
void setScriptRunner(ScriptRunner runner);

// One frame: window events, then the director's frame of dt seconds.
void runFrame(engine::GLView& view, float dt);

// Sets up files, randomness, audio and the view, starts the game and runs it until it ends,
// the window closes or SIGINT / SIGTERM arrives. Returns the exit status.
int runDesktop(const DesktopOptions& options);

} // namespace desktop
