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
constexpr float kHomeFadeOut = 0.25f;
constexpr float kPulseScale = 0.9f;
constexpr float kPulseHalfTime = 0.2f;
constexpr int kPhotoWidth = 1024;
constexpr int kPhotoHeight = 768;
// The most of the photo a craft may fill: the popup shows it at 0.65 inside a frame of
// 340 x 256 points (312 x 228 inside), with room for the photo's rocking by 7 degrees.
constexpr float kPhotoCraftWidth = 430;
constexpr float kPhotoCraftHeight = 290;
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
    // While the craft plays, its finish (the popup, the ribbons) decodes in the background. The
    // level selection is named at the popup: held through the whole craft, its pictures would
    // take the room of the craft's own later ones.
    scene_pictures::preload(scene_pictures::finish());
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

namespace {
// The box of the photo's pixels inside `within` that the craft covers (alpha above a faint
// edge), in texture pixels with y up; empty (w or h 0) when nothing was drawn there.
Rect paintedBox(RenderTexture* texture, const Rect& within) {
    constexpr uint8_t kFaint = 24;
    const int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
    std::vector<uint8_t> pixels = texture->readPixels();
    if (pixels.size() < size_t(w) * h * 4) return {};
    const int x0 = std::max(0, int(within.getMinX())), x1 = std::min(w, int(within.getMaxX()));
    const int row0 = std::max(0, h - int(within.getMaxY())), row1 = std::min(h, h - int(within.getMinY()));
    int left = w, right = -1, top = h, bottom = -1; // rows top to bottom
    for (int row = row0; row < row1; ++row)
        for (int x = x0; x < x1; ++x)
            if (pixels[(size_t(row) * w + x) * 4 + 3] > kFaint) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, row);
                bottom = std::max(bottom, row);
            }
    if (right < 0) return {};
    return Rect(float(left), float(h - 1 - bottom), float(right - left + 1), float(bottom - top + 1));
}
} // namespace

Vec2 LevelBase::photoPoint(Vec2 designPoint) const {
    return photoTransform.apply(designPoint);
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
    // The popup waits far above the screen; it is no part of the craft.
    std::vector<Node*> leftOut = {bgSprite, toolPanel, bgGradient, homeButton, completePopup};
    leftOut.insert(leftOut.end(), hidden.begin(), hidden.end());
    leftOut.insert(leftOut.end(), staysHidden.begin(), staysHidden.end());
    // Pieces that wait off the screen would show in a photo that is shrunk to fit the craft.
    const Rect screen{0, 0, kDesignWidth, kDesignHeight};
    for (Node* child : getChildren())
        if (dynamic_cast<Sprite*>(child) && child->getChildrenCount() == 0 &&
            !child->getBoundingBox().intersectsRect(screen))
            leftOut.push_back(child);
    std::vector<std::pair<Node*, bool>> wasVisible;
    for (Node* n : leftOut)
        if (n) {
            wasVisible.emplace_back(n, n->isVisible());
            n->setVisible(false);
        }

    // Drawn at the design size (the layer's screen-shape scale would squeeze the craft), first
    // with the design centre on the photo's centre to find where the craft lies, then again
    // with the craft's centre on the photo's centre, shrunk if it would not fit the popup's
    // frame. The popup shows the photo centred on its frame.
    const Vec2 photoCentre{kPhotoWidth / 2.0f, kPhotoHeight / 2.0f};
    const Vec2 savedPosition = getPosition();
    auto drawCentredOn = [&](Vec2 designPoint, float scale) {
        ScopedScale designSize(this, scale);
        setPosition(savedPosition);
        const Vec2 lands = getNodeToParentTransform().apply(designPoint);
        setPosition(savedPosition + photoCentre - lands);
        photoTransform = getNodeToParentTransform();
        photo->drawNode(this);
        setPosition(savedPosition);
    };
    photo->begin();
    drawCentredOn({kDesignWidth / 2.0f, kDesignHeight / 2.0f}, 1.0f);
    photo->end();
    const Rect craft = paintedBox(photo, photoTransform.applyToRect(screen));
    if (craft.size.width > 0 && craft.size.height > 0) {
        const Vec2 craftCentre = photoTransform.inverse().apply(craft.center());
        const float fit =
            std::min({1.0f, kPhotoCraftWidth / craft.size.width, kPhotoCraftHeight / craft.size.height});
        photo->beginWithClear(0, 0, 0, 0);
        drawCentredOn(craftCentre, fit);
        photo->end();
    }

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
    if (!popup) return;
    // The backdrop only dims the level, and the home button would still show beside the
    // panel: it fades out with the backdrop's fade-in (transparent, it takes no touch either).
    if (homeButton) homeButton->runAction(FadeTo::create(kHomeFadeOut, 0));
    popup->openPopup();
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
