/*
 * Runs a craft level as a chain of touch stages: fold and cut two sheets, glue one cut piece onto
 * the other, turn the result over, glue it again and add three stick parts. Progress is held
 * mostly in node opacities, tags and a few flags, so a touch counts only when its target carries
 * the value expected at that moment. Touch-down picks tools and starts drags, moves do the work,
 * and each finished step readies the next target or tool, often from a timed callback. The delays
 * and the order in which opacities are set are therefore part of the logic, not just looks.
 */
#include "levels/view1.h"

#include "app/globals.h"
#include "levels/paper_gestures.h"
#include "screens/level_complete_popup.h"
#include "services/feedback.h"

using namespace engine;

namespace {
// ---- layout (design points) ----
const Vec2 kPanelPosition{117, 259};
// Box n sits at kFirstBoxY - kBoxStep * (n - 1), so box 1 is at y 426 and box 4 at 426 - 336 = 90.
constexpr float kBoxX = 68, kFirstBoxY = 426, kBoxStep = 112;
const Vec2 kSheetPosition{462, 266};
const Vec2 kFlapPosition{581, 266};
const Vec2 kCutPaperPosition{654, 189};
const Vec2 kFoldLinePosition{579, 271};
const Vec2 kCutGuidePosition{609, 266};
const Vec2 kFoldedSheetPosition{609, 266};
// Entry 0 is an empty filler here and in the other position tables, because the nodes are numbered
// from 1.
const Vec2 kCutDotPositions[6] = {{}, {720, 32}, {647, 126}, {602, 256}, {631, 343}, {725, 329}};
const Vec2 kTopPaperStart{1500, 295};
const Vec2 kTopPaperRest{953, 295};
const Vec2 kFlipPaperPosition{668, 286};
const Vec2 kFinalPaperPosition{671, 317};
const Vec2 kGluePicturePosition{601, 285};
const Vec2 kStickGluePosition{666, 58};
const Vec2 kStickPartPositions[4] = {{}, {668, 6}, {719, 91}, {619, 87}};
const Vec2 kGluedPiecePosition{601, 285};
const Vec2 kStickGlueWigglePosition{756, -5};
const Vec2 kOutOfSight{50000, 50000};
const Vec2 kGlueParked{5000, 5000};
// The second sheet is a deeper pink than the first, so the two layers of the craft differ: the
// bottom piece (and its glued look) shows the deeper shade until the first piece covers it.
const Color3B kUnderLayerTint{236, 178, 204};
// The front colour of sheet k's paper.
Color3B paperOf(int k) {
    return k == 2 ? kUnderLayerTint : Color3B::white();
}
const Vec2 kGlueSpotPositions[31] = {
    {},         {574, 406}, {605, 428}, {639, 431}, {655, 408}, {570, 383}, {602, 395}, {628, 405},
    {574, 354}, {609, 368}, {645, 380}, {573, 323}, {605, 328}, {634, 342}, {662, 345}, {587, 302},
    {617, 304}, {643, 319}, {667, 305}, {641, 281}, {609, 266}, {603, 244}, {633, 254}, {663, 263},
    {621, 222}, {647, 235}, {637, 197}, {660, 214}, {662, 187}, {666, 162}, {668, 142}};
// Progress of the cut revealed at dots 2..5, and the scissors' turn there.
constexpr float kCutPercent[6] = {0, 0, 25, 50, 65, 100};
// A zero means "leave the turn as it is". The scissors thus stay at -60 through dot 2, go to 10 at
// dot 3 and to 70 at dots 4 and 5.
constexpr float kCutRotation[6] = {0, 0, 0, 10, 70, 70};
constexpr float kScissorsRest = -60;

// ---- the panel's tools; a picked tool shows the hint of its own number ----
constexpr int kToolCount = 4;
constexpr int kPaper = 1, kScissors = 2, kGlue = 3, kStick = 4;

// ---- state opacities and tags of this level ----
constexpr int kReady = 255; // ready for the expected touch
// 255, 254 and 253 look alike on screen but compare as different states. A fade or setOpacity on
// one of these nodes therefore changes what it accepts, not only how it looks.
constexpr int kDone =
    254; // a folded flap, a passed dot, a glued spot, a taken or turning piece, a placed stick part
constexpr int kToTurn = 253;  // the twice-glued piece waits to be turned over; the first stick part glued
constexpr int kDim = 150;     // a panel tool used, or not due yet
constexpr int kGone = 0;      // the top piece once stuck on
constexpr int kUncut = -1;    // a cut dot not passed yet
constexpr int kCutTag = 1;    // a cut dot passed
// Needed beside kDone because a piece can already have that opacity before its next touch is due:
// the stick parts are even created with it.
constexpr int kTurnable = 1;  // with kDone: the piece may be turned over, the first stick part glued
constexpr int kTurnedTag = 2; // the piece has been turned over

// ---- hints (ShowHint) ----
constexpr int kCutHint = kScissors; // from the next dot to the one after it
constexpr int kGlueHint = kGlue;    // over the piece, or a tap on the stick's glue place
constexpr int kStickHint = kStick;  // a tap on the next stick part
constexpr int kTopPaperHint = 5;    // the top piece onto the glued one, or a tap on it to turn it

// ---- gestures ----
constexpr float kFoldSwipe = 5; // points the finger must move left to fold or turn
// The flap shows its back from half way; the top layer opened shows its front.
constexpr paper::Turn kFlapTurn{.delay = 1.0f, .seconds = 1.0f, .angleY = 180, .flipsFace = true};
constexpr paper::Turn kTurnOver{.delay = 1.0f, .seconds = 1.0f, .angleY = -180, .flipsFace = true};
constexpr int kGlueSpotCount = 30;
// Two of the 30 spots may be missed, so the player need not hunt for the last ones.
constexpr int kSpotsPerPass = 28; // glue spots that end a pass
constexpr float kProbeScale = 2.0f;
constexpr float kStickGlueProbeScale = 2.5f;
const Vec2 kGlueBottleOffset{-20, -50}; // the bottle drawn from the finger
const Vec2 kGlueProbeOffset{-150, 60};  // its tip
const Vec2 kBrushOffset{-150, 100};     // where the brush erases
const Vec2 kHeldOffset{0, 50};          // pieces are held above the finger

constexpr float kHintDelay = 0.2f;
constexpr int kForever = -1;
constexpr int kHintZ = 20;
} // namespace

