/*
 * Runs a paper craft level: three sheets are each folded three times, chalked and cut along five
 * dots, then the three cut pieces are glued into one stack. Sprite opacities and tags decide what
 * a press may start; touchBegan turns that into a flag, touchMoved runs the flagged gesture, and
 * touchEnded puts an unfinished tool or piece back. Each finished step enables the next through a
 * panel box, an opacity or a tag. paperIndex picks the current sheet until collectPiece has all
 * three and hands over the glue. Chalk and scissors share the dots and counters, which are reset
 * after each pass.
 */
#include "levels/view8.h"

#include "levels/paper_gestures.h"
#include "services/feedback.h"

using namespace engine;
using paper::NodeDef;

namespace {
// ---- panel (points inside toolPanel) ----
constexpr Vec2 kPanelPosition{117, 259};
constexpr Vec2 kBoxPositions[View8::kToolCount + 1] = {{}, {68, 426}, {68, 314}, {68, 202}, {68, 90}};
constexpr const char* kIconPictures[View8::kToolCount + 1] = {"", "View8_PTool1.png", "View2_PanelTool2.png",
                                                              "View5_PTool2.png", "View1_PanelTool3.png"};
// ---- tools: 1 the stack of sheets (no sprite in hand), 2 chalk, 3 scissors, 4 glue ----
constexpr const char* kToolPictures[View8::kToolCount + 1] = {"", "", "View2_UseTool2.png",
                                                              "View1_UseTool2.png", "View1_UseTool3.png"};
constexpr Vec2 kToolRestPoints[View8::kToolCount + 1] = {
    {}, {1022, 309}, {1002, 309}, {1002, 309}, {1002, 309}};
// Added to the rest point when the tools are built, so the chalk starts at (1902, 309) and flies
// left to (1002, 309) once its box is tapped.
constexpr Vec2 kToolWaiting{900, 0}; // tools wait this far right of their rest point
constexpr int kSheets = 1, kChalk = 2, kScissors = 3, kGlue = 4;
constexpr int kToolZ = 5;
constexpr float kFlyDelay = 0.3f, kFlyTime = 0.7f;
// An offset from wherever the tool was when its pass ended, not a destination: scissors let go at
// x 720 stop at x 2020.
constexpr Vec2 kToolAway{1300, 0};
constexpr float kToolAwayTime = 0.7f;
const char* const kScissorsOpen = "View1_UseTool2.png";
const char* const kScissorsShut = "View1_UseTool2_1.png";
constexpr float kScissorsFrame = 0.2f;

// ---- sheets and folds ----
constexpr Vec2 kSheetPosition{641, 281};
constexpr Vec2 kFoldFramePositions[View8::kSheetCount + 1] = {{}, {636, 281}, {641, 281}, {641, 281}};
constexpr const char* kFoldLinePictures[View8::kSheetCount + 1] = {"", "View5_Line1.png", "View5_Line2.png",
                                                                   "View5_Line3.png"};
constexpr Vec2 kFoldLinePositions[View8::kSheetCount + 1] = {{}, {638, 280}, {511, 410}, {641, 412}};
constexpr float kFoldSwipe = 8;     // a fold fires once the finger is more than this past its press
constexpr float kFoldSettle = 1.0f; // seconds before the next fold may start
constexpr Vec2 kTakeReward{634, 283};
constexpr Vec2 kFoldRewards[4] = {{}, {527, 404}, {641, 441}, {499, 489}};
constexpr Vec2 kCutSheetPosition{540, 281}; // the folded stack, brought closer for the cut
constexpr Vec2 kSheetFall{0, -800};
constexpr float kFallDelay = 0.5f, kFallTime = 0.7f;

// ---- the trail: chalk, then scissors along the same five dots ----
constexpr Vec2 kIndicatorPosition{540, 285};
constexpr Vec2 kDotPositions[View8::kDotCount + 1] = {{},         {707, 131}, {659, 237},
                                                      {651, 339}, {677, 418}, {720, 463}};
constexpr Vec2 kProbeStart{609, 266};
// Indexed by dot number with slot 0 unused. Dot 1 leaves the bar empty, dot 2 fills it to 35, dot
// 3 to 70, dot 4 to 90 and dot 5 to 100.
constexpr float kPercentAtDot[View8::kDotCount + 1] = {0, 0, 35, 70, 90, 100};
// Dots 2, 3 and 4 turn the scissors to 10, 30 and 60 degrees. Dot 5 holds 0, so they keep 60 until
// finishCut's callback straightens them.
constexpr float kScissorsTurnAtDot[View8::kDotCount + 1] = {0, 0, 10, 30, 60, 0}; // 0: unchanged
constexpr Vec2 kChalkOffset{-30, -30}, kChalkProbeOffset{-80, -160};

// ---- pieces and glue ----
constexpr Vec2 kCutPiecePosition{686, 277};
constexpr Vec2 kPieceAway{1400, 0};
constexpr float kPieceAwayDelay = 0.5f, kPieceAwayTime = 1.0f;
constexpr Vec2 kFirstPieceBack{495, 269};
constexpr float kFirstPieceDelay = 1.5f, kPieceMoveTime = 0.7f;
constexpr Vec2 kPieceWaiting{900, 269}; // pieces 2 and 3 wait here to be carried
constexpr float kPieceInDelay = 2.5f;
constexpr Vec2 kGlueMarkPosition{495, 271};
constexpr Vec2 kGlueOffset{-20, -50}, kGlueProbeOffset{-150, 60};
constexpr Vec2 kGlueWiggleFrom{587, 198}, kGlueWiggleTo{618, 174};
constexpr float kGlueWiggleTime = 0.7f;
constexpr unsigned kGlueWiggles = 2;
constexpr Vec2 kGlueAway{1400, 0};
constexpr float kGlueAwayDelay = 3.0f, kGlueAwayTime = 0.7f;
constexpr float kGlueMarkDelay = 0.2f, kGlueMarkFade = 1.0f;
constexpr Vec2 kCarriedOffset{0, 50}; // a piece is held above the finger
constexpr float kDropSquare = 50;     // the piece sticks within this of the target's centre
constexpr int kCarriedZ = 15, kPlacedZ = 2;
constexpr Vec2 kFinalShift{120, 0};
constexpr float kFinalShiftDelay = 0.5f, kFinalShiftTime = 0.5f;

// State opacities and tags of this level.
constexpr int kLive = 255; // ready for its touch; a live tool box
// Opacity doubles as state here. 254 and 253 look practically the same as 255 on screen but fail a
// comparison with kLive, so changing an opacity for looks can enable or block a step.
constexpr int kIdle = 254; // a box not live; a used tool; a passed dot; a folded frame
constexpr int kFoldedTwice = 254, kFoldedThrice = 253; // the sheet after folds 2 and 3
constexpr int kPlaced = 254;                           // a piece collected or glued on
constexpr int kUntagged = -1;                          // a dot not yet counted; a piece not yet collected
constexpr int kCounted = 1;                            // a counted dot; a collected piece
// These share the value 1 with kCounted without a clash, because fold tags are set on sheets and
// kCounted on dots and pieces.
constexpr int kFirstFolded = 1, kSecondFolded = 2;     // the sheet's tag, 1 s after each fold

constexpr float kHintDelay = 0.2f, kDotHintDelay = 0.5f;
constexpr int kForever = -1;
constexpr int kHintZ = 50;

// Indexed by fold number. The hand moves left, up and left again, the same directions that
// foldFirst, foldSecond and foldThird measure.
const Vec2 kHintFrom[4] = {{}, {868, 63}, {417, 153}, {831, 518}};
const Vec2 kHintTo[4] = {{}, {679, 265}, {528, 367}, {667, 512}};
constexpr Vec2 kToolHintFrom{1000, 317};
constexpr Vec2 kPieceTapHint{695, 289};
} // namespace

