/*
 * Builds the row of ten craft buttons and decides what a tap on one does. An open craft goes to
 * ReplaceScene a second later; a locked one leads through an alert and a reward video to
 * rewardCalback, which polls for the result and opens the craft. The global WhichLevel carries the
 * choice along both paths and into the next scene. The arrows and the page listener share the
 * current page through the tag of nextArrow. Each way out sets leaving_ and cancels the poll, so
 * that input stays off during the scene change.
 */
#include "screens/level_screen.h"

#include "app/globals.h"
#include "screens/router.h"
#include "screens/scene_pictures.h"
#include "services/ads_helper.h"
#include "services/feedback.h"
#include "services/settings.h"

#include <algorithm>

using namespace engine;

namespace {
constexpr int kLevelCount = 10;
constexpr int kLastPage = kLevelCount - 1;
// Lies outside the craft tags 0 to 9, so touchEvent can serve the home button and the crafts
// alike.
constexpr int kHomeTag = 11;
constexpr int kUnlockDialogTag = 3733;
// For the arrows this is logic as well as looks: stepBack and stepOn act only while their arrow's
// opacity is exactly this value.
constexpr uint8_t kActive = 255;
constexpr uint8_t kDimmed = 100;
constexpr uint8_t kLocked = 150;
constexpr float kArrowScroll = 0.5f;
// The first opening after the main screen shows the last craft, and one second later the row
// jumps back to the first (the delay runs out as the fade into this screen ends, so the child
// sees the first craft as soon as the screen is theirs).
constexpr float kFirstRunDelay = 1.0f;
const char* const kRewardKey = "rewardCalback";
const char* const kReplaceKey = "ReplaceScene";
const char* const kEnableTouchKey = "enableTouch";
} // namespace

Scene* LevelScreen::createScene() {
    LevelScreen* layer = create();
    if (!layer) return nullptr;
    Scene* scene = Scene::create();
    scene->addChild(layer);
    return scene;
}

LevelScreen* LevelScreen::create() {
    return createLayer<LevelScreen>();
}

