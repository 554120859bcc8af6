#pragma once
// Level 8: three folded cut-outs glued in layers. Each of three sheets is taken from the panel,
// folded three times by swiping (left, up, left), chalked and cut along five dots, and its cut
// piece tapped away; then the first piece comes back, gets glue, the second piece is laid on
// it, glue again, and the third piece on top.

#include "levels/level_base.h"

#include <array>

class View8 : public LevelBase {
  public:
    static engine::Scene* createScene() { return sceneOf<View8>(); }
    bool init() override;
    std::string className() const override { return "View8"; }

    void ShowHint(int n);
    void SisorAnim();

    static constexpr int kToolCount = 4;
    static constexpr int kSheetCount = 3;
    static constexpr int kDotCount = 5;

    // Arrays are 1-based, as the level counts its tools, sheets and dots.
    std::array<engine::Sprite*, kToolCount + 1> toolBoxes{};
    std::array<engine::Sprite*, kToolCount + 1> toolIcons{};
    std::array<engine::Sprite*, kToolCount + 1> toolSprites{}; // [2] chalk, [3] scissors, [4] glue
    std::array<engine::Sprite*, kSheetCount + 1> papers{};
    std::array<engine::Sprite*, kSheetCount + 1> foldFrames{};
    std::array<engine::Sprite*, kSheetCount + 1> foldLines{};
    std::array<engine::Sprite*, kSheetCount + 1> cutPieces{};
    engine::ProgressTimer* drawProgress = nullptr;
    engine::ProgressTimer* cutProgress = nullptr;
    std::array<engine::Sprite*, kDotCount + 1> cutDots{};
    engine::Sprite* cutProbe = nullptr;
    engine::Sprite* glueMark = nullptr;

    int paperIndex = 1;   // the sheet being worked, 1..3
    int cutHintIndex = 1; // the dot hint runs from this dot to the next
    int dotsCut = 0;      // dots passed after the first
    float touchStartX = 0, touchStartY = 0;
    float swipeDelta = 0;
    bool firstFoldArmed = false;
    bool secondFoldArmed = false;
    bool thirdFoldArmed = false;
    bool drawing = false;
    bool cutting = false;
    bool glueDragging = false;
    bool secondPieceDragging = false;
    bool thirdPieceDragging = false;
    bool gluedOnce = false;
    engine::Vec2 touchPointInPanel;

  protected:
    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void takePhoto() override;

  private:
    void buildNodes();
    void pickTool(int n);
    void takeSheet();
    void collectPiece();
    void foldFirst();
    void foldSecond();
    void foldThird();
    void drawAlongDots();
    void finishDrawing();
    void cutAlongDots();
    void finishCut();
    // Passes the dots under cutProbe in order with the bar and sound of the tool; true when the
    // fifth dot completes the trail.
    bool traceDots(engine::ProgressTimer* bar, const char* sound, bool turnScissors);
    void spreadGlue();
    void dragPiece(int piece);
    void placePiece(int piece);
    void makeToolLive(int n);
    void setTagLater(engine::Sprite* sprite, int tag);
};