// The indexes start at 1 because slot 0 of the sheet, piece and dot arrays is left empty. If
// openSetUp fails, init returns false before any of the level's own nodes are built.
bool View8::init() {
    paperIndex = 1;
    cutHintIndex = 1;
    logCounter = 1;
    if (!openSetUp(kHintZ, "View1_MainPanel.png")) return false;
    setName("View8");
    buildNodes();
    closeSetUp();
    return true;
}

void View8::buildNodes() {
    toolPanel->setPosition(kPanelPosition);
    paper::addPanelBoxes(toolPanel,
                         {.positions = kBoxPositions, .icons = kIconPictures, .waitingOpacity = kIdle},
                         toolBoxes, toolIcons);
    paper::makeBoxLive(toolBoxes[kSheets], toolIcons[kSheets]);
    // The loop starts at the chalk because the stack of sheets has no sprite in hand; pickTool
    // returns early for it and never reads toolSprites[kSheets].
    for (int n = kChalk; n <= kGlue; ++n)
        toolSprites[n] = paper::addSprite(this, {.picture = kToolPictures[n],
                                                 .name = "toolSprites",
                                                 .index = n,
                                                 .position = kToolRestPoints[n] + kToolWaiting,
                                                 .z = kToolZ,
                                                 .visible = false});
    toolSprites[kScissors]->setFlippedX(true);

    for (int k = 1; k <= kSheetCount; ++k) {
        std::string sheet = paper::numbered("View8_Paper%d_1.png", k);
        papers[k] = paper::addSprite(this, {.picture = sheet.c_str(),
                                            .name = "papers",
                                            .index = k,
                                            .position = kSheetPosition,
                                            .z = 1,
                                            .visible = false});
    }
    for (int k = 1; k <= kSheetCount; ++k)
        foldFrames[k] = paper::addSprite(this, {.picture = "View5_PaperFramFlip.png",
                                                .name = "foldFrames",
                                                .index = k,
                                                .position = kFoldFramePositions[k],
                                                .z = -1,
                                                .visible = false});
    for (int k = 1; k <= kSheetCount; ++k)
        foldLines[k] = paper::addSprite(this, {.picture = kFoldLinePictures[k],
                                               .name = "foldLines",
                                               .index = k,
                                               .position = kFoldLinePositions[k],
                                               .z = 3,
                                               .visible = false});
    // Pieces start at kPlaced, so the presses that look for kLive do not match them before
    // finishCut or spreadGlue raises the opacity to 255.
    for (int k = 1; k <= kSheetCount; ++k) {
        std::string piece = paper::numbered("View8_Paper%d_9.png", k);
        cutPieces[k] = paper::addSprite(this, {.picture = piece.c_str(),
                                               .name = "cutPieces",
                                               .index = k,
                                               .position = kCutPiecePosition,
                                               .z = 1,
                                               .visible = false,
                                               .opacity = kPlaced});
    }
    // The chalk bar and the red cutting bar lie at the same spot and take their percentages from
    // the same table, so the cut retraces the drawn line step by step.
    drawProgress = paper::addProgress(this, {.picture = "View8_PaperIndicate.png",
                                             .name = "drawProgress",
                                             .position = kIndicatorPosition,
                                             .z = 1,
                                             .rate = {0, 1}});
    cutProgress = paper::addProgress(this, {.picture = "View8_PaperIndicateRed.png",
                                            .name = "cutProgress",
                                            .position = kIndicatorPosition,
                                            .z = 1,
                                            .rate = {0, 1}});
    for (int i = 1; i <= kDotCount; ++i)
        cutDots[i] = paper::addSprite(this, {.picture = "View1_Dot.png",
                                             .name = "cutDots",
                                             .index = i,
                                             .position = kDotPositions[i],
                                             .z = 1,
                                             .visible = false});
    cutProbe = paper::addSprite(
        this,
        {.picture = "View1_Dot.png", .name = "cutProbe", .position = kProbeStart, .z = -1, .visible = false});
    // The mark is hidden by opacity 0 rather than by visibility, so spreadGlue can fade it in with
    // an action alone. Its bounding box serves as the glue's target even while nothing shows.
    glueMark = paper::addSprite(this, {.picture = "View8_Glue.png",
                                       .name = "glueMark",
                                       .position = kGlueMarkPosition,
                                       .z = 3,
                                       .opacity = 0});
}