bool LevelScreen::init() {
    if (!Layer::init()) return false;
    setName("LevelScreen");
    isLevelScreen = true;

    Sprite* background = Sprite::create("lsbg.jpg");
    background->setPosition(568, 320);
    // The whole layer is scaled by mrXscale and mrYscale below, so the larger inverse keeps the
    // picture at full size or more on both axes. Scales of 0.8 and 1.0 give 1.25 here, which ends
    // as 1.0 across and 1.25 down.
    background->setScale(std::max(1 / mrXscale, 1 / mrYscale));
    addChild(background);

    pageView = PageView::create();
    pageView->setName("pageView");
    pageView->setPosition(-178, 118);
    pageView->setContentSize({1494, 334});
    pageView->setScrollBarEnabled(false);
    pageView->setItemsMargin(100);
    pageView->addEventListener(
        [this](Node* sender, PageView::EventType type) { pageViewListener(sender, type); });
    addChild(pageView);

    for (int i = 0; i < kLevelCount; ++i) {
        Button* button = Button::create("lslvl" + std::to_string(i) + ".png");
        button->setName("levelButtons[" + std::to_string(i) + "]");
        button->setTag(i);
        button->addTouchEventListener(
            [this](Widget* sender, Widget::TouchEventType type) { touchEvent(sender, type); });
        button->setZoomScale(-0.025f);
        pageView->addPage(button);
        button->setOpacity(kLocked);
        Sprite* badge = Sprite::create("VideoIcon.png");
        badge->setName("videoIcons[" + std::to_string(i) + "]");
        Size size = button->getContentSize();
        badge->setPosition(size.width / 2, size.height / 2);
        button->addChild(badge, 1);
        // Only a stored 1, the value rewardCalback writes, opens a craft. From here on the badge's
        // visibility is the lock: tapLevel asks it and not the stored number.
        if (getUDint(levelNumKey(i)) == 1) {
            badge->setVisible(false);
            button->setOpacity(kActive);
        }
        levelButtons[i] = button;
        videoIcons[i] = badge;
    }
    // The first craft is always open.
    levelButtons[0]->setOpacity(kActive);
    videoIcons[0]->setVisible(false);

    Sprite* light = Sprite::create("lslight.png");
    light->setPosition(1136 / 2 + 10, 265);
    addChild(light);

    prevArrow = Button::create("lsprev.png");
    prevArrow->setName("prevArrow");
    prevArrow->setPosition(50, 50);
    prevArrow->addClickEventListener([this](Widget*) { stepBack(); });
    prevArrow->setOpacity(kActive);
    addChild(prevArrow);
    nextArrow = Button::create("lsnext.png");
    nextArrow->setName("nextArrow");
    nextArrow->setPosition(1136 - 50, 50);
    nextArrow->addClickEventListener([this](Widget*) { stepOn(); });
    nextArrow->setOpacity(kDimmed);
    // The tag is the page index the arrows count from. It starts at 9, with this arrow dimmed, to
    // match an opening on the last craft; pageViewListener corrects it when the row moves to
    // another page.
    nextArrow->setTag(kLastPage);
    addChild(nextArrow);

    homeButton = Button::create("home.png");
    homeButton->setName("homeButton");
    homeButton->setScale(1.0f);
    addChild(homeButton, 10);
    homeButton->setPosition(72, 474);
    homeButton->setTag(kHomeTag);
    homeButton->addTouchEventListener(
        [this](Widget* sender, Widget::TouchEventType type) { touchEvent(sender, type); });

    keyListener = EventListenerKeyboard::create();
    keyListener->onKeyReleased = [this](int code, Event* e) { onKeyReleased(code, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keyListener, this);

    setScale(mrXscale, mrYscale);

    // MainScreen::init() raises this flag and it is cleared here, so coming back from a craft
    // directly does not repeat the jump.
    if (shouldShowLevels) {
        shouldShowLevels = false;
        pageView->setCurrentPageIndex(kLastPage);
        pageView->runAction(Sequence::create(DelayTime::create(kFirstRunDelay), CallFunc::create([this] {
                                                 pageView->scrollToPage(0, 0);
                                                 pageView->scrollToPage(0);
                                             })));
    }
    return true;
}

// Acts only when the page differs from the tag, so the repeated events of one swipe do no work. An
// arrow tap has already put its target page in the tag.
void LevelScreen::pageViewListener(Node*, PageView::EventType type) {
    if (type != PageView::EventType::CONTENT_MOVED) return;
    int current = pageView->getCurrentPageIndex();
    if (nextArrow->getTag() == current) return;
    nextArrow->setTag(current);
    nextArrow->setOpacity(current == kLastPage ? kDimmed : kActive);
    prevArrow->setOpacity(current == 0 ? kDimmed : kActive);
}

void LevelScreen::stepBack() {
    if (prevArrow->getOpacity() != kActive) return;
    playEffect("Tap Button.mp3");
    int page = nextArrow->getTag() - 1;
    nextArrow->setTag(page);
    nextArrow->setOpacity(kActive);
    if (page == 0) prevArrow->setOpacity(kDimmed);
    pageView->scrollToPage(page, kArrowScroll);
}

// Mirrors stepBack. From page 8 a tap gives 9 and dims this arrow, and the opacity test then
// refuses the next tap, so the index cannot pass kLastPage.
void LevelScreen::stepOn() {
    if (nextArrow->getOpacity() != kActive) return;
    playEffect("Tap Button.mp3");
    int page = nextArrow->getTag() + 1;
    nextArrow->setTag(page);
    prevArrow->setOpacity(kActive);
    if (page == kLastPage) nextArrow->setOpacity(kDimmed);
    pageView->scrollToPage(page, kArrowScroll);
}

void LevelScreen::touchEvent(Widget* sender, Widget::TouchEventType type) {
    if (type != Widget::TouchEventType::ENDED || leaving_) return;
    if (sender->getTag() == kHomeTag) {
        disableTouch();
        leaving_ = true;
        unschedule(kRewardKey);
        playEffect("Tap Button.mp3");
        openMainScreen(1.0f);
        return;
    }
    if (auto* button = dynamic_cast<Button*>(sender)) tapLevel(button);
}

void LevelScreen::tapLevel(Button* button) {
    int level = button->getTag();
    if (level < 0 || level >= kLevelCount) return;
    // Set before the lock is tested, because rewardCalback reads it later to know which craft to
    // open.
    WhichLevel = level;
    disableTouch();
    if (videoIcons[level]->isVisible()) {
        enableTouch();
        NativeAlert::showWithCallback(
            "Get for free", "Watch a video ad to get this for free", "No", "Yes", "", kUnlockDialogTag,
            [this](int tag, NativeAlert::ButtonType b) { onNativeAlertDismissed(tag, b); });
        return;
    }
    // Leaving: the reward poll must not switch input back on under the scene change.
    leaving_ = true;
    unschedule(kRewardKey);
    // The craft opens in a second, after the loading screen when an ad is to be shown: their
    // pictures decode meanwhile (the loading screen's only when it is to come).
    if (AdverraAdsHelper::isAdAvailable(AdverraAdsHelper::FullScreenAd))
        scene_pictures::preload(scene_pictures::loadingScreen());
    scene_pictures::preload(scene_pictures::level(level));
    playEffect("Tap Button.mp3");
    playEffect("particle1.mp3");
    Size size = button->getContentSize();
    addParticle("ToolCompleteNew.plist", {size.width / 2, size.height / 2}, button, 5, false, true);
    scheduleOnce([this](float dt) { ReplaceScene(dt); }, 1.0f, kReplaceKey);
}

// BUTTON_RETURN is the answer that goes ahead. Polling starts only if showRewardVideoAd returns
// true, and lasts until the reward comes or the screen is left.
void LevelScreen::onNativeAlertDismissed(int tag, NativeAlert::ButtonType button) {
    if (button != NativeAlert::BUTTON_RETURN || leaving_) return;
    if (AdverraAdsHelper::showRewardVideoAd(kRewardVideoKey))
        schedule([this](float dt) { rewardCalback(dt); }, kRewardKey);
}

// Each run gives input back first, whether or not the reward has come. Once isVideoWatch is true
// the poll ends and the flag is cleared, so one video cannot open a second craft. The stored 1
// keeps the craft open when init() next runs.
void LevelScreen::rewardCalback(float) {
    enableTouch();
    if (!isVideoWatch) return;
    unschedule(kRewardKey);
    setUDbool(kRewardTestKey, false);
    isVideoWatch = false;
    writeIntNoFlush(levelNumKey(WhichLevel), 1);
    if (WhichLevel >= 0 && WhichLevel < kLevelCount) {
        videoIcons[WhichLevel]->setVisible(false);
        levelButtons[WhichLevel]->setOpacity(kActive);
    }
}

// Asks about the ad again, since the answer may have changed in the second after the tap. Both
// branches lead to WhichLevel, the first by way of the loading screen.
void LevelScreen::ReplaceScene(float) {
    if (AdverraAdsHelper::isAdAvailable(AdverraAdsHelper::FullScreenAd))
        openLoadingScreen(0.5f);
    else
        openLevel(WhichLevel, 1.0f);
}

// Switches off the whole dispatcher, so the back key stops together with the touches.
void LevelScreen::disableTouch() {
    unschedule(kEnableTouchKey);
    getEventDispatcher()->setEnabled(false);
}

void LevelScreen::enableTouch() {
    if (leaving_) return;
    getEventDispatcher()->setEnabled(true);
}

// Refused once tapLevel has set leaving_, or the main screen would compete with the craft that is
// about to open.
void LevelScreen::onKeyReleased(int keyCode, Event*) {
    if (keyCode != kKeyBack || leaving_) return;
    leaving_ = true;
    unschedule(kRewardKey);
    disableTouch();
    openMainScreen(0.5f);
}
