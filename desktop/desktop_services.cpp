/*
 * Builds the desktop host's helpers around one overlay node, offers them to the game as bridge
 * methods, and takes them down again. All state lives in a single Installed object:
 * desktopServices() gives out a view of it, and shareToPictures and openURLOnDesktop read that
 * view when called. A frame hook drives ads, dialogs and toasts and collects finished child
 * processes. Install once the director exists and uninstall before it goes; installing again
 * replaces the earlier set.
 */
#include "desktop/desktop_services.h"

#include "desktop/spawn.h"

#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>

using namespace engine;

namespace desktop {

namespace {
constexpr const char* kHeadlessPicturesFolder = "Pictures"; // under the writable directory

// Owns the helpers, while services holds plain pointers to them, so both must live and die
// together.
struct Installed {
    DesktopServices services;
    std::unique_ptr<DesktopDialogs> dialogs;
    std::unique_ptr<Toasts> toasts;
    std::unique_ptr<TestAds> ads;
    int frameHook = 0;
};

std::unique_ptr<Installed>& installed() {
    static std::unique_ptr<Installed> instance;
    return instance;
}

// AdsMode::Off would fall through to Always here, but the installer creates no ads in that mode
// and does not call this with it.
TestAdsMode adsMode(AdsMode mode) {
    return mode == AdsMode::Never   ? TestAdsMode::Never
           : mode == AdsMode::Flaky ? TestAdsMode::Flaky
                                    : TestAdsMode::Always;
}
} // namespace

DesktopServices* desktopServices() {
    return installed() ? &installed()->services : nullptr;
}

void installDesktopServices(const DesktopOptions& options, const std::string& picturesFolder) {
    if (installed()) uninstallDesktopServices();
    auto state = std::make_unique<Installed>();
    Director* director = Director::getInstance();

    Node* overlay = Node::create();
    overlay->setName("hostOverlay");
    overlay->setContentSize(director->getWinSize());
    director->setNotificationNode(overlay);

    state->dialogs = std::make_unique<DesktopDialogs>(overlay);
    state->dialogs->registerHostMethod();
    AutomationDriver::getInstance()->setAlertProvider(state->dialogs.get());
    state->toasts = std::make_unique<Toasts>(overlay);
    if (options.ads != AdsMode::Off) {
        state->ads = std::make_unique<TestAds>(overlay, adsMode(options.ads), TestAds::loadUnits());
        setAdsPlugin(state->ads.get());
    }

    state->services = {overlay,          state->dialogs.get(), state->toasts.get(),
                       state->ads.get(), options.headless,     picturesFolder};
    HostBridge* host = HostBridge::getInstance();
    host->registerMethod("shareGame", [](const std::vector<std::string>& args) -> std::optional<std::string> {
        shareToPictures(args.empty() ? std::string() : args.front());
        return std::string();
    });
    host->registerMethod("openURL", [](const std::vector<std::string>& args) -> std::optional<std::string> {
        return openURLOnDesktop(args.empty() ? std::string() : args.front()) ? "true" : "false";
    });

    // The hook keeps a raw pointer to the heap object. Moving the unique_ptr into installed()
    // below leaves that object where it is, so the pointer holds until uninstall removes the hook.
    Installed* raw = state.get();
    state->frameHook = director->addFrameHook([raw](float dt) {
        if (raw->ads) raw->ads->update(dt);
        raw->dialogs->update(dt);
        raw->toasts->update(dt);
        reapFinishedChildren();
    });
    installed() = std::move(state);
}

void uninstallDesktopServices() {
    std::unique_ptr<Installed>& state = installed();
    if (!state) return;
    HostBridge* host = HostBridge::getInstance();
    host->unregisterMethod("shareGame");
    host->unregisterMethod("openURL");
    // Another provider may have been set since; that one is left in place.
    if (AutomationDriver::getInstance()->getAlertProvider() == state->dialogs.get())
        AutomationDriver::getInstance()->setAlertProvider(nullptr);
    if (state->ads) setAdsPlugin(nullptr);
    Director* director = Director::peekInstance();
    if (director) director->removeFrameHook(state->frameHook);
    // The hook is gone by now, so no frame can reach a destroyed helper. The overlay is let go
    // last because toasts and ads detach their nodes from it in their destructors.
    state->ads.reset();
    state->toasts.reset();
    state->dialogs.reset();
    if (director && director->getNotificationNode() == state->services.overlay)
        director->setNotificationNode(nullptr);
    state.reset();
}

void shareToPictures(const std::string& name) {
    DesktopServices* services = desktopServices();
    if (!services) return;
    std::string folder = services->picturesFolder;
    // A folder given at install wins even in a headless run. A failed create_directories is
    // ignored here, since copySharePicture checks the folder again and words the failure.
    if (folder.empty() && services->headless) {
        folder = FileUtils::getInstance()->getWritablePath() + kHeadlessPicturesFolder;
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
    }
    if (folder.empty()) folder = findPicturesFolder();
    ShareOutcome outcome = copySharePicture(name, folder, std::time(nullptr));
    services->toasts->show(outcome.message);
}

bool openURLOnDesktop(const std::string& url) {
    // The bridge checks addresses in openURL; a direct call of the method is checked here too.
    if (!HostBridge::isOpenableURL(url)) {
        logWarning("openURL: refused \"%s\"", url.c_str());
        return false;
    }
    DesktopServices* services = desktopServices();
    // The address check comes first, so a headless run still answers false for a refused one.
    if (!services || services->headless) return true;
    return startDetached({"xdg-open", url});
}

} // namespace desktop
