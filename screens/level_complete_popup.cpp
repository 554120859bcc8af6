/*
 * Shows the end-of-level popup and moves the player on from it. init builds the nodes off screen,
 * and openPopup then drops the backdrop, the panel and, if a picture can be had, the photo into
 * view while the next scenes preload. Progress lives in WhichLevel and the saved flags, not in the
 * popup. The Next and Menu handlers advance it through increaseLevel before they leave, while
 * replay leaves WhichLevel alone and so opens the same level again.
 */
#include "screens/level_complete_popup.h"

#include "app/globals.h"
#include "screens/router.h"
#include "screens/scene_pictures.h"
#include "services/ads_helper.h"
#include "services/feedback.h"
#include "services/settings.h"
#include "services/share.h"

using namespace engine;

namespace {
// The backdrop and the panel share both points, so they stay aligned while they drop together.
const Vec2 kWaiting{568, 1500}; // centre column, far above the screen
const Vec2 kShown{568, 320};
// Works out to (418, 1920), dropping to (428, 330): the photo drifts 10 points right as it falls.
const Vec2 kPhotoStart{1136 / 2 - 150, 640 / 2 + 1600};
const Vec2 kPhotoRest{1136 / 2 - 140, 640 / 2 + 10};
constexpr float kPhotoScale = 0.65f;
constexpr int kPhotoZ = 111;
constexpr float kTouchHold = 0.25f;
constexpr float kTitleSize = 45;
const char* const kTitle = "Level Complete";
const char* const kTitleFont = "COPRGTB.TTF";
constexpr int kLevelCount = 10;
constexpr float kPhotoRock = 7;
const char* const kEnableTouchKey = "enableTouch";
} // namespace

LevelCompletePopup* LevelCompletePopup::create() {
    return createLayer<LevelCompletePopup>();
}

// Passes the same text, font and size as the label made in init; change them together, through the
// constants.
void LevelCompletePopup::renderAhead() {
    Label::renderAhead(kTitle, kTitleFont, kTitleSize);
}

bool LevelCompletePopup::init() {
    if (!Layer::init()) return false;
    setName("LevelCompletePopup");

    backdrop = Button::create("popupbg.png");
    backdrop->setName("backdrop");
    backdrop->setPosition(kWaiting);
    backdrop->setColor(Color3B::black());
    backdrop->setZoomScale(0);
    addChild(backdrop);

    panel = Sprite::create("lcppopup.png");
    panel->setName("panel");
    panel->setPosition(kWaiting);
    addChild(panel);
    Size size = panel->getContentSize();

    titleLabel = Label::createWithTTF(kTitle, kTitleFont, kTitleSize);
    titleLabel->setName("titleLabel");
    titleLabel->setScale(1.0f);
    panel->addChild(titleLabel, 1);
    titleLabel->setPosition(size.width / 2, size.height / 2 + 190);

    // One row per button: the member to fill, its picture, its node name, its place in the panel
    // and the method a click runs.
    struct ButtonSpec {
        Button** field;
        const char* picture;
        const char* name;
        Vec2 position;
        void (LevelCompletePopup::*handler)();
    };
    const ButtonSpec buttons[] = {
        {&replayButton,
         "lcpreplay.png",
         "replayButton",
         {size.width - 70, 160},
         &LevelCompletePopup::closePopup},
        {&nextButton, "lcpnext.png", "nextButton", {size.width - 70, 60}, &LevelCompletePopup::NextLevel},
        {&menuButton, "Menu.png", "menuButton", {size.width - 70, 260}, &LevelCompletePopup::GoToLevel},
        {&shareButton, "Share.png", "shareButton", {size.width - 750, 60}, &LevelCompletePopup::shareClicked},
    };
    for (const ButtonSpec& entry : buttons) {
        Button* button = Button::create(entry.picture);
        button->setName(entry.name);
        button->setPosition(entry.position);
        // Copied to a local so that the click lambda holds its own value; the buttons table is
        // gone once init returns.
        auto handler = entry.handler;
        button->addClickEventListener([this, handler](Widget*) { (this->*handler)(); });
        panel->addChild(button);
        *entry.field = button;
    }
    return true;
}

