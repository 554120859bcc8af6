#include "levels/view2.h"

#include "app/globals.h"
#include "levels/paper_gestures.h"
#include "services/feedback.h"

using namespace engine;

namespace {
// ---- the panel's tools: paper, chalk, scissors, glue, last piece ----
constexpr int kToolCount = 5;
constexpr int kPaper = 1, kChalk = 2, kScissors = 3, kGlue = 4, kLastPiece = 5;
const Vec2 kPanelPosition{86, 259};
const Vec2 kBoxPositions[kToolCount + 1] = {{}, {67, 510}, {67, 395}, {67, 280}, {67, 165}, {67, 50}};
const char* const kButtonPictures[kToolCount + 1] = {"",
                                                     "View2_PanelTool1.png",
                                                     "View2_PanelTool2.png",
                                                     "View2_PanelTool3.png",
                                                     "View2_PanelTool4.png",
                                                     "View2_PanelTool5.png"};

// ---- tools in hand: where each rests while in use; they wait 800 points to the right ----
const Vec2 kToolRestPoints[kToolCount + 1] = {{},          {1022, 309}, {1022, 309},
                                              {1022, 309}, {1022, 309}, {1022, 209}};
const Vec2 kToolWaiting{800, 0};
const char* const kToolPictures[kToolCount + 1] = {"",
                                                   "View2_PanelTool1.png",
                                                   "View2_UseTool2.png",
                                                   "View9_UseTool3.png",
                                                   "View1_UseTool3.png",
                                                   "View2_PanelTool5.png"};
constexpr int kToolZ = 15;
constexpr float kScissorsAtRest = 10;
constexpr float kScissorsInHand = 50;
constexpr float kLastPieceScale = 1.7f;
constexpr float kFlyTime = 0.5f;
constexpr float kFlyDelay = 0.4f;
constexpr float kLastPieceFlyDelay = 0.5f;

// ---- state opacities and tags of this level ----
constexpr int kReady = 255; // ready for the expected touch
constexpr int kDone =
    254; // a half folded over; the sheet being rolled; a used tool; the glued roll; the open flower
constexpr int kLater = 253;     // the right half turned back; the sheet rolled up; the roll tapped into shape
constexpr int kSettled = 252;   // a half turned for the last time
constexpr int kGone = 0;        // the carried roll and the last piece, once in place
constexpr int kFoldedTag = 1;   // a half that may turn back
constexpr int kUnfoldedTag = 2; // the right half that may fold over again
// A dot the chalk passed (tag 1), and one the scissors cut after it (tag 2).
constexpr int kChalked = kDone, kChalkedTag = 1;
constexpr int kCut = kLater, kCutTag = 2;
constexpr int kUntouchedTag = -1;

// ---- hints (ShowHint): a picked tool shows the hint of its own number ----
constexpr int kChalkHint = kChalk;       // dot to dot on the row being chalked
constexpr int kScissorsHint = kScissors; // dot to dot on the row being cut

// ---- sheets and folds ----
const Vec2 kFoldedDownLower{639, 275}; // call-back A
const Vec2 kFoldedDownUpper{641, 283};
const Vec2 kUnfoldingUpper{638, 269}; // the upper piece while it turns back up
const Vec2 kUnfoldedRight{643, 263};  // call-back D
const Vec2 kRefoldedSheet{647, 261};
const Vec2 kFoldedSlide{130, 0}; // the folded sheet slides right for the chalk
constexpr float kFoldDelay = 1.0f;
constexpr float kFoldTurnTime = 1.5f;
constexpr float kFoldSlideDelay = 2.5f;
constexpr float kFoldSlideTime = 1.0f;
// The upper half turns down over its lower edge and back; the right half over its left edge.
// Each turn shows the paper's other side from half way: a half folded over shows its back.
constexpr paper::Turn kFoldDown{
    .delay = kFoldDelay, .seconds = kFoldTurnTime, .angleX = 180, .flipsFace = true};
constexpr paper::Turn kFoldOver{
    .delay = kFoldDelay, .seconds = kFoldTurnTime, .angleY = 180, .flipsFace = true};
constexpr paper::Turn kTurnBack{.delay = kFoldDelay, .seconds = kFoldTurnTime, .flipsFace = true};
// A swipe fires once the finger has moved more than this along its axis.
constexpr float kFirstSwipe = 4;
constexpr float kSwipe = 5;

// ---- chalk and scissors ----
const Vec2 kLinePositions[3] = {{}, {542, 475}, {544, 48}};
const Vec2 kTopDotPositions[6] = {{}, {326, 451}, {423, 495}, {541, 512}, {665, 492}, {770, 444}};
const Vec2 kBottomDotPositions[6] = {{}, {319, 22}, {411, 65}, {544, 84}, {661, 68}, {762, 25}};
constexpr int kDotZ = 3;
constexpr int kLineZ = 5;
constexpr int kProbeZ = -5;
constexpr float kProbeScale = 2.0f;
constexpr float kLinePercent[6] = {0, 0, 25, 50, 75, 100};
constexpr float kScissorsTurn[6] = {0, 0, 70, 90, 120, 140};
// Finger to tool and finger to tool tip (the probe); the lower row mirrors the chalk.
const Vec2 kChalkUpper{-30, 50}, kChalkUpperTip{-80, 170};
const Vec2 kChalkLower{-30, -50}, kChalkLowerTip{-80, -180};
const Vec2 kScissorsHeld{-30, -50}, kScissorsTip{0, -60};
const Vec2 kCutSheetPosition{549, 270};
const Vec2 kCutSheetSlide{-130, 0};
const Vec2 kChalkLeaves{1200, 0};
const Vec2 kToolLeaves{1300, 0};

// ---- opening, rolling and carrying ----
constexpr int kRollFrames = 22;
constexpr float kRollStrokeGap = 0.5f; // seconds: at most one frame per stroke gap
constexpr float kRollHintY = 304;
constexpr int kRollHintStep = 40;
// The cut sheet opens over its right edge: its top layer, the back of the right half, turns
// to show the front.
constexpr paper::Turn kOpenCut{.delay = 1.0f, .seconds = 1.1f, .angleY = 180, .flipsFace = true};
const Vec2 kRollHintFrom{1079, 274};
// The last frame's roll lies 450 right of and 40 below the frame's centre: the carry keeps
// the roll under the finger.
const Vec2 kCarryOffset{-450, 40};
const Vec2 kCarryTestShift{450, 0};
const Size kCarryTestSize{120, 120};

// ---- glue ----
const Vec2 kGlueDotPositions[16] = {{},         {610, 328}, {610, 292}, {649, 325}, {643, 287}, {689, 325},
                                    {679, 293}, {719, 290}, {731, 327}, {757, 289}, {770, 322}, {791, 287},
                                    {803, 330}, {819, 291}, {710, 308}, {747, 302}};
constexpr int kGlueDotCount = 15;
constexpr int kGlueDotsToFinish = 13;
constexpr float kGlueDotScale = 0.5f;
const Vec2 kGlueHeld{-20, -50}, kGlueTip{-150, 60};
const Vec2 kBrushOffset{-140, 90};
const Vec2 kGlueOnFlower{732, 259};

// ---- flower and last piece ----
const Vec2 kLastPieceHeld{0, 60};
const Size kLastPieceTestSize{50, 50};
constexpr int kFlowerTopZ = 5;
const Vec2 kOutOfSight{50000, 50000};

constexpr int kForever = -1;
constexpr float kToolHintDelay = 0.1f;
constexpr float kFoldHintDelay = 0.2f;
constexpr int kHintZ = 50;

// The level's sheets and pieces, in creation order after the tool sprites.
const paper::NodeDef kPaperSheetRows[] = {
    {.picture = "View2_Paper1.png",
     .name = "paperSheets",
     .index = 1,
     .position = {639, 139},
     .visible = false},
    {.picture = "View2_Paper2.png",
     .name = "paperSheets",
     .index = 2,
     .position = {639, 264},
     .anchor = {0.5f, 0},
     .visible = false},
    {.picture = "View2_Paper3.png",
     .name = "paperSheets",
     .index = 3,
     .position = {408, 266},
     .visible = false},
    {.picture = "View2_Paper4.png",
     .name = "paperSheets",
     .index = 4,
     .position = {641, 266},
     .anchor = {0, 0.5f},
     .visible = false,
     .opacity = kDone},
};
const paper::NodeDef kFoldLineRows[] = {
    {.picture = "View2_Line1.png", .name = "foldLines", .index = 1, .position = {639, 265}, .visible = false},
    {.picture = "View2_Line2.png", .name = "foldLines", .index = 2, .position = {631, 264}, .visible = false},
};
const paper::NodeDef kTurnedSheetRow{
    .picture = "View2_TurnPaper2.png", .name = "turnedSheet", .position = {640, 263}, .visible = false};
const paper::NodeDef kFoldedSheetRow{
    .picture = "View2_Paper3Turned.png", .name = "foldedSheet", .position = {640, 262}, .visible = false};
// Below bgSprite: only its box is used, following the tip of the tool in use.
const paper::NodeDef kCutProbeRow{.picture = "View1_Dot.png", .name = "cutProbe", .z = kProbeZ};
const paper::NodeDef kCutSheetFlapRow{.picture = "View2_PaperCut2.png",
                                      .name = "cutSheetFlap",
                                      .position = {655, 270},
                                      .anchor = {1, 0.5f},
                                      .visible = false};
const paper::NodeDef kRollSheetRow{
    .picture = "View2_PaperAnim1.png", .name = "rollSheet", .position = {653, 279}, .visible = false};
const paper::NodeDef kRolledSheetRow{
    .picture = "View2_PaperRoll2.png", .name = "rolledSheet", .position = {580, 308}, .visible = false};
const paper::NodeDef kGluedSheetRow{
    .picture = "View2_PaperGlue.png", .name = "gluedSheet", .position = {707, 307}, .visible = false};
const paper::NodeDef kGlueMarkRow{
    .picture = "View2_PaperGlue2.png", .name = "glueMark", .position = {655, 328}, .z = 1, .opacity = 0};
const paper::NodeDef kFlowerShapeRow{
    .picture = "View2_PaperShape1.png", .name = "flowerShape", .position = {657, 265}, .opacity = 0};

// The folded stack's lower layer (foldedSheet, the left half): from the refold until the lower
// cut the right half lies turned over on it, opaque, flat and where it lies, so nothing of it
// can be seen and it is not drawn then. The node keeps all its state (shown, picture, place).
class UnderSheet : public Sprite {
  public:
    // Covered by `cover` lying turned over at `offset` from it, while it shows its picture now.
    void coverWith(const Node* cover, Vec2 offset) {
        cover_ = cover;
        offset_ = offset;
        picture_ = getTexture();
    }
    void draw(Renderer& renderer, const Affine& transform, float displayedOpacity) override {
        if (covered()) return;
        Sprite::draw(renderer, transform, displayedOpacity);
    }

