#pragma once
// Level 5: the three-layer paper frame. Three times: take a sheet, fold it four times along
// the blinking lines, cut it in ten snips, open it in two taps and let it slide away. Then the
// first frame comes back, glue goes on it, the second frame is laid on the glue, glue again,
// and the third frame goes on top.

#include "levels/level_base.h"

#include <array>

class View5 : public LevelBase {
  public:
    static engine::Scene* createScene();
    static View5* create();
    bool init() override;
    std::string className() const override { return "View5"; }

    void ShowHint(int n);
    // Three frames of the scissors, 0.1 s each, three times, with the snip sound.
    void SisorAnim();
    // The photo with the probe and the fold hit areas moved out of sight.
    void takePhoto() override;

    static constexpr int kToolCount = 3;
    static constexpr int kFrameCount = 3;
    static constexpr int kDotCount = 10;

    // Arrays are 1-based, as the level counts its tools, frames, lines and dots.
    std::array<engine::Sprite*, kToolCount + 1> toolBoxes{};
    std::array<engine::Sprite*, kToolCount + 1> toolIcons{};
    // The tools in the child's hand: the paper (never shown), the scissors, the glue.
    std::array<engine::Sprite*, kToolCount + 1> toolSprites{};
    std::array<engine::Sprite*, kFrameCount + 1> frames{};
    // Under the table: the first fold's hit area and the place of each frame's rewards.
    std::array<engine::Sprite*, kFrameCount + 1> frameBacks{};
    std::array<engine::Sprite*, 4> foldLines{};
    // Never shown: only its box is used, at the scissors or at the glue bottle's tip.
    engine::Sprite* cutProbe = nullptr;
    // Never shown: their boxes and opacities (255 the one live dot) guide the snips.
    std::array<engine::Sprite*, kDotCount + 1> cutDots{};
    engine::Sprite* paperGlue = nullptr;

    int frameIndex = 1;       // the frame being made, 1..3
    int cutPicture = 10;      // the number of the next cut picture, 10..19
    bool readyToOpen = false; // the ten snips are done
    bool glueApplied = false; // glue was put on a frame at least once
    bool fold1Dragging = false;
    bool fold2Dragging = false;
    bool fold3Dragging = false;
    bool fold4Dragging = false;
    bool cutting = false;
    bool glueDragging = false;
    bool frame2Dragging = false;
    bool frame3Dragging = false;
    float dragStartX = 0;
    float dragStartY = 0;
    engine::Vec2 touchPointInPanel;

  protected:
    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;

  private:
    void buildTools();
    void buildNodes();
    void makeLive(int n);
    void pickTool(int n);
    bool pressStep();

    // ---- stages, one per gesture ----
    void foldOne();
    void foldTwo();
    void foldThree();
    void foldFour();
    void cutAlongDots();
    void snip(int j);
    void openFirst();
    void openSecond();
    void spreadGlue();
    void layFrame(int i);
    void releaseHeld();

    // All input off for `seconds`, then on again.
    void pauseInput(float seconds);
    void setFramePicture(int k, int stage);
};
