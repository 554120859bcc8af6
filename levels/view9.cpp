#include "levels/view9.h"

#include "levels/paper_gestures.h"
#include "levels/picture_pieces.h"
#include "services/feedback.h"

#include <cstdio>
#include <string>

using namespace engine;
using paper::NodeDef;

namespace {
// ---- panel: four sprite boxes, tested in the panel's own space ----
constexpr Vec2 kPanelPosition{117, 259};
constexpr Vec2 kBoxPositions[5] = {{}, {68, 426}, {68, 314}, {68, 202}, {68, 90}};
constexpr const char* kIconPictures[5] = {"", "View9_PTool1.png", "View9_PTool2.png", "View9_PTool3.png",
                                          "View1_PanelTool3.png"};
constexpr int kScissors = 3, kGlueStick = 4;

// ---- tools in hand: they wait 900 right of their rest point and fly in ----
constexpr Vec2 kToolRestPoints[5] = {{}, {1022, 309}, {1002, 309}, {1002, 309}, {1002, 309}};
constexpr Vec2 kToolWaiting{900, 0};
constexpr float kFlyDelay = 0.2f, kFlyTime = 0.7f;
constexpr Vec2 kToolLeaves{1400, 0};
constexpr float kLeaveDelay = 0.2f, kLeaveTime = 0.7f;
constexpr float kScissorsStep = 36; // the scissors turn once per dot, ten times round the circle

// ---- nodes, in the order they are made ----
constexpr Vec2 kSheetPosition{642, 271};
constexpr Vec2 kCirclePosition{641, 272};
constexpr Vec2 kRingPosition{642, 271};
constexpr Vec2 kProbeStart{609, 266};
constexpr Vec2 kCanvasPosition{568, 320};
constexpr int kCraftZ = 3, kUnderCraftZ = 1, kToolZ = 5, kHiddenZ = -1;

constexpr NodeDef kToolRows[] = {
    {"View9_UseTool3.png", "toolSprites", 3, kToolRestPoints[3] + kToolWaiting, kToolZ, {0.5f, 0.5f}, false},
    {"View1_UseTool3.png", "toolSprites", 4, kToolRestPoints[4] + kToolWaiting, kToolZ, {0.5f, 0.5f}, false},
};
constexpr NodeDef kSheetRows[] = {
    {"View9_Paper1.png", "sheets", 1, kSheetPosition, kCraftZ, {0.5f, 0.5f}, false},
    {"View9_Paper2.png", "sheets", 2, kSheetPosition, kCraftZ, {0.5f, 0.5f}, false},
};
constexpr NodeDef kCircleRows[] = {
    {"View9_PaperCut1.png", "cutCircles", 1, kCirclePosition, kUnderCraftZ, {0.5f, 0.5f}, false, 254},
    {"View9_PaperCut2.png", "cutCircles", 2, kCirclePosition, kUnderCraftZ, {0.5f, 0.5f}, false, 254},
};
constexpr NodeDef kRollGlueRows[] = {
    {"View9_RollGlue.png", "rollGlues", 1, kCirclePosition, kUnderCraftZ, {0.5f, 0.5f}, false},
    {"View9_RollGlue.png", "rollGlues", 2, kCirclePosition, kUnderCraftZ, {0.5f, 0.5f}, false},
};
// Where the ready parts come to rest; they wait 1200 points to the right.
constexpr Vec2 kPieceTargets[4] = {{}, {471, 266}, {943, 266}, {981, 196}};
constexpr Vec2 kPieceWaiting{1200, 0};
constexpr NodeDef kPieceRows[] = {
    {"View9_ReadyPaper1.png",
     "readyPieces",
     1,
     kPieceTargets[1] + kPieceWaiting,
     kCraftZ,
     {0.5f, 0.5f},
     false},
    {"View9_ReadyPaper2.png",
     "readyPieces",
     2,
     kPieceTargets[2] + kPieceWaiting,
     kCraftZ,
     {0.5f, 0.5f},
     false},
    {"View9_ReadyPaper3.png",
     "readyPieces",
     3,
     kPieceTargets[3] + kPieceWaiting,
     kCraftZ,
     {0.5f, 0.5f},
     false},
};
// The ten cut dots run once round the circle, clockwise from 9 o'clock.
constexpr Vec2 kCutDotPositions[11] = {{},         {401, 254}, {433, 398}, {543, 492}, {688, 511}, {816, 441},
                                       {883, 309}, {862, 166}, {763, 58},  {603, 32},  {472, 98}};
// The fifteen glue dots along the roll.
constexpr Vec2 kGlueDotPositions[16] = {
    {},         {561, 289}, {568, 257}, {586, 290}, {603, 255}, {620, 291}, {632, 262}, {651, 262},
    {657, 293}, {666, 265}, {688, 258}, {689, 293}, {702, 275}, {707, 256}, {723, 263}, {718, 281}};
constexpr int kCutDotCount = 10, kGlueDotCount = 15;
constexpr float kGlueDotScale = 0.5f;
constexpr float kRingTurn = -90; // the red ring's sweep starts at 9 o'clock, at dot 1

// The cut ring revealed once dot k counts (index 1: the close back at dot 1).
constexpr float kCutPercent[11] = {0, 100, 10, 20, 30, 40, 50, 60, 70, 80, 90};

// ---- gestures ----
constexpr Vec2 kGlueHeld{-20, -50};    // the glue stick from the finger
constexpr Vec2 kGlueTip{-150, 60};     // its tip, the probe
constexpr Vec2 kBrushOffset{-140, 90}; // the erasing stamp's top-left corner
constexpr float kBrushScale = 2.0f;
constexpr int kGlueDotsToFinish = 13; // 13 of the 15 glue dots finish a pass
constexpr Vec2 kPieceHeld{0, 50};     // ready parts are carried above the finger
constexpr Vec2 kSecondPieceSnap{784, 268};
constexpr Vec2 kThirdPieceSnap{624, 404};
constexpr int kThirdPieceZ = 1; // behind the first two
constexpr Vec2 kSheetFalls{0, -800};
constexpr float kSheetFallDelay = 0.2f, kSheetFallTime = 0.5f;
constexpr Vec2 kPartLeaves{1500, 0};
constexpr float kPartLeaveDelay = 1.0f, kPartLeaveTime = 0.7f;
constexpr float kPieceFlyTime = 0.7f, kFirstPieceDelay = 1.0f, kSecondPieceDelay = 1.5f,
                kThirdPieceDelay = 1.0f;

// ---- rolling ----
constexpr int kLastRollFrame = 19;     // frames 2..19: 18 strokes
constexpr float kRollStrokeGap = 0.5f; // at most one frame per half second
constexpr int kRollHintFromX = 409, kRollHintToX = 483, kRollHintStep = 30;
constexpr float kRollHintY = 304;
constexpr int kLastRollHintFrame = 17;

// ---- rewards and hints ----
constexpr Vec2 kSheetReward{634, 283};
constexpr Vec2 kThirdPieceHintTarget{624, 383};
constexpr int kForever = -1;
constexpr float kSlideHintDelay = 0.5f, kTapHintDelay = 0.2f, kRollHintDelay = 1.0f;
constexpr int kHintZ = 50;

// State opacities and tags of this level.
constexpr int kLive = 255;      // a box, tool, piece or dot ready for its touch
constexpr int kTaken = 254;     // a taken box; a used tool; a placed piece; a passed dot
constexpr int kUntagged = -1;   // a cut dot not counted yet
constexpr int kCounted = 1;     // a counted cut dot
constexpr int kSpotGlued = 254; // a glue dot covered in this pass
// The circle's state, one value per stage of the sheet.
constexpr int kCircleCut = 255;    // cut out, to be tapped free
constexpr int kCircleFree = 254;   // free (and hidden until cut): to be rolled
constexpr int kCircleRolled = 253; // rolled, waiting for the glue
constexpr int kCircleGlued = 252;  // glued, to be tapped into shape
constexpr int kCircleShaped = 251; // shaped, to be tapped once more
constexpr int kCircleDone = 250;   // the ready part, flying off

std::string picture(const char* pattern, int a, int b) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, a, b);
    return buffer;
}
} // namespace

