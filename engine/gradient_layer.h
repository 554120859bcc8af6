#pragma once
// Layers that fill their content size with colour: a solid colour (LayerColor) or a linear
// gradient between two colours along a direction (LayerGradient).

#include "engine/scene.h"

namespace engine {

class LayerColor : public Layer {
  public:
    static LayerColor* create(Color4B color);
    static LayerColor* create(Color4B color, float width, float height);
    LayerColor() = default;
    std::string className() const override { return "LayerColor"; }
    // The colour's alpha is the layer's opacity; setColor changes the rgb.
    void setColor4B(Color4B color);
    void draw(Renderer& renderer, const Affine& transform, float displayedOpacity) override;
};

class LayerGradient : public Layer {
  public:
    // A gradient from start to end along direction (start at the side the direction points
    // away from). The default direction (0, -1) runs from the top down.
    static LayerGradient* create(Color4B start, Color4B end, Vec2 direction = Vec2(0, -1));
    LayerGradient() = default;
    std::string className() const override { return "LayerGradient"; }
    void setStartColor(Color4B c) { start_ = c; }
    void setEndColor(Color4B c) { end_ = c; }
    Color4B getStartColor() const { return start_; }
    Color4B getEndColor() const { return end_; }
    void setVector(Vec2 direction) { direction_ = direction; }
    Vec2 getVector() const { return direction_; }
    // Colour at a point of the content box (node space).
    Color4F colorAt(Vec2 point) const;
    void draw(Renderer& renderer, const Affine& transform, float displayedOpacity) override;

  private:
    Color4B start_{255, 255, 255, 255};
    Color4B end_{0, 0, 0, 255};
    Vec2 direction_{0, -1};
};

} // namespace engine
