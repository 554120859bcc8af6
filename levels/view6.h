#pragma once
// Level 6: the folded paper box. Three sheets, one after the other: take the paper from the
// panel, tap the sheet to lay it out, fold the flap up, fold left, fold right, tap, fold down,
// tap, and the folded piece slides away. Then the three pieces come in: the first lands, the
// child drags the second and the third onto it, and a tap on the third folds them into the
// box; the pin drops, the photo is taken and the popup opens.

#include "levels/level_base.h"

#include <array>

class View6 : public LevelBase {
  public:
    static engine::Scene* createScene();
    static View6* create();
    bool init() override;
    std::string className() const override { return "View6"; }

    void ShowHint(int n);

    static constexpr int kSheetCount = 3;

    // Arrays are 1-based, as the level counts its boxes, sheets and pieces.
    std::array<engine::Sprite*, kSheetCount + 1> toolBoxes{};
    std::array<engine::Sprite*, kSheetCount + 1> toolIcons{};
    std::array<engine::Vec2, kSheetCount + 1> finalPoints{};
    std::array<engine::Sprite*, kSheetCount + 1> sheets{};
    // The sheet's upper part; its opacity (255 .. 250) and tag carry the folds.
    std::array<engine::Sprite*, kSheetCount + 1> sheetTops{};
    // The sheet's lower half, the flap that folds up about its top edge.
    std::array<engine::Sprite*, kSheetCount + 1> sheetBottoms{};
    std::array<engine::Sprite*, kSheetCount + 1> finalPieces{};
    engine::Sprite* paperBox = nullptr;
    engine::Sprite* pin = nullptr;

    int sheetIndex = 1;           // sheet being folded, 1..3
    bool thirdSheetGiven = false; // box 3 has been made live
    // The press for that fold was made; its swipe is awaited (a release keeps it armed).
    bool bottomFoldArmed = false;
    bool leftFoldArmed = false;
    bool rightFoldArmed = false;
    bool downFoldArmed = false;
    bool piece2Dragging = false;
    bool piece3Dragging = false;
    float dragStartX = 0; // the press that armed a fold
    float dragStartY = 0;
    engine::Vec2 touchPointInPanel;

  protected:
    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;

  private:
    void buildPanel();
    void buildNodes();

    // ---- one per stage or gesture ----
    void takePaper(int n);
    void layOutSheet();
    // The presses and taps on the sheet and the pieces; the first that matches acts.
    void pressSheetOrPiece();
    void foldBottomUp();
    void afterFlapTurned();
    void foldLeft();
    void foldRight();
    void foldDown();
    void sendSheetAway();
    void bringPieces();
    void carryPiece2();
    void carryPiece3();
    void releasePieces();
    void makeBox();
    void completeBox();
};