Scene* View9::createScene() {
    return sceneOf<View9>();
}

View9* View9::create() {
    return createLayer<View9>();
}

bool View9::init() {
    paperIndex = 1;
    cutHintIndex = 1;
    rollFrame = 1;
    rollHintFromX = kRollHintFromX;
    rollHintToX = kRollHintToX;
    logCounter = 1;
    if (!openSetUp(kHintZ, "View1_MainPanel.png")) return false;
    setName("View9");
    toolPanel->setPosition(kPanelPosition);
    buildPanel();
    buildNodes();
    closeSetUp();
    return true;
}

void View9::buildPanel() {
    paper::PanelBoxesDef boxes;
    boxes.positions = kBoxPositions;
    boxes.icons = kIconPictures;
    paper::addPanelBoxes(toolPanel, boxes, toolBoxes, toolIcons);
    makeToolLive(1);
}

void View9::buildNodes() {
    paper::addSprites(this, kToolRows, toolSprites);
    // The sheets with their hole, the circles and the rings are mostly transparent in their
    // boxes: they draw only the parts that show.
    auto pieced = [this](std::span<const NodeDef> rows, std::span<Sprite*> into) {
        for (const NodeDef& row : rows)
            into[static_cast<size_t>(row.index)] =
                paper::addSprite(this, row, paper::PiecedSprite::create(row.picture));
    };
    pieced(kSheetRows, sheets);
    pieced(kCircleRows, cutCircles);
    paper::addSprites(this, kRollGlueRows, rollGlues);
    paper::addSprites(this, kPieceRows, readyPieces);
    cutOutline = paper::addSprite(
        this, {"View9_PaperCutRound.png", "cutOutline", -1, kRingPosition, kCraftZ, {0.5f, 0.5f}, false},
        paper::PiecedSprite::create("View9_PaperCutRound.png"));
    paper::ProgressDef ring{"View9_PaperCutRoundRed.png", "cutProgress", -1, kRingPosition, kCraftZ,
                            ProgressTimer::Type::Radial};
    cutProgress = paper::addProgress(this, ring, paper::PiecedProgress::create(ring.picture));
    cutProgress->setRotation(kRingTurn);
    for (int k = 1; k <= kCutDotCount; ++k) {
        cutDots[k] = paper::addSprite(
            this, {"View1_Dot.png", "cutDots", k, kCutDotPositions[k], kCraftZ, {0.5f, 0.5f}, false});
        cutDots[k]->setTag(kUntagged);
    }
    // Behind the background: never seen, only its bounding box is used.
    cutProbe =
        paper::addSprite(this, {"View1_Dot.png", "cutProbe", -1, kProbeStart, kHiddenZ, {0.5f, 0.5f}, false});
    for (int j = 1; j <= kGlueDotCount; ++j) {
        glueDots[j] =
            paper::addSprite(this, {"View1_Dot.png", "glueDots", j, kGlueDotPositions[j], kHiddenZ});
        glueDots[j]->setScale(kGlueDotScale);
    }
    // Made last at z 1, so it lies over the circles and the glue pictures.
    glueCanvas = paper::addCanvas(this, "glueCanvas", kUnderCraftZ);
    if (glueCanvas) glueCanvas->setPosition(kCanvasPosition);
    glueBrush = paper::makeGlueBrush("View1_Dot.png", kBrushScale, {0, 1});
}

