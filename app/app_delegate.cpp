/*
 * Runs the start-up sequence, and stops and restarts the main loop and the audio around a stay in
 * the background. The order in applicationDidFinishLaunching matters: a view is set before the
 * frame size is read, the screen metrics are computed from that size, and both the metrics and the
 * asset paths are in place before the first scene is created.
 */
#include "app/app_delegate.h"

#include "app/globals.h"
#include "screens/router.h"
#include "services/ads_helper.h"
#include "services/settings.h"

using namespace engine;

namespace {
constexpr double kAnimationInterval = 1.0 / 60;
} // namespace

AppDelegate::~AppDelegate() {
    AudioEngine::getInstance()->end();
}

void AppDelegate::initGLContextAttrs() {
    GLContextAttrs attrs;
    attrs.redBits = attrs.greenBits = attrs.blueBits = attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    attrs.multisamplingCount = 0;
    Application::setGLContextAttrs(attrs);
}

void addAssetSearchPaths() {
    FileUtils::getInstance()->addSearchPath("fonts");
    FileUtils::getInstance()->addSearchPath("images");
}

bool AppDelegate::applicationDidFinishLaunching() {
    AdverraAdsHelper::initializeAdverraAds();

    Director* director = Director::getInstance();
    if (!director->getOpenGLView()) {
        // The host normally made the view already; a default window stands in.
        static std::unique_ptr<GLView> ownView = GLView::create(ViewOptions{});
        // The director is given a raw pointer, so the static above keeps the view alive after this
        // call returns.
        if (ownView) director->setOpenGLView(ownView.get());
    }
    SCREEN_SIZE = director->getFrameSize();
    director->setDisplayStats(false);
    director->setAnimationInterval(kAnimationInterval);
    if (GLView* view = director->getOpenGLView()) view->setDesignResolutionSize(kDesignWidth, kDesignHeight);
    // SCREEN_SIZE must be set by now; a zero width or height leaves the metrics at their defaults.
    applyScreenMetrics(computeScreenMetrics(SCREEN_SIZE));

    addAssetSearchPaths();

    // Level 1 is always open.
    if (getUDint(levelNumKey(0)) == 0) writeIntNoFlush(levelNumKey(0), 1);

    registerGlobalsForAutomation();
    // Without a first scene nothing is run, yet the launch still reports success.
    if (Scene* first = createFirstScene()) director->runWithScene(first);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    Director::getInstance()->pause();
    AudioEngine::getInstance()->pauseBackgroundMusic();
    AudioEngine::getInstance()->pauseAllEffects();
}

void AppDelegate::applicationWillEnterForeground() {
    Director::getInstance()->resume();
    AudioEngine::getInstance()->resumeBackgroundMusic();
    AudioEngine::getInstance()->resumeAllEffects();
}
