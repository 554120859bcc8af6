#pragma once
// The popup a finished craft lays over itself: the photo of the craft flies in with a panel
// of four buttons (Replay, Next, Menu, Share). Leaving through Next or Menu records progress.

#include "engine/engine.h"

class LevelCompletePopup : public engine::Layer {
  public:
    // The popup, waiting above the screen; null when it cannot be made.
    static LevelCompletePopup* create();
    // Rasterises the popup's texts on a worker before the popup is made.
    static void renderAhead();
    bool init() override;
    std::string className() const override { return "LevelCompletePopup"; }

    // Starts the entry animation; the photo is read from ClipName in the writable directory.
    void openPopup();
    void closePopup();
    void NextLevel();
    void GoToLevel();
    void shareClicked();
    // Records the completion of WhichLevel and chooses the next level (see the .cpp).
    static void increaseLevel();
    // The level increaseLevel() will choose, without recording anything.
    static int upcomingLevel();
    void holdTouch(float seconds);
    void disableTouch();
    void enableTouch();

    engine::Button* backdrop = nullptr;
    engine::Sprite* panel = nullptr;
    engine::Label* titleLabel = nullptr;
    engine::Button* replayButton = nullptr;
    engine::Button* nextButton = nullptr;
    engine::Button* menuButton = nullptr;
    engine::Button* shareButton = nullptr;
    engine::Sprite* photo = nullptr;
};
