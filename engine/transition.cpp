#include "engine/transition.h"

#include "engine/director.h"
#include "engine/events.h"
#include "engine/renderer.h"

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
    if (elapsed_ + kTimeEpsilon >= duration_) finishNow();
}

void TransitionScene::finishNow() {
    if (finished_) return;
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
