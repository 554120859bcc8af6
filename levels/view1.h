#pragma once
// Level 1: the two-layer cut-out on a stick. Fold a sheet, cut a shape out along the dots,
// do the same with a second sheet, glue the second piece and stick the first on top, glue
// again, turn the top layer over, glue a third time and put the three-part stick on.

#include "levels/level_base.h"

#include <array>

class View1 : public LevelBase {
  public:
    // The scene factory and the instance factory (null when the set-up fails).
    static engine::Scene* createScene() { return sceneOf<View1>(); }
    static View1* create() { return engine::createLayer<View1>(); }
    ~View1() override;
    bool init() override;
    std::string className() const override { return "View1"; }

    void ShowHint(int step);
    void SisorAnim();
    // Refresh the glue canvases with the unglued look of what lies under them.
    void Visite();
    void Visite2();

    // Arrays are 1-based, as the level counts its tools, sheets, dots and spots.
    std::array<engine::Sprite*, 5> panelBoxes{};
    std::array<engine::Sprite*, 5> panelTools{};
    std::array<engine::Sprite*, 5> useTools{};
    std::array<engine::Sprite*, 3> sheets{};
    std::array<engine::Sprite*, 3> flaps{};
    std::array<engine::Sprite*, 3> cutPapers{};
    engine::Sprite* foldLine = nullptr;
    engine::Sprite* cutGuide = nullptr;
    engine::ProgressTimer* cutProgress = nullptr;
    std::array<engine::Sprite*, 6> cutDots{};
    engine::Sprite* cutProbe = nullptr;
    engine::Sprite* topPaper = nullptr;
    engine::Sprite* flipPaper = nullptr;
    engine::Sprite* finalPaper = nullptr;
    std::array<engine::Sprite*, 3> gluePictures{};
    std::array<engine::RenderTexture*, 3> glueCanvases{};
    std::array<engine::Sprite*, 31> glueSpots{};
    engine::Sprite* stickGlue = nullptr;
    std::array<engine::Sprite*, 4> stickParts{};

    int sheetIndex = 1;
    int dotsCut = 0;
    int cutHintIndex = 1;
    int glueCount = 0;
    bool stickGluePhase = false;
    bool secondCanvasPhase = false;
    bool topPaperPlaced = false;
    bool flapDragging = false;
    float flapStartX = 0;
    bool topPaperDragging = false;
    bool flipDragging = false;
    engine::Vec2 previousPoint;
    std::array<engine::Vec2, 5> boxTouchPoints{};

  protected:
    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void takePhoto() override;

  private:
    void buildNodes();
    // Panel tool n is due (full opacity and the pulse), used (still and dim), or put back used
    // after the drag (the icon shown again, the tool in hand hidden).
    void offerTool(int n);
    void dimTool(int n);
    void putToolBack(int n);
    void pickTool(int n);
    void pressFlap();
    void foldFlap();
    void cutAlongDots();
    void finishCut();
    void takeCutPiece();
    void spreadGlue(engine::Touch* touch);
    void endGluePass();
    void glueStick();
    void dragTopPaper();
    void releaseTopPaper();
    void startTurnOver();
    void turnOver();
    void placeStick();
    void pressStickPart();
    void finishCraft();
    void refreshCanvas(engine::RenderTexture* canvas, engine::Node* piece, engine::Sprite* gluePicture);
    engine::RenderTexture* activeCanvas() const { return glueCanvases[secondCanvasPhase ? 2 : 1]; }

    // The erasing brush, drawn dot by dot into the glue canvas (kept, not in the tree).
    engine::Ref<engine::Sprite> glueBrush;
};
