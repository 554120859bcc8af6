#pragma once
// Level 10: ten folded papers on a circle. For each of ten sheets the child picks a colour,
// folds the sheet right and up, rubs glue over it and taps it so that it rolls into a cone and
// flies away; then the paper circle comes, is glued, and the ten cones are dragged onto it one
// by one in the order they were made.

#include "levels/level_base.h"

#include <array>

class View10 : public LevelBase {
  public:
    static constexpr int kSheetCount = 10;
    static constexpr int kColourCount = 5;
    static constexpr int kGlueDotCount = 15;

    static engine::Scene* createScene();
    bool init() override;
    std::string className() const override { return "View10"; }

    // The colour buttons' handler: a colour is chosen when a touch on its button ends.
    void touchEvent(engine::Widget* sender, engine::Widget::TouchEventType type);
    // The six fixed hints; other numbers show nothing.
    void ShowHint(int n);
    // Fills glueCanvas with the dry sheet (or circle) before its glue is spread.
    void Visite();

    // Arrays are 1-based, as the level counts its boxes, sheets, colours and dots.
    std::array<engine::Sprite*, 4> stepBoxes{};
    std::array<engine::Sprite*, 4> stepIcons{};
    engine::Sprite* colourPanel = nullptr;
    engine::ScrollView* colourList = nullptr;
    std::array<engine::Button*, kColourCount + 1> colourButtonBoxes{};
    std::array<engine::Button*, kColourCount + 1> colourButtons{};
    std::array<engine::Sprite*, kSheetCount + 1> papers{};
    std::array<engine::Sprite*, kSheetCount + 1> paperGlue{};
    std::array<engine::Sprite*, kSheetCount + 1> placedPieces{};
    std::array<engine::Sprite*, kSheetCount + 1> loosePieces{};
    engine::Sprite* glueTool = nullptr;
    engine::Sprite* doneButton = nullptr;
    engine::Sprite* cutProbe = nullptr;
    std::array<engine::Sprite*, kGlueDotCount + 1> paperGlueDots{};
    std::array<engine::Sprite*, kGlueDotCount + 1> circleGlueDots{};
    engine::Sprite* circle = nullptr;
    engine::Sprite* circleGlue = nullptr;
    engine::Label* remainingLabel = nullptr;
    engine::RenderTexture* glueCanvas = nullptr;

    int pieceIndex = 1;                              // the sheet being made, 1..10
    std::array<int, kSheetCount + 1> pieceColours{}; // the colour chosen for each sheet
    int remainingCount = kSheetCount;                // sheets still to make
    int placeIndex = 1;                              // the next cone to place, 1..11
    bool circleStage = false;                        // the glue now works on the circle
    int glueDotCount = 0;                            // dots covered in the current glue pass
    bool foldRightArmed = false;
    bool foldUpArmed = false;
    bool glueHeld = false;
    bool pieceHeld = false;
    float touchStartX = 0;
    float touchStartY = 0;
    float swipeDelta = 0;
    engine::Vec2 touchPointInPanel; // the touch in toolPanel's space (step boxes)
    engine::Vec2 prevTouchPoint;

  protected:
    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void takePhoto() override;

  private:
    void buildPanels();
    void buildNodes();

    // Presses (touch began), in the order they are tested.
    bool pressDone();
    bool pressColourStep();
    bool pressGlueStep();
    bool pressCircleStep();
    bool pressSheet();
    bool finishSheet();
    bool pickUpGlue();
    void pickUpLoosePiece();

    // The colour chosen (from touchEvent).
    void chooseColour(int colour);
    // Moves (touch moved), one per gesture.
    void foldRight();
    void foldUp();
    void spreadGlue(engine::Touch* touch);
    void finishSheetGlue();
    void finishCircleGlue();
    void carryPiece();
    // Cone p comes in from the right and its place on the circle gets its colour.
    void bringLoosePiece(int p);
    // The circle has dropped in: its dry snapshot (or, if gluing began on the way, its glue).
    void circleArrived();

    engine::Sprite* currentPaper() const { return papers[pieceIndex]; }

    // The erasing stamp of the glue stroke (kept, not in the tree).
    engine::Ref<engine::Sprite> glueBrush;
};