// The global is cleared only while it still points at this view's own popup, so a popup that
// another owner has stored there since is left in place.
View1::~View1() {
    if (L1_CompObj == completePopup) L1_CompObj = nullptr;
}

// buildNodes hangs the tool boxes on toolPanel, so it runs only after openSetUp has succeeded. On
// failure nothing of the level is built.
bool View1::init() {
    if (!openSetUp(kHintZ, "View1_MainPanel.png")) return false;
    setName("View1");
    buildNodes();
    closeSetUp();
    return true;
}

void View1::buildNodes() {
    toolPanel->setPosition(kPanelPosition);
    for (int n = 1; n <= kToolCount; ++n) {
        const float boxY = kFirstBoxY - kBoxStep * static_cast<float>(n - 1);
        panelBoxes[n] = paper::addSprite(toolPanel, {.picture = "View1_MainPanelBox.png",
                                                     .name = "panelBoxes",
                                                     .index = n,
                                                     .position = {kBoxX, boxY}});
        Size box = panelBoxes[n]->getContentSize();
        // The icon is a child of its box and is centred in the box's own coordinates, which is why
        // touchBegan converts the touch into each box's space before testing it.
        panelTools[n] =
            paper::addSprite(panelBoxes[n], {.picture = paper::numbered("View1_PanelTool%d.png", n).c_str(),
                                             .name = "panelTools",
                                             .index = n,
                                             .position = {box.width / 2, box.height / 2},
                                             .opacity = kDim});
        // This is the tool as carried by the finger. It stays hidden until the first move after a
        // pick, when the panel icon is hidden in its place.
        useTools[n] = paper::addSprite(this, {.picture = paper::numbered("View1_UseTool%d.png", n).c_str(),
                                              .name = "useTools",
                                              .index = n,
                                              .z = 5,
                                              .visible = false});
    }
    // The other three icons keep kDim, which makes touchBegan ignore them until their stage offers
    // them.
    offerTool(kPaper);
    useTools[kScissors]->setRotation(kScissorsRest);

    for (int k = 1; k <= 2; ++k) {
        sheets[k] = paper::addSprite(this, {.picture = "View1_MainPape2.png",
                                            .name = "sheets",
                                            .index = k,
                                            .position = kSheetPosition,
                                            .visible = false});
        // The anchor is the middle of the left edge, so the half turn swings the flap about the
        // fold instead of about its own centre.
        flaps[k] = paper::addSprite(this, {.picture = "View1_MainPape2.png",
                                           .name = "flaps",
                                           .index = k,
                                           .position = kFlapPosition,
                                           .anchor = {0, 0.5f},
                                           .visible = false});
        cutPapers[k] = paper::addSprite(this, {.picture = "View1_CutPaper.png",
                                               .name = "cutPapers",
                                               .index = k,
                                               .position = kCutPaperPosition,
                                               .visible = false});
    }
    for (Sprite* underLayer : {sheets[2], flaps[2], cutPapers[2]})
        underLayer->setColor(kUnderLayerTint);
    foldLine = paper::addSprite(
        this,
        {.picture = "WhiteLine.png", .name = "foldLine", .position = kFoldLinePosition, .visible = false});
    cutGuide = paper::addSprite(this, {.picture = "View1_SissorIndicate.png",
                                       .name = "cutGuide",
                                       .position = kCutGuidePosition,
                                       .visible = false});
    // Fills upward as the scissors pass the dots.
    cutProgress = paper::addProgress(this, {.picture = "View1_SissorIndicateRed.png",
                                            .name = "cutProgress",
                                            .position = kCutGuidePosition,
                                            .z = 1,
                                            .rate = {0, 1}});
    for (int i = 1; i <= 5; ++i)
        cutDots[i] = paper::addSprite(this, {.picture = "View1_Dot.png",
                                             .name = "cutDots",
                                             .index = i,
                                             .position = kCutDotPositions[i],
                                             .z = 1,
                                             .visible = false});
    // Only its bounding box is used, for the tool's tip.
    cutProbe = paper::addSprite(this, {.picture = "View1_Dot.png",
                                       .name = "cutProbe",
                                       .position = kCutGuidePosition,
                                       .z = -1,
                                       .visible = false});

    // Stands in for the first sheet's cut piece, which slides away to the right in takeCutPiece.
    // It waits at x 1500 until the first glue pass brings it to x 953.
    topPaper = paper::addSprite(
        this, {.picture = "View1_CutPaper.png", .name = "topPaper", .position = kTopPaperStart});
    // Anchored on its right edge, the side about which turnOver swings it.
    flipPaper = paper::addSprite(this, {.picture = "View1_PaperStep5.png",
                                        .name = "flipPaper",
                                        .position = kFlipPaperPosition,
                                        .z = 1,
                                        .anchor = {1, 0.5f},
                                        .visible = false});
    // Visible from the start but fully transparent, so turnOver can bring it in with a fade alone.
    finalPaper = paper::addSprite(this, {.picture = "View1_PaperStep6.png",
                                         .name = "finalPaper",
                                         .position = kFinalPaperPosition,
                                         .opacity = 0});

    // Each canvas lies above its glue picture and holds the unglued look the brush erases.
    for (int i = 1; i <= 2; ++i) {
        gluePictures[i] = paper::addSprite(this, {.picture = "View1_CutPaperGlue.png",
                                                  .name = "gluePictures",
                                                  .index = i,
                                                  .position = kGluePicturePosition,
                                                  .visible = false});
        glueCanvases[i] = paper::addCanvas(this, paper::indexed("glueCanvases", i).c_str(), 0);
    }
    gluePictures[1]->setColor(kUnderLayerTint);
    // Behind bgSprite, so never seen: the spots a glue pass must cover.
    for (int i = 1; i <= kGlueSpotCount; ++i)
        glueSpots[i] = paper::addSprite(this, {.picture = "View1_Dot.png",
                                               .name = "glueSpots",
                                               .index = i,
                                               .position = kGlueSpotPositions[i],
                                               .z = -1});

    // Starts as kDone so the glue bottle cannot act on it. placeStick makes it ready once the
    // first stick part is in place.
    stickGlue = paper::addSprite(this, {.picture = "View1_StickGlue.png",
                                        .name = "stickGlue",
                                        .position = kStickGluePosition,
                                        .z = 2,
                                        .visible = false,
                                        .opacity = kDone});
    for (int i = 1; i <= 3; ++i)
        stickParts[i] = paper::addSprite(this, {.picture = "View1_UseTool4.png",
                                                .name = "stickParts",
                                                .index = i,
                                                .position = kStickPartPositions[i],
                                                .visible = false,
                                                .opacity = kDone});
    stickParts[2]->setTexture("View1_UseTool4_2.png");
    stickParts[3]->setTexture("View1_UseTool4_3.png");

    glueBrush = paper::makeGlueBrush("View1_Dot.png", 2.0f, {0, 1});
}