// ---- panel ----

void View9::makeToolLive(int n) {
    paper::makeBoxLive(toolBoxes[n], toolIcons[n], kLive);
}

void View9::takeTool(int n) {
    TapSound();
    paper::takeBox(toolBoxes[n], toolIcons[n], kTaken);
    hintHelper->hideHint();
    switch (n) {
    case 1:
    case 2:
        takeSheet();
        break;
    case kScissors:
        flyIn(kScissors, 1);
        break;
    case kGlueStick:
        flyIn(kGlueStick, 5);
        Visite();
        break;
    default:
        break;
    }
}

void View9::takeSheet() {
    sheets[paperIndex]->setVisible(true);
    stepReward(kSheetReward);
    makeToolLive(kScissors);
    cutOutline->setVisible(true);
}

void View9::flyIn(int n, int hint) {
    Sprite* tool = toolSprites[n];
    tool->setOpacity(kLive);
    paper::flyIn(tool, kToolRestPoints[n], kFlyDelay, kFlyTime, [this, hint] { ShowHint(hint); });
}

void View9::SisorAnim() {
    runScissors(toolSprites[kScissors], {"View9_UseTool3_2.png", "View9_UseTool3.png"}, 0.2f);
}

// ---- touches ----

bool View9::touchBegan(Touch* touch) {
    touchPointInPanel =
        toolPanel->convertToNodeSpace(Director::getInstance()->convertToGL(touch->getLocationInView()));
    for (int n = 1; n <= 4; ++n)
        if (paper::boxTouched(toolBoxes[n], touchPointInPanel, kLive)) takeTool(n);
    if (hitsHidden(toolSprites[kScissors], touchPoint, kLive)) {
        pickUpScissors();
        return true;
    }
    pressCraft();
    return true;
}