  private:
    bool covered() const {
        return cover_ && cover_->isVisible() && cover_->getOpacity() >= kSettled && cover_->getTurnX() == 0 &&
               cover_->getTurnY() == 180 &&
               (cover_->getPosition() - getPosition()).distance(offset_) < 0.5f && getTexture() == picture_;
    }
    const Node* cover_ = nullptr;
    Vec2 offset_;
    const Texture2D* picture_ = nullptr;
};

// The rectangle of size whose lower-left corner is the centre of node's bounding box.
Rect fromCentre(Node* node, Vec2 shift, Size size) {
    return Rect(node->getBoundingBox().center() + shift, size);
}
} // namespace

bool View2::init() {
    if (!openSetUp(kHintZ, "View1_MainPanel.png")) return false;
    setName("View2");
    toolPanel->setPosition(kPanelPosition);
    buildPanel();
    buildToolSprites();
    buildNodes();
    paper::enableTool(toolButtons[kPaper]);
    closeSetUp();
    // Above every z-0 node made so far, below dots, lines, marks, panel, tools and hints.
    glueCanvas = paper::addCanvas(this, "glueCanvas", 0);
    return true;
}

void View2::buildPanel() {
    toolList = paper::addButtonList(
        toolPanel, {.boxPositions = kBoxPositions, .buttonPictures = kButtonPictures}, toolButtonBoxes,
        toolButtons, [this](Widget* sender, Widget::TouchEventType type) { touchEvent(sender, type); });
}

