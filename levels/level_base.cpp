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
// The popup is built this long after the set-up: the level has faded in by then.
constexpr float kPreparePopupAfter = 2.0f;
constexpr float kPreparePopupRetry = 0.25f;
const char* const kPreparePopupKey = "preparePopup";
const char* const kPhotoStepKey = "photoStep";
} // namespace

LevelBase::~LevelBase() {
    if (preparedPopup_) preparedPopup_->release();
    if (photo_)
        if (TextureLoader* loader = TextureLoader::peekInstance()) loader->withdrawWrite(photoPath());
}

void LevelBase::onExit() {
    finishPhotoNow(); // a level left in the middle of its photo still writes it
    Layer::onExit();
}

std::string LevelBase::photoPath() {
    return FileUtils::getInstance()->fullPathForWritableFile(ClipName);
}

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
    // The popup's title is rasterised on a worker now, the popup itself built once the level
    // shows: the finish's frame only adds it.
    LevelCompletePopup::renderAhead();
    scheduleOnce([this](float) { preparePopup(); }, kPreparePopupAfter, kPreparePopupKey);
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
    // Taken across frames, the photo drops the unused pictures in its second frame: the first
    // has the draw to do.
    if (!photoAcrossFrames_) releaseUnusedPictures();
    startPhoto(hidden, staysHidden, photoAcrossFrames_);
}

void LevelBase::releaseUnusedPictures() {
    TextureCache::getInstance()->removeUnusedTextures();
    // What the finish still shows after the photo comes back in the background.
    scene_pictures::preload(scene_pictures::afterPhoto(WhichLevel));
}

void LevelBase::startPhoto(std::initializer_list<Node*> hidden, std::initializer_list<Node*> staysHidden,
                           bool acrossFrames) {
    finishPhotoNow(); // a photo still in progress is written first
    RenderTexture* texture = RenderTexture::create(kPhotoWidth, kPhotoHeight);
    if (!texture) return;
    photo_ = std::make_unique<PhotoInProgress>();
    PhotoInProgress& photo = *photo_;
    photo.texture = texture;
    // The popup waits far above the screen; it is no part of the craft.
    for (Node* n :
         {static_cast<Node*>(bgSprite), static_cast<Node*>(toolPanel), static_cast<Node*>(bgGradient),
          static_cast<Node*>(homeButton), static_cast<Node*>(completePopup)})
        if (n) photo.leftOut.emplace_back(n);
    for (Node* n : hidden)
        if (n) photo.leftOut.emplace_back(n);
    for (Node* n : staysHidden)
        if (n) {
            photo.leftOut.emplace_back(n);
            photo.staysHidden.emplace_back(n);
        }
    // Pieces that wait off the screen would show in a photo that is shrunk to fit the craft.
    const Rect screen{0, 0, kDesignWidth, kDesignHeight};
    for (Node* child : getChildren())
        if (dynamic_cast<Sprite*>(child) && child->getChildrenCount() == 0 &&
            !child->getBoundingBox().intersectsRect(screen))
            photo.leftOut.emplace_back(child);

    // Drawn at the design size (the layer's screen-shape scale would squeeze the craft), first
    // with the design centre on the photo's centre to find where the craft lies, then again
    // with the craft's centre on the photo's centre, shrunk if it would not fit the popup's
    // frame. The popup shows the photo centred on its frame.
    drawPhoto({kDesignWidth / 2.0f, kDesignHeight / 2.0f}, 1.0f, false);
    if (toolPanel) toolPanel->setVisible(false);
    for (auto& n : photo.staysHidden)
        n->setVisible(false);
    photo.step = 1;
    photo.frame = Director::getInstance()->getTotalFrames();
    if (acrossFrames) {
        texture->renderNow();
        schedule([this](float) { photoStep(); }, kPhotoStepKey);
        // Whoever looks for the file before the last step gets it finished at once.
        TextureLoader::getInstance()->promiseWrite(photoPath(), [this] { finishPhotoNow(); });
        return;
    }
    photoStep();
    photoStep();
}