// ---- touches ----

bool View8::touchBegan(Touch*) {
    // touchPoint is in the level's space while the boxes are children of the panel, so the point
    // goes through world space first. A result of 0 from panelBoxAt means no box was hit, since
    // boxes count from 1.
    touchPointInPanel = toolPanel->convertToNodeSpace(convertToWorldSpace(touchPoint));
    if (int n = paper::panelBoxAt(toolBoxes, touchPointInPanel)) pickTool(n);

    int k = paperIndex;
    Sprite* sheet = papers[k];
    bool frameShown = foldFrames[k]->isVisible();
    if (hits(foldFrames[k], touchPoint, kLive)) {
        TapSound();
        firstFoldArmed = true;
        touchStartX = touchPoint.x;
    }
    // The second fold needs opacity 255 and tag 1. foldFirst sets that tag one second late, so a
    // press during the pause arms nothing. foldSecond then lowers the opacity to 254 at once,
    // which closes this test before the third fold's tag arrives.
    if (frameShown && sheet->getOpacity() == kLive && sheet->getTag() == kFirstFolded &&
        sheet->getBoundingBox().containsPoint(touchPoint)) {
        TapSound();
        secondFoldArmed = true;
        touchStartY = touchPoint.y;
    }
    if (frameShown && sheet->getOpacity() == kFoldedTwice && sheet->getTag() == kSecondFolded &&
        sheet->getBoundingBox().containsPoint(touchPoint)) {
        TapSound();
        thirdFoldArmed = true;
        touchStartX = touchPoint.x;
    }
    // The tag separates two uses of the same opacity: piece 3 is at 255 after its cut, to be
    // collected, and again after the second gluing, to be carried. Once tagged kCounted it fails
    // this test and reaches the dragging test below.
    if (hits(cutPieces[k], touchPoint, kLive) && cutPieces[k]->getTag() == kUntagged) {
        collectPiece();
        return true;
    }
    if (hitsHidden(toolSprites[kChalk], touchPoint, kLive)) {
        TapSound();
        drawing = true;
        hintHelper->hideHint();
        paper::setDotsVisible(cutDots, true);
        ShowHint(6);
    }
    if (hitsHidden(toolSprites[kScissors], touchPoint, kLive)) {
        hintHelper->hideHint();
        TapSound();
        cutting = true;
        SisorAnim();
        paper::setDotsVisible(cutDots, true);
        ShowHint(6);
    }
    if (hitsHidden(toolSprites[kGlue], touchPoint, kLive)) {
        hintHelper->hideHint();
        TapSound();
        glueDragging = true;
    }
    // Piece 2 gets back to kLive when the first gluing has brought it to its waiting place, and
    // piece 3 after the second, so they become draggable one after the other.
    if (hitsHidden(cutPieces[2], touchPoint, kLive)) {
        hintHelper->hideHint();
        TapSound();
        secondPieceDragging = true;
    }
    if (hitsHidden(cutPieces[3], touchPoint, kLive)) {
        hintHelper->hideHint();
        TapSound();
        thirdPieceDragging = true;
    }
    return true;
}