void View2::buildToolSprites() {
    for (int n = 1; n <= kToolCount; ++n)
        toolSprites[n] = paper::addSprite(this, {.picture = kToolPictures[n],
                                                 .name = "toolSprites",
                                                 .index = n,
                                                 .position = kToolRestPoints[n] + kToolWaiting,
                                                 .z = kToolZ,
                                                 .visible = false});
    toolSprites[kLastPiece]->setScale(kLastPieceScale);
    toolSprites[kScissors]->setRotation(kScissorsAtRest);
}

void View2::buildNodes() {
    paper::addSprites(this, kPaperSheetRows, paperSheets);
    paper::addSprites(this, kFoldLineRows, foldLines);
    turnedSheet = paper::addSprite(this, kTurnedSheetRow);
    UnderSheet* under = autoreleased<UnderSheet>();
    under->setTexture(kFoldedSheetRow.picture);
    under->setName(kFoldedSheetRow.name);
    under->setPosition(kFoldedSheetRow.position);
    under->setVisible(kFoldedSheetRow.visible);
    addChild(under, kFoldedSheetRow.z);
    // Turned over on the refolded stack, the right half lies from (643, 263) on the left half
    // at (647, 261), and the two slide together.
    under->coverWith(paperSheets[4], kUnfoldedRight - kRefoldedSheet);
    foldedSheet = under;
    for (int i = 1; i <= 2; ++i) {
        drawnLines[i] = paper::addProgress(this, {.picture = "View2_SissorLine.png",
                                                  .name = "drawnLines",
                                                  .index = i,
                                                  .position = kLinePositions[i],
                                                  .z = kLineZ});
        cutLines[i] = paper::addProgress(this, {.picture = "View2_SissorLineRed.png",
                                                .name = "cutLines",
                                                .index = i,
                                                .position = kLinePositions[i],
                                                .z = kLineZ});
    }
    for (int j = 1; j <= 5; ++j)
        topDots[j] = paper::addSprite(this, {.picture = "View1_Dot.png",
                                             .name = "topDots",
                                             .index = j,
                                             .position = kTopDotPositions[j],
                                             .z = kDotZ,
                                             .visible = false});
    for (int j = 1; j <= 5; ++j)
        bottomDots[j] = paper::addSprite(this, {.picture = "View1_Dot.png",
                                                .name = "bottomDots",
                                                .index = j,
                                                .position = kBottomDotPositions[j],
                                                .z = kDotZ,
                                                .visible = false});
    cutProbe = paper::addSprite(this, kCutProbeRow);
    cutProbe->setScale(kProbeScale);

    cutSheetFlap = paper::addSprite(this, kCutSheetFlapRow);
    rollSheet = paper::addSprite(this, kRollSheetRow);
    rolledSheet = paper::addSprite(this, kRolledSheetRow);
    gluedSheet = paper::addSprite(this, kGluedSheetRow);
    glueMark = paper::addSprite(this, kGlueMarkRow);
    // Below bgSprite too: the spots the glue must cover, counted once each.
    for (int j = 1; j <= kGlueDotCount; ++j) {
        glueDots[j] = paper::addSprite(this, {.picture = "View1_Dot.png",
                                              .name = "glueDots",
                                              .index = j,
                                              .position = kGlueDotPositions[j],
                                              .z = -1});
        glueDots[j]->setScale(kGlueDotScale);
    }
    flowerShape = paper::addSprite(this, kFlowerShapeRow);

    glueBrush = paper::makeGlueBrush("View1_Dot.png", 2.0f, {0, 1});
}

