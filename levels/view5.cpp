/*
 * Runs a paper-folding level as a chain of touch gestures on sprites whose opacity and tag double
 * as the level's state. A press is matched against those values in pressStep(), which either acts
 * at once or arms a flag; touchMoved() then drives the armed stage, and touchEnded() sends back
 * whatever missed its target. When a stage succeeds it writes the opacity or tag the next stage
 * looks for, often through a delayed action, so timing is part of the order of play. frameIndex
 * picks the frame being folded, cut and opened, and it stays at 3 while the glue and the last two
 * frames are handled.
 */
#include "levels/view5.h"

#include "levels/paper_gestures.h"
#include "services/feedback.h"

#include <cstdio>

using namespace engine;
using paper::NodeDef;
using paper::Swipe;

namespace {
// ---- panel (the boxes' points are in the panel's own space) ----
constexpr Vec2 kPanelPosition{123, 259};
constexpr Vec2 kBoxPositions[4] = {{}, {69, 321}, {69, 205}, {69, 86}};
constexpr const char* kIconPictures[4] = {"", "View5_PTool1.png", "View5_PTool2.png", "View5_PTool3.png"};
// Icon 1 shows the sheet of the frame that comes next.
constexpr const char* kPaperIcons[4] = {"", "View5_PTool1.png", "View5_PTool1_2.png", "View5_PTool1_3.png"};
constexpr const char* kToolPictures[4] = {"", "View5_PTool1.png", "View4_UseTool2.png", "View1_UseTool3.png"};
constexpr Vec2 kToolRestPoints[4] = {{}, {1022, 309}, {1002, 309}, {1002, 309}};
// The scissors, for example, start at 1002 + 800 = 1802 and fly left to 1002 when their box is
// tapped.
constexpr Vec2 kToolWaiting{800, 0}; // tools wait this far right of their rest point
constexpr int kToolZ = 10;
constexpr int kPaper = 1, kScissors = 2, kGlue = 3;
constexpr float kScissorsTurn = -10;
constexpr float kFlyDelay = 0.2f, kFlyTime = 0.7f;

// ---- level nodes ----
constexpr Vec2 kFramePlace{641, 281};
constexpr Vec2 kFrameWaiting{941, 281}; // frames 2 and 3 wait here to be laid on the glue
constexpr Vec2 kCentre{0.5f, 0.5f};
const NodeDef kFrameNodes[] = {
    {"View5_PaperFrame1_1.png", "frames", 1, kFramePlace, 1, kCentre, false},
    {"View5_PaperFrame2_1.png", "frames", 2, kFramePlace, 1, kCentre, false},
    {"View5_PaperFrame3_1.png", "frames", 3, kFramePlace, 1, kCentre, false},
};
// Below the background (z -1 under its 0): never seen.
const NodeDef kFrameBackNodes[] = {
    {"View5_PaperFramFlip.png", "frameBacks", 1, {636, 281}, -1, kCentre, false},
    {"View5_PaperFramFlip.png", "frameBacks", 2, kFramePlace, -1, kCentre, false},
    {"View5_PaperFramFlip.png", "frameBacks", 3, kFramePlace, -1, kCentre, false},
};
const NodeDef kFoldLineNodes[] = {
    {"View5_Line1.png", "foldLines", 1, {638, 280}, 3, kCentre, false},
    {"View5_Line2.png", "foldLines", 2, {511, 410}, 3, kCentre, false},
    {"View5_Line3.png", "foldLines", 3, {637, 281}, 3, kCentre, false},
};
const NodeDef kProbeNode{"View1_Dot.png", "cutProbe", -1, {609, 266}, -1, kCentre, false};
constexpr float kProbeScale = 2.0f;
// The opacity of 0 is a state as well as a look: spreadGlue() works only while it is 0, and
// layFrame() lays a frame only once it has reached 255.
const NodeDef kGlueNode{"View5_PaperGlue.png", "paperGlue", -1, {640, 282}, 3, kCentre, true, 0};
constexpr int kDotZ = 5;
constexpr int kLaidZ = 5;     // a frame laid on the glue, and the glue on it
constexpr int kCarriedZ = 20; // a frame in the hand, above the home button
constexpr int kWaitingZ = 1;  // a frame put back, below the home button again
constexpr Vec2 kCutDots[11] = {{},         {599, 234}, {624, 248}, {643, 262}, {661, 271}, {677, 282},
                               {695, 290}, {716, 299}, {735, 310}, {752, 318}, {775, 325}};
// Where the scissors jump for snip j.
constexpr Vec2 kSnipPoints[11] = {{},         {618, 192}, {641, 239}, {656, 248}, {681, 261}, {694, 267},
                                  {714, 280}, {743, 278}, {768, 284}, {796, 277}, {810, 293}};

// ---- gestures ----
constexpr float kFoldSwipe = 8;   // points past which a swipe folds
constexpr float kTagDelay = 1.0f; // a fold's tag (the next fold's key) comes this late
constexpr float kBlinkGap = 0.2f, kBlinkTime = 2.0f;
constexpr unsigned kBlinks = 2;
// The hop is relative to the snip point, so snip 1 carries the scissors from {618, 192} to {538,
// 292}.
constexpr Vec2 kSnipHop{-80, 100};
constexpr float kSnipHopTime = 1.0f;
constexpr float kCutPictureDelay = 1.0f;
// Input returns at 2.0 s, but the scissors land at 1.5 + 0.6 = 2.1 s. The inFlight() test in
// pressStep() refuses a press on them during the last 0.1 s.
constexpr float kSnipPause = 2.0f; // all input off after a snip
constexpr float kScissorsBackDelay = 1.5f, kScissorsBackTime = 0.6f;
constexpr Vec2 kOutOfView{1200, 0};
// Ten pictures for ten dots: the snip at dot j shows picture 9 + j, so dot 1 shows 10 and dot 10
// shows 19.
constexpr int kFirstCutPicture = 10, kLastCutPicture = 19;
constexpr float kBlankTime = 0.2f; // between the tap and the half-open picture
constexpr float kSlideDelay = 1.0f, kSlideTime = 0.6f;
constexpr float kReturnDelay = 1.5f, kReturnTime = 0.7f;
// Both offsets are from the finger. The probe therefore sits 130 points left of and 110 above the
// glue sprite's own position, and it is the probe that must reach the glue patch.
constexpr Vec2 kGlueOffset{-20, -50}, kGlueProbeOffset{-150, 60};
constexpr Vec2 kGlueAt{732, 210}, kGlueRocked{755, 191};
constexpr float kRockTime = 0.6f;
// Two rocks of 2 x 0.6 s take 2.4 s, which ends before the glue starts to leave at 3.0 s. Longer
// rocking would overlap that move, as both run on the same sprite.
constexpr unsigned kRocks = 2;
constexpr float kGlueAwayDelay = 3.0f, kGlueAwayTime = 0.7f;
constexpr Vec2 kGlueAway{1500, 0};
constexpr float kFrameComesDelay = 4.0f, kFrameComesTime = 0.7f;
// The patch is fully opaque at 1.3 s, well before the next frame arrives at 4.0 + 0.7 = 4.7 s.
// Keep that order, because a frame cannot be laid on a patch that is still fading in.
constexpr float kGlueShowDelay = 0.3f, kGlueShowTime = 1.0f;
constexpr float kDropTest = 70; // the square from the centre of a carried frame's box

// State opacities and tags of this level.
constexpr int kLive = 255;  // a live box, tool, dot; a sheet before its first fold
constexpr int kSpent = 254; // a touched box; a passed dot; a used glue; fold 1 done
// A frame's opacity steps down from 255 to 249, one value per stage, so an exact comparison tells
// the stages apart while the picture still looks solid. A fade or tint that changed a frame's
// opacity would lose its place in the level.
constexpr int kFolded2 = 254, kFolded3 = 253, kFolded4 = 252; // the frame after folds 2, 3, 4
constexpr int kHalfOpen = 251, kOpen = 250, kLaid = 249;
constexpr int kTagFold1 = 1, kTagFold2 = 2, kTagFold3 = 3;
constexpr int kTagGlued = 5; // frame 2 once the first glue brought it

constexpr float kHintDelay = 0.2f;
constexpr int kForever = -1;
constexpr int kHintZ = 50;
const Vec2 kOpenTap{638, 274};

// A waiting DelayTime counts as a running action too, so a node is in flight from the moment its
// move is queued, not just while it is seen to move.
bool inFlight(Node* node) {
    return node->getNumberOfRunningActions() > 0;
}

// One round is 0.2 s of rest and 2.0 s with two blinks. It has no end of its own, so each line
// started here needs a stopLine().
void blinkForever(Node* line) {
    line->setVisible(true);
    line->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(kBlinkGap), Blink::create(kBlinkTime, kBlinks))));
}