void View9::touchMoved(Touch* touch) {
    if (cutting)
        cutAlongDots();
    else if (rolling) {
        if (paper::stepEvery(bgSprite, kRollStrokeGap)) rollStroke();
    } else if (glueDragging)
        spreadGlue(touch);
    else if (secondPieceDragging)
        placeSecondPiece();
    else if (thirdPieceDragging)
        placeThirdPiece();
}

void View9::touchEnded(Touch*) {
    releaseHeld();
    logTouchEnd("Glue3Dummy", ";");
}

void View9::pickUpScissors() {
    Sprite* scissors = toolSprites[kScissors];
    TapSound();
    // Picked up in flight, they stay in the hand instead of flying on.
    scissors->stopAllActions();
    cutting = true;
    SisorAnim();
    paper::setDotsVisible(cutDots, true);
    hintHelper->hideHint();
    ShowHint(2);
}

// The first press that matches, in the order of the craft's stages.
void View9::pressCraft() {
    Sprite* c = circle();
    Sprite* glue = toolSprites[kGlueStick];
    if (hits(c, touchPoint, kCircleCut)) {
        freeCircle();
        return;
    }
    if (hits(c, touchPoint, kCircleFree)) {
        TapSound();
        rolling = true;
    } else if (hitsHidden(glue, touchPoint, kLive)) {
        TapSound();
        glue->stopAllActions();
        glueDragging = true;
    } else if (hits(c, touchPoint, kCircleGlued)) {
        shapeRoll();
        return;
    } else if (hits(c, touchPoint, kCircleShaped)) {
        finishPart();
        return;
    } else if (hits(readyPieces[2], touchPoint, kLive)) {
        TapSound();
        readyPieces[2]->stopAllActions();
        secondPieceDragging = true;
    } else if (hits(readyPieces[3], touchPoint, kLive)) {
        TapSound();
        readyPieces[3]->stopAllActions();
        thirdPieceDragging = true;
    } else {
        return;
    }
    hintHelper->hideHint();
}

// ---- stage 1: cut the circle out round the ten dots, back to dot 1 ----

void View9::cutAlongDots() {
    toolSprites[kScissors]->setPosition(touchPoint);
    cutProbe->setPosition(touchPoint);
    paper::LoopMove move = paper::traceLoop(cutDots, cutProbe->getBoundingBox(), kTaken, kUntagged, kCounted,
                                            [this](int k) { countCutDot(k); });
    if (move.firstMet) cutStarted = true;
}

void View9::countCutDot(int k) {
    cutProgress->setPercentage(kCutPercent[k]);
    ++dotsCut;
    ++cutHintIndex;
    ShowHint(2);
    playEffect("Scissors.mp3");
    Sprite* scissors = toolSprites[kScissors];
    scissors->setRotation(scissors->getRotation() + kScissorsStep);
    if (k == 1 && dotsCut == kCutDotCount) finishCut();
}

void View9::finishCut() {
    hintHelper->hideHint();
    cutting = false;
    stepReward(sheets[paperIndex]->getPosition());
    dotsCut = 0;
    cutHintIndex = 1;
    cutProgress->setPercentage(0);
    cutOutline->setVisible(false);
    paper::resetDots(cutDots, kLive, kUntagged);
    paper::setDotsVisible(cutDots, false);
    sheets[paperIndex]->setTexture(paper::numbered("View9_PaperCut%d_1.png", paperIndex));
    circle()->setVisible(true);
    circle()->setOpacity(kCircleCut);
    Sprite* scissors = toolSprites[kScissors];
    scissors->runAction(Sequence::create(
        DelayTime::create(kLeaveDelay), MoveBy::create(kLeaveTime, kToolLeaves), CallFunc::create([scissors] {
            scissors->stopAllActions();
            scissors->setTexture("View9_UseTool3.png");
        })));
    scissors->setOpacity(kTaken);
    ShowHint(3);
}

// ---- stage 2: tap the circle free, then roll it ----

void View9::freeCircle() {
    circle()->setOpacity(kCircleFree);
    TapSound();
    // Once off the table the sheet lets its picture go; it stays where it fell, shown.
    Sprite* sheet = sheets[paperIndex];
    sheet->runAction(Sequence::create(DelayTime::create(kSheetFallDelay),
                                      MoveBy::create(kSheetFallTime, kSheetFalls), CallFunc::create([sheet] {
                                          sheet->releasePictures();
                                          TextureCache::getInstance()->dropOldShownPictures();
                                      })));
    stepReward(circle()->getPosition());
    hintHelper->hideHint();
    PaperHint();
}

