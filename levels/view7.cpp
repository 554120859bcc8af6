/*
 * Runs a paper-pocket craft level as a chain of touch steps: take the paper, glue the top and
 * bottom lines, fold the right half over, tap the sheet, cut two corners, glue the flap and fold
 * it down. Each step unlocks the next by raising the opacity of a box, sheet or dot to 255, and
 * touchBegan tests for that value. A press sets one gesture flag, touchMoved does the work while
 * it is set, and the finishing method clears it. The glue bottle, probe and canvas serve all three
 * lines, with topGlued and flapGluePhase telling which one is current.
 */
#include "levels/view7.h"

#include "app/globals.h"
#include "levels/paper_gestures.h"
#include "services/feedback.h"

using namespace engine;
using paper::NodeDef;

namespace {
// ---- panel: three sprite boxes; a box is live at 255, spent at 254 ----
constexpr Vec2 kPanelPosition{123, 259};
constexpr int kPanelZ = 5;
constexpr int kBoxZ = 1; // boxes on the panel, icons in their boxes
// Slot 0 of these tables is a filler, so the index is the tool number: kPaper, kGlue or kScissors.
constexpr Vec2 kBoxPositions[4] = {{}, {69, 321}, {69, 205}, {69, 86}};
constexpr const char* kIconPictures[4] = {"", "View7_Thumb1.png", "View5_PTool3.png", "View5_PTool2.png"};
constexpr const char* kToolPictures[4] = {"", "View7_Thumb1.png", "View1_UseTool3.png", "View1_UseTool2.png"};
constexpr Vec2 kToolRestPoints[4] = {{}, {1022, 309}, {1002, 309}, {1002, 309}};
// An offset, not a point: the glue rests at x 1002 and so waits at x 1802.
constexpr Vec2 kToolWaiting{800, 0}; // tools wait this far right of their rest point
constexpr int kToolZ = 10;
constexpr int kPaper = 1, kGlue = 2, kScissors = 3;
constexpr float kGlueTurn = 50;     // the bottle leans towards the line; -50 mirrored for the bottom one
constexpr float kScissorsTurn = 10; // -10 and mirrored after the first cut
constexpr float kFlyTime = 0.8f;
constexpr float kLineEndMove = 0.2f; // the glue leaves the finished line
// Also an offset. The scissors leave by it too after the second cut, from x 868 to x 2268.
constexpr Vec2 kGlueLeaves{1400, 0};

// ---- level nodes, in the order of creation ----
constexpr int kNodeZ = 3;
constexpr int kCheckpointZ = -1; // under bgSprite: never seen
constexpr int kCutDotZ = -5;
constexpr int kProbeZ = -10;
constexpr int kCornerZ = 5;
constexpr float kProbeScale = 1.5f;
constexpr int kReady = 255;
// One step below 255 looks the same on screen but fails the kReady tests, so opacity doubles as
// the state of a node. Fading one of these nodes for looks would also change whether it reacts.
constexpr int kSpent = 254; // a used box, a passed checkpoint, a cut dot, a turned sheet
// Starts spent: the left half is shown with the right one but takes no tap until the fold has
// turned it into the folded sheet.
constexpr NodeDef kPaperLeft{"View7_PaperL.png", "paperLeft", -1,    {430, 276}, kNodeZ,
                             {0.5f, 0.5f},       false,       kSpent};
// The anchor is the middle of the left edge, so the half turns about x 640, the crease between the
// two sheets.
constexpr NodeDef kPaperRight{"View7_PaperR.png", "paperRight", -1,    {640, 276}, kNodeZ,
                              {0, 0.5f},          false,        kSpent};
constexpr NodeDef kTopGlue{"View7_Glue.png", "topGlue", -1, {691, 502}, kNodeZ, {0.5f, 0.5f}, false};
constexpr NodeDef kBottomGlue{"View7_Glue.png", "bottomGlue", -1, {691, 52}, kNodeZ, {0.5f, 0.5f}, false};
constexpr NodeDef kCutProbe{"View1_Dot.png", "cutProbe", -1, {609, 266}, kProbeZ, {0.5f, 0.5f}, false};
constexpr NodeDef kPocketLower{"View7_CutPaper1.png", "pocketLower", -1, {638, 223}, kNodeZ,
                               {0.5f, 0.5f},          false};
// Anchored at the middle of its bottom edge, which makes y 409 the crease the flap turns about.
constexpr NodeDef kPocketFlap{
    "View7_CutPaper2.png", "pocketFlap", -1, {640, 409}, kNodeZ, {0.5f, 0}, false, kSpent};
constexpr NodeDef kFlapGlue{"View7_Glue2.png", "flapGlue", -1, {643, 468}, kNodeZ, {0.5f, 0.5f}, false};
constexpr NodeDef kCornerPieces[2] = {
    {"View7_CutSissor1.png", "cornerPieces", 1, {429, 462}, kCornerZ, {0.5f, 0.5f}, false},
    {"View7_CutSissor2.png", "cornerPieces", 2, {844, 462}, kCornerZ, {0.5f, 0.5f}, false}};
// The second dot starts spent, which forces the order of the cuts; the end of the first cut makes
// it ready. This table counts from 0, while the member cutDots counts from 1.
constexpr NodeDef kCutDots[2] = {
    {"View1_Dot.png", "cutDots", 1, {391, 411}, kCutDotZ},
    {"View1_Dot.png", "cutDots", 2, {886, 414}, kCutDotZ, {0.5f, 0.5f}, true, kSpent}};
constexpr Vec2 kSnipStarts[3] = {{}, {335, 348}, {955, 331}};
constexpr int kCanvasZ = 3; // added last: above every z-3 node made before it

// ---- the three glue lines ----
constexpr Vec2 kTopGlueDots[21] = {{},         {343, 502}, {373, 495}, {405, 503}, {442, 501}, {474, 500},
                                   {508, 509}, {544, 503}, {581, 505}, {620, 512}, {660, 501}, {698, 509},
                                   {735, 501}, {768, 504}, {803, 510}, {836, 501}, {870, 513}, {905, 502},
                                   {947, 514}, {982, 502}, {1028, 509}};
constexpr Vec2 kBottomGlueDots[21] = {{},        {344, 52},  {378, 45}, {411, 60}, {442, 54}, {479, 53},
                                      {517, 60}, {552, 50},  {586, 58}, {625, 62}, {657, 49}, {695, 60},
                                      {740, 49}, {780, 58},  {827, 50}, {862, 60}, {906, 52}, {941, 64},
                                      {979, 53}, {1010, 58}, {1042, 57}};
constexpr Vec2 kFlapGlueDots[21] = {{},         {450, 470}, {467, 465}, {482, 462}, {504, 469}, {526, 474},
                                    {547, 472}, {565, 465}, {584, 464}, {603, 468}, {625, 473}, {646, 473},
                                    {662, 465}, {682, 464}, {702, 468}, {721, 473}, {741, 468}, {761, 461},
                                    {785, 465}, {810, 473}, {830, 468}};
// Where each checkpoint is created before buildNodes moves it to its place on a line.
constexpr Vec2 kCheckpointStart{579, 271};
constexpr int kCheckpointsToFinish = 18; // 18 of the 20 end a line
// From the finger: the glue bottle, the probe at its tip and the stamp of the brush. The
// bottom line mirrors them below the finger.
constexpr Vec2 kGlueHeldAbove{0, 70}, kProbeAbove{0, 190}, kStampAbove{-30, 200};
constexpr Vec2 kGlueHeldBelow{0, -70}, kProbeBelow{0, -190}, kStampBelow{-30, -170};
constexpr float kBrushScale = 2.5f;
constexpr Vec2 kBrushAnchor{0, 1};

// ---- folds ----
constexpr float kFoldSwipe = 5; // points past which a press on a half or the flap folds it
// Both turns end on a picture that draws the turned paper's back, so they show it half-way.
constexpr paper::Turn kRightHalfTurn{1.0f, 1.5f, 0, -180, true};
constexpr paper::Turn kFlapTurn{0.5f, 1.0f, 180, 0, true};

// ---- cuts ----
constexpr Vec2 kCutEnds[3] = {{}, {415, 434}, {868, 435}};
constexpr float kCutTime = 1.0f;
constexpr float kSnipGap = 0.3f; // the second snip sound
constexpr float kReturnTime = 0.3f;
constexpr float kLeaveTime = 0.6f;
constexpr Vec2 kCutRewards[3] = {{}, {413, 484}, {849, 470}};
constexpr float kCornerWait = 1.0f, kCornerFallTime = 1.0f;
constexpr Vec2 kCornerFall{0, -900};
constexpr float kSnipFrameTime = 0.1f;
constexpr unsigned kSnipRepeats = 3;

// ---- rewards and finish ----
constexpr Vec2 kPaperReward{634, 283};
// Counted from the flap's turned-down call-back (1.5 s after the swipe): ribbons and popup at 2.0 s.
constexpr float kRibbonsAfterTurn = 0.5f;
constexpr float kPopupAfterPhoto = 0.5f;
const Vec2 kOutOfSight{50000, 50000};

// ---- hints: direction 0, repeat -1, delay 0.2 s ----
struct HintDef {
    // `from` is ignored for a tap and for a slide that starts at the scissors, so those entries
    // leave it empty.
    Vec2 from, to;
    bool tap = false;          // a tap on `to` instead of a slide
    bool fromScissors = false; // the slide starts where the scissors are
};
// Indexed by the number given to ShowHint: 1 and 2 lead the glue to the top and bottom lines, 3
// folds the right half, 4 taps the folded sheet, 5 and 6 are the cuts, 7 glues the flap and 8
// folds it.
constexpr HintDef kHints[9] = {{},
                               {{1010, 289}, {287, 502}},
                               {{1010, 289}, {271, 49}},
                               {{1004, 283}, {349, 283}},
                               {{}, {448, 300}, true},
                               {{}, kCutDots[0].position, false, true},
                               {{}, kCutDots[1].position, false, true},
                               {{1010, 289}, {512, 471}},
                               {{647, 497}, {640, 358}}};
// The hand along each line while the glue is held: top, bottom, flap.
constexpr Vec2 kTopLineHint[2] = {{269, 495}, {1016, 493}};
constexpr Vec2 kBottomLineHint[2] = {{271, 59}, {1023, 59}};
constexpr Vec2 kFlapLineHint[2] = {{484, 469}, {813, 474}};
constexpr float kHintDelay = 0.2f;
constexpr int kForever = -1;
constexpr int kHintZ = 50;
} // namespace

