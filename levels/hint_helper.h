#pragma once
// The hint overlay: a hand that slides from a tool to its target, a hand that taps a spot,
// and an arrow that nods at a spot. Unused sprites wait at the parking place far off-screen.

#include "engine/engine.h"

class HintHelper : public engine::Layer {
  public:
    // One step of 45 degrees per value; the levels use 0, 1, 2, 4 and 7.
    enum HINT_DIRECTION {
        DOWN = 0,
        DOWN_LEFT = 1,
        LEFT = 2,
        UP_LEFT = 3,
        UP = 4,
        UP_RIGHT = 5,
        RIGHT = 6,
        DOWN_RIGHT = 7
    };

    // The overlay, or null when the layer cannot be made. A missing picture gives an empty
    // sprite, so every level gets an overlay that works, if invisibly.
    static HintHelper* create();
    bool init() override;
    std::string className() const override { return "HintHelper"; }

    // The nudge of the arrow for a direction; (0, 0) for values outside 0..7.
    static engine::Vec2 positionOffset(int direction);
    void hideHint();
    void hideArrowHint();
    void hideHandHint();
    // repeat is used as an unsigned count: -1 means until hidden.
    void showArrowHint(engine::Vec2 position, int direction, int repeat, float delay);
    // Returns the slide time plus delay.
    float showHandHint(engine::Vec2 from, engine::Vec2 to, int direction, int repeat, float delay);
    void showHandTapHint(engine::Vec2 position, int direction, int repeat, float delay);

    engine::Sprite* arrowSprite = nullptr;
    engine::Sprite* handSprite = nullptr;
    float handMoveTime = 0;
};