// The blink has to stop before the line is hidden, since a running blink sets visibility itself
// and would bring the line back.
void stopLine(Node* line) {
    line->stopAllActions();
    line->setVisible(false);
}

// Runs `then` on node after `seconds`.
void after(Node* node, float seconds, std::function<void()> then) {
    // The wait is an action of the node: stopAllActions() on that node cancels it, and inFlight()
    // is true until it has run.
    node->runAction(Sequence::create(DelayTime::create(seconds), CallFunc::create(std::move(then))));
}
} // namespace

Scene* View5::createScene() {
    return sceneOf<View5>();
}

View5* View5::create() {
    return createLayer<View5>();
}

bool View5::init() {
    frameIndex = 1;
    cutPicture = kFirstCutPicture;
    logCounter = 1;
    // The panel and the hint helper are used from here on, so nothing is built when the set-up
    // fails.
    if (!openSetUp(kHintZ, "View3_Panel.png")) return false;
    setName("View5");
    toolPanel->setPosition(kPanelPosition);
    buildTools();
    buildNodes();
    closeSetUp();
    // A new level always starts with input on, even if a level before it paused it.
    EnableTouch();
    return true;
}

void View5::buildTools() {
    paper::addPanelBoxes(
        toolPanel, {.positions = kBoxPositions, .icons = kIconPictures, .waitingOpacity = kSpent, .z = 1},
        toolBoxes, toolIcons);
    for (int n = 1; n <= kToolCount; ++n)
        toolSprites[n] = paper::addSprite(this, {kToolPictures[n], "toolSprites", n,
                                                 kToolRestPoints[n] + kToolWaiting, kToolZ, kCentre, false});
    // All boxes start spent. The paper's is the one live at the start; foldFour() wakes the
    // scissors' box, and openSecond() and layFrame() wake the glue's.
    makeLive(kPaper);
    toolSprites[kScissors]->setFlippedX(true);
    toolSprites[kScissors]->setRotation(kScissorsTurn);
}