// ---- the panel ----

void View1::offerTool(int n) {
    // The opacity is both the bright look and the permission to pick. It lasts until dimTool, so a
    // tool dropped halfway through its job can be picked up again.
    panelTools[n]->setOpacity(kReady);
    attentionPulse(panelTools[n]);
}

void View1::dimTool(int n) {
    // Ends the attention pulse, but also any other action on the icon, so a delayed sequence for
    // it must be started after this call.
    panelTools[n]->stopAllActions();
    panelTools[n]->setOpacity(kDim);
}

void View1::putToolBack(int n) {
    useTools[n]->setVisible(false);
    // The icon was hidden while the tool was carried, so it has to be shown again as well as
    // dimmed.
    panelTools[n]->setVisible(true);
    dimTool(n);
}

// ---- touches ----

bool View1::touchBegan(Touch* touch) {
    Vec2 world = Director::getInstance()->convertToGL(touch->getLocationInView());
    for (int n = 1; n <= kToolCount; ++n)
        boxTouchPoints[n] = panelBoxes[n]->convertToNodeSpace(world);

    for (int n = 1; n <= kToolCount; ++n) {
        Sprite* icon = panelTools[n];
        if (icon->getOpacity() == kReady && icon->getBoundingBox().containsPoint(boxTouchPoints[n]))
            pickTool(n);
    }
    // Read once for the whole touch. takeCutPiece moves sheetIndex from 1 to 2, and the checks
    // below it must go on testing the piece that was just taken.
    int k = sheetIndex;
    if (hits(flaps[k], touchPoint, kReady)) pressFlap();
    if (hits(cutPapers[k], touchPoint, kReady)) takeCutPiece();
    if (hitsHidden(topPaper, touchPoint, kReady)) {
        hintHelper->hideHint();
        TapSound();
        topPaperDragging = true;
    }
    // startTurnOver sets the piece to kDone, which is what the next branch looks for. The else
    // keeps one touch from doing both, and the tag, set half a second later, holds back the
    // touches right after it.
    if (hits(cutPapers[k], touchPoint, kToTurn))
        startTurnOver();
    else if (hits(cutPapers[k], touchPoint, kDone) && cutPapers[k]->getTag() == kTurnable) {
        TapSound();
        hintHelper->hideHint();
        flipDragging = true;
    }
    if (hitsHidden(stickParts[1], touchPoint, kDone) && stickParts[1]->getTag() == kTurnable)
        pressStickPart();
    return true;
}