// ---- panel ----

void View2::flyIn(int n, float delay, Vec2 hintTarget) {
    Sprite* tool = toolSprites[n];
    paper::flyIn(tool, kToolRestPoints[n], delay, kFlyTime,
                 [this, tool, hintTarget] { showToolHint(tool, hintTarget); });
}

void View2::showToolHint(Sprite* tool, Vec2 target) {
    hintHelper->showHandHint(tool->getPosition(), target, HintHelper::DOWN, kForever, kToolHintDelay);
}

Vec2 View2::glueTarget() const {
    return glueDone ? glueMark->getPosition() : gluedSheet->getPosition();
}

void View2::touchEvent(Widget* sender, Widget::TouchEventType type) {
    if (type != Widget::TouchEventType::ENDED || !sender) return;
    currentTool = sender->getTag();
    TapSound();
    if (currentTool < 1 || currentTool > kToolCount) return;
    if (currentTool == kPaper) {
        takePaper();
        return;
    }
    paper::takeTool(toolButtons[currentTool]);
    switch (currentTool) {
    case kChalk:
        flyIn(kChalk, kFlyDelay, topDots[1]->getPosition());
        break;
    case kScissors:
        flyIn(kScissors, kFlyDelay, bottomDots[1]->getPosition());
        break;
    case kGlue:
        if (!glueDone) Visite();
        flyIn(kGlue, kFlyDelay, glueTarget());
        toolSprites[kGlue]->setOpacity(kReady);
        break;
    case kLastPiece:
        flyIn(kLastPiece, kLastPieceFlyDelay, glueMark->getPosition());
        break;
    default:
        break;
    }
}

void View2::takePaper() {
    foldLines[1]->setVisible(true);
    paperSheets[1]->setVisible(true);
    paperSheets[2]->setVisible(true);
    stepReward(turnedSheet->getPosition());
    // From 100 above the upper piece to 100 below the lower one.
    hintHelper->showHandHint({639, 364}, {639, 39}, HintHelper::DOWN, kForever, kFoldHintDelay);
    paper::takeTool(toolButtons[kPaper]);
}

void View2::SisorAnim() {
    runScissors(toolSprites[kScissors], {"View9_UseTool3.png", "View9_UseTool3_2.png"}, 0.2f);
}

// ---- touches ----

bool View2::touchBegan(Touch*) {
    pressSheets();
    pickUpTool();
    pressCraft();
    return true;
}

void View2::touchMoved(Touch* touch) {
    if (foldDownArmed)
        foldDown();
    else if (unfoldUpArmed)
        unfoldUp();
    else if (foldLeftArmed)
        foldLeft();
    else if (unfoldRightArmed)
        unfoldRight();
    else if (refoldLeftArmed)
        refoldLeft();
    else if (heldTool == kScissors)
        cutAlongDots();
    else if (heldTool == kChalk)
        chalkAlongDots();
    else if (openCutArmed)
        openCutSheet();
    // bgSprite is the stroke timer: while its delay runs, moves do not roll.
    else if (rolling && paper::stepEvery(bgSprite, kRollStrokeGap))
        rollStroke();
    else if (carryingRoll)
        carryRoll();
    else if (heldTool == kLastPiece)
        placeLastPiece();
    else if (heldTool == kGlue) {
        if (!glueDone)
            spreadGlue(touch);
        else
            glueFlower();
    }
}

void View2::touchEnded(Touch*) {
    releaseTool();
    logTouchEnd("Glue1Dummy");
}

void View2::armSwipe(bool& armed, float& start, float at) {
    TapSound();
    armed = true;
    start = at;
}

bool View2::swiped(paper::Swipe direction, float threshold) {
    swipeDelta = paper::swipeDistance({touchStartX, touchStartY}, touchPoint, direction);
    return swipeDelta > threshold;
}

void View2::pressSheets() {
    const float x = touchPoint.x, y = touchPoint.y;
    Sprite* upper = paperSheets[2];
    Sprite* right = paperSheets[4];
    if (hits(upper, touchPoint, kReady))
        armSwipe(foldDownArmed, touchStartY, y);
    else if (hits(upper, touchPoint, kDone) && upper->getTag() == kFoldedTag)
        armSwipe(unfoldUpArmed, touchStartY, y);
    else if (hits(right, touchPoint, kReady))
        armSwipe(foldLeftArmed, touchStartX, x);
    else if (hits(right, touchPoint, kDone) && right->getTag() == kFoldedTag)
        armSwipe(unfoldRightArmed, touchStartX, x);
    else if (hits(right, touchPoint, kLater) && right->getTag() == kUnfoldedTag)
        armSwipe(refoldLeftArmed, touchStartX, x);
}

void View2::pickUpTool() {
    // Visibility is not tested: a tool waiting off screen cannot be reached anyway.
    for (int n = 1; n <= kToolCount; ++n) {
        Sprite* tool = toolSprites[n];
        if (!hitsHidden(tool, touchPoint, kReady)) continue;
        TapSound();
        heldTool = n;
        ShowHint(n);
        if (!chalkTopDone)
            paper::setDotsVisible(topDots, true);
        else if (!cutStarted)
            paper::setDotsVisible(bottomDots, true);
        if (n == kScissors) {
            tool->setRotation(kScissorsInHand);
            SisorAnim();
        }
        if (n == kLastPiece) hintHelper->hideHint();
    }
}