Scene* View7::createScene() {
    return sceneOf<View7>();
}

View7* View7::create() {
    return createLayer<View7>();
}

bool View7::init() {
    logCounter = 1;
    // This has to come first, because the lines below use toolPanel at once; if it fails, init
    // gives up before it builds anything.
    if (!openSetUp(kHintZ, "View3_Panel.png")) return false;
    setName("View7");
    toolPanel->setPosition(kPanelPosition);
    toolPanel->setLocalZOrder(kPanelZ);
    buildTools();
    buildNodes();
    closeSetUp();
    return true;
}

void View7::buildTools() {
    // The boxes start spent and just the paper's is made live below. The glue's follows in
    // takePaper, the scissors' in tapFoldedSheet, and the glue's a second time after the second
    // cut.
    paper::addPanelBoxes(toolPanel,
                         {.positions = kBoxPositions, .icons = kIconPictures, .waitingOpacity = kSpent},
                         toolBoxes, toolIcons);
    for (int n = 1; n <= kToolCount; ++n) {
        toolBoxes[n]->setLocalZOrder(kBoxZ);
        toolIcons[n]->setLocalZOrder(kBoxZ);
    }
    paper::makeBoxLive(toolBoxes[kPaper], toolIcons[kPaper], kReady);
    for (int n = 1; n <= kToolCount; ++n) {
        // From here on the code reads the rest points from the member, not from the table.
        toolRestPoints[n] = kToolRestPoints[n];
        toolSprites[n] = paper::addSprite(this, {kToolPictures[n],
                                                 "toolSprites",
                                                 n,
                                                 toolRestPoints[n] + kToolWaiting,
                                                 kToolZ,
                                                 {0.5f, 0.5f},
                                                 false});
    }
    toolSprites[kGlue]->setRotation(kGlueTurn);
    toolSprites[kScissors]->setRotation(kScissorsTurn);
}