void View1::touchMoved(Touch* touch) {
    if (flapDragging) foldFlap();
    // Tools act on movement, not on the press. The handlers set currentTool to 0 when their step
    // is finished, so handsFree below sees the value after the work of this move.
    switch (currentTool) {
    case kScissors:
        cutAlongDots();
        break;
    case kGlue:
        if (stickGluePhase)
            glueStick();
        else
            spreadGlue(touch);
        break;
    case kStick:
        placeStick();
        break;
    default:
        break;
    }
    bool handsFree = currentTool != kScissors && currentTool != kGlue;
    if (topPaperDragging && handsFree) dragTopPaper();
    if (flipDragging && handsFree && !topPaperDragging) turnOver();
}

void View1::touchEnded(Touch*) {
    // A handler that finished its step has already set currentTool to 0. Then neither tool branch
    // runs, and the closing animation it started on the tool is left to play out.
    switch (const int n = currentTool) {
    case kScissors:
    case kGlue:
        // The cut or the glue goes on with a new pick: what is passed stays passed.
        hintHelper->hideHint();
        // Stops the scissors' animation, which the next pick starts anew.
        useTools[n]->stopAllActions();
        panelTools[n]->setVisible(true);
        useTools[n]->setVisible(false);
        currentTool = 0;
        break;
    case kStick:
        hintHelper->hideHint();
        // currentTool stays kStick here, unlike for scissors and glue, so the next drag carries
        // the stick on without a new pick.
        panelTools[kStick]->setVisible(true);
        useTools[kStick]->setVisible(false);
        useTools[kStick]->setPosition(touchPoint + kHeldOffset);
        break;
    default:
        break;
    }
    if (topPaperDragging) releaseTopPaper();
    logTouchEnd("Glue1Dummy");
}

void View1::pickTool(int n) {
    TapSound();
    currentTool = n;
    hintHelper->hideHint();
    // Tool numbers double as hint numbers for scissors, glue and stick. Number 1 has no case in
    // ShowHint, so the paper branch below shows its own hint.
    ShowHint(n);
    int k = sheetIndex;
    if (n == kPaper) {
        // Paper is used up by the pick itself. The other tools are dimmed only when their step is
        // finished.
        dimTool(kPaper);
        sheets[k]->setVisible(true);
        flaps[k]->setVisible(true);
        stepReward(foldLine->getPosition());
        foldLine->setVisible(true);
        hintHelper->showHandHint({799, 260}, {625, 258}, HintHelper::DOWN, kForever, kHintDelay);
    } else if (n == kScissors) {
        paper::setDotsVisible(cutDots, true);
        cutGuide->setVisible(true);
        SisorAnim();
    }
}

void View1::SisorAnim() {
    runScissors(useTools[kScissors], {"View1_UseTool2.png", "View1_UseTool2_1.png"}, 0.2f);
}

// ---- stage 1: fold ----

void View1::pressFlap() {
    flapDragging = true;
    flapStartX = touchPoint.x;
}

