#pragma once
// The level selection: ten crafts on swipeable pages with arrows, a video badge on locked
// crafts, and the home button back to the main screen.

#include "engine/engine.h"
#include "services/native_alert.h"

#include <array>

class LevelScreen : public engine::Layer {
  public:
    static engine::Scene* createScene();
    static LevelScreen* create();
    bool init() override;
    std::string className() const override { return "LevelScreen"; }

    void touchEvent(engine::Widget* sender, engine::Widget::TouchEventType type);
    void pageViewListener(engine::Node* sender, engine::PageView::EventType type);
    void stepBack();
    void stepOn();
    void rewardCalback(float dt);
    void ReplaceScene(float dt);
    void disableTouch();
    void enableTouch();
    void onNativeAlertDismissed(int tag, NativeAlert::ButtonType button);

    engine::PageView* pageView = nullptr;
    std::array<engine::Button*, 10> levelButtons{};
    std::array<engine::Sprite*, 10> videoIcons{};
    engine::Button* prevArrow = nullptr;
    engine::Button* nextArrow = nullptr;
    engine::Button* homeButton = nullptr;
    engine::EventListenerKeyboard* keyListener = nullptr;

  private:
    void onKeyReleased(int keyCode, engine::Event* event);
    void tapLevel(engine::Button* button);
    // Set once the screen has asked for a scene change: it never takes input again.
    bool leaving_ = false;
};
