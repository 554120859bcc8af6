/*
 * Runs a paper-craft level in which three hearts are coloured, folded, cut, glued and opened one
 * after another, then hung on a string that is finished with six beads. The tool button callback
 * starts a stage. A press raises one of the dragging flags, touchMoved sends the drag to the step
 * for that flag, and the step's end enables the next tool or brings in the next piece. heartIndex
 * selects the heart being made, while opacity, tags and the counters record progress. Opacity 255
 * means a piece takes presses, and 254 looks the same but marks it as not ready or used up. The
 * node arrays are 1-based, so index 0 stays empty.
 */
#include "levels/view4.h"

#include "app/globals.h"
#include "levels/paper_gestures.h"
#include "services/feedback.h"

using namespace engine;
using paper::indexed;
using paper::NodeDef;
using paper::numbered;

namespace {
// ---- panels (design points; the list's own points inside the tool panel) ----
constexpr Vec2 kPanelStart{-900, 259};
constexpr Vec2 kPanelRest{123, 259};
constexpr float kPanelDelay = 0.4f, kPanelSlide = 0.7f;
constexpr Vec2 kPanelAway{-900, 254}; // both panels wait here while the other one is out
constexpr Vec2 kPanelBack{123, 254};  // where either panel stands in the colour stages
// The swap to the colour panel overlaps: the tool panel moves from 0.2 s to 0.7 s and the colour
// panel from 0.5 s to 1.0 s after the button.
constexpr float kToolPanelOutDelay = 0.2f, kToolPanelOutTime = 0.5f;
constexpr float kColourPanelInDelay = 0.5f, kColourPanelInTime = 0.5f;
constexpr float kToolPanelBackDelay = 0.7f, kColourPanelOutDelay = 0.5f, kPanelSwapTime = 0.8f;
constexpr Vec2 kBoxPositions[6] = {{}, {67, 510}, {67, 395}, {67, 280}, {67, 165}, {67, 50}};
constexpr const char* kButtonPictures[6] = {"",
                                            "View_4_PTool1.png",
                                            "View_4_PTool2.png",
                                            "View_4_PTool3.png",
                                            "View_4_PTool4.png",
                                            "View_4_PTool5.png"};
constexpr float kListScrollTime = 1.0f;

// ---- tools, 1-based: colour, scissors, glue, string, bead ----
constexpr const char* kInHandPictures[6] = {"",
                                            "View_4_ColorThumb1.png",
                                            "View4_UseTool2.png",
                                            "View1_UseTool3.png",
                                            "View4_UseTool3.png",
                                            "View4_UseTool5.png"};
constexpr Vec2 kToolRestPoints[6] = {{}, {1022, 309}, {1002, 309}, {1002, 309}, {641, 328}, {1022, 209}};
constexpr Vec2 kToolWaiting{800, 0}; // tools wait this far right of their rest point
constexpr Vec2 kToolGone{1200, 0};   // a used tool leaves to its rest point plus this
constexpr int kColour = 1, kScissors = 2, kGlue = 3, kString = 4, kBeadTool = 5;
constexpr int kToolZ = 10, kStringZ = 3;
constexpr float kFlyTime = 0.7f;

// ---- colour panel ----
constexpr Vec2 kColourBoxPositions[4] = {{}, {69, 321}, {69, 205}, {69, 86}};
constexpr float kThumbPulseScale = 0.85f, kDonePulseLow = 0.4f, kDoneScale = 0.5f, kPulseHalfTime = 0.2f;

// ---- the hearts' nodes: one row per kind, built for each heart ----
constexpr NodeDef kHeartRows[] = {
    {.picture = "View4_UsePaperFlip1.png",
     .name = "paperHalf",
     .position = {455, 277},
     .z = 3,
     .visible = false},
    {.picture = "View4_UsePaperFlip1.png",
     .name = "paperFlap",
     .position = {582, 277},
     .z = 3,
     .anchor = {0, 0.5f},
     .visible = false,
     .opacity = 254},
    {.picture = "View4_CutPaper1.png", .name = "cutPaper", .position = {605, 276}, .z = 3, .visible = false},
    {.picture = "View4_CutShape1.png",
     .name = "cutShape",
     .position = {605, 276},
     .z = 3,
     .visible = false,
     .opacity = 254},
    {.picture = "View4_HeartCut1_1.png",
     .name = "heartHalfA",
     .position = {1500, 275},
     .z = 3,
     .visible = false},
    {.picture = "View4_HeartCut1_2.png",
     .name = "heartHalfB",
     .position = {1500, 281},
     .z = 3,
     .visible = false},
    {.picture = "View4_HeartCut1_4.png", .name = "heartFinal", .position = {610, 288}, .z = 3, .opacity = 0},
    {.picture = "View4_HeartCut1_4.png", .name = "heartSlots", .z = 5, .visible = false},
};
// The pictures a colour pick dresses, in the order of the rows above.
constexpr const char* kColourPictures[] = {
    "View4_UsePaperFlip%d.png", "View4_UsePaperFlip%d.png", "View4_CutPaper%d.png",  "View4_CutShape%d.png",
    "View4_HeartCut%d_1.png",   "View4_HeartCut%d_2.png",   "View4_HeartCut%d_4.png"};
constexpr float kCutShapeScale = 0.98f;
// Heart 1 hangs lowest, heart 3 highest.
constexpr Vec2 kHeartSlotPositions[4] = {{}, {642, 116}, {636, 299}, {638, 465}};
// Hearts shrink towards the top of the string. The bead scales follow the same steps in pairs:
// beads 1 and 2 sit around heart 1, 3 and 4 around heart 2, 5 and 6 around heart 3.
constexpr float kHeartSlotScales[4] = {0, 1.0f, 0.9f, 0.8f};
// The cut starts at the lower right, climbs the left side through dots 2 and 3, and ends at the
// upper right with dot 5. kCutRows holds one row per dot in this order, so moving a dot also calls
// for a look at its turn and percentage.
constexpr Vec2 kDotPositions[6] = {{}, {717, 51}, {565, 172}, {488, 353}, {591, 479}, {723, 442}};
constexpr Vec2 kBeadSlotPositions[7] = {{},         {638, 81},  {640, 134}, {634, 270},
                                        {637, 318}, {636, 436}, {637, 480}};
constexpr float kBeadSlotScales[7] = {0, 1.0f, 1.0f, 0.9f, 0.9f, 0.8f, 0.8f};
constexpr Vec2 kCutCentre{605, 276};
constexpr Vec2 kProbeStart{609, 266};
constexpr float kProbeScale = 2.0f;
constexpr int kProbeZ = -1;

// ---- stages ----
constexpr float kFoldThreshold = 5; // points to the left of the press
// The flap's anchor is the middle of its left edge, so half a turn about the vertical axis lays it
// over the left half of the paper, like a page.
constexpr paper::Turn kFlapTurn{.delay = 1.0f, .seconds = 1.0f, .angleX = 0, .angleY = 180};
// The turn is over at 1.0 + 1.0 = 2.0 s, so the folded half starts sliding half a second later and
// stops at 3.0 s. A longer turn needs a longer delay here.
constexpr float kHalfSlideDelay = 2.5f, kHalfSlideTime = 0.5f;
constexpr Vec2 kHalfSlide{150, 0};
// Per dot 2..5: the scissors' turn (kKeepTurn: unchanged) and the cut line's percentage.
constexpr paper::TrailRow kCutRows[6] = {{},
                                         {},
                                         {.turn = paper::kKeepTurn, .percent = 28},
                                         {.turn = 40, .percent = 68},
                                         {.turn = 140, .percent = 82},
                                         {.turn = paper::kKeepTurn, .percent = 100}};
// Dots 2 to 5 count, dot 1 does not, which makes four.
constexpr int kCutDone = 4;
constexpr float kScissorsLeave = 0.5f, kCutShapeLiveDelay = 0.3f;
constexpr Vec2 kCutShapeAway{1500, 0};
constexpr Vec2 kCutPaperAway{0, -900};
constexpr float kCutShapeAwayTime = 0.7f, kCutPaperAwayTime = 1.0f;
constexpr Vec2 kHalfAPlace{566, 275};
constexpr float kHalfADelay = 1.0f, kHalfAMove = 0.7f;
constexpr Vec2 kGlueOffset{0, -60}, kGlueProbeOffset{-100, 60}; // from the finger
constexpr Vec2 kGlueBobStart{725, 262};
constexpr Vec2 kGlueBob{0, -100};
// Three bobs of 2 s take 6 s, while the leave begins at 3.0 s and runs beside them, so the glue
// goes off while still bobbing.
constexpr float kGlueBobHalf = 1.0f, kGlueLeaveDelay = 3.0f, kGlueLeaveTime = 0.5f;
constexpr unsigned kGlueBobs = 3;
constexpr float kHeartGlueDelay = 0.3f, kHeartGlueFade = 1.5f;
constexpr Vec2 kHalfBWait{1026, 281};
// The second half sets off at 4.0 s, after the glue's leaving move has ended at 3.5 s and the glue
// on the heart has finished fading in at 1.8 s.
constexpr float kHalfBDelay = 4.0f, kHalfBMove = 1.0f;
constexpr Vec2 kHalfBOffset{0, 50};
constexpr Vec2 kHalfBPlace{656, 274};
constexpr float kHeartFade = 1.0f, kHeartLeaveDelay = 1.3f, kHeartLeaveTime = 1.0f;
constexpr Vec2 kHeartLeave{1200, 0};
constexpr Vec2 kHeartWait{971, 324};
constexpr float kHeartComeDelay = 1.0f, kHeartComeTime = 0.5f;
constexpr Size kHeartTestSize{50, 50}; // from the centre of the carried heart's box
constexpr int kMarkStep = 15;          // a mark needs 17 moves (0, 15, ... 240, then 255)
// A mark above 250 counts as full and is skipped, so it can't be filled or counted twice.
constexpr int kMarkBelow = 250, kMarkDone = 249;
constexpr Vec2 kGlueAway{1500, 0};
constexpr float kGlueAwayDelay = 0.2f, kGlueAwayTime = 0.5f;
constexpr Vec2 kBeadStart{1500, 284};
constexpr Vec2 kBeadWait{1005, 284};
constexpr float kBeadComeDelay = 1.0f, kBeadComeTime = 0.5f;
constexpr Vec2 kBeadOffset{0, 90};

// State opacities and tags of this level.
constexpr int kLive = 255;
// One step below kLive: the eye can't tell them apart, but a comparison with kLive fails, which is
// how a piece stays on show without taking presses.
constexpr int kSpent = 254;
constexpr int kUntagged = -1; // a dot not yet passed
constexpr int kPassedTag = 1; // a passed dot
constexpr int kStuckTag = 1;  // heartHalfB stuck on its half
constexpr int kOpenedTag = 2; // heartHalfB once the heart is open

// ---- hints ----
constexpr Vec2 kFoldHintFrom{802, 273}, kFoldHintTo{401, 273};
constexpr Vec2 kClearHint{625, 305}, kOpenHint{612, 274};
constexpr Vec2 kHangHintFrom{968, 315};
constexpr int kForever = -1;
constexpr int kHintZ = 50;

// A sequence still waiting in its opening delay counts as running, so a piece that has been sent
// for but has not begun to move is already not idle.
bool idle(Node* node) {
    return node->getNumberOfRunningActions() == 0;
}
// Bounding boxes are in the parent's space, so both nodes must have the same parent. The callers
// pass direct children of the layer.
bool boxesMeet(Node* a, Node* b) {
    return a->getBoundingBox().intersectsRect(b->getBoundingBox());
}
// Repeats without end. Callers stop the node's actions and reset its scale first, otherwise two
// pulses would pull at the same scale.
void pulse(Node* node, float low, float high) {
    node->runAction(RepeatForever::create(
        Sequence::create(ScaleTo::create(kPulseHalfTime, low), ScaleTo::create(kPulseHalfTime, high))));
}
} // namespace

