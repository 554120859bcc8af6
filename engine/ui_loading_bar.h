#pragma once
// A progress bar: a picture of which only the first percent (from the left, or from the
// right) is drawn.
//
// Anchor (0.5, 0.5); the content size is the whole picture's size. A missing picture gives an
// empty bar that draws nothing.

#include "engine/sprite.h"
#include "engine/ui_widget.h"

#include <string>

namespace engine {

class LoadingBar : public Widget {
  public:
    enum class Direction { LEFT, RIGHT }; // LEFT: grows from the left edge

    static LoadingBar* create(const std::string& image = {}, float percent = 0);
    LoadingBar();
    std::string className() const override { return "LoadingBar"; }
    std::string pictureName() const override { return image_; }

    void loadTexture(const std::string& image);
    // Clamped to 0..100.
    void setPercent(float percent);
    float getPercent() const { return percent_; }
    void setDirection(Direction direction);
    Direction getDirection() const { return direction_; }

    void setColor(Color3B color) override;
    void setOpacity(uint8_t opacity) override;
    void draw(Renderer& renderer, const Affine& transform, float displayedOpacity) override;
    Node* drawnPart() const override { return picture_.get(); }
    // The part of the picture drawn (texture points, origin top-left).
    Rect getShownRect() const;

  private:
    void updateShownPart();

    Ref<Sprite> picture_; // drawn by the bar, not a child
    std::string image_;
    Size full_;
    float percent_ = 0;
    Direction direction_ = Direction::LEFT;
};

} // namespace engine
