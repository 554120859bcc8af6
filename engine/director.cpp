#include "engine/director.h"

#include "engine/events.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/store.h"
#include "engine/texture.h"
#include "engine/texture_loader.h"
#include "engine/transition.h"
#include "engine/view.h"

#include <algorithm>
#include <chrono>

namespace engine {

namespace {
Director* instance = nullptr;
constexpr Size kDefaultDesignSize{1136, 640};
} // namespace

Director* Director::getInstance() {
    if (!instance) instance = new Director();
    return instance;
}

Director* Director::peekInstance() {
    return instance;
}

void Director::destroyInstance() {
    if (!instance) return;
    Director* d = instance;
    // Scenes go first, while the managers they unregister from still exist.
    if (d->nextScene_) {
        d->nextScene_->release();
        d->nextScene_ = nullptr;
    }
    if (d->runningScene_) {
        Scene* scene = d->runningScene_;
        d->runningScene_ = nullptr;
        if (scene->isRunning()) scene->onExit();
        scene->cleanup();
        scene->release();
    }
    d->setNotificationNode(nullptr);
    AutoreleasePool::drain();
    instance = nullptr;
    delete d;
}

Director::Director() : eventDispatcher_(std::make_unique<EventDispatcher>()) {}

Director::~Director() = default;

void Director::setOpenGLView(GLView* view) {
    view_ = view;
    // The picture set (1x or 2x) follows the screen's size.
    if (view_) TextureCache::getInstance()->choosePictureScale(view_->getFrameSize());
    if (view_ && !renderer_) renderer_ = std::make_unique<Renderer>();
    if (!view_) renderer_.reset();
}

Size Director::getWinSize() const {
    return view_ ? view_->getDesignResolutionSize() : kDefaultDesignSize;
}

Size Director::getFrameSize() const {
    return view_ ? view_->getFrameSize() : kDefaultDesignSize;
}

Vec2 Director::convertToGL(Vec2 viewPoint) const {
    if (view_) return view_->convertToGL(viewPoint);
    return {viewPoint.x, kDefaultDesignSize.height - viewPoint.y};
}

Vec2 Director::convertToUI(Vec2 glPoint) const {
    if (view_) return view_->convertToUI(glPoint);
    return {glPoint.x, kDefaultDesignSize.height - glPoint.y};
}

void Director::runWithScene(Scene* scene) {
    if (!scene || runningScene_) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    runningScene_ = scene;
    if (auto* transition = dynamic_cast<TransitionScene*>(scene)) transition->start(nullptr);
    scene->onEnter();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (!runningScene_) {
        runWithScene(scene);
        return;
    }
    scene->retain();
    if (nextScene_) nextScene_->release();
    nextScene_ = scene;
}

bool Director::isTransitioning() const {
    return dynamic_cast<TransitionScene*>(runningScene_) != nullptr ||
           dynamic_cast<TransitionScene*>(nextScene_) != nullptr;
}

void Director::setNextScene() {
    // Listeners still holding a touch hear it cancelled while their scene is alive, so a
    // level puts a held tool down.
    eventDispatcher_->cancelAllTouches();
    Scene* incoming = nextScene_;
    nextScene_ = nullptr;
    Scene* outgoing = runningScene_;
    // Pictures named ahead for scenes that have not come within a few scene changes go.
    if (!dynamic_cast<TransitionScene*>(incoming))
        if (TextureLoader* loader = TextureLoader::peekInstance()) loader->sceneChanged();

    // A transition still running is cut short; its incoming scene becomes the outgoing one.
    if (auto* running = dynamic_cast<TransitionScene*>(outgoing); running && running != incoming) {
        running->makeInSceneNow();
        Scene* inner = running->getInScene();
        if (inner) inner->retain();
        running->finishNow();
        if (nextScene_) { // finishNow asked for its in-scene; we replace it anyway
            nextScene_->release();
            nextScene_ = nullptr;
        }
        running->onExit();
        running->cleanup();
        running->release();
        releasePicturesAfterFrame_ = true;
        outgoing = inner;
        if (outgoing == incoming) {
            outgoing->release(); // the director already holds incoming
            runningScene_ = incoming;
            return;
        }
    }

    runningScene_ = incoming;
    if (auto* transition = dynamic_cast<TransitionScene*>(incoming)) {
        transition->start(outgoing); // the transition holds the outgoing scene now
        if (outgoing) outgoing->release();
        transition->onEnter();
        return;
    }
    if (outgoing) {
        if (outgoing->isRunning()) outgoing->onExit();
        outgoing->cleanup();
        outgoing->release();
        releasePicturesAfterFrame_ = true;
    }
    if (!incoming->isRunning()) incoming->onEnter();
}

void Director::setNotificationNode(Node* node) {
    if (node == notificationNode_) return;
    if (node) node->retain();
    if (notificationNode_) {
        if (notificationNode_->isRunning()) notificationNode_->onExit();
        notificationNode_->cleanup();
        notificationNode_->release();
    }
    notificationNode_ = node;
    if (notificationNode_) notificationNode_->onEnter();
}

void Director::pause() {
    paused_ = true;
}

void Director::resume() {
    paused_ = false;
}

void Director::mainLoop(float dt) {
    const auto frameStart = std::chrono::steady_clock::now();
    deltaTime_ = dt;
    totalTime_ += dt;
    if (!paused_) {
        actionManager_.update(dt);
        scheduler_.update(dt);
    }
    // Hooks may add or remove hooks: run a snapshot. A hook removed meanwhile is skipped. The
    // snapshot buffer keeps its capacity; a frame run from inside a hook uses its own copy.
    if (hookDepth_ == 0) {
        ++hookDepth_;
        hookSnapshot_.assign(frameHooks_.begin(), frameHooks_.end());
        for (size_t i = 0; i < hookSnapshot_.size(); ++i) {
            Hook& hook = *hookSnapshot_[i];
            if (!hook.removed) hook.fn(dt);
        }
        hookSnapshot_.clear();
        --hookDepth_;
    } else {
        std::vector<std::shared_ptr<Hook>> hooks = frameHooks_;
        for (auto& hook : hooks)
            if (!hook->removed) hook->fn(dt);
    }
    if (nextScene_) setNextScene();
    // Pictures decoded in the background for the scenes to come reach the GPU a few a frame.
    if (view_)
        if (TextureLoader* loader = TextureLoader::peekInstance()) loader->uploadSome();
    if (screenDrawing_)
        drawScene();
    else if (renderer_)
        renderer_->frameNotDrawn();
    AutoreleasePool::drain();
    // The scene that went is gone now: the pictures only it showed leave the GPU.
    if (releasePicturesAfterFrame_) {
        releasePicturesAfterFrame_ = false;
        TextureCache::getInstance()->removeUnusedTextures();
    }
    for (auto& hook : frameEndHooks_)
        hook();
    UserDefault::getInstance()->persistIfDirty();
    ++totalFrames_;
    lastFrameSeconds_ =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart).count() + inputSeconds_;
    inputSeconds_ = 0;
    peakFrameSeconds_ = std::max(peakFrameSeconds_, lastFrameSeconds_);
}

void Director::drawScene() {
    if (!view_ || !renderer_) return;
    view_->makeCurrent();
    renderer_->beginFrame(view_->getDrawableSize(), getWinSize());
    if (runningScene_) runningScene_->visit(*renderer_, Affine::identity(), 1.f);
    if (notificationNode_) notificationNode_->visit(*renderer_, Affine::identity(), 1.f);
    renderer_->endFrame();
    view_->swapBuffers();
}

int Director::addFrameHook(std::function<void(float)> hook) {
    int id = nextHookId_++;
    frameHooks_.push_back(std::make_shared<Hook>(Hook{id, std::move(hook)}));
    return id;
}

void Director::removeFrameHook(int id) {
    std::erase_if(frameHooks_, [id](const std::shared_ptr<Hook>& h) {
        if (h->id != id) return false;
        h->removed = true;
        return true;
    });
}

int Director::addFrameEndHook(std::function<void()> hook) {
    frameEndHooks_.push_back(std::move(hook));
    return static_cast<int>(frameEndHooks_.size());
}

} // namespace engine