void View7::buildNodes() {
    paperLeft = paper::addSprite(this, kPaperLeft);
    paperRight = paper::addSprite(this, kPaperRight);
    topGlue = paper::addSprite(this, kTopGlue);
    bottomGlue = paper::addSprite(this, kBottomGlue);
    cutProbe = paper::addSprite(this, kCutProbe);
    cutProbe->setScale(kProbeScale);
    struct Line {
        const char* name;
        const Vec2* positions;
        std::array<Sprite*, kGlueDotCount + 1>* dots;
    };
    // The three lines differ only in name, positions and target array. Index 0 of each array is
    // left alone, and j runs from 1 to 20.
    for (const Line& line : {Line{"topGlueDots", kTopGlueDots, &topGlueDots},
                             Line{"bottomGlueDots", kBottomGlueDots, &bottomGlueDots},
                             Line{"flapGlueDots", kFlapGlueDots, &flapGlueDots}})
        for (int j = 1; j <= kGlueDotCount; ++j) {
            Sprite* dot =
                paper::addSprite(this, {"View1_Dot.png", line.name, j, kCheckpointStart, kCheckpointZ});
            dot->setPosition(line.positions[j]);
            (*line.dots)[j] = dot;
        }
    pocketLower = paper::addSprite(this, kPocketLower);
    pocketFlap = paper::addSprite(this, kPocketFlap);
    flapGlue = paper::addSprite(this, kFlapGlue);
    paper::addSprites(this, kCornerPieces, cornerPieces);
    paper::addSprites(this, kCutDots, cutDots);
    for (int k = 1; k <= 2; ++k)
        snipStarts[k] = kSnipStarts[k];
    canvas = paper::addCanvas(this, "canvas", kCanvasZ);
    // The brush is not given to the layer as a child, so this member is what holds it; paintGlue
    // lends out the bare pointer.
    glueBrush = paper::makeGlueBrush("View1_Dot.png", kBrushScale, kBrushAnchor);
}