void View5::buildNodes() {
    paper::addSprites(this, kFrameNodes, frames);
    paper::addSprites(this, kFrameBackNodes, frameBacks);
    paper::addSprites(this, kFoldLineNodes, foldLines);
    cutProbe = paper::addSprite(this, kProbeNode);
    // The bounding box includes the scale, so the probe's reach is doubled in both directions.
    cutProbe->setScale(kProbeScale);
    for (int j = 1; j <= kDotCount; ++j)
        cutDots[j] = paper::addSprite(
            this, {"View1_Dot.png", "cutDots", j, kCutDots[j], kDotZ, kCentre, false, kSpent});
    // Exactly one dot is live at a time during the cut, which forces the snips to go from dot 1 to
    // dot 10 in order.
    cutDots[1]->setOpacity(kLive);
    paperGlue = paper::addSprite(this, kGlueNode);
}

// Boxes are woken more than once: the paper's for each new sheet, the scissors' after each fourth
// fold, the glue's once for each of its two uses.
void View5::makeLive(int n) {
    paper::makeBoxLive(toolBoxes[n], toolIcons[n], kLive);
}

// Stage 1 is the flat sheet, 2 to 4 and 7 to 9 belong to the folds, 10 to 19 to the snips, 21 and
// 22 to the opening. The longest name, such as View5_PaperFrame3_22.png, has 24 characters and
// fits the buffer of 40.
void View5::setFramePicture(int k, int stage) {
    char picture[40];
    std::snprintf(picture, sizeof picture, "View5_PaperFrame%d_%d.png", k, stage);
    frames[k]->setTexture(picture);
}