Scene* View4::createScene() {
    return sceneOf<View4>();
}

View4* View4::create() {
    return createLayer<View4>();
}

bool View4::init() {
    // These start at 1 because the arrays they index have nothing at 0.
    heartIndex = 1;
    draggedHeart = 1;
    draggedBead = 1;
    cutHintIndex = 1;
    logCounter = 1;
    if (!openSetUp(kHintZ, "View1_MainPanel.png")) return false;
    setName("View4");
    // This fills toolButtons, so it has to run before the colour button can be enabled. The colour
    // tool is the way into the first stage.
    buildToolPanel();
    paper::enableTool(toolButtons[kColour]);
    buildNodes();
    closeSetUp();
    return true;
}

// The layer gets two things per tool: a button in the sliding list and a separate in-hand sprite,
// hidden and parked 800 points right of its rest point.
void View4::buildToolPanel() {
    toolPanel->setPosition(kPanelStart);
    toolPanel->runAction(
        Sequence::create(DelayTime::create(kPanelDelay), MoveTo::create(kPanelSlide, kPanelRest)));
    paper::ButtonListDef list{.boxPositions = kBoxPositions, .buttonPictures = kButtonPictures};
    toolList = paper::addButtonList(
        toolPanel, list, toolButtonBoxes, toolButtons,
        [this](Widget* sender, Widget::TouchEventType type) { touchEvent(sender, type); });
    for (int i = 1; i <= kToolCount; ++i)
        toolSprites[i] = paper::addSprite(this, {.picture = kInHandPictures[i],
                                                 .name = "toolSprites",
                                                 .index = i,
                                                 .position = kToolRestPoints[i] + kToolWaiting,
                                                 .z = kToolZ,
                                                 .visible = false});
    toolSprites[kScissors]->setFlippedX(true);
    // At z 3 the string is drawn behind the heart slots, marks and beads, which are at z 5.
    toolSprites[kString]->setLocalZOrder(kStringZ);
}

