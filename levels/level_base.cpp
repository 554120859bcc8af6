#include "levels/level_base.h"

#include "app/globals.h"
#include "screens/level_complete_popup.h"
#include "screens/router.h"
#include "screens/scene_pictures.h"
#include "services/ads_helper.h"
#include "services/feedback.h"

#include <algorithm>

using namespace engine;

namespace {
const Vec2 kHomeButtonPosition{1052, 474};
const Vec2 kRibbonOrigin{0, 768};
constexpr int kRibbonZ = 300;
constexpr int kBurstZ = 5;
constexpr int kPopupZ = 100;
constexpr int kBackDialogTag = 100;
constexpr float kHomeFade = 0.5f;
constexpr float kPulseScale = 0.9f;
constexpr float kPulseHalfTime = 0.2f;
constexpr int kPhotoWidth = 1024;
constexpr int kPhotoHeight = 768;
const Vec2 kOutOfSight{50000, 50000};
} // namespace

LevelBase::~LevelBase() = default;

void LevelBase::TapSound() {
    playEffect("Tap Button.mp3");
}

bool LevelBase::openSetUp(int hintZ, const std::string& panelPicture) {
    if (!Layer::init()) return false;
    bgGradient = LayerGradient::create(Color4B{255, 255, 255, 255}, Color4B{0, 0, 0, 255}, Vec2(1, 1));
    bgGradient->setName("bgGradient");
    addChild(bgGradient, 0);
    AdverraAdsHelper::showBannerAd(AdverraAdsHelper::TopBannerAd);
    // While the craft plays, its finish (the popup, the ribbons) and the level selection that
    // the home button opens decode in the background.
    scene_pictures::preload(scene_pictures::finish());
    scene_pictures::preload(scene_pictures::levelScreen());
    hintHelper = HintHelper::create();
    if (hintHelper) {
        hintHelper->setName("hintHelper");
        addChild(hintHelper, hintZ);
    }
    bgSprite = Sprite::create("View2_BG.jpg");
    bgSprite->setName("bgSprite");
    bgSprite->setScale(1.0f);
    bgSprite->setPosition(kDesignWidth / 2, kDesignHeight / 2);
    addChild(bgSprite, 0);
    toolPanel = Sprite::create(panelPicture);
    toolPanel->setName("toolPanel");
    toolPanel->setScale(1.0f);
    addChild(toolPanel, 3);
    return true;
}

void LevelBase::closeSetUp() {
    homeButton = Sprite::create("Menu.png");
    homeButton->setName("homeButton");
    homeButton->setScale(1.0f);
    addChild(homeButton, 10);
    homeButton->setPosition(kHomeButtonPosition.x + mrXGap, kHomeButtonPosition.y);

    touchListener = EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(false);
    touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    // A cancelled touch ends like a lifted finger, so a held tool is put down.
    touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener, this);

    keyListener = EventListenerKeyboard::create();
    keyListener->onKeyReleased = [this](int code, Event* e) { onKeyReleased(code, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keyListener, this);

    setScale(mrXscale, mrYscale);
    bgGradient->setScale(std::max(1 / mrXscale, 1 / mrYscale));
}

void LevelBase::updateTouchPoint(Touch* touch) {
    Vec2 gl = Director::getInstance()->convertToGL(touch->getLocationInView());
    touchPoint = convertToNodeSpace(gl);
}

Vec2 LevelBase::previousTouchPoint(Touch* touch) const {
    Vec2 gl = Director::getInstance()->convertToGL(touch->getPreviousLocationInView());
    return convertToNodeSpace(gl);
}

bool LevelBase::hits(Node* node, Vec2 point, int opacity) {
    return node && node->isVisible() && node->getOpacity() == opacity &&
           node->getBoundingBox().containsPoint(point);
}

bool LevelBase::hitsHidden(Node* node, Vec2 point, int opacity) {
    return node && node->getOpacity() == opacity && node->getBoundingBox().containsPoint(point);
}

void LevelBase::DisableTouch() {
    getEventDispatcher()->setEnabled(false);
}

void LevelBase::EnableTouch() {
    getEventDispatcher()->setEnabled(true);
}

bool LevelBase::onTouchBegan(Touch* touch, Event*) {
    updateTouchPoint(touch);
    if (handleHomeButton()) return true;
    return touchBegan(touch);
}

void LevelBase::onTouchMoved(Touch* touch, Event*) {
    updateTouchPoint(touch);
    touchMoved(touch);
}

void LevelBase::onTouchEnded(Touch* touch, Event*) {
    updateTouchPoint(touch);
    touchEnded(touch);
}

bool LevelBase::handleHomeButton() {
    if (!hits(homeButton, touchPoint, 255)) return false;
    TapSound();
    homeButton->stopAllActions();
    tapPulse(homeButton);
    getEventDispatcher()->setEnabled(false);
    if (!openLevelSelection(kHomeFade)) getEventDispatcher()->setEnabled(true);
    return true;
}

void LevelBase::onKeyReleased(int keyCode, Event*) {
    if (keyCode != kKeyBack) return;
    NativeAlert::showWithCallback(
        "", "Are you sure you want to go to Home screen?\nYour progress will be lost.", "No", "Yes", "",
        kBackDialogTag,
        [this](int tag, NativeAlert::ButtonType button) { onNativeAlertDismissed(tag, button); });
}

