#pragma once
// Level 2: the paper flower. Take the paper, fold it down and up, over, back and over; chalk
// two curves and cut along them; open the cut sheet, roll it up stroke by stroke, carry the
// roll to its place, glue it, tap it into the flower shape and open the flower, glue it again
// and put the last piece on.

#include "levels/level_base.h"
#include "levels/paper_gestures.h"

#include <array>

class View2 : public LevelBase {
  public:
    // The scene factory and the instance factory (null when the set-up fails).
    static engine::Scene* createScene() { return sceneOf<View2>(); }
    static View2* create() { return engine::createLayer<View2>(); }
    bool init() override;
    std::string className() const override { return "View2"; }

    // The tool buttons' handler: acts when a touch on a button ends.
    void touchEvent(engine::Widget* sender, engine::Widget::TouchEventType type);
    // Dot hints of the chalk (2) and the scissors (3); other steps show nothing.
    void ShowHint(int n);
    // The rolling hint; each stroke moves it 40 points to the right.
    void PaperHint();
    // Fills glueCanvas with the dry look (background and roll) before the glue is spread.
    void Visite();
    void SisorAnim();

    // Arrays are 1-based, as the level counts its tools, sheets, rows and dots.
    engine::ScrollView* toolList = nullptr;
    std::array<engine::Button*, 6> toolButtonBoxes{};
    std::array<engine::Button*, 6> toolButtons{};
    std::array<engine::Sprite*, 6> toolSprites{};
    std::array<engine::Sprite*, 5> paperSheets{};
    std::array<engine::Sprite*, 3> foldLines{};
    engine::Sprite* turnedSheet = nullptr;
    engine::Sprite* foldedSheet = nullptr;
    std::array<engine::ProgressTimer*, 3> drawnLines{};
    std::array<engine::ProgressTimer*, 3> cutLines{};
    std::array<engine::Sprite*, 6> topDots{};
    std::array<engine::Sprite*, 6> bottomDots{};
    engine::Sprite* cutProbe = nullptr;
    engine::Sprite* cutSheetFlap = nullptr;
    engine::Sprite* rollSheet = nullptr;
    engine::Sprite* rolledSheet = nullptr;
    engine::Sprite* gluedSheet = nullptr;
    engine::Sprite* glueMark = nullptr;
    std::array<engine::Sprite*, 16> glueDots{};
    engine::Sprite* flowerShape = nullptr;
    engine::RenderTexture* glueCanvas = nullptr;

    int heldTool = 0;
    int hintDotIndex = 1;
    int dotsPassed = 0;
    bool chalkStarted = false;
    bool chalkTopDone = false;
    bool cutStarted = false;
    bool cutBottomDone = false;
    bool glueDone = false;
    int glueDotCount = 0;
    int rollFrame = 1;
    int rollHintFromX = 203;
    int rollHintToX = 291;
    bool foldDownArmed = false;
    bool unfoldUpArmed = false;
    bool foldLeftArmed = false;
    bool unfoldRightArmed = false;
    bool refoldLeftArmed = false;
    bool openCutArmed = false;
    bool rolling = false;
    bool carryingRoll = false;
    float touchStartX = 0;
    float touchStartY = 0;
    float swipeDelta = 0;
    engine::Vec2 rollStartPoint;
    engine::Vec2 prevTouchPoint;

  protected:
    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void takePhoto() override;

  private:
    void buildPanel();
    void buildToolSprites();
    void buildNodes();

    // A taken tool flies in to its rest point and then shows its hint to hintTarget.
    void flyIn(int n, float delay, engine::Vec2 hintTarget);
    void showToolHint(engine::Sprite* tool, engine::Vec2 target);
    // Where the glue's hint points: the roll, or the flower's glue mark once the roll is glued.
    engine::Vec2 glueTarget() const;
    void takePaper();

    // Presses that arm a swipe or start a step (touch began).
    void armSwipe(bool& armed, float& start, float at);
    void pressSheets();
    void pickUpTool();
    void pressCraft();
    void tapRolledSheet();
    void openFlower();

    // Swipes and drags (touch moved), one per stage. swiped() measures the armed swipe into
    // swipeDelta and tells whether it is past the threshold.
    bool swiped(paper::Swipe direction, float threshold);
    void foldDown();
    void unfoldUp();
    void foldLeft();
    void unfoldRight();
    void refoldLeft();
    void cutAlongDots();
    void chalkAlongDots();
    void openCutSheet();
    void rollStroke();
    void carryRoll();
    void placeLastPiece();
    void spreadGlue(engine::Touch* touch);
    void glueFlower();

    // The ends of the fold turns (call-backs A to D), of the opening (E), of the flower's glue (F).
    void afterFoldDown();
    void afterUnfoldUp();
    void afterFoldLeft();
    void afterUnfoldRight();
    void afterOpenCut();
    void afterGlueFlower();

    // A released tool goes back to its rest point and shows its hint again (touch ended).
    void releaseTool();

    void finishChalkRow();
    void finishCutRow();
    void finishGlue();
    void dotHint(paper::DotRow row);

    // The eraser stamp of the glue stroke, drawn dot by dot into glueCanvas (kept, not in the tree).
    engine::Ref<engine::Sprite> glueBrush;
};