// Builds the pieces of the three hearts up front, hidden, transparent or parked to the right, so
// later stages only move, show or recolour them. The cut guide, dots, probe and heart glue exist
// once and are reused, which is why the cut and glue steps must reset them.
void View4::buildNodes() {
    colourPanel = paper::addSprite(
        this, {.picture = "View3_Panel.png", .name = "colourPanel", .position = kPanelAway, .z = 3});
    std::array<std::array<Sprite*, kHeartCount + 1>*, 8> perHeart = {
        &paperHalf, &paperFlap, &cutPaper, &cutShape, &heartHalfA, &heartHalfB, &heartFinal, &heartSlots};
    for (int i = 1; i <= kHeartCount; ++i) {
        colourBoxes[i] = paper::addSprite(colourPanel, {.picture = "View1_MainPanelBox.png",
                                                        .name = "colourBoxes",
                                                        .index = i,
                                                        .position = kColourBoxPositions[i],
                                                        .z = 3});
        // The thumb is a child of its box, so half the box's size puts it in the middle.
        Size box = colourBoxes[i]->getContentSize();
        colourThumbs[i] =
            paper::addSprite(colourBoxes[i], {.picture = numbered("View_4_ColorThumb%d.png", i).c_str(),
                                              .name = "colourThumbs",
                                              .index = i,
                                              .position = {box.width / 2, box.height / 2},
                                              .z = 3});
        // Rows and arrays are matched by position alone: row 0 fills paperHalf, row 7 fills
        // heartSlots. A new row needs its array at the same place in perHeart, and its picture in
        // kColourPictures if a colour changes it.
        for (size_t row = 0; row < perHeart.size(); ++row) {
            // The row is copied because the table is constant and the index differs for each
            // heart.
            NodeDef def = kHeartRows[row];
            def.index = i;
            (*perHeart[row])[i] = paper::addSprite(this, def);
        }
        paperHalf[i]->setFlippedX(true);
        cutShape[i]->setScale(kCutShapeScale);
        // The slot row has no position of its own, so it comes from the tables here, one place and
        // scale per heart.
        heartSlots[i]->setPosition(kHeartSlotPositions[i]);
        heartSlots[i]->setScale(kHeartSlotScales[i]);
    }
    heartGlue = paper::addSprite(this, {.picture = "View4_HeartGlue.png",
                                        .name = "heartGlue",
                                        .position = {611, 268},
                                        .z = 3,
                                        .opacity = 0});
    doneButton = paper::addSprite(
        this,
        {.picture = "Done.png", .name = "doneButton", .position = {221, 425}, .z = 3, .visible = false});
    doneButton->setScale(kDoneScale);
    cutGuide = paper::addSprite(this, {.picture = "View4_SisserLine.png",
                                       .name = "cutGuide",
                                       .position = kCutCentre,
                                       .z = 3,
                                       .visible = false});
    // Fills from the bottom up as the scissors pass the dots.
    cutProgress = paper::addProgress(this, {.picture = "View4_SisserLineRed.png",
                                            .name = "cutProgress",
                                            .position = kCutCentre,
                                            .z = 3,
                                            .midpoint = {0, 0},
                                            .rate = {0, 1}});
    for (int k = 1; k <= kDotCount; ++k) {
        cutDots[k] = paper::addSprite(this, {.picture = "View1_Dot.png",
                                             .name = "cutDots",
                                             .index = k,
                                             .position = kDotPositions[k],
                                             .z = 5,
                                             .visible = false});
        // The tag tells advanceTrail which dots have been passed, so each must begin untagged.
        cutDots[k]->setTag(kUntagged);
    }
    // Below the background: never seen, only its bounding box is used.
    cutProbe = paper::addSprite(this, {.picture = "View1_Dot.png",
                                       .name = "cutProbe",
                                       .position = kProbeStart,
                                       .z = kProbeZ,
                                       .visible = false});
    // Doubling the dot widens its bounding box, so the finger need not follow the cut exactly.
    cutProbe->setScale(kProbeScale);
    for (int j = 1; j <= kBeadCount; ++j) {
        // A slot is visible but fully transparent. Opacity 0 is what placeBead and hint 10 read as
        // free.
        beadSlots[j] = paper::addSprite(this, {.picture = "View4_UseTool5.png",
                                               .name = "beadSlots",
                                               .index = j,
                                               .position = kBeadSlotPositions[j],
                                               .z = 5,
                                               .opacity = 0});
        beadSlots[j]->setScale(kBeadSlotScales[j]);
        // The six beads share one starting point off to the right and are called in one at a time.
        beads[j] = paper::addSprite(
            this,
            {.picture = "View4_UseTool5.png", .name = "beads", .index = j, .position = kBeadStart, .z = 5});
        // Mark j lies exactly where bead slot j is, so placeBead can hide the mark under a bead by
        // the same index.
        beadGlue[j] = paper::addSprite(this, {.picture = "View4_MotiGlue.png",
                                              .name = "beadGlue",
                                              .index = j,
                                              .position = kBeadSlotPositions[j],
                                              .z = 5,
                                              .opacity = 0});
    }
}