void View1::foldFlap() {
    // The start point borrows the current y, so only sideways travel counts. A flap pressed at x
    // 700 does not fold at 698 but does at 690.
    if (!paper::swipedPast({flapStartX, touchPoint.y}, touchPoint, paper::Swipe::Left, kFoldSwipe)) return;
    int k = sheetIndex;
    // Once the flap lies on the sheet, the sheet stands for the folded stack, the flap's back on
    // top; the pieces cut from it show that back until the top layer is opened.
    Sprite* sheet = sheets[k];
    const Color3B front = paperOf(k);
    paper::Turn turn = kFlapTurn;
    turn.front = front;
    paper::foldOverThen(flaps[k], hintHelper, kDone, turn, {Hide::create(), CallFunc::create([sheet, front] {
                                                                paper::showBack(sheet, true, front);
                                                            })});
    flapDragging = false;
    // The turn takes 1 s of delay and 1 s of motion. The 2.5 s wait lets it end before the folded
    // stack moves, and the scissors are offered after 3 s, when the stack lies under the cut
    // guide.
    sheets[k]->runAction(Sequence::create(DelayTime::create(2.5f), MoveTo::create(0.5f, kFoldedSheetPosition),
                                          CallFunc::create([this] { offerTool(kScissors); })));
    foldLine->setVisible(false);
}

// ---- stage 2: cut ----

void View1::cutAlongDots() {
    Sprite* scissors = useTools[kScissors];
    panelTools[kScissors]->setVisible(false);
    scissors->setVisible(true);
    // The position and scale must be set before the bounding box is read, since the box is
    // computed from both. The scale of 2 makes the dots easier to hit.
    scissors->setPosition(touchPoint);
    cutProbe->setPosition(touchPoint);
    cutProbe->setScale(kProbeScale);
    Rect probe = cutProbe->getBoundingBox();

    // The first dot only opens the cut and is not counted. nextDot gives 0 when no further dot is
    // reached, so a move between dots changes nothing.
    paper::meetFirstDot(cutDots, probe, kDone);
    if (int d = paper::nextDot(cutDots, probe, kDone, kUncut)) {
        if (kCutRotation[d] != 0) scissors->setRotation(kCutRotation[d]);
        paper::passDot(cutDots[d], kCutTag, kDone);
        ++dotsCut;
        ++cutHintIndex;
        ShowHint(kCutHint);
        playEffect("Scissors.mp3");
        cutProgress->setPercentage(kCutPercent[d]);
    }
    // Dots 2 to 5 are the four that count.
    if (dotsCut == 4) finishCut();
}

void View1::finishCut() {
    int k = sheetIndex;
    sheets[k]->setTexture("View1_PaperStep2_1.png");
    useTools[kScissors]->setRotation(kScissorsRest);
    paper::setDotsVisible(cutDots, false);
    cutGuide->setVisible(false);
    putToolBack(kScissors);
    stepReward(cutGuide->getPosition());
    // The piece is cut from the folded stack, so it comes out with its back showing, like the
    // sheet it leaves.
    paper::showBack(cutPapers[k], true, paperOf(k));
    // Read after showBack, so the glued picture takes the colour the piece has now. Only the
    // second piece gets glued, hence the test.
    if (k == 2) gluePictures[1]->setColor(cutPapers[k]->getColor());
    cutPapers[k]->setVisible(true);
    hintHelper->showHandTapHint(cutPapers[k]->getPosition(), HintHelper::DOWN, kForever, kHintDelay);
    // The count, the red guide and the dots are shared by both sheets, so they go back to their
    // starting state for the next cut.
    dotsCut = 0;
    currentTool = 0;
    cutProgress->setPercentage(0);
    paper::resetDots(cutDots, kReady, kUncut);
}

// ---- stage 3: take the cut piece ----

void View1::takeCutPiece() {
    int k = sheetIndex;
    TapSound();
    hintHelper->hideHint();
    // Set at once so that a second tap during the slide cannot take the piece again.
    cutPapers[k]->setOpacity(kDone);
    if (k == 1) {
        cutPapers[1]->runAction(Sequence::create(MoveBy::create(0.5f, {1500, 0}),
                                                 CallFunc::create([this] { offerTool(kPaper); })));
        sheets[1]->runAction(MoveBy::create(1.0f, {-1200, 0}));
        // From here on the shared stage methods work on the second sheet, although the paper tool
        // is offered only when the first piece has slid off.
        sheetIndex = 2;
    } else {
        // The piece moves from x 654 to 854, rests 1 s while the leftover sheet leaves, then
        // settles at 601. That takes 2.5 s in all.
        cutPapers[2]->runAction(Sequence::create(MoveBy::create(1.0f, {200, 0}), DelayTime::create(1.0f),
                                                 MoveTo::create(0.5f, kGluedPiecePosition),
                                                 CallFunc::create([this] {
                                                     // The snapshot must come after the piece has stopped
                                                     // and before the glue is offered, or the brush would
                                                     // erase a picture that does not match the piece.
                                                     Visite();
                                                     offerTool(kGlue);
                                                 })));
        sheets[2]->runAction(MoveBy::create(1.0f, {-1200, 0}));
    }
}

// ---- glue canvases ----

void View1::refreshCanvas(RenderTexture* canvas, Node* piece, Sprite* gluePicture) {
    if (!canvas) return;
    paper::snapshot(canvas, {bgSprite, piece, gluePicture});
    // Shown only after the snapshot. The canvas now covers it, and it appears where the brush rubs
    // the canvas away.
    gluePicture->setVisible(true);
}