// The timer belongs to this layer, so leaving the level during the pause drops it and input stays
// off until something else turns it on, as init() does.
void View5::pauseInput(float seconds) {
    DisableTouch();
    scheduleOnce([this](float) { EnableTouch(); }, seconds, "EnableTouch");
}

void View5::SisorAnim() {
    runScissors(toolSprites[kScissors], {"View1_UseTool2.png", "View1_UseTool2_1.png", "View1_UseTool2.png"},
                0.1f, 3);
    playEffect("Scissors.mp3");
}

// ---- touches ----

bool View5::touchBegan(Touch* touch) {
    // The boxes are children of the panel and are tested in its space, whereas the frames and
    // tools are tested with touchPoint in the layer's space.
    touchPointInPanel =
        toolPanel->convertToNodeSpace(Director::getInstance()->convertToGL(touch->getLocationInView()));
    for (int n = 1; n <= kToolCount; ++n)
        if (paper::boxTouched(toolBoxes[n], touchPointInPanel, kLive)) pickTool(n);
    pressStep();
    return true;
}

void View5::pickTool(int n) {
    // The box is spent at once, so a second tap on it does nothing until makeLive() wakes it
    // again.
    paper::takeBox(toolBoxes[n], toolIcons[n], kSpent);
    hintHelper->hideHint();
    TapSound();
    int k = frameIndex;
    switch (n) {
    case kPaper:
        frames[k]->setVisible(true);
        frameBacks[k]->setVisible(true);
        ShowHint(1);
        blinkForever(foldLines[1]);
        break;
    case kScissors:
        paper::flyIn(toolSprites[kScissors], kToolRestPoints[kScissors], kFlyDelay, kFlyTime,
                     [this] { ShowHint(5); });
        break;
    case kGlue:
        // spreadGlue() leaves the glue spent after its first use; without this the second glue
        // could not be picked up.
        toolSprites[kGlue]->setOpacity(kLive);
        paper::flyIn(toolSprites[kGlue], kToolRestPoints[kGlue], kFlyDelay, kFlyTime,
                     [this] { ShowHint(8); });
        break;
    default:
        break;
    }
}