void View2::pressCraft() {
    if (hits(cutSheetFlap, touchPoint, kReady)) {
        armSwipe(openCutArmed, touchStartX, touchPoint.x);
    } else if (hits(rollSheet, touchPoint, kDone)) {
        TapSound();
        rolling = true;
    } else if (hits(rollSheet, touchPoint, kLater)) {
        hintHelper->hideHint();
        TapSound();
        carryingRoll = true;
        rollStartPoint = rollSheet->getPosition();
    } else if (hits(rolledSheet, touchPoint, kDone)) {
        tapRolledSheet();
    } else if (hits(flowerShape, touchPoint, kReady) && flowerShape->getNumberOfRunningActions() == 0) {
        openFlower();
    }
}

// ---- stage 2: fold the upper half down and back up ----

void View2::foldDown() {
    if (!swiped(paper::Swipe::Down, kFirstSwipe)) return;
    foldDownArmed = false;
    paper::foldOver(paperSheets[2], hintHelper, kDone, kFoldDown, [this] { afterFoldDown(); });
    swipeDelta = 0;
}

void View2::afterFoldDown() {
    foldLines[1]->putAway();
    paperSheets[1]->setTexture("View2_Paper2Turned.png");
    paperSheets[1]->setPosition(kFoldedDownLower);
    paperSheets[2]->setTexture("View2_Paper2Turned.png");
    paperSheets[2]->setPosition(kFoldedDownUpper);
    paperSheets[2]->setTag(kFoldedTag);
    // From 100 below the lower piece to 100 above the upper one.
    hintHelper->showHandHint({639, 175}, {641, 383}, HintHelper::DOWN, kForever, kFoldHintDelay);
}

void View2::unfoldUp() {
    if (!swiped(paper::Swipe::Up, kSwipe)) return;
    paperSheets[2]->setPosition(kUnfoldingUpper);
    paper::foldOver(paperSheets[2], hintHelper, kSettled, kTurnBack, [this] { afterUnfoldUp(); });
    swipeDelta = 0;
    unfoldUpArmed = false;
}

void View2::afterUnfoldUp() {
    paperSheets[2]->setTexture("View2_Paper2.png");
    turnedSheet->setVisible(false);
    // The first fold is done with: its halves do not come back.
    paperSheets[1]->putAway();
    paperSheets[2]->putAway();
    paperSheets[4]->setOpacity(kReady);
    for (int i : {3, 4}) {
        paperSheets[i]->setLocalZOrder(1);
        paperSheets[i]->setVisible(true);
    }
    // Above the two halves it marks (they now lie at z 1), so the whole guide shows.
    foldLines[2]->setLocalZOrder(2);
    foldLines[2]->setVisible(true);
    // From 200 right of the right half to 200 left of the left half.
    hintHelper->showHandHint({841, 266}, {208, 266}, HintHelper::DOWN, kForever, kFoldHintDelay);
}

// ---- stage 3: fold the right half over, back, and over again ----

void View2::foldLeft() {
    if (!swiped(paper::Swipe::Left, kSwipe)) return;
    paper::foldOver(paperSheets[4], hintHelper, kDone, kFoldOver, [this] { afterFoldLeft(); });
    swipeDelta = 0;
    foldLeftArmed = false;
}

void View2::afterFoldLeft() {
    foldLines[2]->putAway();
    paperSheets[4]->setTag(kFoldedTag);
    hintHelper->showHandHint({208, 266}, {841, 266}, HintHelper::DOWN, kForever, kFoldHintDelay);
}

void View2::unfoldRight() {
    hintHelper->hideHint();
    // Marked at once, so the press cannot arm again; the turn waits for a long enough swipe.
    paperSheets[4]->setOpacity(kLater);
    if (!swiped(paper::Swipe::Right, kSwipe)) return;
    paper::foldOver(paperSheets[4], hintHelper, kLater, kTurnBack, [this] { afterUnfoldRight(); });
    swipeDelta = 0;
    unfoldRightArmed = false;
}

void View2::afterUnfoldRight() {
    paperSheets[4]->setPosition(kUnfoldedRight);
    turnedSheet->setVisible(true);
    paperSheets[3]->setVisible(false);
    paperSheets[4]->setLocalZOrder(1);
    paperSheets[4]->setTag(kUnfoldedTag);
    hintHelper->showHandHint({843, 263}, {208, 266}, HintHelper::DOWN, kForever, kFoldHintDelay);
}

void View2::refoldLeft() {
    hintHelper->hideHint();
    if (!swiped(paper::Swipe::Left, kSwipe)) return;
    foldedSheet->setPosition(kRefoldedSheet);
    foldedSheet->setVisible(true);
    paperSheets[3]->putAway();
    turnedSheet->putAway();
    paper::foldOver(paperSheets[4], hintHelper, kSettled, kFoldOver);
    swipeDelta = 0;
    refoldLeftArmed = false;
    foldedSheet->runAction(
        Sequence::create(DelayTime::create(kFoldSlideDelay), MoveBy::create(kFoldSlideTime, kFoldedSlide)));
    paperSheets[4]->runAction(
        Sequence::create(DelayTime::create(kFoldSlideDelay), MoveBy::create(kFoldSlideTime, kFoldedSlide),
                         CallFunc::create([this] { paper::enableTool(toolButtons[kChalk]); })));
}

