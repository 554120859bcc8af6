#pragma once
// A finger for the level tests: presses, slides in steps of at most 4 points as a real finger
// moves, strokes on one spot, lifts, and the centre of a button in the level's space.

#include "tests/game_fixture.h"

#include <algorithm>
#include <cmath>

namespace gametest {

class FingerTest : public GameTest {
  protected:
    void pressAt(engine::Vec2 p) {
        finger = p;
        press(fingerRoot, p);
    }
    // Moves the pressed finger to p in steps of at most 4 points, as a real finger would.
    void slideTo(engine::Vec2 p) {
        int steps = std::max(1, static_cast<int>(std::ceil(finger.distance(p) / 4)));
        engine::Vec2 from = finger;
        for (int i = 1; i <= steps; ++i)
            move(fingerRoot, from + (p - from) * (static_cast<float>(i) / steps));
        finger = p;
    }
    // `count` move events with the finger at p (it wobbles by a point so each is a real move).
    void strokes(engine::Vec2 p, int count) {
        for (int i = 0; i < count; ++i)
            move(fingerRoot, p + engine::Vec2(i % 2 ? 1.f : -1.f, 0));
        finger = p;
    }
    void lift() { release(fingerRoot, finger); }
    // The centre of a button (inside a list or a panel) in the level layer's space.
    engine::Vec2 buttonCentre(engine::Node* button) const {
        engine::Size size = button->getContentSize();
        return fingerRoot->convertToNodeSpace(button->convertToWorldSpace({size.width / 2, size.height / 2}));
    }

    engine::Node* fingerRoot = nullptr; // the level layer the finger touches
    engine::Vec2 finger;
};

} // namespace gametest
