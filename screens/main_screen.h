#pragma once
// The title screen: music, the title and tool decorations, Play, Share, the sound switch
// and the privacy link; the back key asks whether to quit.

#include "engine/engine.h"
#include "services/native_alert.h"

class MainScreen : public engine::Layer {
  public:
    static engine::Scene* createScene();
    static MainScreen* create();
    bool init() override;
    std::string className() const override { return "MainScreen"; }

    void playClicked();
    void shareClicked();
    void soundToggled(engine::Node* sender);
    void privacyClicked();
    void onNativeAlertDismissed(int tag, NativeAlert::ButtonType button);
    void disableTouch();
    void disableKeyback();

    engine::Menu* menu = nullptr;
    engine::MenuItem* playItem = nullptr;
    engine::MenuItemToggle* soundItem = nullptr;
    engine::Vec2 touchPoint;
    engine::EventListenerTouchOneByOne* touchListener = nullptr;
    engine::EventListenerKeyboard* keyListener = nullptr;

  private:
    void onKeyReleased(int keyCode, engine::Event* event);
};

// Applies the sound switch to the audio engine's volumes.
void applySoundSetting(bool soundOff);