// At most one branch of each chain runs per move. A finishing method clears its own flag, so the
// rest of the same swipe does not repeat the step.
void View8::touchMoved(Touch*) {
    if (firstFoldArmed)
        foldFirst();
    else if (secondFoldArmed)
        foldSecond();
    if (thirdFoldArmed)
        foldThird();
    else if (drawing)
        drawAlongDots();
    else if (cutting)
        cutAlongDots();
    else if (glueDragging)
        spreadGlue();
    else if (secondPieceDragging)
        dragPiece(2);
    else if (thirdPieceDragging)
        dragPiece(3);
}

// A flag still set here means the gesture was not finished, so the tool or piece returns to its
// starting place. Dot tags, dotsCut and the bars are left alone, so the child can lift the finger
// halfway and go on from the last dot passed.
void View8::touchEnded(Touch*) {
    if (drawing) {
        toolSprites[kChalk]->setPosition(kToolRestPoints[kChalk]);
        drawing = false;
        hintHelper->hideHint();
        ShowHint(4);
    } else if (cutting) {
        toolSprites[kScissors]->stopAllActions();
        toolSprites[kScissors]->setTexture(kScissorsOpen);
        toolSprites[kScissors]->setPosition(kToolRestPoints[kScissors]);
        cutting = false;
        hintHelper->hideHint();
        ShowHint(5);
    } else if (glueDragging) {
        toolSprites[kGlue]->setPosition(kToolRestPoints[kGlue]);
        glueDragging = false;
        ShowHint(8);
    } else if (secondPieceDragging) {
        cutPieces[2]->setPosition(kPieceWaiting);
        secondPieceDragging = false;
        ShowHint(9);
    } else if (thirdPieceDragging) {
        cutPieces[3]->setPosition(kPieceWaiting);
        thirdPieceDragging = false;
        ShowHint(10);
    }
    logTouchEnd("Glue3Dummy", ";");
}

