#pragma once
// Pieces the desktop host draws over the game through the director's notification node:
// rounded boxes for dialogs, toasts and test ads, text labels in the game's font, and the
// scale that keeps them in proportion when the window's shape differs from the design's.

#include "engine/engine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace desktop {

// A filled rectangle with rounded corners over its content size, with a soft one-point edge.
class RoundedBox : public engine::Node {
  public:
    static RoundedBox* create(engine::Size size, engine::Color4B color, float radius);
    std::string className() const override { return "RoundedBox"; }
    void setRadius(float radius) { radius_ = radius; }
    void draw(engine::Renderer& renderer, const engine::Affine& transform, float displayedOpacity) override;

  private:
    struct Outline {
        engine::Vec2 point, outward;
    };
    float radius_ = 0;
    // Kept between frames so that drawing allocates nothing once they have their size.
    std::vector<Outline> outline_;
    std::vector<engine::Vertex> vertices_;
    std::vector<uint16_t> indices_;
};

// The scale that undoes the exact-fit stretch of the design area over the window, so a card
// drawn over the game keeps its proportions (one of the two is 1, the other at most 1).
engine::Vec2 overlayAspectScale();

// A label in the game's font (loaded by full path, so it works before the game adds its
// search paths); null when the font is missing.
engine::Label* makeOverlayLabel(const std::string& text, float size, engine::Color4B color);

// Splits text into lines no wider than maxWidth points at the given size, keeping the
// explicit line breaks; a single word wider than maxWidth gets a line of its own.
std::string wrapText(const std::string& text, float size, float maxWidth);

// Whether a design point lies inside node's content box.
bool containsPoint(const engine::Node* node, engine::Vec2 designPoint);

} // namespace desktop
