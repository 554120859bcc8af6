// The native entry on Android: SDL's Java activity starts this on the engine's main thread
// once the surface exists. It points the engine at the app's storage, opens the view, installs
// the host bridge's Android methods and the ads plug-in, and runs the game's frame loop, as
// the desktop host does.

#include "android_setup.h"

#include "app/start.h"
#include "engine/engine.h"
#include "engine/platform/sdl_view.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

namespace android_host {
void install();
void installAds();
void uninstallAds();
} // namespace android_host

namespace {
constexpr float kDesignWidth = 1136;
constexpr float kDesignHeight = 640;
constexpr float kMaxFrameSeconds = 0.1f;

void enterBackground() {
    if (auto* app = engine::Application::getInstance()) app->applicationDidEnterBackground();
}
void enterForeground() {
    if (auto* app = engine::Application::getInstance()) app->applicationWillEnterForeground();
}
} // namespace

extern "C" int SDL_main(int, char**) {
    android_host::setStartHints();
    // The Java activity unpacks the APK's assets under the internal storage folder "assets"
    // (the engine reads assets from a folder); the writable directory is that storage itself.
    const char* storage = SDL_AndroidGetInternalStoragePath();
    std::string root = storage ? storage : ".";
    engine::FileUtils::getInstance()->setWritablePath(root);
    engine::FileUtils::getInstance()->setAssetRoot(root + "/assets");
    engine::logInfo("papercraft: native start-up, storage %s", root.c_str());

    app::prepareFirstScene(); // its pictures decode while the surface and GL context open

    engine::ViewOptions options;
    options.fullscreen = true;
    // The window fills the surface whatever size is asked for; the game's screen size is
    // the created window's drawable size (SDL knows no display size before video starts).
    options.frameFromDrawable = android_host::screenSizeFromDrawable;
    std::unique_ptr<engine::GLView> view = engine::GLView::create(options);
    if (!view) {
        app::finishBackgroundWork();
        return 1;
    }
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight);
    engine::Director* director = engine::Director::getInstance();
    director->setOpenGLView(view.get());
    engine::setLifecycleHandlers(enterBackground, enterForeground);
    android_host::install();
    android_host::installAds();

    app::startGame();
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    while (!director->hasEnded()) {
        auto now = Clock::now();
        float dt = std::clamp(std::chrono::duration<float>(now - last).count(), 0.f, kMaxFrameSeconds);
        last = now;
        view->pollEvents();
        director->mainLoop(dt);
    }
    engine::UserDefault::getInstance()->flush();
    engine::setLifecycleHandlers({}, {});
    android_host::uninstallAds();
    app::finishBackgroundWork(); // the photo reaches the storage before the process ends
    engine::Director::destroyInstance();
    app::stopGame();
    view.reset();
    return 0;
}
