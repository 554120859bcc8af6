#pragma once
// Level 7: the glued paper pocket. Lay out a sheet in two halves, paint glue along its top and
// bottom edges, fold the right half over the left, tap it into a pocket, cut off the flap's two
// top corners, paint glue along the flap and fold it down.

#include "levels/level_base.h"

#include <array>

class View7 : public LevelBase {
  public:
    static engine::Scene* createScene();
    static View7* create();
    bool init() override;
    std::string className() const override { return "View7"; }

    // The dry look of the sheet (top line), of the sheet with its top glue (bottom line) and of
    // the cut pocket (flap line), drawn into `canvas` over the glue strip that painting uncovers.
    void Visite();
    void Visite2();
    void Visite3();
    void ShowHint(int n);
    // Three frames of 0.1 s, three times, on the scissors.
    void SisorAnim();
    // The photo with the checkpoints, the cut dots, both halves and the probe out of sight.
    void takePhoto() override;

    static constexpr int kToolCount = 3;
    static constexpr int kGlueDotCount = 20;

    // Arrays are 1-based, as the level counts its tools, checkpoints and corners.
    std::array<engine::Sprite*, kToolCount + 1> toolBoxes{};
    std::array<engine::Sprite*, kToolCount + 1> toolIcons{};
    // In the child's hand: the paper (never shown), the glue and the scissors.
    std::array<engine::Sprite*, kToolCount + 1> toolSprites{};
    std::array<engine::Vec2, kToolCount + 1> toolRestPoints{};

    engine::Sprite* paperLeft = nullptr;
    engine::Sprite* paperRight = nullptr;
    engine::Sprite* topGlue = nullptr;
    engine::Sprite* bottomGlue = nullptr;
    // Stand-in for the tip of the tool in hand; only its bounding box is used.
    engine::Sprite* cutProbe = nullptr;
    // The checkpoints of the three glue lines, under bgSprite: counted once each, in any order.
    std::array<engine::Sprite*, kGlueDotCount + 1> topGlueDots{};
    std::array<engine::Sprite*, kGlueDotCount + 1> bottomGlueDots{};
    std::array<engine::Sprite*, kGlueDotCount + 1> flapGlueDots{};
    engine::Sprite* pocketLower = nullptr;
    engine::Sprite* pocketFlap = nullptr;
    engine::Sprite* flapGlue = nullptr;
    std::array<engine::Sprite*, 3> cornerPieces{};
    std::array<engine::Sprite*, 3> cutDots{};
    std::array<engine::Vec2, 3> snipStarts{};
    // Full-screen render texture over the work: the dry snapshot that the glue brush erases.
    engine::RenderTexture* canvas = nullptr;

    bool topGlued = false;      // the top line is done; the next line is the bottom one
    bool flapGluePhase = false; // the corners are cut; the line in progress is the flap's
    int glueDotsDone = 0;       // checkpoints passed in the current line
    bool glueDragging = false;
    bool foldDragging = false;
    bool cutting = false;
    bool flapFoldArmed = false;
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

    // Presses (touch began).
    void pickTool(int n);
    void takePaper();
    void takeGlue();
    void takeScissors();
    void grabGlue();
    void tapFoldedSheet();

    // Moves (touch moved), one per gesture.
    void paintGlue(engine::Touch* touch);
    void finishGlueLine();
    void foldRightHalf();
    void afterFoldRightHalf();
    void cutCorner();
    void firstCut();
    void secondCut();
    void foldFlap();
    void afterFoldFlap();

    // Releases (touch ended).
    void releaseGlue();
    void releaseScissors();

    // The glue strip that shows the line in progress, and its checkpoints.
    engine::Sprite* lineGlue() const;
    std::array<engine::Sprite*, kGlueDotCount + 1>& lineDots();
    // The hand along the line to paint, shown when the glue is grabbed.
    void showLineHint();

    // The erasing stamp of the glue brush (kept, not in the tree).
    engine::Ref<engine::Sprite> glueBrush;
};