void LevelCompletePopup::openPopup() {
    // Must come before the next line: the hold switches the backdrop off as well, and only the
    // backdrop is switched back on at once. Replay and next wait out the 0.25 seconds.
    holdTouch(kTouchHold);
    backdrop->setTouchEnabled(true);
    backdrop->runAction(FadeIn::create(0.25f));

    // Next and Menu lead on from here (Next through the loading screen when an ad shows):
    // their scenes decode while the popup shows.
    scene_pictures::preload(scene_pictures::level(upcomingLevel()));
    scene_pictures::preload(scene_pictures::levelScreen());
    scene_pictures::preload(scene_pictures::loadingScreen());

    // The photo still being written shows from memory; an older one is read from its file.
    std::string path = FileUtils::getInstance()->getWritablePath() + ClipName;
    TextureLoader* loader = TextureLoader::getInstance();
    if (loader->writtenPicture(path) || FileUtils::getInstance()->isFileExist(path)) {
        photo = Sprite::createWithFullPath(path);
        if (photo && photo->getTexture()) {
            photo->setName("photo");
            photo->setScale(kPhotoScale);
            addChild(photo, kPhotoZ);
            photo->setPosition(kPhotoStart);
            // The photo is a child of the layer, not of the panel, so it needs its own move. It
            // lands after 1.4 seconds, just before the panel settles at 1.5.
            photo->runAction(Sequence::create(DelayTime::create(0.7f), MoveTo::create(0.7f, kPhotoRest),
                                              CallFunc::create([] { playEffect("new level open.mp3"); })));
            // Runs beside the move, since one changes the rotation and the other the position. A
            // full swing from 0 to 7, back through 0 to -7 and to 0 takes four seconds.
            photo->runAction(RepeatForever::create(
                Sequence::create(RotateTo::create(1.0f, kPhotoRock), RotateTo::create(1.0f, 0),
                                 RotateTo::create(1.0f, -kPhotoRock), RotateTo::create(1.0f, 0))));
        } else {
            photo = nullptr; // the picture could not be read: the popup shows without it
        }
    }
    backdrop->runAction(Sequence::create(DelayTime::create(0.5f),
                                         CallFunc::create([] { playEffect("level_complete.mp3"); }),
                                         EaseBackOut::create(MoveTo::create(1.0f, kShown))));
    panel->runAction(
        Sequence::create(DelayTime::create(0.5f), EaseBackOut::create(MoveTo::create(1.0f, kShown))));
}

// A repeated call starts the wait afresh, because disableTouch drops the pending enable first.
void LevelCompletePopup::holdTouch(float seconds) {
    disableTouch();
    scheduleOnce([this](float) { enableTouch(); }, seconds, kEnableTouchKey);
}

void LevelCompletePopup::disableTouch() {
    // Without this, an enable still pending from holdTouch would switch the buttons back on after
    // a handler had turned them off to leave.
    unschedule(kEnableTouchKey);
    backdrop->setTouchEnabled(false);
    replayButton->setTouchEnabled(false);
    nextButton->setTouchEnabled(false);
}

void LevelCompletePopup::enableTouch() {
    backdrop->setTouchEnabled(true);
    replayButton->setTouchEnabled(true);
    nextButton->setTouchEnabled(true);
}

// Predicts, without writing anything, the level increaseLevel will choose, so that openPopup
// preloads the right scene. Both must keep the same rules, or the preloaded level is not the one
// opened.
int LevelCompletePopup::upcomingLevel() {
    int n = WhichLevel;
    // A level completed before leads to its neighbour: 3 gives 4, and the last, 9, wraps to 0.
    if (getUDint(completeKey(n)) == 1) return n == kLevelCount - 1 ? 0 : n + 1;
    for (int i = 0; i < kLevelCount; ++i)
        if (getUDint(levelNumKey(i)) != 1) return i;
    return 0;
}

// Call it once per exit and before WhichLevel is read for the next scene: it changes the flags and
// the index it decides by, so a second call could advance again.
void LevelCompletePopup::increaseLevel() {
    int n = WhichLevel;
    if (getUDint(completeKey(n)) == 1) {
        WhichLevel = n == kLevelCount - 1 ? 0 : n + 1;
        return;
    }
    // First completion: the level is marked complete, then the lowest level whose number flag is
    // not 1 is flagged and chosen. With 0 to 3 flagged, finishing 3 gives 4; finishing 1 for the
    // first time also gives 4, not 2.
    writeIntNoFlush(completeKey(n), 1);
    for (int i = 0; i < kLevelCount; ++i) {
        if (getUDint(levelNumKey(i)) != 1) {
            WhichLevel = i;
            writeIntNoFlush(levelNumKey(i), 1);
            return;
        }
    }
    // All ten levels are already flagged, so play returns to the first.
    WhichLevel = 0;
}

void LevelCompletePopup::closePopup() {
    disableTouch();
    playEffect("Tap Button.mp3");
    openLevel(WhichLevel, 1.0f);
}

void LevelCompletePopup::NextLevel() {
    increaseLevel();
    disableTouch();
    playEffect("Tap Button.mp3");
    backdrop->runAction(FadeOut::create(0.25f));
    // With an ad available the way leads through the loading screen, which gets no level number
    // here; WhichLevel has already been advanced by then.
    if (AdverraAdsHelper::isAdAvailable(AdverraAdsHelper::FullScreenAd))
        openLoadingScreen(0.5f);
    else
        openLevel(WhichLevel, 1.0f);
}

void LevelCompletePopup::GoToLevel() {
    increaseLevel();
    disableTouch();
    backdrop->runAction(FadeOut::create(0.25f));
    playEffect("Tap Button.mp3");
    openLevelSelection(1.0f);
}

void LevelCompletePopup::shareClicked() {
    playEffect("Tap Button.mp3");
    // The layer is scaled only for the capture and set back to 1 right after it. The four buttons
    // are handed to captureScene along with the file name, which must match the one shared below.
    setScale(mrXscale, mrYscale);
    TextureCache::getInstance()->removeUnusedTextures();
    captureScene(this, {menuButton, nextButton, replayButton, shareButton}, "Snapleaf.png");
    setScale(1.0f);
    runAction(
        Sequence::create(DelayTime::create(0.25f), CallFunc::create([] { shareGame("Snapleaf.png"); })));
}