// Used twice with the same canvas: for the bare second piece, and again after the first piece has
// been stuck onto it.
void View1::Visite() {
    refreshCanvas(glueCanvases[1], cutPapers[sheetIndex], gluePictures[1]);
}

void View1::Visite2() {
    refreshCanvas(glueCanvases[2], finalPaper, gluePictures[2]);
}

void View1::spreadGlue(Touch* touch) {
    panelTools[kGlue]->setVisible(false);
    useTools[kGlue]->setVisible(true);
    // Three points follow the finger. With it at (700, 300) the bottle is at (680, 250), the tip
    // that meets the spots at (550, 360) and the erasing brush at (550, 400).
    useTools[kGlue]->setPosition(touchPoint + kGlueBottleOffset);
    // The probe keeps the scale of 2 it was given while cutting.
    cutProbe->setPosition(touchPoint + kGlueProbeOffset);

    previousPoint = previousTouchPoint(touch);
    // The brush erases the canvas in use; the pass ends the moment its 28th spot is glued.
    const paper::GlueBrush brush{activeCanvas(), glueBrush.get(), kBrushOffset};
    const paper::GlueSpots pass{
        .spots = glueSpots, .readyOpacity = kReady, .gluedOpacity = kDone, .finishAt = kSpotsPerPass};
    const Rect tip = cutProbe->getBoundingBox();
    if (!paper::glueStroke(brush, pass, previousPoint, touchPoint, tip, glueCount, bgSprite, hintHelper))
        return;
    endGluePass();
}

// Ends all three glue passes. The first brings in the top piece, the second (topPaperPlaced)
// readies the stack for turning, and the third (secondCanvasPhase) offers the stick.
void View1::endGluePass() {
    hintHelper->hideHint();
    currentTool = 0;
    glueCount = 0;
    // Wiping the rest of the canvas uncovers the whole glued picture, including the places the
    // brush missed.
    if (RenderTexture* canvas = activeCanvas()) canvas->clear(0, 0, 0, 0);
    for (int i = 1; i <= kGlueSpotCount; ++i)
        glueSpots[i]->setOpacity(kReady);
    putToolBack(kGlue);
    stepReward(gluePictures[1]->getPosition());
    if (!secondCanvasPhase) {
        // The first sheet's piece comes back as it was cut from the folded sheet: back up.
        if (!topPaperPlaced) paper::showBack(topPaper, true, paperOf(1));
        // In the second pass the top piece is already transparent, so this move is not seen. It
        // still serves as the 1.7 s wait before the hint, which by then asks for a tap on the
        // stack.
        topPaper->runAction(Sequence::create(DelayTime::create(1.0f), MoveTo::create(0.7f, kTopPaperRest),
                                             CallFunc::create([this] { ShowHint(kTopPaperHint); })));
        if (topPaperPlaced) cutPapers[sheetIndex]->setOpacity(kToTurn);
    } else {
        stickParts[1]->setOpacity(kReady);
        offerTool(kStick);
    }
}

void View1::glueStick() {
    Sprite* bottle = useTools[kGlue];
    panelTools[kGlue]->setVisible(false);
    bottle->setVisible(true);
    bottle->setPosition(touchPoint + kGlueBottleOffset);
    cutProbe->setPosition(touchPoint + kGlueProbeOffset);
    cutProbe->setScale(kStickGlueProbeScale);
    // Outside its one moment the target is not ready, so the bottle simply follows the finger.
    if (stickGlue->getOpacity() != kReady ||
        !cutProbe->getBoundingBox().intersectsRect(stickGlue->getBoundingBox()))
        return;
    hintHelper->hideHint();
    stickGlue->setVisible(true);
    stickGlue->setOpacity(kDone);
    bottle->setPosition(kStickGlueWigglePosition);
    // Runs side by side with the delayed Hide below: the wiggle takes 1 s and the bottle
    // disappears at 1.2 s.
    bottle->runAction(Sequence::create(MoveBy::create(0.5f, {-30, 0}), MoveBy::create(0.5f, {30, 0})));
    // Besides ending the step, this keeps touchEnded from stopping the bottle's actions when the
    // finger lifts.
    currentTool = 0;
    // Must come before the sequence started on the same icon below, because dimTool stops all
    // actions of the icon.
    dimTool(kGlue);
    bottle->runAction(Sequence::create(DelayTime::create(1.2f), Hide::create()));
    panelTools[kGlue]->runAction(Sequence::create(DelayTime::create(1.2f), Show::create(),
                                                  CallFunc::create([this] { offerTool(kStick); })));
}

// ---- stage 4: stick the first piece on ----