// ---- touches ----

bool View7::touchBegan(Touch* touch) {
    Vec2 gl = Director::getInstance()->convertToGL(touch->getLocationInView());
    // The boxes are placed in the panel's own coordinates, so the touch is converted before it is
    // compared with them.
    touchPointInPanel = toolPanel->convertToNodeSpace(gl);
    for (int n = 1; n <= kToolCount; ++n)
        if (paper::boxTouched(toolBoxes[n], touchPointInPanel, kReady)) pickTool(n);

    // The first match acts, so one press starts at most one gesture. Readiness decides more than
    // position here: the right half, the folded sheet and the flap become ready at different
    // stages.
    if (hits(toolSprites[kGlue], touchPoint, kReady))
        grabGlue();
    else if (hits(paperRight, touchPoint, kReady)) {
        TapSound();
        // Only arms the fold. The sheet turns in touchMoved, once the finger is far enough left of
        // the x stored here.
        foldDragging = true;
        dragStartX = touchPoint.x;
    } else if (hits(paperLeft, touchPoint, kReady))
        tapFoldedSheet();
    else if (hits(toolSprites[kScissors], touchPoint, kReady)) {
        TapSound();
        // Stops a flight that is still under way, which would otherwise pull the scissors away
        // from the finger.
        toolSprites[kScissors]->stopAllActions();
        cutting = true;
        hintHelper->hideHint();
    } else if (hits(pocketFlap, touchPoint, kReady)) {
        TapSound();
        flapFoldArmed = true;
        dragStartY = touchPoint.y;
    }
    return true;
}

