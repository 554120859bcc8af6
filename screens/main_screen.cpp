/*
 * Builds the title screen, animates its items into place and answers its menu. init() starts the
 * music, lays out the pictures, applies the stored sound switch and raises the flags that
 * LoadingScreen and LevelScreen read later. Play locks touches and the back key, then opens the
 * level selection after a second. The sound switch and init() both set the volumes through
 * applySoundSetting, so a stored setting sounds the same as a fresh one.
 */
#include "screens/main_screen.h"

#include "app/globals.h"
#include "screens/router.h"
#include "screens/scene_pictures.h"
#include "services/feedback.h"
#include "services/settings.h"
#include "services/share.h"

#include <algorithm>

using namespace engine;

#ifndef PAPERCRAFT_PRIVACY_URL
#error "PAPERCRAFT_PRIVACY_URL is set by the build"
#endif

namespace {
constexpr float kMusicVolume = 0.05f;
// "Off" keeps the effects practically silent rather than stopped.
constexpr float kMutedEffectsVolume = 0.0001f;
constexpr int kQuitDialogTag = 100;

struct Decoration {
    const char* picture;
    Vec2 position;
    float rotation;
};
const Decoration kDecorations[] = {
    {"msglue.png", {40, 413}, 0},   {"msbtrfly.png", {207, 255}, 0}, {"msrabit.png", {973, 285}, 0},
    {"msmarkr.png", {990, 472}, 0}, {"mspen.png", {320, -21}, 0},    {"mssiccr.png", {968, 68}, 65},
};

// Ends as it began, at rotation 0 and with a jump that travels {0, 0}, so it can repeat forever
// without drifting.
FiniteTimeAction* wiggleAndHop() {
    return Sequence::create(DelayTime::create(1.3f), RotateTo::create(0.3f, -10), RotateTo::create(0.3f, 0),
                            RotateTo::create(0.3f, 10), RotateTo::create(0.3f, 0),
                            JumpBy::create(1.0f, {0, 0}, 30, 2));
}

FiniteTimeAction* rock() {
    return Sequence::create(RotateTo::create(1.0f, -20), RotateTo::create(1.0f, 0),
                            RotateTo::create(1.0f, 20), RotateTo::create(1.0f, 0));
}

// MoveTo starts from wherever the item stands, so the caller must place it off screen first. After
// a second's wait the item overshoots a little and settles at 2 s.
void slideIn(Node* item, Vec2 to) {
    item->runAction(Sequence::create(DelayTime::create(1.0f), EaseBackOut::create(MoveTo::create(1.0f, to))));
}
} // namespace

void applySoundSetting(bool soundOff) {
    AudioEngine* audio = AudioEngine::getInstance();
    audio->setBackgroundMusicVolume(soundOff ? 0.f : kMusicVolume);
    audio->setEffectsVolume(soundOff ? kMutedEffectsVolume : 1.0f);
}

Scene* MainScreen::createScene() {
    MainScreen* layer = create();
    if (!layer) return nullptr;
    Scene* scene = Scene::create();
    scene->addChild(layer);
    return scene;
}

MainScreen* MainScreen::create() {
    return createLayer<MainScreen>();
}