// ---- panel ----

void View8::makeToolLive(int n) {
    paper::makeBoxLive(toolBoxes[n], toolIcons[n]);
}

void View8::pickTool(int n) {
    TapSound();
    paper::takeBox(toolBoxes[n], toolIcons[n], kIdle);
    hintHelper->hideHint();
    if (n == kSheets) {
        takeSheet();
        return;
    }
    Sprite* tool = toolSprites[n];
    // A tool used before was left at kIdle by its finishing method. Without this it could not be
    // grabbed for the next sheet or the second gluing.
    tool->setOpacity(kLive);
    int hint = n == kChalk ? 4 : n == kScissors ? 5 : 8;
    paper::flyIn(tool, kToolRestPoints[n], kFlyDelay, kFlyTime, [this, hint] { ShowHint(hint); });
}

void View8::takeSheet() {
    int k = paperIndex;
    papers[k]->setVisible(true);
    foldFrames[k]->setVisible(true);
    paper::blinkForever(foldLines[1]);
    stepReward(kTakeReward);
    ShowHint(1);
}

void View8::SisorAnim() {
    runScissors(toolSprites[kScissors], {kScissorsOpen, kScissorsShut}, kScissorsFrame);
}

// The action runs on the level rather than on the sprite, so stopping the sprite's own actions
// would not cancel it. The sprite is captured directly, so the tag reaches the right sheet
// whatever paperIndex is by then.
void View8::setTagLater(Sprite* sprite, int tag) {
    runAction(Sequence::create(DelayTime::create(kFoldSettle),
                               CallFunc::create([sprite, tag] { sprite->setTag(tag); })));
}

// ---- folds ----

void View8::foldFirst() {
    swipeDelta = paper::swipeDistance({touchStartX, touchStartY}, touchPoint, paper::Swipe::Left);
    // A distance of exactly 8 is not enough: pressed at x 700, the fold waits at 692 and happens
    // at 691.
    if (swipeDelta <= kFoldSwipe) return;
    int k = paperIndex;
    playEffect(paper::kFoldSound);
    hintHelper->hideHint();
    // The first fold is recorded on the frame, not on the sheet. The sheet has to stay at 255,
    // because the second fold's press test asks for it.
    foldFrames[k]->setOpacity(kIdle);
    papers[k]->setTexture(paper::numbered("View8_Paper%d_2.png", k));
    firstFoldArmed = false;
    paper::stopBlinking(foldLines[1]);
    paper::blinkForever(foldLines[2]);
    swipeDelta = 0;
    stepReward(kFoldRewards[1]);
    ShowHint(2);
    setTagLater(papers[k], kFirstFolded);
}

void View8::foldSecond() {
    swipeDelta = paper::swipeDistance({touchStartX, touchStartY}, touchPoint, paper::Swipe::Up);
    if (swipeDelta <= kFoldSwipe) return;
    int k = paperIndex;
    playEffect(paper::kFoldSound);
    hintHelper->hideHint();
    // With the opacity at 254 and the tag still 1, neither the second nor the third fold can be
    // armed until setTagLater writes tag 2.
    papers[k]->setOpacity(kFoldedTwice);
    papers[k]->setTexture(paper::numbered("View8_Paper%d_3.png", k));
    secondFoldArmed = false;
    paper::stopBlinking(foldLines[2]);
    paper::blinkForever(foldLines[3]);
    stepReward(kFoldRewards[2]);
    ShowHint(3);
    setTagLater(papers[k], kSecondFolded);
}

