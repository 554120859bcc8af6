#pragma once
// Level 9: the rolled paper circles. Two sheets, one after the other: take the sheet, cut a
// circle out of it round ten dots, tap the circle to drop the rest of the sheet, roll the
// circle up stroke by stroke, rub glue onto the roll and tap it twice into a ready part. Then
// the three ready parts come in, and the second and the third go onto the first.

#include "levels/level_base.h"

#include <array>

class View9 : public LevelBase {
  public:
    static engine::Scene* createScene();
    static View9* create();
    bool init() override;
    std::string className() const override { return "View9"; }

    void ShowHint(int n);
    void SisorAnim();
    // Fills glueCanvas with the dry look (the background and the roll without glue) and shows
    // the glue below it; the glue stick's strokes then erase the canvas.
    void Visite();
    // The rolling hint; each stroke moves it 30 points to the right.
    void PaperHint();

    // Arrays are 1-based, as the level counts its tools, sheets, pieces and dots.
    std::array<engine::Sprite*, 5> toolBoxes{};
    std::array<engine::Sprite*, 5> toolIcons{};
    std::array<engine::Sprite*, 5> toolSprites{}; // only [3] (scissors) and [4] (glue stick)
    std::array<engine::Sprite*, 3> sheets{};
    std::array<engine::Sprite*, 3> cutCircles{};
    std::array<engine::Sprite*, 3> rollGlues{};
    std::array<engine::Sprite*, 4> readyPieces{};
    engine::Sprite* cutOutline = nullptr;
    engine::ProgressTimer* cutProgress = nullptr;
    std::array<engine::Sprite*, 11> cutDots{};
    engine::Sprite* cutProbe = nullptr;
    std::array<engine::Sprite*, 16> glueDots{};
    engine::RenderTexture* glueCanvas = nullptr;

    int paperIndex = 1;
    int cutHintIndex = 1;
    int dotsCut = 0;
    bool cutStarted = false;
    int rollFrame = 1;
    int rollHintFromX = 409;
    int rollHintToX = 483;
    int glueDotCount = 0;
    bool cutting = false;
    bool rolling = false;
    bool glueDragging = false;
    bool secondPieceDragging = false;
    bool thirdPieceDragging = false;
    engine::Vec2 touchPointInPanel;

  protected:
    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void takePhoto() override;

  private:
    void buildPanel();
    void buildNodes();

    // The panel: a box taken, a tool made live, a tool flying in to its rest point.
    void takeTool(int n);
    void makeToolLive(int n);
    void takeSheet();
    void flyIn(int n, int hint);

    // Presses (touch began).
    void pickUpScissors();
    void pressCraft();
    void freeCircle();
    void shapeRoll();
    void finishPart();

    // Moves, one per stage.
    void cutAlongDots();
    void countCutDot(int k);
    void finishCut();
    void rollStroke();
    void spreadGlue(engine::Touch* touch);
    void finishGlue();
    void placeSecondPiece();
    void placeThirdPiece();

    // Releases (touch ended).
    void releaseHeld();

    engine::Sprite* circle() const { return cutCircles[paperIndex]; }

    // The erasing stamp of the glue stroke (kept, not in the tree).
    engine::Ref<engine::Sprite> glueBrush;
};