void View7::touchMoved(Touch* touch) {
    if (glueDragging)
        paintGlue(touch);
    else if (foldDragging)
        foldRightHalf();
    else if (cutting)
        cutCorner();
    // Tested apart from the chain above, with its own flag. The start has x 0 because just the
    // height counts for a downward swipe.
    if (flapFoldArmed && paper::swipedPast({0, dragStartY}, touchPoint, paper::Swipe::Down, kFoldSwipe))
        foldFlap();
}

void View7::touchEnded(Touch*) {
    // A finished line or cut has already cleared its flag, so lifting the finger afterwards does
    // not snap the tool to its rest point in the middle of its closing move.
    if (glueDragging)
        releaseGlue();
    else if (cutting)
        releaseScissors();
    // Fold presses stay armed until their swipe happens.
    logTouchEnd("Glue3Dummy", ";");
}

// ---- panel ----

void View7::pickTool(int n) {
    TapSound();
    // Spends the box before the tool is handed out, so a second tap on it does nothing until
    // makeBoxLive is called for it again.
    paper::takeBox(toolBoxes[n], toolIcons[n], kSpent);
    hintHelper->hideHint();
    if (n == kPaper)
        takePaper();
    else if (n == kGlue)
        takeGlue();
    else
        takeScissors();
}

void View7::takePaper() {
    // Both halves appear still spent: they can be seen and glued, but the fold has to wait for the
    // bottom line.
    paperLeft->setVisible(true);
    paperRight->setVisible(true);
    stepReward(kPaperReward);
    paper::makeBoxLive(toolBoxes[kGlue], toolIcons[kGlue], kReady);
}

void View7::takeGlue() {
    Sprite* glue = toolSprites[kGlue];
    // The bottle is fetched twice, first for the top and bottom lines and later for the flap. The
    // hint on landing depends on which trip this is.
    paper::flyIn(glue, toolRestPoints[kGlue], 0, kFlyTime, [this] {
        if (!topGlued)
            ShowHint(1);
        else if (flapGluePhase)
            ShowHint(7);
    });
    // The bottle was spent at the end of the bottom line, so it must be made ready again for the
    // second trip.
    glue->setOpacity(kReady);
    // The first cover is taken here, when the paper is already on show. For the flap, secondCut
    // has already called Visite3, and taking the top line's cover now would replace it.
    if (!flapGluePhase) Visite();
}

void View7::takeScissors() {
    paper::flyIn(toolSprites[kScissors], toolRestPoints[kScissors], 0, kFlyTime, [this] { ShowHint(5); });
}

// ---- glue ----

// Each snapshot leaves out its glue strip, which is hidden until then, and shows it under the
// canvas: only the painted path uncovers it.
void View7::Visite() {
    // The strip must still be hidden when the picture is taken. With these two lines swapped, the
    // glue would be part of the cover and show before a stroke is made.
    paper::snapshot(canvas, {bgSprite, paperLeft, paperRight, topGlue});
    topGlue->setVisible(true);
}

void View7::Visite2() {
    // The finished top strip is visible by now, so it becomes part of this cover, while the bottom
    // strip is still hidden.
    paper::snapshot(canvas, {bgSprite, paperLeft, paperRight, topGlue, bottomGlue});
    bottomGlue->setVisible(true);
}

void View7::Visite3() {
    // The second corner is still falling at this moment but can be left out: it lies at z 5, above
    // the canvas at z 3.
    paper::snapshot(canvas, {bgSprite, pocketFlap, pocketLower, flapGlue});
    flapGlue->setVisible(true);
}

Sprite* View7::lineGlue() const {
    return flapGluePhase ? flapGlue : topGlued ? bottomGlue : topGlue;
}

// The flap is tested first because topGlued stays true after the first line; the other way round,
// the flap stage would get the bottom line's dots. Handing over one line's dots keeps the stroke
// from counting another's.
std::array<Sprite*, View7::kGlueDotCount + 1>& View7::lineDots() {
    return flapGluePhase ? flapGlueDots : topGlued ? bottomGlueDots : topGlueDots;
}