void View8::foldThird() {
    swipeDelta = paper::swipeDistance({touchStartX, touchStartY}, touchPoint, paper::Swipe::Left);
    if (swipeDelta <= kFoldSwipe) return;
    int k = paperIndex;
    Sprite* sheet = papers[k];
    playEffect(paper::kFoldSound);
    hintHelper->hideHint();
    sheet->setOpacity(kFoldedThrice);
    sheet->setTexture(paper::numbered("View8_Paper%d_4.png", k));
    thirdFoldArmed = false;
    paper::stopBlinking(foldLines[3]);
    swipeDelta = 0;
    stepReward(kFoldRewards[3]);
    // The chalk box goes live at once, but the chalk takes 0.3 + 0.7 s to fly in after its tap. By
    // the time it is at rest, this one-second step has already moved the sheet to where the dots
    // are.
    sheet->runAction(Sequence::create(DelayTime::create(kFoldSettle), CallFunc::create([sheet, k] {
                                          sheet->setTexture(paper::numbered("View8_Paper%d_6.png", k));
                                          sheet->setPosition(kCutSheetPosition);
                                      })));
    makeToolLive(kChalk);
}

// ---- chalk and scissors along the dots ----

bool View8::traceDots(ProgressTimer* bar, const char* sound, bool turnScissors) {
    // The probe's box, not the tool's picture, decides which dot is touched, so callers must move
    // cutProbe before calling this.
    Rect probe = cutProbe->getBoundingBox();
    paper::meetFirstDot(cutDots, probe, kIdle);
    int d = paper::nextDot(cutDots, probe, kIdle, kUntagged);
    if (d == 0) return false;
    paper::passDot(cutDots[d], kCounted, kIdle);
    bar->setPercentage(kPercentAtDot[d]);
    if (turnScissors && kScissorsTurnAtDot[d] != 0)
        toolSprites[kScissors]->setRotation(kScissorsTurnAtDot[d]);
    // Both counters advance together but differ by one: after dot 3, dotsCut is 2 and cutHintIndex
    // is 3, so the next hint leads from dot 3 to dot 4.
    ++dotsCut;
    ++cutHintIndex;
    ShowHint(6);
    playEffect(sound);
    // Dot 1 is met separately and adds nothing to dotsCut, so a full trail is four counts, with
    // dot 5 as the last.
    return d == kDotCount && dotsCut == kDotCount - 1;
}

void View8::drawAlongDots() {
    Sprite* chalk = toolSprites[kChalk];
    chalk->setFlippedY(true);
    chalk->setPosition(touchPoint + kChalkOffset);
    // The probe sits away from the finger, unlike in cutAlongDots. To bring it onto dot 1 at (707,
    // 131), the finger has to be at (787, 291).
    cutProbe->setPosition(touchPoint + kChalkProbeOffset);
    if (traceDots(drawProgress, "chalk sound.mp3", false)) finishDrawing();
}

void View8::finishDrawing() {
    hintHelper->hideHint();
    drawing = false;
    stepReward(drawProgress->getPosition());
    dotsCut = 0;
    cutHintIndex = 1;
    // The scissors follow the same dots next, so each needs its live opacity and its untagged
    // state back; left as counted, they would not be found again.
    paper::resetDots(cutDots, kLive, kUntagged);
    toolSprites[kChalk]->runAction(MoveBy::create(kToolAwayTime, kToolAway));
    toolSprites[kChalk]->setOpacity(kIdle);
    makeToolLive(kScissors);
}

void View8::cutAlongDots() {
    toolSprites[kScissors]->setPosition(touchPoint);
    cutProbe->setPosition(touchPoint);
    if (traceDots(cutProgress, "Scissors.mp3", true)) finishCut();
}