// ---- tool buttons ----

void View4::touchEvent(Widget* sender, Widget::TouchEventType type) {
    // Only a completed press counts. The other phases of the same press are dropped, so one tap
    // uses a tool once.
    if (type != Widget::TouchEventType::ENDED || !sender) return;
    TapSound();
    // The button's tag is the tool number, and useTool checks its range before indexing with it.
    useTool(sender->getTag());
}

// Starts the stage that belongs to a tool. Colour, scissors and glue come back for later hearts,
// so their cases also restore the state that the previous use left behind.
void View4::useTool(int n) {
    if (n < 1 || n > kToolCount) return;
    paper::takeTool(toolButtons[n]);
    Sprite* tool = toolSprites[n];
    switch (n) {
    case kColour:
        toolPanel->runAction(Sequence::create(DelayTime::create(kToolPanelOutDelay),
                                              MoveTo::create(kToolPanelOutTime, kPanelAway)));
        colourPanel->runAction(Sequence::create(DelayTime::create(kColourPanelInDelay),
                                                MoveTo::create(kColourPanelInTime, kPanelBack)));
        // pressDone set the boxes to 254 for the previous heart, so they must be made live again
        // before a colour can be picked for this one.
        for (int i = 1; i <= kHeartCount; ++i)
            colourBoxes[i]->setOpacity(kLive);
        break;
    case kScissors:
    case kGlue:
        // The last use ended with the sprite at 254. Without this the tool would fly in for heart
        // 2 and ignore the finger.
        tool->setOpacity(kLive);
        paper::flyIn(tool, kToolRestPoints[n], 0, kFlyTime, [this, n] { ShowHint(n == kScissors ? 2 : 5); });
        break;
    // The string is set straight at its rest point, with no flight. Heart 1 then comes back from
    // where openHeart sent it, arriving after 1.0 + 0.5 = 1.5 s.
    case kString:
        tool->setOpacity(kLive);
        tool->setVisible(true);
        tool->setPosition(kToolRestPoints[n]);
        stepReward(tool->getPosition());
        heartFinal[1]->runAction(Sequence::create(DelayTime::create(kHeartComeDelay),
                                                  MoveTo::create(kHeartComeTime, kHeartWait),
                                                  CallFunc::create([this] {
                                                      heartFinal[1]->setOpacity(kLive);
                                                      ShowHint(8);
                                                  })));
        break;
    case kBeadTool:
        // Only the first bead is called here. placeBead sends for each following one.
        beads[1]->runAction(
            Sequence::create(DelayTime::create(kBeadComeDelay), MoveTo::create(kBeadComeTime, kBeadWait)));
        break;
    default:
        break;
    }
}

void View4::SisorAnim() {
    runScissors(toolSprites[kScissors], {"View1_UseTool2.png", "View1_UseTool2_1.png"}, 0.2f);
}

// ---- touches ----

bool View4::touchBegan(Touch* touch) {
    // The boxes are children of the colour panel, which moves, so the touch is converted into the
    // panel's own space before it is compared with them.
    touchPointInPanel =
        colourPanel->convertToNodeSpace(Director::getInstance()->convertToGL(touch->getLocationInView()));
    pickColour();
    // A press on the done button ends there and picks nothing up. The hanging pieces are tested
    // regardless, as they do not depend on the heart in progress.
    if (!pressDone()) pickUp();
    pickUpHangingPieces();
    return true;
}

// A colour box tested in the colour panel's space; the thumb that pulses is the colour already
// chosen and does nothing.
bool View4::pickColour() {
    for (int i = 1; i <= kHeartCount; ++i) {
        // The chosen thumb is pulsing and so not idle, which is what makes a second press on the
        // same colour do nothing.
        if (!hits(colourBoxes[i], touchPointInPanel, kLive) || !idle(colourThumbs[i])) continue;
        TapSound();
        // Stopping a pulse can leave a thumb at 0.85 or anywhere up to 1, so the scale is set
        // back. Clearing the three of them keeps a single pulse running.
        for (int c = 1; c <= kHeartCount; ++c) {
            colourThumbs[c]->stopAllActions();
            colourThumbs[c]->setScale(1.0f);
        }
        pulse(colourThumbs[i], kThumbPulseScale, 1.0f);
        dressHeart(i);
        // The flap shows now but still has opacity 254, so it can't be folded while the player is
        // choosing. pressDone makes it live.
        paperHalf[heartIndex]->setVisible(true);
        paperFlap[heartIndex]->setVisible(true);
        doneButton->setVisible(true);
        // A second pick must not stack a second pulse on the first.
        doneButton->stopAllActions();
        // A pulse stopped halfway leaves the button between 0.4 and 0.5, so it starts again from
        // its full size.
        doneButton->setScale(kDoneScale);
        pulse(doneButton, kDonePulseLow, kDoneScale);
        stepReward(paperFlap[heartIndex]->getPosition());
        return true;
    }
    return false;
}