// The first step the press matches arms or acts. Tools and frames still moving take no press:
// a frame laid in flight would be carried on by its move and never laid.
bool View5::pressStep() {
    int k = frameIndex;
    Sprite* frame = frames[k];
    // The back becomes visible when the sheet is taken from the panel. After openSecond() moves
    // frameIndex on, this is false again until the next sheet is taken.
    bool sheetOut = frameBacks[k]->isVisible();
    // For the folds, opacity tells which one was done and the tag tells that its 1 s wait is over.
    // After foldTwo() the frame is at 254 at once but gets tag 2 a second later, so a press in
    // between arms nothing.
    if (hits(frameBacks[k], touchPoint, kLive)) {
        TapSound();
        fold1Dragging = true;
        dragStartX = touchPoint.x;
    } else if (sheetOut && hits(frame, touchPoint, kLive) && frame->getTag() == kTagFold1) {
        TapSound();
        fold2Dragging = true;
        dragStartY = touchPoint.y;
    } else if (sheetOut && hits(frame, touchPoint, kFolded2) && frame->getTag() == kTagFold2) {
        TapSound();
        fold3Dragging = true;
        dragStartX = touchPoint.x;
    } else if (sheetOut && hits(frame, touchPoint, kFolded3) && frame->getTag() == kTagFold3) {
        TapSound();
        fold4Dragging = true;
        dragStartY = touchPoint.y;
    } else if (sheetOut && readyToOpen && hits(frame, touchPoint, kFolded4)) {
        // The frame keeps opacity 252 through all ten snips, so readyToOpen is what separates a
        // fully cut frame from one that has just been folded.
        openFirst();
    } else if (sheetOut && hits(frame, touchPoint, kHalfOpen)) {
        openSecond();
    } else if (hits(toolSprites[kScissors], touchPoint, kLive) && !inFlight(toolSprites[kScissors])) {
        hintHelper->hideHint();
        TapSound();
        cutting = true;
    } else if (hits(toolSprites[kGlue], touchPoint, kLive) && !inFlight(toolSprites[kGlue])) {
        hintHelper->hideHint();
        TapSound();
        glueDragging = true;
    } else if (frameBacks[2]->isVisible() && glueApplied && hits(frames[2], touchPoint, kOpen) &&
               !inFlight(frames[2])) {
        hintHelper->hideHint();
        TapSound();
        frame2Dragging = true;
    } else if (frameBacks[3]->isVisible() && frames[2]->getTag() == kTagGlued &&
               hits(frames[3], touchPoint, kOpen) && !inFlight(frames[3])) {
        // Frame 3 waits for the first glue, which gives frame 2 its glued tag. Once laid, a frame
        // is at 249 and no longer matches these tests.
        hintHelper->hideHint();
        TapSound();
        frame3Dragging = true;
    } else {
        return false;
    }
    return true;
}

void View5::touchMoved(Touch*) {
    // Each fold press stores just the coordinate its swipe runs along, so the other one may be
    // left from an earlier press. A left swipe pressed at x 700 has folded by x 690, whatever y
    // holds.
    Vec2 start{dragStartX, dragStartY};
    if (fold1Dragging) {
        if (paper::swipedPast(start, touchPoint, Swipe::Left, kFoldSwipe)) foldOne();
    } else if (fold2Dragging) {
        if (paper::swipedPast(start, touchPoint, Swipe::Up, kFoldSwipe)) foldTwo();
    }
    if (fold3Dragging) {
        if (paper::swipedPast(start, touchPoint, Swipe::Left, kFoldSwipe)) foldThree();
    } else if (fold4Dragging) {
        if (paper::swipedPast(start, touchPoint, Swipe::Down, kFoldSwipe)) foldFour();
    } else if (cutting) {
        cutAlongDots();
    } else if (glueDragging) {
        spreadGlue();
    } else if (frame2Dragging) {
        layFrame(2);
    } else if (frame3Dragging) {
        layFrame(3);
    }
}

void View5::touchEnded(Touch*) {
    releaseHeld();
    // Fold presses are not cleared here: a fold stays armed until its swipe.
    logTouchEnd("Glue1Dummy");
}

// A tool or frame let go away from its target goes back and shows its hint again.
void View5::releaseHeld() {
    // A stage that succeeds clears its own flag, so a flag still set here means the target was not
    // reached. The position is restored before ShowHint(), because the hint starts from where the
    // sprite stands.
    if (cutting) {
        toolSprites[kScissors]->setPosition(kToolRestPoints[kScissors]);
        cutting = false;
        ShowHint(5);
    } else if (glueDragging) {
        // The scissors' rest point, which is the glue's own.
        toolSprites[kGlue]->setPosition(kToolRestPoints[kScissors]);
        glueDragging = false;
        ShowHint(8);
    } else if (frame2Dragging || frame3Dragging) {
        int i = frame2Dragging ? 2 : 3;
        frames[i]->setPosition(kFrameWaiting);
        frames[i]->setLocalZOrder(kWaitingZ);
        frame2Dragging = frame3Dragging = false;
        ShowHint(i == 2 ? 9 : 10);
    }
}