// ---- stages 4 and 5: chalk and scissors along the dot rows ----

void View2::chalkAlongDots() {
    Sprite* chalk = toolSprites[kChalk];
    bool upper = !chalkTopDone;
    chalk->setFlippedY(!upper);
    chalk->setPosition(touchPoint + (upper ? kChalkUpper : kChalkLower));
    cutProbe->setPosition(touchPoint + (upper ? kChalkUpperTip : kChalkLowerTip));
    paper::DotRow row = upper ? topDots : bottomDots;
    ProgressTimer* line = drawnLines[upper ? 1 : 2];
    Rect probe = cutProbe->getBoundingBox();

    if (paper::meetFirstDot(row, probe, kChalked) && upper) chalkStarted = true;
    int d = paper::nextDot(row, probe, kChalked, kUntouchedTag);
    if (d == 0) return;
    line->setPercentage(kLinePercent[d]);
    paper::passDot(row[d], kChalkedTag, kChalked);
    ++dotsPassed;
    ++hintDotIndex;
    ShowHint(kChalkHint);
    playEffect("chalk sound.mp3");
    if (d == 5 && dotsPassed == 4) finishChalkRow();
}

void View2::finishChalkRow() {
    dotsPassed = 0;
    hintDotIndex = 1;
    if (!chalkTopDone) {
        stepRewardSoundFirst(drawnLines[1]->getPosition());
        chalkTopDone = true;
        paper::setDotsVisible(bottomDots, true);
        paper::setDotsVisible(topDots, false);
        ShowHint(kChalkHint); // the chalk stays in the child's hand for the lower row
        return;
    }
    hintHelper->hideHint();
    stepRewardSoundFirst(drawnLines[2]->getPosition());
    heldTool = 0;
    Sprite* chalk = toolSprites[kChalk];
    chalk->setPosition(kToolRestPoints[kChalk]);
    chalk->setOpacity(kDone);
    chalk->runAction(Sequence::create(DelayTime::create(0.7f), MoveBy::create(0.7f, kChalkLeaves)));
    paper::enableTool(toolButtons[kScissors]);
    paper::setDotsVisible(topDots, false);
    paper::setDotsVisible(bottomDots, false);
}

void View2::cutAlongDots() {
    Sprite* scissors = toolSprites[kScissors];
    scissors->setPosition(touchPoint + kScissorsHeld);
    cutProbe->setPosition(touchPoint + kScissorsTip);
    bool lower = !cutBottomDone;
    paper::DotRow row = lower ? bottomDots : topDots;
    ProgressTimer* line = cutLines[lower ? 2 : 1];
    Rect probe = cutProbe->getBoundingBox();

    if (paper::meetFirstDot(row, probe, kCut) && lower) cutStarted = true;
    // Only dots the chalk passed can be cut.
    int d = paper::nextDot(row, probe, kCut, kChalkedTag);
    if (d == 0) return;
    paper::passDot(row[d], kCutTag, kCut);
    scissors->setRotation(kScissorsTurn[d]);
    ++dotsPassed;
    ++hintDotIndex;
    ShowHint(kScissorsHint);
    playEffect("Scissors.mp3");
    line->setPercentage(kLinePercent[d]);
    if (d == 5 && dotsPassed == 4) finishCutRow();
}

void View2::finishCutRow() {
    hintHelper->hideHint();
    dotsPassed = 0;
    hintDotIndex = 1;
    Sprite* scissors = toolSprites[kScissors];
    if (!cutBottomDone) {
        stepRewardSoundFirst(drawnLines[2]->getPosition());
        foldedSheet->setTexture("View2_PaperCut1.png");
        // The cut stack in place of the turned-over half: its back is on top.
        paper::showBack(foldedSheet);
        foldedSheet->setPosition(kCutSheetPosition);
        paperSheets[4]->putAway();
        drawnLines[2]->setVisible(false);
        paper::setDotsVisible(topDots, true);
        paper::setDotsVisible(bottomDots, false);
        cutLines[2]->setPercentage(0);
        cutBottomDone = true;
        ShowHint(kScissorsHint); // the scissors stay in the child's hand for the upper row
        scissors->setRotation(kScissorsInHand);
        return;
    }
    stepRewardSoundFirst(drawnLines[1]->getPosition());
    foldedSheet->setTexture("View2_PaperCut2.png");
    foldedSheet->setPosition(kCutSheetPosition);
    drawnLines[1]->setVisible(false);
    cutLines[1]->setPercentage(0);
    paper::parkDots(topDots, kOutOfSight);
    paper::parkDots(bottomDots, kOutOfSight);
    scissors->setRotation(kScissorsInHand);
    scissors->setOpacity(kDone);
    scissors->runAction(Sequence::create(DelayTime::create(0.5f),
                                         MoveTo::create(0.5f, kToolRestPoints[kScissors]),
                                         MoveBy::create(0.7f, kToolLeaves)));
    heldTool = 0;
    foldedSheet->runAction(Sequence::create(DelayTime::create(1.0f), MoveBy::create(1.0f, kCutSheetSlide),
                                            CallFunc::create([this] {
                                                // The stack's top layer, over the left half's front.
                                                paper::showBack(cutSheetFlap);
                                                paper::showBack(foldedSheet, false);
                                                cutSheetFlap->setVisible(true);
                                            })));
    hintHelper->showHandHint({285, 295}, {940, 278}, HintHelper::DOWN_RIGHT, kForever, 1.0f);
}