void View7::showLineHint() {
    const Vec2* line = flapGluePhase ? kFlapLineHint : topGlued ? kBottomLineHint : kTopLineHint;
    hintHelper->showHandHint(line[0], line[1], HintHelper::DOWN, kForever, kHintDelay);
}

void View7::grabGlue() {
    TapSound();
    // A glue still flying in stays under the finger from now on.
    toolSprites[kGlue]->stopAllActions();
    glueDragging = true;
    hintHelper->hideHint();
    showLineHint();
}

void View7::paintGlue(Touch* touch) {
    Sprite* glue = toolSprites[kGlue];
    // The probe, not the finger, has to meet the dots. On the top line a finger at y 312 puts it
    // at 312 + 190 = 502, the height of the strip; on the bottom line a finger at y 242 puts it at
    // 242 - 190 = 52.
    bool below = topGlued && !flapGluePhase; // the bottom line: the bottle hangs upside down below the finger
    glue->setPosition(touchPoint + (below ? kGlueHeldBelow : kGlueHeldAbove));
    glue->setFlippedY(below);
    glue->setRotation(below ? -kGlueTurn : kGlueTurn);
    cutProbe->setPosition(touchPoint + (below ? kProbeBelow : kProbeAbove));

    paper::GlueBrush brush{canvas, glueBrush.get(), below ? kStampBelow : kStampAbove};
    paper::GlueSpots line{lineDots(), kReady, kSpent, kCheckpointsToFinish};
    // The count stops at the checkpoint that ends the line: a second one met in the same move
    // is not carried into the next line.
    if (paper::glueStroke(brush, line, previousTouchPoint(touch), touchPoint, cutProbe->getBoundingBox(),
                          glueDotsDone, bgSprite, hintHelper))
        finishGlueLine();
}

void View7::finishGlueLine() {
    hintHelper->hideHint();
    // Ends the gesture while the finger may still be down, so further moves paint nothing until
    // the bottle is pressed again.
    glueDragging = false;
    // All three lines share this count, so it has to start the next one at zero.
    glueDotsDone = 0;
    // Two dots may still be unmet, so part of the strip can be covered; wiping the canvas shows it
    // whole. This must come before Visite2 below, which fills the canvas again.
    if (canvas) canvas->clear(0, 0, 0, 0);
    Sprite* glue = toolSprites[kGlue];
    if (flapGluePhase) {
        glue->setOpacity(kSpent);
        // The bottle is not needed again, so it simply moves off from wherever the finger left it.
        glue->runAction(MoveBy::create(kLineEndMove, kGlueLeaves));
        stepReward(flapGlue->getPosition());
        pocketFlap->setOpacity(kReady);
        ShowHint(8);
    } else if (topGlued) {
        glue->setOpacity(kSpent);
        // The flap still needs the bottle, so it goes to its exact waiting point, ready for
        // takeGlue to fly it in again.
        glue->runAction(MoveTo::create(kLineEndMove, toolRestPoints[kGlue] + kToolWaiting));
        // The bottom line held the bottle upside down; it is turned back here for the flap.
        glue->setFlippedY(false);
        glue->setRotation(kGlueTurn);
        stepReward(bottomGlue->getPosition());
        // Both lines are glued, so the right half may now be pressed and folded.
        paperRight->setOpacity(kReady);
        ShowHint(3);
    } else {
        // Moves lineDots, showLineHint and paintGlue on to the bottom line.
        topGlued = true;
        // The bottom line's snapshot is taken now, with the same picture as at the line's end:
        // checkpoints met while the glue flies back keep their paint.
        Visite2();
        // The bottle stays ready on its way back. If the child grabs it in flight, grabGlue stops
        // this sequence and hint 2 with it, and shows the hand along the line instead.
        glue->runAction(Sequence::create(MoveTo::create(kLineEndMove, toolRestPoints[kGlue]),
                                         CallFunc::create([this] { ShowHint(2); })));
        stepReward(topGlue->getPosition());
    }
}