// Gives the current heart's seven pieces the pictures of one colour, including those not yet
// shown, so later stages need no colour logic. With colour 2, heartHalfA gets
// View4_HeartCut2_1.png. The pieces array must keep the order of kColourPictures.
void View4::dressHeart(int colour) {
    int k = heartIndex;
    Sprite* pieces[] = {paperHalf[k],  paperFlap[k],  cutPaper[k],  cutShape[k],
                        heartHalfA[k], heartHalfB[k], heartFinal[k]};
    for (size_t p = 0; p < std::size(pieces); ++p)
        pieces[p]->setTexture(numbered(kColourPictures[p], colour));
    // Kept because the hanging slot is not dressed here; hangHeart builds its picture name from
    // this number.
    heartColour[k] = colour;
}

bool View4::pressDone() {
    if (!hits(doneButton, touchPoint, kLive)) return false;
    // Locks the colour at once, as the boxes stay under the finger until the panel has gone.
    for (int i = 1; i <= kHeartCount; ++i)
        colourBoxes[i]->setOpacity(kSpent);
    TapSound();
    doneButton->stopAllActions();
    doneButton->setVisible(false);
    toolPanel->runAction(
        Sequence::create(DelayTime::create(kToolPanelBackDelay), MoveTo::create(kPanelSwapTime, kPanelBack)));
    colourPanel->runAction(Sequence::create(DelayTime::create(kColourPanelOutDelay),
                                            MoveTo::create(kPanelSwapTime, kPanelAway),
                                            CallFunc::create([this] {
                                                doneButton->setVisible(false);
                                                // The flap becomes live at 1.3 s, when the colour
                                                // panel has left. heartIndex still names the same
                                                // heart, since it advances only in openHeart.
                                                paperFlap[heartIndex]->setOpacity(kLive);
                                            })));
    // The thumbs must be idle again, or the colour just used could not be chosen for the next
    // heart.
    for (int i = 1; i <= kHeartCount; ++i) {
        colourThumbs[i]->stopAllActions();
        colourThumbs[i]->setScale(1.0f);
    }
    ShowHint(1);
    return true;
}

// The first piece under the finger in the heart's stages. Tools and halves still on their
// way ignore the press, as the hearts and beads do.
void View4::pickUp() {
    // The tests form one chain, so a press acts on at most one piece and the earlier branch wins
    // where pieces overlap.
    int k = heartIndex;
    Sprite* scissors = toolSprites[kScissors];
    Sprite* glue = toolSprites[kGlue];
    if (hits(paperFlap[k], touchPoint, kLive)) {
        TapSound();
        flapDragging = true;
        // foldFlap measures the swipe from this x.
        flapStartX = touchPoint.x;
    } else if (hits(scissors, touchPoint, kLive) && idle(scissors)) {
        hintHelper->hideHint();
        TapSound();
        cutting = true;
        paper::setDotsVisible(cutDots, true);
        cutGuide->setVisible(true);
        SisorAnim();
    } else if (hits(glue, touchPoint, kLive) && idle(glue)) {
        hintHelper->hideHint();
        TapSound();
        glueDragging = true;
        // The glue is used for the half hearts first and for the string's marks later. The marks'
        // hint belongs to the second use only.
        if (allHeartsHung) ShowHint(9);
    } else if (hits(heartHalfB[k], touchPoint, kLive) && idle(heartHalfB[k])) {
        hintHelper->hideHint();
        TapSound();
        halfDragging = true;
    } else if (hits(cutShape[k], touchPoint, kLive)) {
        // A stuck half has opacity 254, so its tag decides instead, and a press on either half
        // opens the heart.
        clearCut();
    } else if (heartHalfB[k]->getTag() == kStuckTag &&
               (heartHalfB[k]->getBoundingBox().containsPoint(touchPoint) ||
                heartHalfA[k]->getBoundingBox().containsPoint(touchPoint))) {
        openHeart();
    }
}

void View4::pickUpHangingPieces() {
    // Neither loop stops at a match, so if two waiting pieces lay under the finger the one with
    // the higher index would be carried.
    for (int j = 1; j <= kHeartCount; ++j) {
        // An opened heart turns fully opaque while it is still on screen. The idle test keeps it
        // from being grabbed as it fades in and leaves.
        if (!hits(heartFinal[j], touchPoint, kLive) || !idle(heartFinal[j])) continue;
        hintHelper->hideHint();
        TapSound();
        draggedHeart = j;
        heartDragging = true;
    }
    for (int j = 1; j <= kBeadCount; ++j) {
        // The idle test rejects a bead that is still sliding to its waiting place, where the
        // pending move would fight the finger.
        if (!hits(beads[j], touchPoint, kLive) || !idle(beads[j])) continue;
        ShowHint(10);
        TapSound();
        draggedBead = j;
        beadDragging = true;
    }
}

void View4::touchMoved(Touch*) {
    // One step runs per move, chosen by the flag the press raised. A step that completes clears
    // its own flag, so the rest of that drag does nothing.
    if (flapDragging)
        foldFlap();
    else if (cutting)
        cutAlongDots();
    else if (glueDragging)
        spreadGlue();
    else if (halfDragging)
        stickHalf();
    else if (heartDragging)
        hangHeart();
    else if (beadDragging)
        placeBead();
}

void View4::touchEnded(Touch*) {
    releaseHeld();
    logTouchEnd("Glue1Dummy");
}

// A piece let go goes back to where it waits and its hint shows again. The press on the flap
// stays armed until the fold happens.
void View4::releaseHeld() {
    if (cutting) {
        Sprite* scissors = toolSprites[kScissors];
        // Before dot 2 is passed the cut starts over from the rest point. Later the scissors stay
        // where they were dropped so the cut can go on. dotsCut starts counting at dot 2, so the
        // last dot passed is dotsCut + 1: with two counted, dot 3.
        if (dotsCut == 0) {
            scissors->setPosition(kToolRestPoints[kScissors]);
            ShowHint(2);
        } else if (toolListRect().containsPoint(scissors->getPosition())) {
            // The tool list would swallow the next press on them: back onto the last dot passed.
            scissors->setPosition(cutDots[dotsCut + 1]->getPosition());
        }
        // Ends the snipping. pickUp requires idle scissors, so without this they could not be
        // picked up again.
        scissors->stopAllActions();
        cutting = false;
    } else if (glueDragging) {
        hintHelper->hideHint();
        // The glue is put back before hint 5 is shown, because that hint starts from the sprite's
        // current position. The second heart half below follows the same order.
        toolSprites[kGlue]->setPosition(kToolRestPoints[kGlue]);
        ShowHint(5);
        glueDragging = false;
    } else if (halfDragging) {
        heartHalfB[heartIndex]->setPosition(kHalfBWait);
        halfDragging = false;
        ShowHint(6);
    } else if (heartDragging) {
        heartFinal[draggedHeart]->setPosition(kHeartWait);
        heartDragging = false;
        ShowHint(8);
    } else if (beadDragging) {
        hintHelper->hideHint();
        beads[draggedBead]->setPosition(kBeadWait);
        beadDragging = false;
    }
}