// ---- folds ----

void View5::foldOne() {
    int k = frameIndex;
    playEffect(paper::kFoldSound);
    hintHelper->hideHint();
    // The mark goes on the back, not on the frame: the frame stays at 255, which together with tag
    // 1 is what the second fold looks for.
    frameBacks[k]->setOpacity(kSpent);
    setFramePicture(k, 2);
    fold1Dragging = false;
    stopLine(foldLines[1]);
    blinkForever(foldLines[2]);
    ShowHint(2);
    stepReward(frameBacks[k]->getPosition());
    Sprite* frame = frames[k];
    after(frame, kTagDelay, [frame] { frame->setTag(kTagFold1); });
}

void View5::foldTwo() {
    int k = frameIndex;
    playEffect(paper::kFoldSound);
    hintHelper->hideHint();
    // Leaving 255 closes the second fold's test at once, so the same fold cannot be armed again
    // while the tag is still on its way.
    frames[k]->setOpacity(kFolded2);
    setFramePicture(k, 3);
    fold2Dragging = false;
    stopLine(foldLines[2]);
    blinkForever(foldLines[3]);
    ShowHint(3);
    stepReward(frameBacks[k]->getPosition());
    Sprite* frame = frames[k];
    after(frame, kTagDelay, [frame] { frame->setTag(kTagFold2); });
}

void View5::foldThree() {
    int k = frameIndex;
    playEffect(paper::kFoldSound);
    hintHelper->hideHint();
    frames[k]->setOpacity(kFolded3);
    setFramePicture(k, 4);
    fold3Dragging = false;
    stopLine(foldLines[3]);
    stepReward(frameBacks[k]->getPosition());
    // Picture 4 is held for a second before picture 7 replaces it. The hint and the tag come with
    // picture 7, so the fourth fold cannot begin on the earlier picture.
    after(frames[k], kTagDelay, [this, k] {
        setFramePicture(k, 7);
        ShowHint(4);
        frames[k]->setTag(kTagFold3);
    });
}

void View5::foldFour() {
    int k = frameIndex;
    playEffect(paper::kFoldSound);
    hintHelper->hideHint();
    frames[k]->setOpacity(kFolded4);
    setFramePicture(k, 8);
    fold4Dragging = false;
    // Picture 9 is in place before any cut picture: the scissors need 0.9 s to fly in, and a
    // snip's picture comes 1.0 s after the snip.
    after(frames[k], kTagDelay, [this, k] { setFramePicture(k, 9); });
    makeLive(kScissors);
    stepReward(frameBacks[k]->getPosition());
}

// ---- the cut: ten snips, one live dot at a time ----

void View5::cutAlongDots() {
    toolSprites[kScissors]->setPosition(touchPoint);
    cutProbe->setPosition(touchPoint);
    // A result of 0 means no live dot was met, which works because the dots are numbered from 1.
    if (int j = paper::liveDotMet(cutDots, cutProbe->getBoundingBox(), kLive)) snip(j);
}