// ---- stage 6: open the cut sheet ----

void View2::openCutSheet() {
    hintHelper->hideHint();
    if (!swiped(paper::Swipe::Right, kSwipe)) return;
    PaperHint();
    // It turns over its right edge, without the fold sound.
    cutSheetFlap->setOpacity(kDone);
    paper::runTurn(cutSheetFlap, kOpenCut, [this] { afterOpenCut(); });
    swipeDelta = 0;
    openCutArmed = false;
}

void View2::afterOpenCut() {
    cutSheetFlap->putAway();
    rollSheet->setVisible(true);
    rollSheet->setOpacity(kDone);
    stepRewardSoundFirst(rollSheet->getPosition());
    foldedSheet->putAway();
}

// ---- stage 7: roll it up, one frame per stroke ----

void View2::rollStroke() {
    hintHelper->hideHint();
    PaperHint();
    if (rollFrame < kRollFrames) ++rollFrame;
    rollSheet->setTexture(paper::numbered("View2_PaperAnim%d.png", rollFrame));
    if (rollFrame != kRollFrames) return;
    stepRewardSoundFirst(rollSheet->getPosition());
    rollSheet->setOpacity(kLater);
    rolling = false;
    hintHelper->showHandHint(kRollHintFrom, rolledSheet->getPosition(), HintHelper::DOWN_RIGHT, kForever,
                             1.0f);
}

void View2::PaperHint() {
    if (rollFrame > kRollFrames - 1) return;
    hintHelper->showHandHint({static_cast<float>(rollHintFromX), kRollHintY},
                             {static_cast<float>(rollHintToX), kRollHintY}, HintHelper::DOWN_RIGHT, kForever,
                             1.0f);
    rollHintFromX += kRollHintStep;
    rollHintToX += kRollHintStep;
}

// ---- stage 8: carry the roll to its place ----

void View2::carryRoll() {
    rollSheet->setPosition(touchPoint + kCarryOffset);
    Rect roll = fromCentre(rollSheet, kCarryTestShift, kCarryTestSize);
    Rect place = fromCentre(rolledSheet, {}, kCarryTestSize);
    if (!roll.intersectsRect(place)) return;
    hintHelper->hideHint();
    rollSheet->putAway();
    rolledSheet->setVisible(true);
    rollSheet->setOpacity(kGone);
    stepRewardSoundFirst(rolledSheet->getPosition());
    paper::enableTool(toolButtons[kGlue]);
    carryingRoll = false;
}

// ---- stage 9: glue on the roll ----

void View2::Visite() {
    if (!glueCanvas) return;
    paper::snapshot(glueCanvas, {bgSprite, rolledSheet});
    gluedSheet->setVisible(true);
}

void View2::spreadGlue(Touch* touch) {
    toolSprites[kGlue]->setPosition(touchPoint + kGlueHeld);
    cutProbe->setPosition(touchPoint + kGlueTip);
    prevTouchPoint = previousTouchPoint(touch);
    hintHelper->hideHint();
    // Each stamp erases a dot-shaped hole in the dry snapshot: the glued roll shows through.
    const paper::GlueBrush brush{glueCanvas, glueBrush.get(), kBrushOffset};
    const paper::GlueSpots pass{
        .spots = glueDots, .readyOpacity = kReady, .gluedOpacity = kDone, .finishAt = kGlueDotsToFinish};
    if (paper::glueStroke(brush, pass, prevTouchPoint, touchPoint, cutProbe->getBoundingBox(), glueDotCount,
                          bgSprite, hintHelper))
        finishGlue();
}

void View2::finishGlue() {
    if (glueCanvas) glueCanvas->clear(0, 0, 0, 0);
    heldTool = 0;
    glueDotCount = 0;
    stepRewardSoundFirst(gluedSheet->getPosition());
    Sprite* glue = toolSprites[kGlue];
    glue->setOpacity(kDone);
    glue->runAction(Sequence::create(DelayTime::create(0.5f), MoveTo::create(0.5f, kToolRestPoints[kGlue]),
                                     MoveBy::create(0.5f, kToolLeaves)));
    rolledSheet->setOpacity(kDone);
    glueDone = true;
    hintHelper->showHandTapHint(rolledSheet->getPosition(), HintHelper::DOWN, kForever, 1.0f);
}

// ---- stage 10: the roll becomes the flower shape, and the flower opens ----

void View2::tapRolledSheet() {
    hintHelper->hideHint();
    hintHelper->showHandTapHint(flowerShape->getPosition(), HintHelper::DOWN, kForever, 1.0f);
    TapSound();
    rolledSheet->setOpacity(kLater);
    gluedSheet->putAway();
    gluedSheet->setPosition(kOutOfSight);
    flowerShape->runAction(Sequence::create(DelayTime::create(1.0f), FadeTo::create(2.0f, kReady)));
    rolledSheet->runAction(Sequence::create(DelayTime::create(1.0f), FadeTo::create(1.0f, kGone)));
}