// The probe is hidden, but a bounding box does not depend on visibility, so it still works as the
// tip of the tool.
bool View4::probeMeets(Node* node) const {
    return cutProbe->getBoundingBox().intersectsRect(node->getBoundingBox());
}

Rect View4::toolListRect() const {
    // The list's box is in the panel's space and the scissors' position in the layer's. Converting
    // the lower-left and upper-right corners through world space gives the box in layer points,
    // wherever the panel stands at that moment.
    Rect list = toolList->getBoundingBox();
    Node* panel = toolList->getParent();
    Vec2 low = convertToNodeSpace(panel->convertToWorldSpace(list.origin));
    Vec2 high =
        convertToNodeSpace(panel->convertToWorldSpace(list.origin + Vec2(list.size.width, list.size.height)));
    return {low.x, low.y, high.x - low.x, high.y - low.y};
}

// ---- stage 2: the fold ----

void View4::foldFlap() {
    // Both y values are zero, so only sideways travel counts. From a press at x 700, a drag to 690
    // is 10 points to the left and folds the paper, however far it strays up or down.
    if (!paper::swipedPast({flapStartX, 0}, {touchPoint.x, 0}, paper::Swipe::Left, kFoldThreshold)) return;
    Sprite* flap = paperFlap[heartIndex];
    paper::foldOver(flap, hintHelper, kSpent, kFlapTurn, [flap] { flap->setVisible(false); });
    // Cleared at once so that further moves in the same drag can't start a second fold.
    flapDragging = false;
    // The scissors are enabled at the end of the slide, about 3 s after the swipe, so cutting
    // can't begin on paper that is still moving.
    paperHalf[heartIndex]->runAction(
        Sequence::create(DelayTime::create(kHalfSlideDelay), MoveBy::create(kHalfSlideTime, kHalfSlide),
                         CallFunc::create([this] { paper::enableTool(toolButtons[kScissors]); })));
}

// ---- stage 3: the cut; dot 1 only starts it, dots 2 to 5 count in order ----

void View4::cutAlongDots() {
    // The picture and the hidden probe both follow the finger, but only the probe's box is tested
    // against the dots.
    toolSprites[kScissors]->setPosition(touchPoint);
    cutProbe->setPosition(touchPoint);
    bool started = false;
    int k = paper::advanceTrail(cutDots, kCutRows, cutProbe->getBoundingBox(), kSpent, kUntagged, kPassedTag,
                                toolSprites[kScissors], cutProgress, started);
    // Dot 1 was met: the hint changes from fetching the scissors to following the line, from dot 1
    // to dot 2.
    if (started) {
        hintHelper->hideHint();
        ShowHint(3);
    }
    // A nonzero result means a counting dot was passed. After dot 2, dotsCut is 1 and cutHintIndex
    // is 2, so the hint now leads from dot 2 to dot 3.
    if (k != 0) {
        ++dotsCut;
        ++cutHintIndex;
        ShowHint(3);
        playEffect("Scissors.mp3");
    }
    // Holds after dot 5, when the fourth dot is counted. finishCut sets the count back to 0, so it
    // runs once per heart.
    if (dotsCut == kCutDone) finishCut();
}

void View4::finishCut() {
    int k = heartIndex;
    // Cleared before the scissors are sent off, so lifting the finger does not put them back or
    // stop their leaving.
    cutting = false;
    dotsCut = 0;
    cutHintIndex = 1;
    ShowHint(4);
    paperHalf[k]->setOpacity(0);
    cutPaper[k]->setVisible(true);
    cutShape[k]->setVisible(true);
    paper::setDotsVisible(cutDots, false);
    cutGuide->setVisible(false);
    stepReward(cutGuide->getPosition());
    Sprite* scissors = toolSprites[kScissors];
    scissors->setOpacity(kSpent);
    // The snip may stop on either frame and would hold the sprite busy, so it is ended and the
    // resting picture restored before the leaving move starts.
    scissors->stopAllActions();
    scissors->setTexture("View4_UseTool2.png");
    // The cut rows turned the scissors, up to 140 at dot 4. They are straightened after they have
    // left, ready for the next heart.
    scissors->runAction(Sequence::create(
        MoveTo::create(kScissorsLeave, kToolRestPoints[kScissors] + kToolGone), RotateTo::create(0, 0.0f)));
    // The cut piece appears at 254 and becomes live after 0.3 s, so a touch right at the end of
    // the cut does not clear it at once.
    cutShape[k]->runAction(Sequence::create(DelayTime::create(kCutShapeLiveDelay), FadeTo::create(0, kLive)));
    // The next heart is cut along the same dots and line, so tags, opacity and percentage return
    // to their starting values.
    paper::resetDots(cutDots, kLive, kUntagged);
    cutProgress->setPercentage(0);
}

// ---- stage 4: the cut piece is tapped free ----

void View4::clearCut() {
    int k = heartIndex;
    hintHelper->hideHint();
    TapSound();
    // Made spent first, so a second tap during the move can't send the pieces further and bring in
    // the half again.
    cutShape[k]->setOpacity(kSpent);
    cutShape[k]->runAction(MoveBy::create(kCutShapeAwayTime, kCutShapeAway));
    // The leftover paper drops 900 points and stays there. Each heart has its own sheet, so it is
    // not brought back.
    cutPaper[k]->runAction(MoveBy::create(kCutPaperAwayTime, kCutPaperAway));
    heartHalfA[k]->setVisible(true);
    heartHalfA[k]->runAction(
        Sequence::create(DelayTime::create(kHalfADelay), MoveTo::create(kHalfAMove, kHalfAPlace)));
    paper::enableTool(toolButtons[kGlue]);
}