// Reached only when the finger lifts before the line is complete. The count, the spent dots and
// the painted path are left alone, so the next press carries on from there.
void View7::releaseGlue() {
    Sprite* glue = toolSprites[kGlue];
    glue->setPosition(toolRestPoints[kGlue]);
    glue->setFlippedY(false);
    glue->setRotation(kGlueTurn);
    glueDragging = false;
    hintHelper->hideHint();
    if (!topGlued)
        ShowHint(1);
    else if (!flapGluePhase)
        ShowHint(2);
    else
        ShowHint(7);
}

// ---- the fold of the right half ----

void View7::foldRightHalf() {
    // Both heights are set to zero, so only sideways travel counts.
    if (!paper::swipedPast({dragStartX, 0}, {touchPoint.x, 0}, paper::Swipe::Left, kFoldSwipe)) return;
    for (Sprite* strip : {topGlue, bottomGlue}) {
        // The strips are nodes of their own, not children of the sheet, so they would stay behind
        // flat while the half turns.
        strip->setVisible(false);
        strip->setPosition(kOutOfSight);
    }
    paper::foldOver(paperRight, hintHelper, kSpent, kRightHalfTurn, [this] { afterFoldRightHalf(); });
    // Without this the next move of the same swipe would start the turn again.
    foldDragging = false;
}

void View7::afterFoldRightHalf() {
    paperRight->setVisible(false);
    // The left sprite now stands for the whole folded sheet, which is why the right one can be
    // hidden; making it ready lets tapFoldedSheet take the tap.
    paperLeft->setTexture("View7_Paper1.png");
    paperLeft->setOpacity(kReady);
    ShowHint(4);
}

void View7::tapFoldedSheet() {
    hintHelper->hideHint();
    TapSound();
    paperLeft->setVisible(false);
    // Four separate pieces replace the single picture, so that the corners can fall and the flap
    // can turn on their own.
    for (Sprite* piece : {pocketFlap, pocketLower, cornerPieces[1], cornerPieces[2]})
        piece->setVisible(true);
    stepReward(pocketLower->getPosition());
    // Keeps the hidden sheet from taking another tap and giving the reward twice.
    paperLeft->setOpacity(kSpent);
    paper::makeBoxLive(toolBoxes[kScissors], toolIcons[kScissors], kReady);
}

// ---- the cuts ----

void View7::SisorAnim() {
    runScissors(toolSprites[kScissors], {"View1_UseTool2.png", "View1_UseTool2_1.png", "View1_UseTool2.png"},
                kSnipFrameTime, kSnipRepeats);
}

void View7::cutCorner() {
    toolSprites[kScissors]->setPosition(touchPoint);
    // The glue lines' probe serves again, this time right at the finger instead of 190 points
    // away.
    cutProbe->setPosition(touchPoint);
    Rect probe = cutProbe->getBoundingBox();
    // The probe touching a dot is enough to start a cut, which then runs by itself. The second dot
    // is not ready until the first cut has ended, so the order cannot be reversed.
    if (cutDots[1]->getOpacity() == kReady && probe.intersectsRect(cutDots[1]->getBoundingBox()))
        firstCut();
    else if (cutDots[2]->getOpacity() == kReady && probe.intersectsRect(cutDots[2]->getBoundingBox()))
        secondCut();
}

namespace {
// Two snips: one now, one a moment later.
void snip(Node* timer) {
    playEffect("Scissors.mp3");
    // The timer is the layer, so stopping the actions of the scissors does not silence the second
    // snip.
    timer->runAction(
        Sequence::create(DelayTime::create(kSnipGap), CallFunc::create([] { playEffect("Scissors.mp3"); })));
}

void fallAway(Sprite* corner) {
    // The wait is as long as kCutTime, so the corner drops just as the scissors reach the end of
    // the cut. From y 462 it ends at 462 - 900 = -438.
    corner->runAction(
        Sequence::create(DelayTime::create(kCornerWait), MoveBy::create(kCornerFallTime, kCornerFall)));
}
} // namespace