void View8::finishCut() {
    int k = paperIndex;
    hintHelper->hideHint();
    // Cleared here so that touchEnded does not pull the scissors back to rest while they are
    // moving away. The callback below therefore has to stop the snipping itself.
    cutting = false;
    stepReward(drawProgress->getPosition());
    dotsCut = 0;
    cutHintIndex = 1;
    // The bars and dots serve the next sheet too, so both bars are emptied and the dots are reset
    // and hidden until the chalk is grabbed again.
    drawProgress->setPercentage(0);
    cutProgress->setPercentage(0);
    paper::resetDots(cutDots, kLive, kUntagged);
    paper::setDotsVisible(cutDots, false);
    Sprite* scissors = toolSprites[kScissors];
    scissors->runAction(
        Sequence::create(MoveBy::create(kToolAwayTime, kToolAway), CallFunc::create([scissors] {
                             scissors->stopAllActions();
                             scissors->setTexture(kScissorsOpen);
                             scissors->setRotation(0);
                         })));
    scissors->setOpacity(kIdle);
    papers[k]->setTexture(paper::numbered("View8_Paper%d_7.png", k));
    papers[k]->runAction(
        Sequence::create(DelayTime::create(kFallDelay), MoveBy::create(kFallTime, kSheetFall)));
    // The piece becomes visible and live in the same step, since touchBegan collects it by its
    // opacity of 255 and its unset tag.
    cutPieces[k]->setVisible(true);
    cutPieces[k]->setOpacity(kLive);
    ShowHint(7);
}

// ---- the cut piece, collected ----

void View8::collectPiece() {
    int k = paperIndex;
    Sprite* piece = cutPieces[k];
    piece->setTag(kCounted);
    TapSound();
    piece->setOpacity(kPlaced);
    piece->setTexture(paper::numbered("View8_Paper%d_10.png", k));
    stepReward(piece->getPosition());
    piece->runAction(
        Sequence::create(DelayTime::create(kPieceAwayDelay), MoveBy::create(kPieceAwayTime, kPieceAway)));
    hintHelper->hideHint();
    // After the last sheet paperIndex stays at 3. Piece 1, waiting off to the right at x 2086,
    // comes back to x 495 from 1.5 s on, just as piece 3 ends its own way out (0.5 + 1.0 s).
    if (k == kSheetCount) {
        cutPieces[1]->runAction(Sequence::create(DelayTime::create(kFirstPieceDelay),
                                                 MoveTo::create(kPieceMoveTime, kFirstPieceBack)));
        makeToolLive(kGlue);
        return;
    }
    paperIndex = k + 1;
    toolIcons[kSheets]->setTexture(paper::numbered("View8_PTool1_%d.png", paperIndex));
    makeToolLive(kSheets);
}

// ---- glue and the layers ----

void View8::spreadGlue() {
    Sprite* glue = toolSprites[kGlue];
    glue->setPosition(touchPoint + kGlueOffset);
    // The probe hangs to the left of and above the finger, so it is centred on the mark at (495,
    // 271) when the finger is at (645, 211).
    cutProbe->setPosition(touchPoint + kGlueProbeOffset);
    if (!cutProbe->getBoundingBox().intersectsRect(glueMark->getBoundingBox())) return;
    glue->setPosition(kGlueWiggleFrom);
    playEffect(paper::kGlueSound);
    // This action and the next run side by side on the glue. Two wiggles of 1.4 s end at 2.8 s,
    // before the move away starts at 3.0 s; more or slower wiggles would make the two moves
    // overlap.
    glue->runAction(Repeat::create(Sequence::create(MoveTo::create(kGlueWiggleTime, kGlueWiggleTo),
                                                    MoveTo::create(kGlueWiggleTime, kGlueWiggleFrom)),
                                   kGlueWiggles));
    glue->runAction(
        Sequence::create(DelayTime::create(kGlueAwayDelay), MoveBy::create(kGlueAwayTime, kGlueAway)));
    glue->setOpacity(kIdle);
    glueMark->runAction(
        Sequence::create(DelayTime::create(kGlueMarkDelay), FadeTo::create(kGlueMarkFade, 255)));
    glueDragging = false;
    // gluedOnce is read here and set at the end of the method, so the first gluing brings in piece
    // 2 and the second piece 3.
    int next = gluedOnce ? 3 : 2;
    int hint = gluedOnce ? 10 : 9;
    // The zero-length fade comes after the move, so the piece reaches opacity 255, and can be
    // grabbed, once it has arrived at its waiting place.
    cutPieces[next]->runAction(
        Sequence::create(DelayTime::create(kPieceInDelay), MoveTo::create(kPieceMoveTime, kPieceWaiting),
                         FadeTo::create(0, kLive), CallFunc::create([this, hint] { ShowHint(hint); })));
    gluedOnce = true;
}