// ---- stages 5 and 9: glue on the half heart, then on the string's marks ----

void View4::spreadGlue() {
    // The picture and the probe are offset from the finger differently. The half heart is tested
    // with the whole glue picture, the small marks with the probe alone.
    toolSprites[kGlue]->setPosition(touchPoint + kGlueOffset);
    cutProbe->setPosition(touchPoint + kGlueProbeOffset);
    glueHalf();
    // glueHalf returns straight away once the three hearts hang, so just one of the two kinds of
    // gluing acts on a move.
    if (allHeartsHung) glueMarks();
}

void View4::glueHalf() {
    int k = heartIndex;
    Sprite* glue = toolSprites[kGlue];
    if (allHeartsHung || !boxesMeet(glue, heartHalfA[k])) return;
    // The glue can't be grabbed from here on. It plays its own bobbing and leaves, and the next
    // use makes it live again.
    glue->setOpacity(kSpent);
    glue->setPosition(kGlueBobStart);
    playEffect(paper::kGlueSound);
    FiniteTimeAction* bob =
        Sequence::create(MoveBy::create(kGlueBobHalf, kGlueBob), MoveBy::create(kGlueBobHalf, -kGlueBob));
    glue->runAction(
        Spawn::create(Repeat::create(bob, kGlueBobs),
                      Sequence::create(DelayTime::create(kGlueLeaveDelay),
                                       MoveTo::create(kGlueLeaveTime, kToolRestPoints[kGlue] + kToolGone))));
    heartGlue->runAction(
        Sequence::create(DelayTime::create(kHeartGlueDelay), FadeTo::create(kHeartGlueFade, kLive),
                         CallFunc::create([this] { stepReward(heartGlue->getPosition()); })));
    // Ends the drag on first contact. Otherwise the next move would put the glue back under the
    // finger and start these actions again.
    glueDragging = false;
    Sprite* half = heartHalfB[k];
    half->setVisible(true);
    half->runAction(Sequence::create(DelayTime::create(kHalfBDelay), MoveTo::create(kHalfBMove, kHalfBWait),
                                     CallFunc::create([this] { ShowHint(6); })));
}

void View4::glueMarks() {
    for (int j = 1; j <= kBeadCount; ++j) {
        Sprite* mark = beadGlue[j];
        // A mark that is out of reach or already full is passed over. The loop goes on after a
        // partial fill, so a probe touching two marks fills both in one move.
        if (!probeMeets(mark) || mark->getOpacity() > kMarkBelow) continue;
        int opacity = paper::fillMark(mark, kMarkStep, kMarkDone, kLive);
        paper::playThrottled(bgSprite, paper::kGlueSound, paper::kGlueSoundGap);
        // What follows happens once per mark, on the move that brings it to 255.
        if (opacity != kLive) continue;
        stepReward(mark->getPosition());
        ++beadGlueDone;
        hintHelper->hideHint();
        ShowHint(9);
        // Until the sixth mark is full the player keeps hold of the glue and carries on.
        if (beadGlueDone < kBeadCount) continue;
        glueDragging = false;
        Sprite* glue = toolSprites[kGlue];
        glue->setOpacity(kSpent);
        glue->runAction(
            Sequence::create(DelayTime::create(kGlueAwayDelay), MoveBy::create(kGlueAwayTime, kGlueAway)));
        // The bead button is the lowest in the list, at y 50, so the list is scrolled down to
        // bring it into view.
        toolList->scrollToBottom(kListScrollTime, false);
        paper::enableTool(toolButtons[kBeadTool]);
        return;
    }
}

// ---- stage 6: the second half is stuck on ----

void View4::stickHalf() {
    int k = heartIndex;
    Sprite* half = heartHalfB[k];
    half->setPosition(touchPoint + kHalfBOffset);
    if (!boxesMeet(half, heartHalfA[k])) return;
    // Hidden rather than removed, because the same glue sprite fades in again for the next heart.
    heartGlue->setOpacity(0);
    half->setOpacity(kSpent);
    // From here the tag is what lets pickUp open the heart; at opacity 254 the half can no longer
    // be dragged.
    half->setTag(kStuckTag);
    half->setPosition(kHalfBPlace);
    stepReward(heartGlue->getPosition());
    halfDragging = false;
    ShowHint(7);
}

// ---- stage 7: the heart is opened; the next heart, or the string ----

void View4::openHeart() {
    int k = heartIndex;
    hintHelper->hideHint();
    TapSound();
    heartHalfA[k]->setVisible(false);
    heartHalfB[k]->setVisible(false);
    // After heart 3 heartIndex stays at 3, so the tag is what keeps a later press there from
    // opening the same heart again.
    heartHalfB[k]->setTag(kOpenedTag);
    // The fade ends at 1.0 s and the move runs from 1.3 s to 2.3 s, taking the heart from x 610 to
    // 1810. It stays there until the string stage calls it back.
    heartFinal[k]->runAction(Spawn::create(
        FadeTo::create(kHeartFade, kLive),
        Sequence::create(DelayTime::create(kHeartLeaveDelay), MoveBy::create(kHeartLeaveTime, kHeartLeave))));
    // Hearts 1 and 2 lead back to the colour tool with heartIndex moved on. Heart 3 leads to the
    // string, and the index must not pass kHeartCount.
    if (heartIndex < kHeartCount) {
        ++heartIndex;
        paper::enableTool(toolButtons[kColour]);
    } else {
        paper::enableTool(toolButtons[kString]);
    }
}

// ---- stage 8: the hearts are hung, each on its own slot ----

