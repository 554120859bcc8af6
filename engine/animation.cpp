/*
 * Plays a list of image files on a sprite: each update turns progress into a frame index, sets
 * that file's texture when the index changes, and stores the texture in the Animation, which
 * clones share.
 */
#include "engine/animation.h"

#include "engine/sprite.h"

#include <algorithm>
#include <cmath>

namespace engine {

Animation* Animation::createWithFiles(std::vector<std::string> files, float delayPerFrame) {
    auto* animation = new Animation(std::move(files), delayPerFrame);
    animation->retain();
    animation->autorelease();
    return animation;
}

void Animation::keepFrame(size_t frame, Texture2D* texture) {
    if (frame >= files_.size()) return;
    // Sized on first use, so that slot i belongs to file i.
    if (frames_.size() != files_.size()) frames_.resize(files_.size());
    frames_[frame] = texture;
}

Animate::Animate(Animation* animation)
    : ActionInterval(animation ? animation->getDuration() : 0), animation_(animation) {}

Animate* Animate::create(Animation* animation) {
    auto* action = new Animate(animation);
    action->retain();
    action->autorelease();
    return action;
}

Animate* Animate::clone() const {
    return create(animation_.get());
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No frame index equals -1, so the first update of every run sets a texture.
    shownFrame_ = -1;
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (!sprite || !animation_ || animation_->getFiles().empty()) return;
    const auto& files = animation_->getFiles();
    // With 4 files, t = 0.49999 gives 1.99996, which the 1e-4 lifts to frame 2; t = 1 gives 4,
    // clamped to 3.
    const int count = int(files.size());
    // Frame i shows from i x delay until (i + 1) x delay; the last frame stays at the end.
    const int frame = std::clamp(int(std::floor(t * float(count) + 1e-4f)), 0, count - 1);
    if (frame == shownFrame_) return;
    shownFrame_ = frame;
    sprite->setTexture(files[size_t(frame)]);
    animation_->keepFrame(size_t(frame), sprite->getTexture());
}

} // namespace engine