void LevelBase::onNativeAlertDismissed(int tag, NativeAlert::ButtonType button) {
    if (button != NativeAlert::BUTTON_RETURN) return;
    disableKeyback();
    AudioEngine::getInstance()->stopAllEffects();
    TapSound();
    getEventDispatcher()->setEnabled(false);
    if (!openLevelSelection(kHomeFade)) getEventDispatcher()->setEnabled(true);
}

void LevelBase::disableKeyback() {
    if (keyListener) keyListener->setEnabled(false);
}

void LevelBase::stepReward(Vec2 point) {
    addParticle("ToolCompleteNew.plist", point, this, kBurstZ, false, true);
    appriciationVocal();
    particleSFX(false);
}

void LevelBase::stepRewardSoundFirst(Vec2 point) {
    addParticle("ToolCompleteNew.plist", point, this, kBurstZ, false, true);
    particleSFX(false);
    appriciationVocal();
}

void LevelBase::attentionPulse(Node* node) {
    if (!node) return;
    node->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(kPulseHalfTime, kPulseScale),
                                                           ScaleTo::create(kPulseHalfTime, 1.0f))));
}

void LevelBase::tapPulse(Node* node) {
    if (!node) return;
    node->runAction(Sequence::create(ScaleTo::create(kPulseHalfTime, kPulseScale),
                                     ScaleTo::create(kPulseHalfTime, 1.0f)));
}

void LevelBase::runScissors(Sprite* sprite, const std::vector<std::string>& frames, float delay,
                            unsigned repeat) {
    if (!sprite) return;
    Animation* animation = Animation::createWithFiles(frames, delay);
    if (!animation) return;
    Animate* animate = Animate::create(animation);
    if (repeat == 0)
        sprite->runAction(RepeatForever::create(animate));
    else
        sprite->runAction(Repeat::create(animate, repeat));
}

void LevelBase::PhotoClick(std::initializer_list<Node*> marks, std::initializer_list<Node*> hidden,
                           std::initializer_list<Node*> staysHidden) {
    for (Node* mark : marks)
        if (mark) mark->setPosition(kOutOfSight);
    TextureCache::getInstance()->removeUnusedTextures();
    // What the finish still shows after the photo comes back in the background.
    scene_pictures::preload(scene_pictures::afterPhoto(WhichLevel));

    RenderTexture* photo = RenderTexture::create(kPhotoWidth, kPhotoHeight);
    if (!photo) return;
    std::vector<Node*> leftOut = {bgSprite, toolPanel, bgGradient, homeButton};
    leftOut.insert(leftOut.end(), hidden.begin(), hidden.end());
    leftOut.insert(leftOut.end(), staysHidden.begin(), staysHidden.end());
    std::vector<std::pair<Node*, bool>> wasVisible;
    for (Node* n : leftOut)
        if (n) {
            wasVisible.emplace_back(n, n->isVisible());
            n->setVisible(false);
        }

    photo->begin();
    {
        // Drawn at the design size: the layer's screen-shape scale would squeeze the craft.
        ScopedScale designSize(this, 1.0f);
        photo->drawNode(this);
    }
    photo->end();

    for (auto& [node, visible] : wasVisible)
        node->setVisible(visible);
    if (toolPanel) toolPanel->setVisible(false);
    for (Node* n : staysHidden)
        if (n) n->setVisible(false);

    // Encoded and written in the background; the popup shows this texture meanwhile.
    photo->saveToFileInBackground(ClipName);
    logInfo("path= %s", (FileUtils::getInstance()->getWritablePath() + ClipName).c_str());
}

void LevelBase::addRibbons() {
    for (const char* ribbon : {"Ribin1.plist", "Ribin2.plist", "Ribin3.plist"})
        addParticle(ribbon, kRibbonOrigin, this, kRibbonZ, false, true);
}

LevelCompletePopup* LevelBase::createPopup() {
    LevelCompletePopup* popup = LevelCompletePopup::create();
    if (popup) {
        // The popup keeps its class name, as every screen's root layer does, so a script finds
        // it as "LevelCompletePopup" whichever field of the level holds it.
        addChild(popup, kPopupZ);
    }
    return popup;
}

void LevelBase::openPopup(LevelCompletePopup* popup) {
    if (popup) popup->openPopup();
}

void LevelBase::finishLevel(float ribbonDelay, float photoDelay, float popupDelay) {
    runAction(Sequence::create(DelayTime::create(ribbonDelay), CallFunc::create([this] { addRibbons(); })));
    completePopup = createPopup();
    auto openLater = [this, popupDelay] {
        runAction(Sequence::create(DelayTime::create(popupDelay),
                                   CallFunc::create([this] { openPopup(completePopup); })));
    };
    if (photoDelay <= 0) {
        takePhoto();
        openLater();
    } else {
        runAction(Sequence::create(DelayTime::create(photoDelay), CallFunc::create([this, openLater] {
                                       takePhoto();
                                       openLater();
                                   })));
    }
}

void LevelBase::logTouchEnd(const char* prefix, const char* suffix) {
    logInfo("%s[%d]->setPosition(Vec2(%.0f,%.0f))%s", prefix, logCounter, touchPoint.x, touchPoint.y, suffix);
    ++logCounter;
}