// One stroke (bgSprite's delay has just started: the next frame waits half a second).
void View9::rollStroke() {
    hintHelper->hideHint();
    PaperHint();
    if (rollFrame < kLastRollFrame) ++rollFrame;
    circle()->setTexture(picture("View9_RollAnim%d_%d.png", paperIndex, rollFrame));
    if (rollFrame != kLastRollFrame) return;
    hintHelper->hideHint();
    rollFrame = 1;
    stepReward(circle()->getPosition());
    circle()->setOpacity(kCircleRolled);
    rolling = false;
    makeToolLive(kGlueStick);
    rollHintFromX = kRollHintFromX;
    rollHintToX = kRollHintToX;
}

void View9::PaperHint() {
    if (rollFrame > kLastRollHintFrame) return;
    hintHelper->showHandHint({static_cast<float>(rollHintFromX), kRollHintY},
                             {static_cast<float>(rollHintToX), kRollHintY}, HintHelper::DOWN_RIGHT, kForever,
                             kRollHintDelay);
    rollHintFromX += kRollHintStep;
    rollHintToX += kRollHintStep;
}

// ---- stage 3: glue on the roll ----

void View9::Visite() {
    // Drawn in the layer's unscaled design space, the space the canvas covers, so the copy of
    // the background lines up with the live one on every screen shape. The glue is still
    // hidden: only the rolled circle goes into the dry look.
    Sprite* glue = rollGlues[paperIndex];
    paper::snapshot(glueCanvas, {bgSprite, circle(), glue});
    glue->setVisible(true);
}

void View9::spreadGlue(Touch* touch) {
    toolSprites[kGlueStick]->setPosition(touchPoint + kGlueHeld);
    cutProbe->setPosition(touchPoint + kGlueTip);
    hintHelper->hideHint();
    paper::GlueBrush brush{glueCanvas, glueBrush.get(), kBrushOffset};
    paper::GlueSpots spots{glueDots, kLive, kSpotGlued, kGlueDotsToFinish};
    // The pass ends at the 13th dot: spots still under the probe stay for the next sheet.
    if (paper::glueStroke(brush, spots, previousTouchPoint(touch), touchPoint, cutProbe->getBoundingBox(),
                          glueDotCount, bgSprite, hintHelper))
        finishGlue();
}

void View9::finishGlue() {
    if (glueCanvas) glueCanvas->clear(0, 0, 0, 0);
    glueDragging = false;
    glueDotCount = 0;
    paper::resetSpots(glueDots, kLive);
    stepReward(rollGlues[paperIndex]->getPosition());
    Sprite* glue = toolSprites[kGlueStick];
    glue->setOpacity(kTaken);
    glue->runAction(
        Sequence::create(DelayTime::create(kLeaveDelay), MoveBy::create(kLeaveTime, kToolLeaves)));
    ShowHint(6);
    circle()->setOpacity(kCircleGlued);
}

// ---- stage 4: two taps make the roll a ready part ----

void View9::shapeRoll() {
    TapSound();
    rollGlues[paperIndex]->setVisible(false);
    circle()->setOpacity(kCircleShaped);
    circle()->setTexture(paper::numbered("View9_ReadyPaper%d_1.png", paperIndex));
    stepReward(circle()->getPosition());
    hintHelper->hideHint();
    ShowHint(7);
}

void View9::finishPart() {
    TapSound();
    Sprite* part = circle();
    part->setOpacity(kCircleDone);
    part->setTexture(paper::numbered("View9_ReadyPaper%d_2.png", paperIndex));
    part->runAction(
        Sequence::create(DelayTime::create(kPartLeaveDelay), MoveBy::create(kPartLeaveTime, kPartLeaves)));
    stepReward(part->getPosition());
    hintHelper->hideHint();
    if (paperIndex != 2) {
        paperIndex = 2;
        makeToolLive(2);
        return;
    }
    readyPieces[1]->setVisible(true);
    readyPieces[2]->setVisible(true);
    readyPieces[1]->runAction(Sequence::create(DelayTime::create(kFirstPieceDelay),
                                               MoveTo::create(kPieceFlyTime, kPieceTargets[1])));
    readyPieces[2]->runAction(Sequence::create(DelayTime::create(kSecondPieceDelay),
                                               MoveTo::create(kPieceFlyTime, kPieceTargets[2]),
                                               CallFunc::create([this] { ShowHint(8); })));
}

