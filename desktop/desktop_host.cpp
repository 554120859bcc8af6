/*
 * Turns a parsed command line into a running game and tears it down again. The parser fills a
 * DesktopOptions, and the run function checks folders, script and assets before it opens a view,
 * so a bad argument fails without a window. It then connects view, director, desktop services and
 * game, and hands control to one of three drivers: random events, a script, or real-time play. A
 * signal handler shares a single flag with the play loop and a frame hook, which is how a stop
 * request reaches the main thread. The teardown order matters, because the director needs the
 * view's GL context and the view needs SDL.
 */
#include "desktop/desktop_host.h"

#include "engine/application.h"

#include "app/start.h"
#include "desktop/desktop_services.h"
#include "engine/audio.h"
#include "engine/automation.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/platform/sdl_view.h"
#include "engine/random.h"
#include "engine/store.h"
#include "engine/view.h"

#include <CLI/CLI.hpp>
#include <SDL.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace desktop {

namespace {

// Design units, not pixels: --size changes the frame, while the view is still given this 1136 x
// 640 space to map onto it.
constexpr float kDesignWidth = 1136;
constexpr float kDesignHeight = 640;
constexpr const char* kNoDisplayLine =
    "papercraft: no display found; run with --headless (e.g. papercraft --headless)";

// A volatile sig_atomic_t is what a signal handler may portably write. runDesktop clears it at the
// start of each run.
volatile std::sig_atomic_t stopRequested = 0;

// Seconds a frame may still run after a stop signal before the process ends anyway: the
// settings are flushed at the end of every frame that changed them, so nothing is lost.
constexpr unsigned kStopGraceSeconds = 3;

// Does only what is allowed inside a signal handler: sets a flag and calls alarm. A repeated
// signal restarts the countdown, since alarm replaces the pending one; runDesktop cancels it once
// the loop has returned.
extern "C" void requestStop(int) {
    stopRequested = 1;
    alarm(kStopGraceSeconds); // SIGALRM's default action ends a frame that never returns
}

// The braces zero the structure, so sa_flags is 0 and the handler stays installed after the first
// signal.
void installStopHandlers() {
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// The static is built on first use, so setScriptRunner can store a runner at any time before a
// run. The reference lets it replace the default, which refuses the script with kExitFailure.
ScriptRunner& scriptRunner() {
    static ScriptRunner runner = [](const DesktopOptions&, engine::GLView&) {
        std::fprintf(stderr, "papercraft: scripts are not supported yet\n");
        return kExitFailure;
    };
    return runner;
}

bool hasDisplay() {
    // An explicit video driver (offscreen, kmsdrm ...) is SDL's to judge.
    for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
        // A variable that is set but empty counts as missing: DISPLAY="" alone gives false.
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

// SDL falls back to a driver without a window when the display named by DISPLAY cannot be
// reached; a run that asked for a window then has no display.
bool fellBackToNoWindow() {
    // The driver name is null until SDL's video is initialised, so this tells something only after
    // a view has been created.
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// Opens the view. The engine's own log lines of a failed attempt are held back so that a
// missing display is reported in exactly one line.
std::unique_ptr<engine::GLView> openView(const DesktopOptions& options) {
    if (!options.headless && !hasDisplay()) {
        std::fprintf(stderr, "%s\n", kNoDisplayLine);
        return nullptr;
    }
    std::vector<std::pair<engine::LogLevel, std::string>> held;
    // The sink holds a reference to the local list, so it must be removed before this function
    // returns.
    engine::setLogSink(
        [&held](engine::LogLevel level, const std::string& line) { held.emplace_back(level, line); });
    engine::ViewOptions viewOptions;
    viewOptions.width = options.width;
    viewOptions.height = options.height;
    viewOptions.headless = options.headless;
    viewOptions.fullscreen = options.fullscreen;
    std::unique_ptr<engine::GLView> view = engine::GLView::create(viewOptions);
    // Removed before the replay below; otherwise each replayed line would be appended to the list
    // being walked.
    engine::setLogSink({});
    // A driver the user named in SDL_VIDEODRIVER is kept even if it has no window; only SDL's own
    // fallback is treated as a failure.
    if (view && !options.headless && !std::getenv("SDL_VIDEODRIVER") && fellBackToNoWindow()) view.reset();
    if (!view && !options.headless) {
        std::fprintf(stderr, "%s\n", kNoDisplayLine);
        return nullptr;
    }
    // Reached on success or on a headless failure, where the engine's lines help to explain it.
    // The "%s" keeps a percent sign in a line from being read as a format.
    for (const auto& [level, line] : held)
        engine::log(level, "%s", line.c_str());
    if (!view) std::fprintf(stderr, "papercraft: cannot start headless rendering\n");
    return view;
}

// The window was minimised / restored: the application's own handlers, or a plain pause.
void enterBackground() {
    if (engine::Application* app = engine::Application::getInstance()) {
        app->applicationDidEnterBackground();
        return;
    }
    engine::Director::getInstance()->pause();
    engine::AudioEngine::getInstance()->pauseBackgroundMusic();
    engine::AudioEngine::getInstance()->pauseAllEffects();
}

void enterForeground() {
    if (engine::Application* app = engine::Application::getInstance()) {
        app->applicationWillEnterForeground();
        return;
    }
    engine::Director::getInstance()->resume();
    engine::AudioEngine::getInstance()->resumeBackgroundMusic();
    engine::AudioEngine::getInstance()->resumeAllEffects();
}

// Plays until the director ends or a stop signal arrives. Real time drives the frames, each
// at most kMaxFrameSeconds long; frames are paced to the animation interval where the
// display does not pace them.
void playUntilClosed(engine::GLView& view) {
    using Clock = std::chrono::steady_clock;
    engine::Director* director = engine::Director::getInstance();
    // Read once, so a later change of the animation interval does not alter the pacing of this
    // loop.
    const auto interval = std::chrono::duration<double>(director->getAnimationInterval());
    auto last = Clock::now();
    while (!director->hasEnded() && !stopRequested) {
        const auto frameStart = Clock::now();
        // Measured from frame start to frame start, so the sleep below is included. The first
        // frame gets a dt close to 0.
        float dt = std::chrono::duration<float>(frameStart - last).count();
        last = frameStart;
        // After a 2.5 s stall the game advances by 0.1 s only.
        dt = std::clamp(dt, 0.f, kMaxFrameSeconds);
        runFrame(view, dt);
        const auto spent = Clock::now() - frameStart;
        // With an interval of 16.7 ms, a frame that took 5 ms sleeps about 11.7 ms; one that
        // already waited for the display that long does not sleep.
        if (spent < interval) std::this_thread::sleep_for(interval - spent);
    }
}

bool prepareDataDir(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // An existing folder is no error: create_directories then leaves ec clear, so its return value
    // is not used.
    if (ec || !std::filesystem::is_directory(dir)) {
        std::fprintf(stderr, "papercraft: cannot create the data directory %s: %s\n", dir.c_str(),
                     ec ? ec.message().c_str() : "not a directory");
        return false;
    }
    engine::FileUtils::getInstance()->setWritablePath(dir);
    return true;
}

} // namespace

std::string executableDir() {
    std::error_code ec;
    // The link names the real binary, even when it was started through PATH or a symbolic link.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.parent_path().string();
}

std::string findAssetDir(const std::string& requested, const std::string& binaryDir,
                         std::vector<std::string>& looked) {
    looked.clear();
    std::vector<std::string> candidates;
    // A requested folder is the sole candidate, so a mistyped --assets fails instead of silently
    // using other assets. Without one, a binary in /usr/bin looks in /usr/bin/assets, then in
    // /usr/share/papercraft/assets.
    if (!requested.empty()) {
        candidates.push_back(requested);
    } else if (!binaryDir.empty()) {
        candidates.push_back(binaryDir + "/assets");                     // the build tree
        candidates.push_back(binaryDir + "/../share/papercraft/assets"); // an installed tree
    }
    for (const std::string& candidate : candidates) {
        std::error_code ec;
        // Resolves ".." and links, and accepts a path that does not exist, so the failure message
        // can show readable places.
        std::filesystem::path path = std::filesystem::weakly_canonical(candidate, ec);
        std::string shown = ec ? candidate : path.string();
        looked.push_back(shown);
        if (std::filesystem::is_directory(shown, ec)) return shown;
    }
    return "";
}

bool parseFrameSize(const std::string& text, int& width, int& height) {
    // Splits at the first x. In "800x600x2" the second side is "600x2", which fails on its x.
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    auto parseSide = [](const std::string& digits, int& out) {
        // Five digits at most keep value within 99999, so the sum below cannot overflow an int.
        // Leading zeros count towards the limit.
        if (digits.empty() || digits.size() > 5) return false;
        int value = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        if (value < 1 || value > kMaxFrameSide) return false;
        out = value;
        return true;
    };
    int w = 0, h = 0;
    if (!parseSide(text.substr(0, x), w) || !parseSide(text.substr(x + 1), h)) return false;
    // Written only when both sides are valid; on failure the caller's values stay as they were.
    width = w;
    height = h;
    return true;
}

std::optional<int> parseCommandLine(int argc, char** argv, DesktopOptions& options) {
    CLI::App cli{"Papercraft: paper crafts for young children.", "papercraft"};
    std::string size = "1136x640";
    std::string ads = "always";
    // -1 means no --seed was given; the range check keeps users from entering it. The 64-bit type
    // holds it beside the whole uint32_t range.
    int64_t seed = -1;
    options.assetDir.clear(); // empty: found next to the binary (see findAssetDir)
    cli.add_flag("--headless", options.headless,
                 "No window and no sound device; a script or the monkey draws only its screenshots");
    cli.add_flag("--draw-frames", options.drawFrames,
                 "With --headless and a script or the monkey: draw every frame, as a window would");
    cli.add_option("--size", size, "Screen size in pixels, WxH (default 1136x640)");
    cli.add_option("--data-dir", options.dataDir, "Writable directory (created if missing)");
    cli.add_option(
        "--assets", options.assetDir,
        "Folder of the built assets (default: assets/ beside the binary, or ../share/papercraft/assets)");
    cli.add_option("--seed", seed, "Seed of the shared random generator (default: from the clock)")
        ->check(CLI::Range(int64_t{0}, int64_t{UINT32_MAX}));
    cli.add_option("--ads", ads, "Test-ads mode")->check(CLI::IsMember({"always", "never", "flaky", "off"}));
    cli.add_option("--script", options.scriptFile, "Run this script and exit when it ends");
    cli.add_option("--out", options.outDir, "Folder for the script's dumps and screenshots")
        ->capture_default_str();
    cli.add_flag("--fullscreen", options.fullscreen, "Fill the screen");
    cli.add_option("--monkey", options.monkeyEvents,
                   "Play N random taps, drags and back keys (seeded by --seed) and exit 0 if the game held")
        ->check(CLI::Range(1L, 100000000L));
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 reports --help by throwing as well. exit prints the text and returns 0 for help,
        // and any other code becomes kExitFailure.
        return cli.exit(error) == 0 ? kExitOk : kExitFailure;
    }
    if (!parseFrameSize(size, options.width, options.height)) {
        std::fprintf(stderr,
                     "papercraft: --size wants WxH, two whole numbers from 1 to %d (for example 1136x640), "
                     "got \"%s\"\n",
                     kMaxFrameSide, size.c_str());
        return kExitFailure;
    }
    if (seed >= 0) options.seed = static_cast<uint32_t>(seed);
    // IsMember has already rejected unknown words, so the last branch can only be "always".
    options.ads = ads == "never"   ? AdsMode::Never
                  : ads == "flaky" ? AdsMode::Flaky
                  : ads == "off"   ? AdsMode::Off
                                   : AdsMode::Always;
    return std::nullopt;
}

void setScriptRunner(ScriptRunner runner) {
    // An empty function is ignored, so the stored runner can always be called.
    if (runner) scriptRunner() = std::move(runner);
}

void runFrame(engine::GLView& view, float dt) {
    view.pollEvents();
    engine::Director::getInstance()->mainLoop(dt);
}

int runDesktop(const DesktopOptions& options) {
    // Cleared before the handlers are installed, so a signal that arrives right after is not lost.
    stopRequested = 0;
    installStopHandlers();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // our handlers end the loop cleanly

    if (!options.dataDir.empty() && !prepareDataDir(options.dataDir)) return kExitFailure;
    if (options.dataDir.empty() && engine::FileUtils::getInstance()->getWritablePath().empty()) {
        std::fprintf(
            stderr,
            "papercraft: no private folder to save in; set HOME or XDG_DATA_HOME, or pass --data-dir\n");
        return kExitFailure;
    }
    // Checked before the costly start, and with its own exit status, so automation can tell an
    // unreadable script from other failures.
    if (!options.scriptFile.empty() && !std::ifstream(options.scriptFile).good()) {
        std::fprintf(stderr, "papercraft: cannot read the script %s\n", options.scriptFile.c_str());
        return kExitScriptUnreadable;
    }
    std::vector<std::string> looked;
    std::string assetDir = findAssetDir(options.assetDir, executableDir(), looked);
    if (assetDir.empty()) {
        std::string places;
        for (const std::string& place : looked)
            places += (places.empty() ? "" : ", ") + place;
        std::fprintf(stderr, "papercraft: no asset folder found (looked in %s); pass --assets DIR\n",
                     places.c_str());
        return kExitFailure;
    }
    // Must come before prepareFirstScene, whose pictures are loaded from the assets.
    engine::FileUtils::getInstance()->setAssetRoot(assetDir);
    if (options.seed) engine::setRandomSeed(*options.seed);
    engine::AudioEngine::getInstance()->setHeadless(options.headless);

    // Its pictures decode while the window and GL context open.
    app::prepareFirstScene(engine::Size(float(options.width), float(options.height)));
    std::unique_ptr<engine::GLView> view = openView(options);
    if (!view) {
        // The first scene's preparation is already under way, so it is finished before this early
        // return too.
        app::finishBackgroundWork();
        return kExitFailure;
    }
    // Logged even when the seed came from the clock, so that a run can be repeated with --seed.
    engine::logInfo("papercraft: random seed %u", engine::getRandomSeed());
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight);
    engine::Director* director = engine::Director::getInstance();
    // The director gets a plain pointer; the unique_ptr here remains the owner and must outlive
    // the director.
    director->setOpenGLView(view.get());
    engine::setLifecycleHandlers(enterBackground, enterForeground);

    // A stop signal ends the director on the main thread, also while a script runs.
    int stopHook = director->addFrameHook([director](float) {
        if (stopRequested) director->end();
    });
    installDesktopServices(options);

    app::startGame();

    int status = kExitOk;
    engine::AutomationDriver::getInstance()->setDrawEveryFrame(options.drawFrames);
    // The monkey takes precedence when a script is given as well. Both use the 1/60 s script
    // interval instead of the real-time loop.
    if (options.monkeyEvents > 0) {
        director->setFixedStep(true);
        director->setAnimationInterval(kScriptFrameSeconds);
        // "Exit" would end the game; every other answer keeps it running.
        engine::ScriptResult result = engine::AutomationDriver::getInstance()->runMonkey(
            options.monkeyEvents, engine::getRandomSeed(), {"Exit"});
        std::fprintf(stderr, "%s\n", result.message.c_str());
        status = result.status;
    } else if (!options.scriptFile.empty()) {
        director->setFixedStep(true);
        director->setAnimationInterval(kScriptFrameSeconds);
        status = scriptRunner()(options, *view);
    } else {
        playUntilClosed(*view);
    }
    alarm(0); // the loop returned: the clean end below may take its time
    if (stopRequested) engine::logInfo("papercraft: stopped by a signal");

    if (!engine::UserDefault::getInstance()->flush()) {
        std::fprintf(stderr, "papercraft: the settings could not be saved\n");
        // A failed save turns only a success into a failure; a status already set by the script or
        // the monkey is kept.
        if (status == kExitOk) status = kExitFailure;
    }
    engine::setLifecycleHandlers({}, {});
    // The hook captured the director's pointer, so it goes before the director is destroyed.
    director->removeFrameHook(stopHook);
    uninstallDesktopServices();
    app::finishBackgroundWork();         // the photo reaches the disk before the process ends
    engine::Director::destroyInstance(); // while the view's GL context still exists
    app::stopGame();                     // the delegate ends the audio engine
    engine::AudioEngine::getInstance()->end();
    // The view is released by hand because SDL_Quit must come after it, and the unique_ptr would
    // otherwise live until the function returns.
    view.reset();
    SDL_Quit();
    return status;
}

} // namespace desktop