void View8::dragPiece(int piece) {
    paper::carryPiece(cutPieces[piece], touchPoint, kCarriedOffset, kCarriedZ);
    // The target is the piece below in the stack: piece 2 is matched against piece 1, and piece 3
    // against piece 2 where it was glued.
    if (paper::centreSquaresMeet(cutPieces[piece], cutPieces[piece - 1], kDropSquare)) placePiece(piece);
}

void View8::placePiece(int piece) {
    Sprite* sprite = cutPieces[piece];
    sprite->setLocalZOrder(kPlacedZ);
    // The mark goes back to 0 so the second gluing can fade it in again. Its position does not
    // change, so pieces 2 and 3 both land at (495, 271).
    glueMark->setOpacity(0);
    sprite->setPosition(glueMark->getPosition());
    sprite->setOpacity(kPlaced);
    stepReward(glueMark->getPosition());
    // Piece 2 makes the glue available for a second round; piece 3 completes the stack. Either way
    // the drag flag is cleared, or the release would send the piece back to its waiting place.
    if (piece == 2) {
        makeToolLive(kGlue);
        secondPieceDragging = false;
        return;
    }
    thirdPieceDragging = false;
    // All three pieces get the same delay, time and offset, so the stack moves right by 120
    // without coming apart.
    for (int k = 1; k <= kSheetCount; ++k)
        cutPieces[k]->runAction(Sequence::create(DelayTime::create(kFinalShiftDelay),
                                                 MoveBy::create(kFinalShiftTime, kFinalShift)));
    finishLevel();
}

void View8::takePhoto() {
    // Folding dims the frames to 254 but never hides them, so all three are still visible nodes at
    // the end and are named here along with the probe.
    PhotoClick({foldFrames[1], foldFrames[2], foldFrames[3], cutProbe});
}

// ---- hints ----

void View8::ShowHint(int n) {
    switch (n) {
    case 1:
    case 2:
    case 3:
        hintHelper->showHandHint(kHintFrom[n], kHintTo[n], HintHelper::DOWN, kForever, kHintDelay);
        break;
    case 4:
    case 5:
        hintHelper->showHandHint(kToolHintFrom, cutDots[1]->getPosition(), HintHelper::DOWN, kForever,
                                 kHintDelay);
        break;
    case 6:
        hintHelper->hideHint();
        // Once dot 5 is passed, cutHintIndex is 5 and there is no further dot to point to, so the
        // old hand is hidden and no new one appears.
        if (cutHintIndex <= kDotCount - 1)
            hintHelper->showHandHint(cutDots[cutHintIndex]->getPosition(),
                                     cutDots[cutHintIndex + 1]->getPosition(), HintHelper::DOWN_RIGHT,
                                     kForever, kDotHintDelay);
        break;
    case 7:
        hintHelper->showHandTapHint(kPieceTapHint, HintHelper::DOWN, kForever, kHintDelay);
        break;
    case 8:
        hintHelper->showHandHint(toolSprites[kGlue]->getPosition(), glueMark->getPosition(), HintHelper::DOWN,
                                 kForever, kHintDelay);
        break;
    case 9:
    case 10:
        // Subtracting 7 turns the hint number into the piece to carry: hint 9 starts at piece 2
        // and hint 10 at piece 3.
        hintHelper->showHandHint(cutPieces[n - 7]->getPosition(), glueMark->getPosition(), HintHelper::DOWN,
                                 kForever, kHintDelay);
        break;
    default:
        break;
    }
}