void LevelBase::drawPhoto(Vec2 designPoint, float scale, bool clear) {
    PhotoInProgress& photo = *photo_;
    std::vector<std::pair<Node*, bool>> wasVisible;
    wasVisible.reserve(photo.leftOut.size());
    for (auto& n : photo.leftOut) {
        wasVisible.emplace_back(n.get(), n->isVisible());
        n->setVisible(false);
    }
    const Vec2 photoCentre{kPhotoWidth / 2.0f, kPhotoHeight / 2.0f};
    const Vec2 savedPosition = getPosition();
    if (clear)
        photo.texture->beginWithClear(0, 0, 0, 0);
    else
        photo.texture->begin();
    {
        ScopedScale designSize(this, scale);
        setPosition(savedPosition);
        const Vec2 lands = getNodeToParentTransform().apply(designPoint);
        setPosition(savedPosition + photoCentre - lands);
        photoTransform = getNodeToParentTransform();
        photo.texture->drawNode(this);
        setPosition(savedPosition);
    }
    photo.texture->end();
    for (auto& [node, visible] : wasVisible)
        node->setVisible(visible);
}

void LevelBase::photoStep() {
    if (!photo_) {
        unschedule(kPhotoStepKey);
        return;
    }
    PhotoInProgress& photo = *photo_;
    const unsigned long frame = Director::getInstance()->getTotalFrames();
    if (isScheduled(kPhotoStepKey) && frame == photo.frame) return; // one step a frame
    photo.frame = frame;
    if (photo.step == 1) {
        if (photoAcrossFrames_) releaseUnusedPictures();
        const Rect screen{0, 0, kDesignWidth, kDesignHeight};
        const Rect craft = paintedBox(photo.texture.get(), photoTransform.applyToRect(screen));
        if (craft.size.width > 0 && craft.size.height > 0) {
            const Vec2 craftCentre = photoTransform.inverse().apply(craft.center());
            const float fit =
                std::min({1.0f, kPhotoCraftWidth / craft.size.width, kPhotoCraftHeight / craft.size.height});
            drawPhoto(craftCentre, fit, true);
            if (isScheduled(kPhotoStepKey)) photo.texture->renderNow();
        }
        photo.step = 2;
        return;
    }
    // Encoded and written in the background; the popup shows this texture meanwhile.
    unschedule(kPhotoStepKey);
    TextureLoader::getInstance()->withdrawWrite(photoPath());
    Ref<RenderTexture> texture = photo.texture;
    photo_.reset();
    texture->saveToFileInBackground(ClipName);
    logInfo("path= %s", (FileUtils::getInstance()->getWritablePath() + ClipName).c_str());
}

void LevelBase::finishPhotoNow() {
    if (!photo_) return;
    unschedule(kPhotoStepKey);
    while (photo_)
        photoStep();
}

void LevelBase::addRibbons() {
    for (const char* ribbon : {"Ribin1.plist", "Ribin2.plist", "Ribin3.plist"})
        addParticle(ribbon, kRibbonOrigin, this, kRibbonZ, false, true);
}

void LevelBase::preparePopup() {
    unschedule(kPreparePopupKey);
    if (preparedPopup_ || completePopup) return;
    // Built once its pictures have decoded in the background, so that building it decodes
    // none here; until then it is asked again a little later (the finish builds it if need be).
    if (!TextureLoader::getInstance()->hasLoaded(scene_pictures::finish(), true)) {
        scene_pictures::preload(scene_pictures::finish()); // again, for any let go meanwhile
        scheduleOnce([this](float) { preparePopup(); }, kPreparePopupRetry, kPreparePopupKey);
        return;
    }
    preparedPopup_ = LevelCompletePopup::create();
    if (preparedPopup_) preparedPopup_->retain();
}

LevelCompletePopup* LevelBase::createPopup() {
    photoAcrossFrames_ = true;
    unschedule(kPreparePopupKey);
    LevelCompletePopup* popup = preparedPopup_ ? preparedPopup_ : LevelCompletePopup::create();
    if (popup) {
        // The popup keeps its class name, as every screen's root layer does, so a script finds
        // it as "LevelCompletePopup" whichever field of the level holds it.
        addChild(popup, kPopupZ);
    }
    if (preparedPopup_) {
        preparedPopup_->release(); // the level holds it now
        preparedPopup_ = nullptr;
    }
    return popup;
}

void LevelBase::openPopup(LevelCompletePopup* popup) {
    if (!popup) return;
    finishPhotoNow();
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
