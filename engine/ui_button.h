#pragma once
// A button that shows one picture and zooms while pressed.
//
// Touch is on from creation. The content size is the picture's size; a missing picture gives
// an empty button (size 0, one log line) that is still valid. While the finger is down and
// inside, the button's scale is its scale at the press times (1 + zoom scale); it returns to
// that scale when the finger leaves or lifts.

#include "engine/sprite.h"
#include "engine/ui_widget.h"

#include <string>

namespace engine {

// Zoom of a pressed button unless set: 10 % larger.
constexpr float kDefaultButtonZoomScale = 0.1f;

class Button : public Widget {
  public:
    // A button showing the asset picture normalImage (empty name: no picture).
    static Button* create(const std::string& normalImage = {});
    Button();
    std::string className() const override { return "Button"; }
    std::string pictureName() const override { return normalImage_; }

    // Shows another picture; the content size follows it.
    void loadTextureNormal(const std::string& normalImage);
    // Scale change while pressed: negative shrinks, 0 none.
    void setZoomScale(float delta) { zoomScale_ = delta; }
    float getZoomScale() const { return zoomScale_; }
    // Off: no zoom at all while pressed.
    void setPressedActionEnabled(bool enabled) { pressedActionEnabled_ = enabled; }
    bool isPressedActionEnabled() const { return pressedActionEnabled_; }

    // Hit test against the button's resting size, so a zoomed press does not flicker at the edge.
    bool hitTest(Vec2 worldPoint) const override;
    void setColor(Color3B color) override;
    void setOpacity(uint8_t opacity) override;
    void draw(Renderer& renderer, const Affine& transform, float displayedOpacity) override;
    Node* drawnPart() const override { return picture_.get(); }

  protected:
    void onHighlightChanged(bool highlighted) override;

  private:
    Ref<Sprite> picture_; // drawn by the button, not a child
    std::string normalImage_;
    float zoomScale_ = kDefaultButtonZoomScale;
    bool pressedActionEnabled_ = true;
    bool zoomed_ = false;
    float restScaleX_ = 1, restScaleY_ = 1;
};

} // namespace engine
