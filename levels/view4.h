#pragma once
// Level 4: the string of paper hearts. Three times: pick a paper colour, fold the sheet, cut
// half a heart along five dots, tap the cut piece free, glue it, stick the second half on and
// open the heart. Then hang the three hearts on the string, glue six marks on it and stick a
// bead on each mark.

#include "levels/level_base.h"

#include <array>

class View4 : public LevelBase {
  public:
    static engine::Scene* createScene();
    static View4* create();
    bool init() override;
    std::string className() const override { return "View4"; }

    // The tool buttons' handler: acts on the released button's tag.
    void touchEvent(engine::Widget* sender, engine::Widget::TouchEventType type);
    void ShowHint(int n);
    void SisorAnim();
    // The photo with the probe moved out of sight.
    void takePhoto() override;

    static constexpr int kToolCount = 5;
    static constexpr int kHeartCount = 3;
    static constexpr int kDotCount = 5;
    static constexpr int kBeadCount = 6;

    // Arrays are 1-based, as the level counts its tools, hearts, dots and beads.
    engine::ScrollView* toolList = nullptr;
    std::array<engine::Button*, kToolCount + 1> toolButtonBoxes{};
    std::array<engine::Button*, kToolCount + 1> toolButtons{};
    // In the child's hand: colour thumb (never shown), scissors, glue, string, bead (unused).
    std::array<engine::Sprite*, kToolCount + 1> toolSprites{};

    engine::Sprite* colourPanel = nullptr;
    std::array<engine::Sprite*, kHeartCount + 1> colourBoxes{};
    std::array<engine::Sprite*, kHeartCount + 1> colourThumbs{};
    std::array<engine::Sprite*, kHeartCount + 1> paperHalf{};
    std::array<engine::Sprite*, kHeartCount + 1> paperFlap{};
    std::array<engine::Sprite*, kHeartCount + 1> cutPaper{};
    std::array<engine::Sprite*, kHeartCount + 1> cutShape{};
    std::array<engine::Sprite*, kHeartCount + 1> heartHalfA{};
    std::array<engine::Sprite*, kHeartCount + 1> heartHalfB{};
    std::array<engine::Sprite*, kHeartCount + 1> heartFinal{};
    std::array<engine::Sprite*, kHeartCount + 1> heartSlots{};
    engine::Sprite* heartGlue = nullptr;
    engine::Sprite* doneButton = nullptr;
    engine::Sprite* cutGuide = nullptr;
    engine::ProgressTimer* cutProgress = nullptr;
    std::array<engine::Sprite*, kDotCount + 1> cutDots{};
    // Invisible stand-in for the tool's tip; only its bounding box is used.
    engine::Sprite* cutProbe = nullptr;
    std::array<engine::Sprite*, kBeadCount + 1> beadSlots{};
    std::array<engine::Sprite*, kBeadCount + 1> beads{};
    std::array<engine::Sprite*, kBeadCount + 1> beadGlue{};

    int heartIndex = 1;                             // heart being made, 1..3
    std::array<int, kHeartCount + 1> heartColour{}; // colour 1..3 chosen for each heart
    bool flapDragging = false;
    bool cutting = false;
    bool glueDragging = false;
    bool halfDragging = false;
    bool heartDragging = false;
    bool beadDragging = false;
    float flapStartX = 0; // x of the press on the flap
    int dotsCut = 0;      // dots passed after the first, 0..4
    int cutHintIndex = 1; // the cutting hint runs from this dot to the next
    int draggedHeart = 1;
    int heartsHung = 0;
    bool allHeartsHung = false;
    int beadGlueDone = 0;
    int draggedBead = 1;
    int beadsPlaced = 0;
    engine::Vec2 touchPointInPanel; // last touch-began position in colourPanel's space

  protected:
    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;

  private:
    void buildToolPanel();
    void buildNodes();
    void useTool(int n);

    // ---- stages, one per gesture ----
    bool pickColour();
    void dressHeart(int colour);
    bool pressDone();
    void pickUp();
    void pickUpHangingPieces();
    void clearCut();
    void openHeart();
    void foldFlap();
    void cutAlongDots();
    void finishCut();
    void spreadGlue();
    void glueHalf();
    void glueMarks();
    void stickHalf();
    void hangHeart();
    void placeBead();
    void releaseHeld();

    // Whether the probe's bounding box meets node's.
    bool probeMeets(engine::Node* node) const;
    // The tool list's window in this layer's space.
    engine::Rect toolListRect() const;
};