void View4::hangHeart() {
    int d = draggedHeart;
    Sprite* heart = heartFinal[d];
    heart->setPosition(touchPoint);
    Rect box = heart->getBoundingBox();
    // The test square's lower-left corner is the centre of the heart.
    Rect test{box.getMidX(), box.getMidY(), kHeartTestSize.width, kHeartTestSize.height};
    Sprite* slot = heartSlots[d];
    // A heart is compared with its own slot alone, so over another slot it simply stays on the
    // finger. The slot's visibility shows whether it has been filled.
    if (!test.intersectsRect(slot->getBoundingBox()) || heart->getOpacity() != kLive || slot->isVisible())
        return;
    heartDragging = false;
    // The carried heart is not moved onto the string. It turns transparent and the slot appears in
    // its place, at the slot's own scale and in the colour recorded for this heart.
    heart->setOpacity(0);
    slot->setTexture(numbered("View4_HeartCut%d_4.png", heartColour[d]));
    slot->setVisible(true);
    stepReward(slot->getPosition());
    ++heartsHung;
    hintHelper->hideHint();
    if (heartsHung < kHeartCount) {
        // The count was just raised, so after heart 1 is hung this is heart 2. They come in order,
        // one waiting at a time.
        Sprite* next = heartFinal[heartsHung + 1];
        next->runAction(Sequence::create(DelayTime::create(kHeartComeDelay),
                                         MoveTo::create(kHeartComeTime, kHeartWait),
                                         CallFunc::create([this, next] {
                                             next->setOpacity(kLive);
                                             ShowHint(8);
                                         })));
    } else {
        paper::enableTool(toolButtons[kGlue]);
        // Switches spreadGlue and the glue's pick-up hint from half hearts to the string's marks.
        allHeartsHung = true;
    }
}

// ---- stage 10: the beads, each into the first free slot it meets ----

void View4::placeBead() {
    Sprite* bead = beads[draggedBead];
    bead->setPosition(touchPoint + kBeadOffset);
    for (int j = 1; j <= kBeadCount; ++j) {
        Sprite* slot = beadSlots[j];
        // Opacity 0 means free. A bead fits any free slot, and where it touches two the lower
        // index gets it.
        if (slot->getOpacity() != 0 || !boxesMeet(slot, bead)) continue;
        beadDragging = false;
        // 254 shows the bead in the slot and, being nonzero, marks the slot as taken.
        slot->setOpacity(kSpent);
        slot->setVisible(true);
        // The carried bead vanishes and the slot stands in for it, so beads need not be placed
        // exactly.
        bead->setOpacity(0);
        beadGlue[j]->setVisible(false);
        stepReward(slot->getPosition());
        ++beadsPlaced;
        hintHelper->hideHint();
        if (beadsPlaced < kBeadCount) {
            // With one bead placed this calls bead 2. The last one called is bead 6, after five
            // are placed.
            beads[beadsPlaced + 1]->runAction(Sequence::create(DelayTime::create(kBeadComeDelay),
                                                               MoveTo::create(kBeadComeTime, kBeadWait)));
        } else {
            hintHelper->hideHint();
            finishLevel();
        }
        // Stops after one slot, so a bead that touches two fills and counts only once.
        return;
    }
}

void View4::takePhoto() {
    PhotoClick({cutProbe});
}

// ---- hints ----

void View4::ShowHint(int n) {
    HintHelper* hint = hintHelper;
    // Without a hint helper the call does nothing, so the stages need not check before asking for
    // a hint.
    if (!hint) return;
    // The first of `nodes` (1-based) that `wanted` picks: hide the hint and tap there.
    auto tapFirst = [hint](auto& nodes, auto wanted) {
        // Starts at 1 to skip the empty first element. If no node qualifies, the current hint is
        // left as it is.
        for (size_t j = 1; j < nodes.size(); ++j)
            if (wanted(nodes[j])) {
                hint->hideHint();
                hint->showHandTapHint(nodes[j]->getPosition(), HintHelper::LEFT, kForever, 0.2f);
                return;
            }
    };
    switch (n) {
    case 1:
        hint->showHandHint(kFoldHintFrom, kFoldHintTo, HintHelper::DOWN, kForever, 0.2f);
        break;
    case 2:
        hint->showHandHint(toolSprites[kScissors]->getPosition(), cutDots[1]->getPosition(), HintHelper::DOWN,
                           kForever, 0.2f);
        break;
    case 3:
        hint->hideHint();
        // The index points to the dot the hand starts from, and it needs a dot after it. At 5
        // there is no dot 6, so the old hint is only hidden.
        if (cutHintIndex <= kDotCount - 1)
            hint->showHandHint(cutDots[cutHintIndex]->getPosition(), cutDots[cutHintIndex + 1]->getPosition(),
                               HintHelper::DOWN_RIGHT, kForever, 0.5f);
        break;
    case 4:
        hint->showHandTapHint(kClearHint, HintHelper::DOWN, kForever, 0.5f);
        break;
    case 5:
        hint->showHandHint(toolSprites[kGlue]->getPosition(), heartGlue->getPosition(), HintHelper::DOWN,
                           kForever, 0.2f);
        break;
    case 6:
        hint->showHandHint(heartHalfB[heartIndex]->getPosition(), heartGlue->getPosition(), HintHelper::DOWN,
                           kForever, 0.2f);
        break;
    case 7:
        hint->showHandTapHint(kOpenHint, HintHelper::DOWN, kForever, 0.5f);
        break;
    case 8:
        // Hearts are hung in order, so the first slot not yet visible is the one for the heart now
        // waiting.
        for (int j = 1; j <= kHeartCount; ++j)
            if (!heartSlots[j]->isVisible()) {
                hint->hideHint();
                hint->showHandHint(kHangHintFrom, heartSlots[j]->getPosition(), HintHelper::DOWN, kForever,
                                   0.2f);
                break;
            }
        break;
    case 9:
        // Points at the first mark that is not yet full, so a half-filled mark is shown again.
        tapFirst(beadGlue, [](Sprite* mark) { return mark->getOpacity() != kLive; });
        break;
    case 10:
        tapFirst(beadSlots, [](Sprite* slot) { return slot->getOpacity() == 0; });
        break;
    default:
        break;
    }
}