void View1::dragTopPaper() {
    int k = sheetIndex;
    // Moved first, so the overlap test uses where the piece is now.
    topPaper->setPosition(touchPoint + kHeldOffset);
    if (topPaper->getOpacity() != kReady ||
        !topPaper->getBoundingBox().intersectsRect(cutPapers[k]->getBoundingBox()))
        return;
    hintHelper->hideHint();
    // Makes the piece vanish and, being no longer kReady, also stops further touches from picking
    // it up.
    topPaper->setOpacity(kGone);
    // The first piece now lies on the second: the stack shows the top layer's shade.
    cutPapers[k]->setColor(topPaper->getColor());
    // Hidden until the next snapshot is taken half a second later, since it shows the glue of the
    // pass just finished.
    gluePictures[1]->setVisible(false);
    // Without this the lift of the finger would send the stuck piece back to its resting place.
    topPaperDragging = false;
    stepReward(cutPapers[k]->getPosition());
    offerTool(kGlue);
    scheduleOnce([this](float) { Visite(); }, 0.5f, "Visite");
    topPaperPlaced = true;
}

void View1::releaseTopPaper() {
    // Dropped short of the target, the piece jumps back at once and the dragging hint starts again
    // from there.
    topPaper->runAction(Sequence::create(Place::create(kTopPaperRest),
                                         CallFunc::create([this] { ShowHint(kTopPaperHint); })));
    topPaperDragging = false;
}

// ---- stage 5: turn the top layer over ----

void View1::startTurnOver() {
    int k = sheetIndex;
    TapSound();
    hintHelper->hideHint();
    // The folded top layer (flipPaper, its back up) lies over the inside of the heart's half.
    paper::showBack(flipPaper);
    paper::showBack(cutPapers[k], false);
    flipPaper->setVisible(true);
    // Leaves kToTurn so that another tap cannot start this stage twice, and sets the opacity that
    // touchBegan wants for the turning swipe.
    cutPapers[k]->setOpacity(kDone);
    cutPapers[k]->setTexture("View1_PaperStep5.png");
    gluePictures[1]->setVisible(false);
    stepReward(cutPapers[k]->getPosition());
    Sprite* piece = cutPapers[k];
    // The piece accepts the swipe only after half a second, and the pointer is captured because
    // the tag is set later.
    piece->runAction(
        Sequence::create(DelayTime::create(0.5f), CallFunc::create([piece] { piece->setTag(kTurnable); })));
    hintHelper->showHandHint({544, 357}, {662, 359}, HintHelper::DOWN, kForever, kHintDelay);
}

void View1::turnOver() {
    // The swipe is measured from where the second sheet's flap was pressed.
    if (!paper::swipedPast({flapStartX, touchPoint.y}, touchPoint, paper::Swipe::Left, kFoldSwipe)) return;
    int k = sheetIndex;
    // Replaces kTurnable, so a later press on the piece cannot start the turn again.
    cutPapers[k]->setTag(kTurnedTag);
    paper::foldOverThen(flipPaper, hintHelper, kDone, kTurnOver,
                        {DelayTime::create(0.1f), Hide::create(), CallFunc::create([this] {
                             // The fade starts about 2.1 s after the swipe and lasts 1.8 s. The
                             // old piece is hidden at 2.5 s, while the finished one is coming up
                             // over its place.
                             finalPaper->runAction(FadeTo::create(1.8f, kReady));
                             secondCanvasPhase = true;
                         })});
    cutPapers[k]->runAction(Sequence::create(DelayTime::create(2.5f), Hide::create()));
    flipDragging = false;
    // The fade is over by about 3.9 s, so at 5 s the snapshot holds the finished piece at full
    // strength. The glue follows at 5.2 s, once the canvas is filled.
    scheduleOnce([this](float) { Visite2(); }, 5.0f, "Visite2");
    panelTools[kGlue]->runAction(
        Sequence::create(DelayTime::create(5.2f), FadeTo::create(0, kReady),
                         CallFunc::create([this] { attentionPulse(panelTools[kGlue]); })));
}

// ---- stage 6: the stick ----

void View1::pressStickPart() {
    hintHelper->hideHint();
    TapSound();
    // Takes the part out of the kDone state that touchBegan tests for, so this step runs once.
    stickParts[1]->setOpacity(kToTurn);
    stickParts[2]->setOpacity(kReady);
    finalPaper->setTexture("View1_FinalPaper.png");
    finalPaper->setLocalZOrder(1);
    offerTool(kGlue);
    // From now on the glue tool works on the stick instead of the canvas, and its hint points
    // there too.
    stickGluePhase = true;
    useTools[kStick]->setTexture("View1_UseTool4_2.png");
}

