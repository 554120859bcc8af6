#pragma once
// Frame animation: a list of picture files shown one after the other on a sprite.

#include "engine/action.h"
#include "engine/object.h"
#include "engine/texture.h"

#include <string>
#include <vector>

namespace engine {

class Animation : public Object {
  public:
    // Held by the autorelease pool until the end of the frame.
    static Animation* createWithFiles(std::vector<std::string> files, float delayPerFrame);
    const std::vector<std::string>& getFiles() const { return files_; }
    float getDelayPerFrame() const { return delay_; }
    // Frames x delay.
    float getDuration() const { return delay_ * float(files_.size()); }
    // Holds the texture of a frame once shown, so a repeating animation never sees its frames
    // let go by the texture cache while it lives.
    void keepFrame(size_t frame, Texture2D* texture);

  private:
    Animation(std::vector<std::string> files, float delay)
        : files_(std::move(files)), delay_(delay < 0 ? 0 : delay) {}
    std::vector<std::string> files_;
    std::vector<Ref<Texture2D>> frames_;
    float delay_;
};

// Runs an Animation on a Sprite: at each frame boundary the sprite shows the next file
// (Sprite::setTexture). A target that is not a sprite is left alone.
class Animate : public ActionInterval {
  public:
    static Animate* create(Animation* animation);
    Animate* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Animation* getAnimation() const { return animation_.get(); }

  private:
    explicit Animate(Animation* animation);
    Ref<Animation> animation_;
    int shownFrame_ = -1;
};

} // namespace engine