// Timeline of a snip: jump and hop from 0 to 1.0 s, new picture at 1.0 s, input back at 2.0 s,
// scissors home and next dot live at 2.1 s.
void View5::snip(int j) {
    int k = frameIndex;
    Sprite* scissors = toolSprites[kScissors];
    bool lastSnip = cutPicture == kLastCutPicture;
    cutDots[j]->setOpacity(kSpent);
    scissors->setPosition(kSnipPoints[j]);
    scissors->runAction(MoveBy::create(kSnipHopTime, kSnipHop));
    hintHelper->hideHint();
    pauseInput(kSnipPause);
    // The number is copied because cutPicture belongs to the next snip; the delayed change then
    // shows this snip's picture whatever happens to the counter.
    int picture = cutPicture;
    after(frames[k], kCutPictureDelay, [this, k, picture] { setFramePicture(k, picture); });
    // This ends the drag, so lifting the finger does not pull the scissors home in mid-hop, and
    // the next snip needs a new press on them.
    cutting = false;
    SisorAnim();
    if (!lastSnip) {
        // The next dot comes alive once the scissors are back.
        scissors->runAction(Sequence::create(DelayTime::create(kScissorsBackDelay),
                                             MoveTo::create(kScissorsBackTime, kToolRestPoints[kScissors]),
                                             CallFunc::create([this, j] {
                                                 // The counter and the dot advance together: after
                                                 // dot 1 the picture number is 11 and dot 2 is live.
                                                 ++cutPicture;
                                                 cutDots[j + 1]->setOpacity(kLive);
                                                 ShowHint(5);
                                             })));
        return;
    }
    // The tenth snip: one sequence, so nothing counts on past the last picture or lights an
    // eleventh dot; the scissors leave and the frame can be opened.
    scissors->runAction(
        Sequence::create(DelayTime::create(kScissorsBackDelay),
                         MoveTo::create(kScissorsBackTime, kToolRestPoints[kScissors] + kOutOfView),
                         CallFunc::create([this, k] {
                             readyToOpen = true;
                             // The cut is reset here for the next frame, which starts again with
                             // picture 10 and dot 1. The scissors wait out of view until their box
                             // is tapped again.
                             cutPicture = kFirstCutPicture;
                             cutDots[1]->setOpacity(kLive);
                             ShowHint(6);
                             stepReward(frameBacks[k]->getPosition());
                         })));
}

// ---- opening ----

void View5::openFirst() {
    int k = frameIndex;
    hintHelper->hideHint();
    TapSound();
    ShowHint(7);
    // Opacity 0 matches no stage, so a quick second tap is ignored until the half-open value is
    // set 0.2 s later.
    frames[k]->setOpacity(0);
    frames[k]->runAction(Sequence::create(DelayTime::create(kBlankTime), FadeTo::create(0, kHalfOpen)));
    setFramePicture(k, 21);
    stepReward(frameBacks[k]->getPosition());
}

void View5::openSecond() {
    int k = frameIndex;
    hintHelper->hideHint();
    TapSound();
    frames[k]->setOpacity(kOpen);
    setFramePicture(k, 22);
    frames[k]->runAction(
        Sequence::create(DelayTime::create(kSlideDelay), MoveBy::create(kSlideTime, kOutOfView)));
    // It must be cleared before the next frame is folded, or that frame would open right after its
    // fourth fold without being cut.
    readyToOpen = false;
    stepReward(frameBacks[k]->getPosition());
    // Frames 1 and 2 lead to the next sheet. After frame 3 the index stays, and the glue part
    // begins.
    if (frameIndex < kFrameCount) {
        ++frameIndex;
        makeLive(kPaper);
        toolIcons[kPaper]->setTexture(kPaperIcons[frameIndex]);
        return;
    }
    makeLive(kGlue);
    // Frame 3 has slid off by 1.0 + 0.6 = 1.6 s, and frame 1 is back in its place at 1.5 + 0.7 =
    // 2.2 s.
    frames[1]->runAction(
        Sequence::create(DelayTime::create(kReturnDelay), MoveTo::create(kReturnTime, kFramePlace)));
}

// ---- glue and laying the frames on it ----

