#pragma once
// A node that shows part of a sprite's picture: a bar growing from its midpoint or a radial
// sweep clockwise from 12 o'clock. The percentage (0..100) decides how much is shown.
//
// Bar semantics: along each axis whose change rate is 1 the shown part grows with the
// percentage, along an axis with rate 0 it is always whole. The shown interval lies at the
// midpoint and is kept inside the picture: midpoint (0, y) with rate (1, 0) fills from the
// left, midpoint (x, 0) with rate (0, 1) fills upward, midpoint (x, 1) with rate (0, 1)
// fills downward, midpoint 0.5 grows from the centre both ways.

#include "engine/action.h"
#include "engine/renderer.h"
#include "engine/sprite.h"

#include <vector>

namespace engine {

class ProgressTimer : public Node {
  public:
    enum class Type { Radial, Bar };

    // Shows sprite (which it keeps; the sprite is not added to the tree). Null gives an
    // empty timer that draws nothing.
    static ProgressTimer* create(Sprite* sprite);
    ProgressTimer();
    std::string className() const override { return "ProgressTimer"; }
    std::string pictureName() const override { return sprite_ ? sprite_->pictureName() : std::string(); }

    void setType(Type type) { type_ = type; }
    Type getType() const { return type_; }
    // 0..100, clamped.
    void setPercentage(float percentage);
    float getPercentage() const { return percentage_; }
    // Where the bar grows from, or the centre of the radial sweep (0..1 of the picture).
    void setMidpoint(Vec2 midpoint);
    Vec2 getMidpoint() const { return midpoint_; }
    // Per axis: 1 grows with the percentage, 0 is always whole (bar type only).
    void setBarChangeRate(Vec2 rate);
    Vec2 getBarChangeRate() const { return barChangeRate_; }
    // Radial sweep counter-clockwise instead.
    void setReverseDirection(bool reverse) { reverse_ = reverse; }
    bool isReverseDirection() const { return reverse_; }
    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_.get(); }

    // The shown part as a polygon in normalised picture coordinates (0..1, origin
    // bottom-left): the bar's rectangle or the radial sweep's outline (a fan around the
    // first point). Empty when nothing shows.
    const std::vector<Vec2>& shownOutline();

    void draw(Renderer& renderer, const Affine& transform, float displayedOpacity) override;
    Node* drawnPart() const override { return sprite_.get(); }

  private:
    void rebuildOutline();

    Ref<Sprite> sprite_;
    Type type_ = Type::Radial;
    float percentage_ = 0;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1, 1};
    bool reverse_ = false;
    std::vector<Vec2> outline_;
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
};

// Moves a ProgressTimer's percentage to a value over a duration (from where it is).
class ProgressTo : public ActionInterval {
  public:
    static ProgressTo* create(float duration, float percent);
    ProgressTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    ProgressTo(float duration, float percent) : ActionInterval(duration), to_(percent) {}
    float from_ = 0, to_;
};

// Moves a ProgressTimer's percentage from one value to another over a duration.
class ProgressFromTo : public ActionInterval {
  public:
    static ProgressFromTo* create(float duration, float fromPercent, float toPercent);
    ProgressFromTo* clone() const override;
    void update(float t) override;

  private:
    ProgressFromTo(float duration, float from, float to) : ActionInterval(duration), from_(from), to_(to) {}
    float from_, to_;
};

} // namespace engine
