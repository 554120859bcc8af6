/*
 * Fills a bar for four seconds and then moves on to the next scene by itself. init() starts all
 * the timers and picks the route from shared globals: isMainScreen and isLevelScreen, which those
 * screens set when they are built, and WhichLevel. The pictures to preload and the route are
 * chosen by two separate tests, which must agree on the target, or the wrong pictures decode while
 * the bar fills.
 */
#include "screens/loading_screen.h"

#include "app/globals.h"
#include "screens/router.h"
#include "screens/scene_pictures.h"
#include "services/ads_helper.h"

#include <algorithm>

using namespace engine;

namespace {
constexpr float kBarSeconds = 4.0f;
constexpr float kStartRoute = 6.0f; // first start: main screen after this
constexpr float kAdDelay = 2.0f;    // the full-screen ad is shown after this
constexpr float kLevelAfterAd = 3.0f;
constexpr float kFade = 1.0f;
constexpr int kLevelCount = 10;

// The mascot's idle cycle: a pause, a wiggle and two hops (3.5 s).
FiniteTimeAction* wiggleAndHop() {
    return Sequence::create(DelayTime::create(1.3f), RotateTo::create(0.3f, -10), RotateTo::create(0.3f, 0),
                            RotateTo::create(0.3f, 10), RotateTo::create(0.3f, 0),
                            JumpBy::create(1.0f, {0, 0}, 30, 2));
}
} // namespace

Scene* LoadingScreen::createScene() {
    LoadingScreen* layer = create();
    if (!layer) return nullptr;
    Scene* scene = Scene::create();
    scene->addChild(layer);
    return scene;
}

LoadingScreen* LoadingScreen::create() {
    return createLayer<LoadingScreen>();
}

bool LoadingScreen::init() {
    if (!Layer::init()) return false;
    setName("LoadingScreen");

    Sprite* background = Sprite::create("loadbg.jpg");
    background->setName("loadbg");
    background->setPosition(568, 320);
    background->setScale(std::max(1 / mrXscale, 1 / mrYscale));
    addChild(background);
    Sprite* mascot = Sprite::create("loadchar.png");
    mascot->setName("loadchar");
    mascot->setPosition(568, 350);
    addChild(mascot);
    mascot->runAction(RepeatForever::create(wiggleAndHop()));
    Sprite* frame = Sprite::create("loadback.png");
    frame->setName("loadback");
    frame->setPosition(568, 150);
    addChild(frame);
    ProgressTimer* bar = ProgressTimer::create(Sprite::create("loadup.png"));
    bar->setName("loadup");
    bar->setType(ProgressTimer::Type::Bar);
    bar->setMidpoint({0, 0});
    bar->setBarChangeRate({1, 0});
    bar->setPercentage(0);
    bar->setPosition(568, 150);
    addChild(bar);
    bar->runAction(ProgressTo::create(kBarSeconds, 100));
    Sprite* emoji = Sprite::create("loademoji.png");
    emoji->setName("loademoji");
    Size barSize = bar->getContentSize();
    emoji->setPosition(0, barSize.height / 2);
    bar->addChild(emoji);
    // As a child of the bar the emoji starts at the bar's left edge. Covering the full width in
    // the same kBarSeconds keeps it at the tip of the fill: after 2 s both are half way.
    emoji->runAction(MoveBy::create(kBarSeconds, {barSize.width, 0}));

    // The scene this one leads to decodes while the bar fills.
    if (!isMainScreen)
        scene_pictures::preload(scene_pictures::mainScreen());
    else if (isLevelScreen || (WhichLevel >= 0 && WhichLevel < kLevelCount))
        scene_pictures::preload(scene_pictures::level(WhichLevel));
    else
        scene_pictures::preload(scene_pictures::levelScreen());

    // First start, before a main screen has been built: the bar is full at 4 s, the fade begins at
    // 6 s, and no ad is asked for.
    if (!isMainScreen) {
        runAction(Sequence::create(DelayTime::create(kStartRoute),
                                   CallFunc::create([] { openMainScreen(kFade); })));
    } else if (!isLevelScreen) {
        AdverraAdsHelper::showBannerAd(AdverraAdsHelper::TopBannerAd);
        if (WhichLevel >= 0 && WhichLevel < kLevelCount) {
            // The delays add up: the ad comes at 2 s and the craft at 2 + 3 = 5 s. WhichLevel is
            // read at that moment, not captured here.
            runAction(Sequence::create(
                DelayTime::create(kAdDelay), CallFunc::create([] { AdverraAdsHelper::showFullScreenAd(); }),
                DelayTime::create(kLevelAfterAd), CallFunc::create([] { openLevel(WhichLevel, kFade); })));
        } else {
            runAction(Sequence::create(DelayTime::create(kStartRoute),
                                       CallFunc::create([] { openLevelSelection(kFade); })));
        }
    } else {
        runAction(Sequence::create(DelayTime::create(kAdDelay), CallFunc::create([] {
                                       AdverraAdsHelper::showFullScreenAd();
                                       AdverraAdsHelper::showBannerAd(AdverraAdsHelper::TopBannerAd);
                                   })));
        // Runs beside the ad sequence, not after it. Both count from now, so the ad comes at 2 s
        // and the craft at 6 s.
        scheduleOnce([this](float dt) { ReplaceScene(dt); }, kStartRoute, "ReplaceScene");
    }
    setScale(mrXscale, mrYscale);
    return true;
}

// Passes WhichLevel on unchecked: for a number it does not know, openLevel falls back to the level
// selection, so this screen is still left.
void LoadingScreen::ReplaceScene(float) {
    openLevel(WhichLevel, kFade);
}
