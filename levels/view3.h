#pragma once
// Level 3: the paper face. Take the paper, draw the face's outline around fifteen dots with
// the chalk, cut along them with the scissors, tap the face free, colour two upper patches,
// glue the eye places, stick the eyes on, colour two lower patches, glue the nose place and
// stick the nose on.

#include "levels/level_base.h"

#include <array>

class View3 : public LevelBase {
  public:
    // The scene factory and the instance factory (null when the set-up fails).
    static engine::Scene* createScene() { return sceneOf<View3>(); }
    static View3* create() { return engine::createLayer<View3>(); }
    bool init() override;
    std::string className() const override { return "View3"; }

    // The tool buttons' handler: acts when a touch on a button ends.
    void touchEvent(engine::Widget* sender, engine::Widget::TouchEventType type);
    void ShowHint(int n);
    void SisorAnim();
    // The photo with the probe moved out of sight.
    void takePhoto() override;

    static constexpr int kToolCount = 7;
    static constexpr int kDotCount = 15;

    // Arrays are 1-based, as the level counts its tools, dots and pairs.
    engine::ScrollView* toolList = nullptr;
    std::array<engine::Button*, kToolCount + 1> toolButtonBoxes{};
    std::array<engine::Button*, kToolCount + 1> toolButtons{};
    // The tools in the child's hand: paper, chalk, scissors, first pen, glue, eyes, second pen.
    std::array<engine::Sprite*, kToolCount + 1> toolSprites{};

    engine::Sprite* sheet = nullptr;
    engine::Sprite* sheetCover = nullptr;
    engine::ProgressTimer* outlineDrawn = nullptr;
    engine::ProgressTimer* outlineCut = nullptr;
    std::array<engine::Sprite*, kDotCount + 1> outlineDots{};
    // Invisible stand-in for the tool's tip; only its bounding box is used.
    engine::Sprite* cutProbe = nullptr;
    engine::Sprite* faceShape = nullptr;
    std::array<engine::Sprite*, 3> upperPatches{};
    std::array<engine::Sprite*, 3> eyeGlue{};
    std::array<engine::Sprite*, 3> eyes{};
    std::array<engine::Sprite*, 3> lowerPatches{};
    std::array<engine::Sprite*, 3> looseEyes{};
    engine::Sprite* noseGlue = nullptr;
    engine::Sprite* nose = nullptr;
    engine::Sprite* looseNose = nullptr;

    int hintDotIndex = 1;
    int outlineDone = 0;      // dots passed, 0..15; the fifteenth is the return to dot 1
    bool lineStarted = false; // the chalk or the scissors has met dot 1
    int partsDone = 0;        // patches, glue marks or eyes finished in the current stage
    bool eyeGlueDone = false; // the glue's next use is the nose
    int heldEye = 1;
    bool chalkHeld = false;
    bool scissorsHeld = false;
    bool firstPenHeld = false;
    bool glueHeld = false;
    bool eyeHeld = false;
    bool secondPenHeld = false;
    bool noseHeld = false;

  protected:
    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;

  private:
    void buildToolPanel();
    void buildNodes();
    void enableTool(int n);
    // A tool or a loose part flies in to its rest point, then shows the hint.
    void flyIn(engine::Sprite* part, engine::Vec2 rest, int hint);
    void slideAway(engine::Node* node);
    void useTool(int n);
    void pickUp(); // a tool in the scene, an eye, the face or the nose under the finger

    // ---- stages, one per gesture ----
    void drawWithChalk();
    void cutWithScissors();
    // Counts the next dot the probe meets in order; true when the loop has just closed.
    bool traceOutline(engine::ProgressTimer* bar, int hint, const char* sound);
    void resetDots();
    void finishOutline();
    void finishCut();
    void freeFace();
    void colourWithFirstPen();
    void colourWithSecondPen();
    // One stroke of a pen over a pair of patches; true when both are coloured.
    bool colourPatches(const std::array<engine::Sprite*, 3>& patches, int hint, bool hideFirst);
    void spreadGlue();
    void glueEyes();
    void glueNose();
    void placeEye();
    void placeNose();
    void releaseHeld();

    // The first of a pair whose opacity is not 255, or null when both are done.
    static engine::Sprite* firstUndone(const std::array<engine::Sprite*, 3>& pair);
    // Whether the probe's bounding box meets node's.
    bool probeMeets(engine::Node* node) const;
};
