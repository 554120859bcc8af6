#include "engine/transition.h"

#include "engine/director.h"
#include "engine/events.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/texture.h"

#include <algorithm>

namespace engine {

TransitionScene::TransitionScene(float duration, Scene* inScene)
    : inScene_(inScene), duration_(std::max(0.f, duration)) {
    if (inScene_) inScene_->retain();
}

TransitionScene::~TransitionScene() {
    if (outScene_) {
        if (outScene_->isRunning()) outScene_->onExit();
        outScene_->cleanup();
        outScene_->release();
    }
    if (inScene_) inScene_->release();
}

void TransitionScene::start(Scene* outgoing) {
    outScene_ = outgoing;
    if (outScene_) outScene_->retain();
    Director::getInstance()->getEventDispatcher().setEnabled(false);
    if (inScene_ && !inScene_->isRunning()) inScene_->onEnter();
    scheduleUpdate();
}

float TransitionScene::progress() const {
    if (duration_ <= 0) return 1.f;
    return static_cast<float>(std::clamp(elapsed_ / duration_, 0.0, 1.0));
}

void TransitionScene::update(float dt) {
    if (finished_) return;
    elapsed_ += dt;
    // Once the outgoing scene is no longer drawn its pictures go (those named ahead for the
    // scenes to come stay), before an incoming scene made half way takes its own.
    bool letGoNow = false;
    if (outScene_ && !outPicturesLetGo_ && !showsOutScene()) {
        outPicturesLetGo_ = letGoNow = true;
        outScene_->releasePictures();
        TextureCache::getInstance()->removeUnusedTextures();
    }
    // The incoming scene is first shown half way. One made then waits a frame after the old
    // pictures went, so the two costs fall in different frames (the window is dark just then).
    if (make_ && !letGoNow && (elapsed_ + kTimeEpsilon >= duration_ / 2 || !isReady_ || isReady_()))
        makeInSceneNow();
    if (elapsed_ + kTimeEpsilon >= duration_) finishNow();
}

void TransitionScene::makeInSceneNow() {
    if (!make_) return;
    std::function<Scene*()> make = std::move(make_);
    make_ = nullptr;
    isReady_ = nullptr;
    Scene* made = make();
    if (!made) {
        logWarning("TransitionScene: the incoming scene could not be made; showing an empty one");
        made = Scene::create();
    }
    inScene_ = made;
    inScene_->retain();
    if (isRunning() && !inScene_->isRunning()) inScene_->onEnter();
}

void TransitionScene::finishNow() {
    if (finished_) return;
    makeInSceneNow();
    finished_ = true;
    unscheduleUpdate();
    if (outScene_) {
        if (outScene_->isRunning()) outScene_->onExit();
        outScene_->cleanup();
        outScene_->release();
        outScene_ = nullptr;
    }
    Director* director = Director::getInstance();
    director->getEventDispatcher().setEnabled(true);
    if (inScene_ && director->getNextScene() == nullptr) director->replaceScene(inScene_);
}

TransitionFade* TransitionFade::create(float duration, Scene* scene) {
    if (!scene) return nullptr;
    auto* t = new TransitionFade(duration, scene);
    t->retain();
    t->autorelease();
    return t;
}

TransitionFade* TransitionFade::createMadeLater(float duration, std::function<Scene*()> make,
                                                std::function<bool()> isReady) {
    if (!make) return nullptr;
    auto* t = new TransitionFade(duration, nullptr);
    t->make_ = std::move(make);
    t->isReady_ = std::move(isReady);
    t->retain();
    t->autorelease();
    return t;
}

void TransitionFade::visit(Renderer& renderer, const Affine& parentTransform, float parentOpacity) {
    float p = progress();
    Scene* shown = p < 0.5f ? outScene_ : inScene_;
    float black = p < 0.5f ? p * 2.f : (1.f - p) * 2.f;
    if (finished_) {
        shown = inScene_;
        black = 0;
    }
    // The scene is drawn darker instead of under a black rectangle: one fill of the window less.
    const float shade = renderer.windowShade();
    renderer.setWindowShade(shade * (1.f - black));
    if (shown) shown->visit(renderer, parentTransform, parentOpacity);
    renderer.setWindowShade(shade);
}

} // namespace engine