void View7::firstCut() {
    Sprite* scissors = toolSprites[kScissors];
    cutDots[1]->setOpacity(kSpent);
    // Hands the scissors over from the finger to the sequence below; the spent opacity set further
    // down keeps a new press from stopping them halfway.
    cutting = false;
    SisorAnim();
    scissors->setOpacity(kSpent);
    scissors->setPosition(snipStarts[1]);
    snip(this);
    // The cut takes 1.0 s and the way back 0.3 s, so the reward, the second dot and the mirrored
    // scissors come 1.3 s after the touch on the dot.
    scissors->runAction(Sequence::create(MoveTo::create(kCutTime, kCutEnds[1]),
                                         MoveTo::create(kReturnTime, toolRestPoints[kScissors]),
                                         CallFunc::create([this, scissors] {
                                             stepReward(kCutRewards[1]);
                                             scissors->setOpacity(kReady);
                                             cutDots[2]->setOpacity(kReady);
                                             scissors->setFlippedX(true);
                                             scissors->setRotation(-kScissorsTurn);
                                             ShowHint(6);
                                         })));
    fallAway(cornerPieces[1]);
}

void View7::secondCut() {
    Sprite* scissors = toolSprites[kScissors];
    cutDots[2]->setOpacity(kSpent);
    cutting = false;
    SisorAnim();
    scissors->setPosition(snipStarts[2]);
    snip(this);
    // Here the scissors leave instead of returning. After 1.0 + 0.6 = 1.6 s the glue box goes live
    // for the flap.
    scissors->runAction(Sequence::create(MoveTo::create(kCutTime, kCutEnds[2]),
                                         MoveBy::create(kLeaveTime, kGlueLeaves),
                                         CallFunc::create([this, scissors] {
                                             stepReward(kCutRewards[2]);
                                             scissors->setOpacity(kReady);
                                             paper::makeBoxLive(toolBoxes[kGlue], toolIcons[kGlue], kReady);
                                             // The cover is made before the bottle can be fetched,
                                             // and the phase is set in the same call, so takeGlue
                                             // finds both in place.
                                             Visite3();
                                             flapGluePhase = true;
                                         })));
    scissors->setOpacity(kSpent);
    fallAway(cornerPieces[2]);
}

void View7::releaseScissors() {
    // Reached only when the press made no cut. The hint then repeats the cut still to be made,
    // told by whether the first dot is still ready.
    toolSprites[kScissors]->setPosition(toolRestPoints[kScissors]);
    cutting = false;
    ShowHint(cutDots[1]->getOpacity() == kReady ? 5 : 6);
}

// ---- the flap ----

void View7::foldFlap() {
    // This strip is also a separate node and would not turn with the flap.
    flapGlue->setVisible(false);
    paper::foldOver(pocketFlap, hintHelper, kSpent, kFlapTurn, [this] { afterFoldFlap(); });
    flapFoldArmed = false;
}

void View7::afterFoldFlap() {
    pocketFlap->setVisible(false);
    // The lower piece takes the picture of the closed pocket, so the flap itself can be hidden.
    pocketLower->setTexture("View7_Paper2.png");
    stepReward(pocketLower->getPosition());
    finishLevel(kRibbonsAfterTurn, 0, kPopupAfterPhoto);
}

void View7::takePhoto() {
    // Moving the dots away is possible only because all three lines are done: the probe could no
    // longer meet them.
    for (auto* line : {&topGlueDots, &bottomGlueDots, &flapGlueDots})
        paper::parkDots(*line, kOutOfSight);
    PhotoClick({cutDots[1], cutDots[2], paperLeft, paperRight, cutProbe});
}

// ---- hints ----

void View7::ShowHint(int n) {
    // Keeps the index within the table; 0 is the empty filler, and a number out of range shows
    // nothing.
    if (n < 1 || n > 8) return;
    const HintDef& hint = kHints[n];
    if (hint.tap)
        hintHelper->showHandTapHint(hint.to, HintHelper::DOWN, kForever, kHintDelay);
    else
        hintHelper->showHandHint(hint.fromScissors ? toolSprites[kScissors]->getPosition() : hint.from,
                                 hint.to, HintHelper::DOWN, kForever, kHintDelay);
}