void View5::spreadGlue() {
    Sprite* glue = toolSprites[kGlue];
    glue->setPosition(touchPoint + kGlueOffset);
    cutProbe->setPosition(touchPoint + kGlueProbeOffset);
    // Called on every move of the finger, so it must do nothing while the patch already shows or
    // the probe has not reached it.
    if (paperGlue->getOpacity() != 0 ||
        !cutProbe->getBoundingBox().intersectsRect(paperGlue->getBoundingBox()))
        return;
    // Spent means the glue cannot be grabbed while it rocks and leaves; pickTool() makes it live
    // for its second use.
    glue->setOpacity(kSpent);
    glue->setPosition(kGlueAt);
    glue->runAction(Repeat::create(
        Sequence::create(MoveTo::create(kRockTime, kGlueRocked), MoveTo::create(kRockTime, kGlueAt)),
        kRocks));
    glueDragging = false;
    glue->runAction(
        Sequence::create(DelayTime::create(kGlueAwayDelay), MoveTo::create(kGlueAwayTime, kGlueAway)));
    glueApplied = true;
    int next = 3, hint = 10;
    // Frame 2 still has tag 3 from its folding at the first glue, so frame 2 is sent. The tag then
    // becomes 5, which makes the second glue send frame 3 and also lets frame 3 be picked up.
    if (frames[2]->getTag() == kTagFold3) {
        frames[2]->setTag(kTagGlued);
        next = 2;
        hint = 9;
    }
    frames[next]->runAction(Sequence::create(DelayTime::create(kFrameComesDelay),
                                             MoveTo::create(kFrameComesTime, kFrameWaiting),
                                             CallFunc::create([this, hint] { ShowHint(hint); })));
    paperGlue->runAction(
        Sequence::create(DelayTime::create(kGlueShowDelay), FadeTo::create(kGlueShowTime, kLive)));
    stepReward(frameBacks[frameIndex]->getPosition());
}

void View5::layFrame(int i) {
    Sprite* frame = frames[i];
    paper::carryPiece(frame, touchPoint, {}, kCarriedZ);
    // The frame just follows the finger until the patch is fully opaque and the 70-point square at
    // the frame's centre meets it.
    if (paperGlue->getOpacity() != kLive || !paper::centreSquareMeets(frame, kDropTest, paperGlue)) return;
    frame->setOpacity(kLaid);
    // Hiding the patch also reopens spreadGlue(), which asks for opacity 0 before it accepts the
    // next glue.
    paperGlue->setOpacity(0);
    // The glue is raised after the frame, so the next glue shows on top of it.
    frame->setLocalZOrder(kLaidZ);
    paperGlue->setLocalZOrder(kLaidZ);
    frame->setPosition(kFramePlace);
    frame2Dragging = frame3Dragging = false;
    stepReward(frame->getPosition());
    // Frame 2 brings the glue box back for a second round; frame 3 ends the level.
    if (i == 2) {
        makeLive(kGlue);
        return;
    }
    finishLevel();
}

void View5::takePhoto() {
    PhotoClick({cutProbe, frameBacks[1], frameBacks[2], frameBacks[3]});
}

// ---- hints ----

void View5::ShowHint(int n) {
    HintHelper* hint = hintHelper;
    if (!hint) return;
    // The hand repeats without end, so a stage that moves on has to hide it or show another hint.
    auto slide = [hint](Vec2 from, Vec2 to) {
        hint->showHandHint(from, to, HintHelper::DOWN, kForever, kHintDelay);
    };
    switch (n) {
    case 1:
        slide({868, 63}, {679, 265});
        break;
    case 2:
        slide({417, 153}, {528, 367});
        break;
    case 3:
        slide({823, 367}, {650, 360});
        break;
    case 4:
        slide({483, 429}, {504, 178});
        break;
    case 5:
        // The hint follows the live dot, so it points to dot 4 after the third snip, and nothing
        // is shown when no dot is live.
        if (int j = paper::firstLiveDot(cutDots, kLive)) {
            hint->hideHint();
            slide(toolSprites[kScissors]->getPosition(), cutDots[j]->getPosition());
        }
        break;
    case 6:
    case 7:
        hint->showHandTapHint(kOpenTap, HintHelper::DOWN, kForever, kHintDelay);
        break;
    case 8:
        slide(toolSprites[kGlue]->getPosition(), paperGlue->getPosition());
        break;
    case 9:
        // The start point is read when the hint is asked for, so call this once the frame has
        // arrived; earlier the hand would start from where the frame was then.
        slide(frames[2]->getPosition(), paperGlue->getPosition());
        break;
    case 10:
        slide(frames[3]->getPosition(), paperGlue->getPosition());
        break;
    default:
        break;
    }
}