void View1::placeStick() {
    Sprite* stick = useTools[kStick];
    panelTools[kStick]->setVisible(false);
    stick->setVisible(true);
    stick->setPosition(touchPoint + kHeldOffset);
    // Taken after the move and copied into the lambda, so each part is tested against the same
    // place of the stick.
    Rect held = stick->getBoundingBox();
    auto reaches = [held](Sprite* part) {
        return part->getOpacity() == kReady && held.intersectsRect(part->getBoundingBox());
    };
    // The parts become ready one after another, so at most one of these branches can match at a
    // time.
    if (reaches(stickParts[1])) {
        Sprite* part = stickParts[1];
        part->setTag(kTurnable);
        hintHelper->hideHint();
        part->setOpacity(kDone);
        // The glue place is ready now, but the glue tool is offered only after the player taps
        // this part.
        stickGlue->setOpacity(kReady);
        part->setVisible(true);
        stick->stopAllActions();
        stepReward(part->getPosition());
        putToolBack(kStick);
        currentTool = 0;
        hintHelper->showHandTapHint(part->getPosition() + Vec2(0, 100), HintHelper::DOWN, kForever, 0);
    } else if (reaches(stickParts[2])) {
        hintHelper->hideHint();
        stickParts[2]->setOpacity(kDone);
        stickParts[2]->setVisible(true);
        stick->setVisible(false);
        stepReward(stickParts[2]->getPosition());
        // The tool is not dimmed here, unlike after parts 1 and 3, so its icon is still ready and
        // can be picked straight away for the third part.
        panelTools[kStick]->setVisible(true);
        currentTool = 0;
        stickParts[3]->setOpacity(kReady);
        stick->setTexture("View1_UseTool4_3.png");
    } else if (reaches(stickParts[3])) {
        finishCraft();
    }
}

void View1::finishCraft() {
    hintHelper->hideHint();
    stickParts[3]->setOpacity(kDone);
    stickParts[3]->setVisible(true);
    stepReward(stickParts[3]->getPosition());
    putToolBack(kStick);
    currentTool = 0;
    for (int i = 1; i <= 2; ++i) {
        gluePictures[i]->setVisible(false);
        gluePictures[i]->setPosition(kGlueParked);
    }
    // The parts are separate nodes, so they all get the same delay and shift of 70 points to the
    // left, to move as one.
    for (Sprite* n : {finalPaper, stickParts[1], stickParts[2], stickParts[3], stickGlue})
        n->runAction(Sequence::create(DelayTime::create(0.5f), MoveBy::create(0.7f, {-70, 0})));

    // The photo after 1 s and the popup 1 s later, in one sequence.
    runAction(Sequence::create(DelayTime::create(2.0f), CallFunc::create([this] { addRibbons(); })));
    // The popup is created now and opened 2 s later. The second pointer lets the destructor tell
    // whether the global still holds this view's popup.
    L1_CompObj = createPopup();
    completePopup = L1_CompObj;
    runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] { takePhoto(); }),
                               DelayTime::create(1.0f), CallFunc::create([this] { openPopup(L1_CompObj); })));
}

void View1::takePhoto() {
    paper::parkDots(glueSpots, kOutOfSight);
    PhotoClick({cutProbe});
}

// ---- hints ----

void View1::ShowHint(int step) {
    int k = sheetIndex;
    switch (step) {
    case kCutHint:
        hintHelper->hideHint();
        // A hint runs from one dot to the next, so index 4 is the last with a follower: it points
        // from dot 4 to dot 5. Past it no hand is shown.
        if (cutHintIndex <= 4)
            hintHelper->showHandHint(cutDots[cutHintIndex]->getPosition(),
                                     cutDots[cutHintIndex + 1]->getPosition(), HintHelper::DOWN_RIGHT,
                                     kForever, 0.5f);
        break;
    case kGlueHint:
        if (stickGluePhase)
            hintHelper->showHandTapHint(stickGlue->getPosition(), HintHelper::DOWN, kForever, kHintDelay);
        else
            hintHelper->showHandHint({623, 443}, {675, 136}, HintHelper::DOWN, kForever, kHintDelay);
        break;
    case kStickHint:
        // Points at the first part that is ready and stops. When none is, the current hint is left
        // alone.
        for (int i = 1; i <= 3; ++i) {
            if (stickParts[i]->getOpacity() != kReady) continue;
            hintHelper->hideHint();
            hintHelper->showHandTapHint(stickParts[i]->getPosition(), HintHelper::DOWN, kForever, kHintDelay);
            break;
        }
        break;
    case kTopPaperHint:
        // Before the piece is stuck on, the hand shows a drag from where the top piece is at this
        // moment, so callers wait until it has reached its resting place.
        if (topPaperPlaced)
            hintHelper->showHandTapHint(cutPapers[k]->getPosition(), HintHelper::DOWN, kForever, kHintDelay);
        else
            hintHelper->showHandHint(topPaper->getPosition(), cutPapers[k]->getPosition(), HintHelper::DOWN,
                                     kForever, kHintDelay);
        break;
    default:
        break;
    }
}