void View2::openFlower() {
    // Two sequences in parallel: the state mark after 2 s, and the opening frames.
    flowerShape->runAction(Sequence::create(DelayTime::create(2.0f), FadeTo::create(0, kDone)));
    flowerShape->setTexture("View2_PaperShape2.png");
    Animation* opening = Animation::createWithFiles(
        {"View2_FlowerAbim1.png", "View2_FlowerAbim2.png", "View2_FlowerAbim3.png", "View2_FlowerAbim4.png"},
        0.5f);
    flowerShape->runAction(Sequence::create(DelayTime::create(0.5f), Animate::create(opening)));
    stepRewardSoundFirst(flowerShape->getPosition());
    hintHelper->hideHint();
    paper::enableTool(toolButtons[kGlue]);
}

// ---- stage 11: glue on the flower ----

void View2::glueFlower() {
    Sprite* glue = toolSprites[kGlue];
    glue->setPosition(touchPoint + kGlueHeld);
    cutProbe->setPosition(touchPoint + kGlueTip);
    if (!cutProbe->getBoundingBox().intersectsRect(glueMark->getBoundingBox())) return;
    hintHelper->hideHint();
    glue->setPosition(kGlueOnFlower);
    glue->setOpacity(kDone);
    glue->runAction(Sequence::create(MoveBy::create(0.7f, {0, -30}), MoveBy::create(0.7f, {0, 30}),
                                     DelayTime::create(0.5f), MoveBy::create(1.0f, kToolLeaves),
                                     CallFunc::create([this] { afterGlueFlower(); })));
    glueMark->runAction(Sequence::create(DelayTime::create(0.5f), FadeTo::create(1.0f, kReady)));
    heldTool = 0;
}

void View2::afterGlueFlower() {
    paper::enableTool(toolButtons[kLastPiece]);
    toolList->scrollToBottom(1.0f, false);
}

// ---- stage 12: the last piece ----

void View2::placeLastPiece() {
    Sprite* piece = toolSprites[kLastPiece];
    piece->setPosition(touchPoint + kLastPieceHeld);
    Rect flower = fromCentre(flowerShape, {}, kLastPieceTestSize);
    Rect held = fromCentre(piece, {}, kLastPieceTestSize);
    if (!flower.intersectsRect(held)) return;
    hintHelper->hideHint();
    flowerShape->setLocalZOrder(kFlowerTopZ);
    piece->setOpacity(kGone);
    flowerShape->setTexture("View2_PaperShape4.png");
    heldTool = 0;
    stepRewardSoundFirst(flowerShape->getPosition());
    finishLevel();
}

void View2::takePhoto() {
    // The glue spots lie under bgSprite, which the photo leaves out: they go with the probe.
    paper::parkDots(glueDots, kOutOfSight);
    PhotoClick({cutProbe});
}

// ---- releasing a tool ----

void View2::releaseTool() {
    Sprite* tool = heldTool >= 1 && heldTool <= kToolCount ? toolSprites[heldTool] : nullptr;
    switch (heldTool) {
    case kChalk:
        // Once the row is begun, the chalk stays where the finger left it.
        if (!chalkStarted)
            tool->runAction(Sequence::create(
                MoveTo::create(0, kToolRestPoints[kChalk]),
                CallFunc::create([this, tool] { showToolHint(tool, topDots[1]->getPosition()); })));
        break;
    case kScissors:
        tool->stopAllActions();
        if (!cutStarted) {
            tool->setRotation(0);
            tool->setPosition(kToolRestPoints[kScissors]);
            showToolHint(tool, bottomDots[1]->getPosition());
        }
        break;
    case kGlue:
    case kLastPiece:
        tool->stopAllActions();
        tool->setRotation(0);
        tool->setPosition(kToolRestPoints[heldTool]);
        showToolHint(tool, heldTool == kGlue ? glueTarget() : glueMark->getPosition());
        break;
    default:
        if (carryingRoll) {
            rollSheet->runAction(Sequence::create(DelayTime::create(0), MoveTo::create(0, rollStartPoint)));
            hintHelper->showHandHint(kRollHintFrom, rolledSheet->getPosition(), HintHelper::DOWN_RIGHT,
                                     kForever, kFoldHintDelay);
            carryingRoll = false;
        }
        break;
    }
    if (heldTool >= kChalk && heldTool <= kToolCount) heldTool = 0;
}

// ---- hints ----

void View2::dotHint(paper::DotRow row) {
    hintHelper->hideHint();
    if (hintDotIndex <= 3)
        hintHelper->showHandHint(row[hintDotIndex]->getPosition(), row[hintDotIndex + 1]->getPosition(),
                                 HintHelper::DOWN_RIGHT, kForever, 0.5f);
    else
        hintHelper->showHandHint(row[4]->getPosition(), row[5]->getPosition(), HintHelper::DOWN_LEFT,
                                 kForever, 0.5f);
}

void View2::ShowHint(int n) {
    if (n == kChalkHint)
        dotHint(chalkTopDone ? bottomDots : topDots);
    else if (n == kScissorsHint)
        dotHint(cutBottomDone ? topDots : bottomDots);
}