// ---- stage 5: the second and the third part onto the first ----

void View9::placeSecondPiece() {
    Sprite* piece = readyPieces[2];
    piece->setPosition(touchPoint + kPieceHeld);
    if (!piece->getBoundingBox().intersectsRect(readyPieces[1]->getBoundingBox())) return;
    piece->setPosition(kSecondPieceSnap);
    piece->setOpacity(kTaken);
    stepReward(piece->getPosition());
    secondPieceDragging = false;
    readyPieces[3]->setVisible(true);
    hintHelper->hideHint();
    readyPieces[3]->runAction(Sequence::create(DelayTime::create(kThirdPieceDelay),
                                               MoveTo::create(kPieceFlyTime, kPieceTargets[3]),
                                               CallFunc::create([this] { ShowHint(9); })));
}

void View9::placeThirdPiece() {
    Sprite* piece = readyPieces[3];
    piece->setPosition(touchPoint + kPieceHeld);
    if (!piece->getBoundingBox().intersectsRect(readyPieces[1]->getBoundingBox())) return;
    piece->setLocalZOrder(kThirdPieceZ);
    piece->setPosition(kThirdPieceSnap);
    piece->setOpacity(kTaken);
    stepReward(piece->getPosition());
    thirdPieceDragging = false;
    hintHelper->hideHint();
    finishLevel();
}

void View9::takePhoto() {
    // The glue dots lie under bgSprite, which the photo leaves out: they go with the probe.
    paper::parkDots(glueDots, {50000, 50000});
    PhotoClick({cutProbe});
}

// ---- releases ----

// The scissors stay where they are once a cut has begun; the glue stick and the parts go
// back to where they wait and show their hint again.
void View9::releaseHeld() {
    if (cutting) {
        Sprite* scissors = toolSprites[kScissors];
        scissors->stopAllActions();
        scissors->setTexture("View9_UseTool3.png");
        if (!cutStarted) {
            scissors->setPosition(kToolRestPoints[kScissors]);
            ShowHint(1);
        }
        cutting = false;
    } else if (glueDragging) {
        toolSprites[kGlueStick]->setPosition(kToolRestPoints[kGlueStick]);
        glueDragging = false;
        ShowHint(5);
    } else if (secondPieceDragging) {
        readyPieces[2]->setPosition(kPieceTargets[2]);
        secondPieceDragging = false;
        ShowHint(8);
    } else if (thirdPieceDragging) {
        readyPieces[3]->setPosition(kPieceTargets[3]);
        thirdPieceDragging = false;
        ShowHint(9);
    }
}

// ---- hints ----

void View9::ShowHint(int n) {
    switch (n) {
    case 1:
        hintHelper->showHandHint(toolSprites[kScissors]->getPosition(), cutDots[1]->getPosition(),
                                 HintHelper::DOWN_LEFT, kForever, kSlideHintDelay);
        break;
    case 2:
        hintHelper->hideHint();
        if (cutHintIndex <= 9)
            hintHelper->showHandHint(cutDots[cutHintIndex]->getPosition(),
                                     cutDots[cutHintIndex + 1]->getPosition(), HintHelper::DOWN_RIGHT,
                                     kForever, kSlideHintDelay);
        else
            hintHelper->showHandHint(cutDots[10]->getPosition(), cutDots[1]->getPosition(),
                                     HintHelper::DOWN_LEFT, kForever, kSlideHintDelay);
        break;
    case 3:
    case 4:
    case 6:
    case 7:
        hintHelper->showHandTapHint(circle()->getPosition(), HintHelper::DOWN, kForever, kTapHintDelay);
        break;
    case 5:
        hintHelper->showHandHint(toolSprites[kGlueStick]->getPosition(), rollGlues[1]->getPosition(),
                                 HintHelper::DOWN_LEFT, kForever, kSlideHintDelay);
        break;
    case 8:
        hintHelper->showHandHint(readyPieces[2]->getPosition(), readyPieces[1]->getPosition(),
                                 HintHelper::DOWN_LEFT, kForever, kSlideHintDelay);
        break;
    case 9:
        hintHelper->showHandHint(readyPieces[3]->getPosition(), kThirdPieceHintTarget, HintHelper::DOWN_LEFT,
                                 kForever, kSlideHintDelay);
        break;
    default:
        break;
    }
}