bool MainScreen::init() {
    if (!Layer::init()) return false;
    setName("MainScreen");
    // From now on LoadingScreen leads to a craft or to the level selection, and no longer to this
    // screen.
    isMainScreen = true;

    AudioEngine::getInstance()->playBackgroundMusic("BGSound.mp3", true);
    AudioEngine::getInstance()->setBackgroundMusicVolume(kMusicVolume);

    Sprite* background = Sprite::create("msbg.jpg");
    background->setPosition(568, 320);
    background->setScale(std::max(1 / mrXscale, 1 / mrYscale));
    addChild(background);
    for (const Decoration& d : kDecorations) {
        Sprite* s = Sprite::create(d.picture);
        s->setPosition(d.position);
        s->setRotation(d.rotation);
        addChild(s);
    }
    Sprite* title = Sprite::create("mstitle.png");
    title->setName("title");
    title->setPosition(568, 1500);
    addChild(title);
    title->runAction(Sequence::create(DelayTime::create(1.3f),
                                      CallFunc::create([] { playEffect("Panel Entry.mp3"); }),
                                      MoveTo::create(0.6f, {568, 412})));
    // Runs beside the entry above. The drop ends at 1.3 + 0.6 = 1.9 s and the first hop starts at
    // 1.3 + 4 * 0.3 = 2.5 s, so the two do not move the title at the same time; a drop longer by
    // more than 0.6 s would clash.
    title->runAction(RepeatForever::create(wiggleAndHop()));

    MenuItem* privacyItem = MenuItemImage::create("msprivacypolicy.png", [this](Node*) { privacyClicked(); });
    privacyItem->setName("privacyItem");
    privacyItem->setPosition(-700, 35);
    slideIn(privacyItem, {100, 35});

    MenuItem* shareItem = MenuItemImage::create("msshare.png", [this](Node*) { shareClicked(); });
    shareItem->setName("shareItem");
    shareItem->setPosition(419, -500);
    slideIn(shareItem, {419, 71});
    // Rocking changes only the rotation and the slide only the position, so both can run at once.
    shareItem->runAction(RepeatForever::create(rock()));

    bool soundOff = getUDbool(kSoundOffKey);
    soundItem = MenuItemToggle::createWithCallback(
        [this](Node* sender) { soundToggled(sender); },
        {MenuItemImage::create("mssound-on.png"), MenuItemImage::create("mssound-off.png")});
    soundItem->setName("soundItem");
    soundItem->setSelectedIndex(soundOff ? 1 : 0);
    soundItem->setPosition(749, -500);
    slideIn(soundItem, {749, 71});
    soundItem->runAction(RepeatForever::create(rock()));

    playItem = MenuItemImage::create("msplay.png", [this](Node*) { playClicked(); });
    playItem->setName("playItem");
    playItem->setPosition(583, 160);
    playItem->setScale(0);
    playItem->runAction(
        Sequence::create(DelayTime::create(1.0f), EaseBackOut::create(ScaleTo::create(0.6f, 1.0f))));
    // One round takes 1.4 s, so the second pulse shrinks the button from 2.4 s on, well after the
    // entry has finished with the scale at 1.6 s.
    playItem->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(1.0f), ScaleTo::create(0.2f, 0.9f), ScaleTo::create(0.2f, 1.0f))));

    menu = Menu::create(privacyItem, shareItem, static_cast<MenuItem*>(soundItem), playItem);
    menu->setName("menu");
    menu->setPosition(0, 0);
    addChild(menu);

    // Must come after the fixed music volume set at the top, which ignores the switch; in the
    // other order a muted game would play its music at 0.05.
    applySoundSetting(soundOff);

    touchListener = EventListenerTouchOneByOne::create();
    touchListener->onTouchBegan = [this](Touch* t, Event*) {
        touchPoint = convertToNodeSpace(Director::getInstance()->convertToGL(t->getLocationInView()));
        return true;
    };
    touchListener->onTouchEnded = [this](Touch* t, Event*) {
        touchPoint = convertToNodeSpace(Director::getInstance()->convertToGL(t->getLocationInView()));
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener, this);

    setScale(mrXscale, mrYscale);

    keyListener = EventListenerKeyboard::create();
    keyListener->onKeyReleased = [this](int code, Event* e) { onKeyReleased(code, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keyListener, this);

    // LevelScreen::init() reads and clears this: its next opening starts at the last craft and
    // jumps back to the first.
    shouldShowLevels = true;
    // Play leads to the level selection: its pictures decode while the child looks.
    scene_pictures::preload(scene_pictures::levelScreen());
    return true;
}

// Both locks come first, so in the second before the scene change neither another tap nor the quit
// question can get in. Nothing on this screen lifts them again.
void MainScreen::playClicked() {
    disableTouch();
    disableKeyback();
    addParticle("ToolCompleteNew.plist", playItem->getPosition(), this, 5, false, true);
    particleSFX(false);
    runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([] { openLevelSelection(1.0f); })));
}

void MainScreen::shareClicked() {
    playEffect("Tap Button.mp3");
    captureScene(this, {}, "Snapleaf.png");
    // The share starts 0.25 s after the capture is asked for and finds the picture by the same
    // file name.
    runAction(
        Sequence::create(DelayTime::create(0.25f), CallFunc::create([] { shareGame("Snapleaf.png"); })));
}

// The stored flag decides, not the toggle's own index. It is read, flipped and stored, and then
// the index and the volumes are set from it, which keeps picture and sound in step.
void MainScreen::soundToggled(Node*) {
    playEffect("Tap Button.mp3");
    bool soundOff = !getUDbool(kSoundOffKey);
    setUDbool(kSoundOffKey, soundOff);
    soundItem->setSelectedIndex(soundOff ? 1 : 0);
    applySoundSetting(soundOff);
}

void MainScreen::privacyClicked() {
    playEffect("Tap Button.mp3");
    HostBridge::getInstance()->openURL(PAPERCRAFT_PRIVACY_URL);
}

void MainScreen::onKeyReleased(int keyCode, Event*) {
    if (keyCode != kKeyBack) return;
    NativeAlert::showWithCallback(
        "Exit", "Are you sure you want to quit the game?", "Keep Playing", "Exit", "", kQuitDialogTag,
        [this](int tag, NativeAlert::ButtonType b) { onNativeAlertDismissed(tag, b); });
}

// The tag goes unread because this screen opens just one dialog. BUTTON_RETURN ends the game;
// another answer changes nothing.
void MainScreen::onNativeAlertDismissed(int, NativeAlert::ButtonType button) {
    if (button == NativeAlert::BUTTON_RETURN) Director::getInstance()->end();
}

// Switches off this screen's listener and menu, not the whole dispatcher as LevelScreen does, so
// the back key needs disableKeyback() as well.
void MainScreen::disableTouch() {
    unschedule("enableTouch");
    touchListener->setEnabled(false);
    menu->setEnabled(false);
}

void MainScreen::disableKeyback() {
    unschedule("enableKeyback");
    keyListener->setEnabled(false);
}
