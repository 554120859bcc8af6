#include "levels/view2.h"

#include "app/globals.h"
#include "services/feedback.h"

#include <cmath>
#include <cstdio>
#include <string>

using namespace engine;

namespace {
// ---- panel ----
const Vec2 kPanelPosition{86, 259};
const Vec2 kToolListPosition{0, 30};
const Size kToolListWindow{160, 460};
const Size kToolListContent{200, 570};
constexpr float kBoxX = 67;
constexpr float kBoxY[6] = {0, 510, 395, 280, 165, 50};
constexpr int kToolCount = 5;

// ---- tools: where each rests while in use; they wait 800 points to the right ----
const Vec2 kToolRestPoints[6] = {{}, {1022, 309}, {1022, 309}, {1022, 309}, {1022, 309}, {1022, 209}};
const Vec2 kToolWaiting{800, 0};
const char* const kToolPictures[6] = {"",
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

// ---- sheets and folds ----
const Vec2 kPaperPositions[5] = {{}, {639, 139}, {639, 264}, {408, 266}, {641, 266}};
const Vec2 kFoldLinePositions[3] = {{}, {639, 265}, {631, 264}};
const Vec2 kTurnedSheetPosition{640, 263};
const Vec2 kFoldedSheetPosition{640, 262};
const Vec2 kFoldedDownLower{639, 275};   // call-back A
const Vec2 kFoldedDownUpper{641, 283};
const Vec2 kUnfoldingUpper{638, 269};    // the upper piece while it turns back up
const Vec2 kUnfoldedRight{643, 263};     // call-back D
const Vec2 kRefoldedSheet{647, 261};
const Vec2 kFoldedSlide{130, 0};         // the folded sheet slides right for the chalk
constexpr float kFoldDelay = 1.0f;
constexpr float kFoldTurnTime = 1.5f;
constexpr float kFoldSlideDelay = 2.5f;
constexpr float kFoldSlideTime = 1.0f;
// A swipe fires once the finger has moved more than this along its axis.
constexpr float kFirstSwipe = 4;
constexpr float kSwipe = 5;

// ---- chalk and scissors ----
const Vec2 kLinePositions[3] = {{}, {542, 475}, {544, 48}};
const Vec2 kTopDotPositions[6] = {{}, {326, 451}, {423, 495}, {541, 512}, {665, 492}, {770, 444}};
const Vec2 kBottomDotPositions[6] = {{}, {319, 22}, {411, 65}, {544, 84}, {661, 68}, {762, 25}};
const Vec2 kDotRowOrigin{579, 271};
constexpr int kDotZ = 3;
constexpr int kLineZ = 5;
constexpr int kProbeZ = -5;
constexpr float kProbeScale = 2.0f;
constexpr float kLinePercent[6] = {0, 0, 25, 50, 75, 100};
constexpr float kScissorsTurn[6] = {0, 0, 70, 90, 120, 140};
// Opacity of a dot the chalk passed (tag 1) and of a dot the scissors cut (tag 2).
constexpr int kChalked = 254, kChalkedTag = 1;
constexpr int kCut = 253, kCutTag = 2;
constexpr int kUntouchedTag = -1;
// Finger to tool and finger to tool tip (the probe); the lower row mirrors the chalk.
const Vec2 kChalkUpper{-30, 50}, kChalkUpperTip{-80, 170};
const Vec2 kChalkLower{-30, -50}, kChalkLowerTip{-80, -180};
const Vec2 kScissorsHeld{-30, -50}, kScissorsTip{0, -60};
const Vec2 kCutSheetPosition{549, 270};
const Vec2 kCutSheetSlide{-130, 0};
const Vec2 kChalkLeaves{1200, 0};
const Vec2 kToolLeaves{1300, 0};

// ---- opening, rolling and carrying ----
const Vec2 kCutFlapPosition{655, 270};
const Vec2 kRollSheetPosition{653, 279};
const Vec2 kRolledSheetPosition{580, 308};
constexpr int kRollFrames = 22;
constexpr float kRollStrokeGap = 0.5f;   // seconds: at most one frame per stroke gap
constexpr float kRollHintY = 304;
constexpr int kRollHintStep = 40;
constexpr float kOpenTurnTime = 1.1f;
const Vec2 kRollHintFrom{1079, 274};
// The last frame's roll lies 450 right of and 40 below the frame's centre: the carry keeps
// the roll under the finger.
const Vec2 kCarryOffset{-450, 40};
const Vec2 kCarryTestShift{450, 0};
const Size kCarryTestSize{120, 120};

// ---- glue ----
const Vec2 kGluedSheetPosition{707, 307};
const Vec2 kGlueMarkPosition{655, 328};
const Vec2 kGlueDotPositions[16] = {{},         {610, 328}, {610, 292}, {649, 325}, {643, 287}, {689, 325},
                                    {679, 293}, {719, 290}, {731, 327}, {757, 289}, {770, 322}, {791, 287},
                                    {803, 330}, {819, 291}, {710, 308}, {747, 302}};
constexpr int kGlueDotCount = 15;
constexpr int kGlueDotsToFinish = 13;
constexpr float kGlueDotScale = 0.5f;
const Vec2 kGlueHeld{-20, -50}, kGlueTip{-150, 60};
const Vec2 kBrushOffset{-140, 90};
constexpr float kGlueSoundGap = 0.52f;
const Vec2 kGlueOnFlower{732, 259};
const Vec2 kCanvasPosition{568, 320};

// ---- flower and last piece ----
const Vec2 kFlowerPosition{657, 265};
const Vec2 kLastPieceHeld{0, 60};
const Size kLastPieceTestSize{50, 50};
constexpr int kFlowerTopZ = 5;
const Vec2 kOutOfSight{50000, 50000};

constexpr int kForever = -1;
constexpr float kToolHintDelay = 0.1f;
constexpr float kFoldHintDelay = 0.2f;
constexpr int kHintZ = 50;
constexpr int kActive = 255;

std::string indexed(const char* name, int index) { return std::string(name) + "[" + std::to_string(index) + "]"; }

std::string numbered(const char* pattern, int n) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, n);
    return buffer;
}

// The rectangle of size whose lower-left corner is the centre of node's bounding box.
Rect fromCentre(Node* node, Vec2 shift, Size size) { return Rect(node->getBoundingBox().center() + shift, size); }
} // namespace

Scene* View2::createScene() { return sceneOf<View2>(); }

View2* View2::create() { return createLayer<View2>(); }

bool View2::init() {
    hintDotIndex = 1;
    logCounter = 1;
    rollFrame = 1;
    rollHintFromX = 203;
    rollHintToX = 291;
    if (!openSetUp(kHintZ, "View1_MainPanel.png")) return false;
    setName("View2");
    toolPanel->setPosition(kPanelPosition);
    buildPanel();
    buildToolSprites();
    buildNodes();
    enableTool(1);
    closeSetUp();
    // Above every z-0 node made so far, below dots, lines, marks, panel, tools and hints.
    glueCanvas = RenderTexture::create(static_cast<int>(kDesignWidth), static_cast<int>(kDesignHeight), true);
    if (glueCanvas) {
        glueCanvas->setName("glueCanvas");
        glueCanvas->setPosition(kCanvasPosition);
        addChild(glueCanvas, 0);
    }
    return true;
}

void View2::buildPanel() {
    toolList = ScrollView::create();
    toolList->setName("toolList");
    toolList->setContentSize(kToolListWindow);
    toolList->setInnerContainerSize(kToolListContent);
    toolList->setDirection(ScrollView::Direction::VERTICAL);
    toolList->setScrollBarEnabled(false);
    toolList->setBounceEnabled(true);
    toolList->setPosition(kToolListPosition);
    toolPanel->addChild(toolList, 1);
    for (int n = 1; n <= kToolCount; ++n) {
        Button* box = Button::create("View1_MainPanelBox.png");
        box->setName(indexed("toolButtonBoxes", n));
        box->setZoomScale(0);
        box->setPosition(kBoxX, kBoxY[n]);
        toolList->addChild(box, 1);
        toolButtonBoxes[n] = box;

        Button* tool = Button::create(numbered("View2_PanelTool%d.png", n));
        tool->setName(indexed("toolButtons", n));
        tool->setScale(1.0f);
        tool->setTag(n);
        Size boxSize = box->getContentSize();
        tool->setPosition(boxSize.width / 2, boxSize.height / 2);
        tool->addTouchEventListener([this](Widget* sender, Widget::TouchEventType type) { touchEvent(sender, type); });
        tool->setTouchEnabled(false);
        box->addChild(tool);
        toolButtons[n] = tool;
    }
}

void View2::buildToolSprites() {
    for (int n = 1; n <= kToolCount; ++n) {
        Sprite* tool = Sprite::create(kToolPictures[n]);
        tool->setName(indexed("toolSprites", n));
        tool->setScale(1.0f);
        tool->setVisible(false);
        tool->setPosition(kToolRestPoints[n] + kToolWaiting);
        addChild(tool, kToolZ);
        toolSprites[n] = tool;
    }
    toolSprites[5]->setScale(kLastPieceScale);
    toolSprites[3]->setRotation(kScissorsAtRest);
}

void View2::buildNodes() {
    auto sprite = [this](const std::string& picture, const std::string& name, Vec2 position, int z = 0) {
        Sprite* s = Sprite::create(picture);
        s->setName(name);
        s->setPosition(position);
        addChild(s, z);
        return s;
    };
    auto hidden = [](Sprite* s) {
        s->setVisible(false);
        return s;
    };
    auto line = [this](const char* picture, const std::string& name, Vec2 position) {
        ProgressTimer* bar = ProgressTimer::create(Sprite::create(picture));
        bar->setName(name);
        bar->setType(ProgressTimer::Type::Bar);
        bar->setMidpoint({0, 0});
        bar->setBarChangeRate({1, 0});
        bar->setPercentage(0);
        bar->setPosition(position);
        addChild(bar, kLineZ);
        return bar;
    };

    for (int i = 1; i <= 4; ++i)
        paperSheets[i] = hidden(sprite(numbered("View2_Paper%d.png", i), indexed("paperSheets", i), kPaperPositions[i]));
    paperSheets[2]->setAnchorPoint({0.5f, 0});
    paperSheets[4]->setAnchorPoint({0, 0.5f});
    paperSheets[4]->setOpacity(254);
    for (int i = 1; i <= 2; ++i)
        foldLines[i] = hidden(sprite(numbered("View2_Line%d.png", i), indexed("foldLines", i), kFoldLinePositions[i]));
    turnedSheet = hidden(sprite("View2_TurnPaper2.png", "turnedSheet", kTurnedSheetPosition));
    foldedSheet = hidden(sprite("View2_Paper3Turned.png", "foldedSheet", kFoldedSheetPosition));

    for (int i = 1; i <= 2; ++i) {
        drawnLines[i] = line("View2_SissorLine.png", indexed("drawnLines", i), kLinePositions[i]);
        cutLines[i] = line("View2_SissorLineRed.png", indexed("cutLines", i), kLinePositions[i]);
    }
    for (int j = 1; j <= 5; ++j) {
        topDots[j] = hidden(sprite("View1_Dot.png", indexed("topDots", j), kDotRowOrigin, kDotZ));
        topDots[j]->setPosition(kTopDotPositions[j]);
    }
    for (int j = 1; j <= 5; ++j) {
        bottomDots[j] = hidden(sprite("View1_Dot.png", indexed("bottomDots", j), kDotRowOrigin, kDotZ));
        bottomDots[j]->setPosition(kBottomDotPositions[j]);
    }
    // Below bgSprite: only its box is used, following the tip of the tool in use.
    cutProbe = sprite("View1_Dot.png", "cutProbe", {0, 0}, kProbeZ);
    cutProbe->setScale(kProbeScale);

    cutSheetFlap = hidden(sprite("View2_PaperCut2.png", "cutSheetFlap", kCutFlapPosition));
    cutSheetFlap->setAnchorPoint({1, 0.5f});
    rollSheet = hidden(sprite("View2_PaperAnim1.png", "rollSheet", kRollSheetPosition));
    rolledSheet = hidden(sprite("View2_PaperRoll2.png", "rolledSheet", kRolledSheetPosition));
    gluedSheet = hidden(sprite("View2_PaperGlue.png", "gluedSheet", kGluedSheetPosition));
    glueMark = sprite("View2_PaperGlue2.png", "glueMark", kGlueMarkPosition, 1);
    glueMark->setOpacity(0);
    // Below bgSprite too: the spots the glue must cover, counted once each.
    for (int j = 1; j <= kGlueDotCount; ++j) {
        glueDots[j] = sprite("View1_Dot.png", indexed("glueDots", j), kGlueDotPositions[j], -1);
        glueDots[j]->setScale(kGlueDotScale);
    }
    flowerShape = sprite("View2_PaperShape1.png", "flowerShape", kFlowerPosition);
    flowerShape->setOpacity(0);

    glueBrush = Sprite::create("View1_Dot.png");
    glueBrush->setScale(2.0f);
    glueBrush->setAnchorPoint({0, 1});
    glueBrush->setBlendFunc(BlendFunc::erase());
}

// ---- panel ----

void View2::enableTool(int n) {
    toolButtons[n]->setTouchEnabled(true);
    attentionPulse(toolButtons[n]);
}

void View2::takeTool(int n) {
    toolButtons[n]->stopAllActions();
    toolButtons[n]->setTouchEnabled(false);
}

void View2::flyIn(int n, float delay, Vec2 hintTarget) {
    Sprite* tool = toolSprites[n];
    tool->setVisible(true);
    tool->runAction(Sequence::create(DelayTime::create(delay), MoveTo::create(kFlyTime, kToolRestPoints[n]),
                                     CallFunc::create([this, tool, hintTarget] {
                                         hintHelper->showHandHint(tool->getPosition(), hintTarget, HintHelper::DOWN,
                                                                  kForever, kToolHintDelay);
                                     })));
}

void View2::touchEvent(Widget* sender, Widget::TouchEventType type) {
    if (type != Widget::TouchEventType::ENDED || !sender) return;
    currentTool = sender->getTag();
    TapSound();
    switch (currentTool) {
    case 1: takePaper(); break;
    case 2:
        takeTool(2);
        flyIn(2, kFlyDelay, topDots[1]->getPosition());
        break;
    case 3:
        takeTool(3);
        flyIn(3, kFlyDelay, bottomDots[1]->getPosition());
        break;
    case 4:
        takeTool(4);
        if (!glueDone) Visite();
        flyIn(4, kFlyDelay, glueDone ? glueMark->getPosition() : gluedSheet->getPosition());
        toolSprites[4]->setOpacity(kActive);
        break;
    case 5:
        takeTool(5);
        flyIn(5, kLastPieceFlyDelay, glueMark->getPosition());
        break;
    default: break;
    }
}

void View2::takePaper() {
    foldLines[1]->setVisible(true);
    paperSheets[1]->setVisible(true);
    paperSheets[2]->setVisible(true);
    stepReward(kTurnedSheetPosition);
    // From 100 above the upper piece to 100 below the lower one.
    hintHelper->showHandHint({639, 364}, {639, 39}, HintHelper::DOWN, kForever, kFoldHintDelay);
    takeTool(1);
}

void View2::SisorAnim() { runScissors(toolSprites[3], {"View9_UseTool3.png", "View9_UseTool3_2.png"}, 0.2f); }

// ---- touches ----

bool View2::touchBegan(Touch*) {
    pressSheets();
    pickUpTool();
    pressCraft();
    return true;
}

void View2::touchMoved(Touch* touch) {
    if (foldDownArmed) foldDown();
    else if (unfoldUpArmed) unfoldUp();
    else if (foldLeftArmed) foldLeft();
    else if (unfoldRightArmed) unfoldRight();
    else if (refoldLeftArmed) refoldLeft();
    else if (heldTool == 3) cutAlongDots();
    else if (heldTool == 2) chalkAlongDots();
    else if (openCutArmed) openCutSheet();
    else if (rolling && bgSprite->getNumberOfRunningActions() == 0) rollStroke();
    else if (carryingRoll) carryRoll();
    else if (heldTool == 5) placeLastPiece();
    else if (heldTool == 4) {
        if (!glueDone) spreadGlue(touch);
        else glueFlower();
    }
}

void View2::touchEnded(Touch*) {
    releaseTool();
    logTouchEnd("Glue1Dummy");
}

void View2::pressSheets() {
    float x = touchPoint.x, y = touchPoint.y;
    if (hits(paperSheets[2], touchPoint, 255)) {
        TapSound();
        foldDownArmed = true;
        touchStartY = y;
    } else if (hits(paperSheets[2], touchPoint, 254) && paperSheets[2]->getTag() == 1) {
        TapSound();
        unfoldUpArmed = true;
        touchStartY = y;
    } else if (hits(paperSheets[4], touchPoint, 255)) {
        TapSound();
        foldLeftArmed = true;
        touchStartX = x;
    } else if (hits(paperSheets[4], touchPoint, 254) && paperSheets[4]->getTag() == 1) {
        TapSound();
        unfoldRightArmed = true;
        touchStartX = x;
    } else if (hits(paperSheets[4], touchPoint, 253) && paperSheets[4]->getTag() == 2) {
        TapSound();
        refoldLeftArmed = true;
        touchStartX = x;
    }
}

void View2::pickUpTool() {
    // Visibility is not tested: a tool waiting off screen cannot be reached anyway.
    for (int n = 1; n <= kToolCount; ++n) {
        Sprite* tool = toolSprites[n];
        if (tool->getOpacity() != 255 || !tool->getBoundingBox().containsPoint(touchPoint)) continue;
        TapSound();
        heldTool = n;
        ShowHint(n);
        if (!chalkTopDone) setRowVisible(topDots, true);
        else if (!cutStarted) setRowVisible(bottomDots, true);
        if (n == 3) {
            tool->setRotation(kScissorsInHand);
            SisorAnim();
        }
        if (n == 5) hintHelper->hideHint();
    }
}

void View2::pressCraft() {
    if (hits(cutSheetFlap, touchPoint, 255)) {
        TapSound();
        openCutArmed = true;
        touchStartX = touchPoint.x;
    } else if (hits(rollSheet, touchPoint, 254)) {
        TapSound();
        rolling = true;
    } else if (hits(rollSheet, touchPoint, 253)) {
        hintHelper->hideHint();
        TapSound();
        carryingRoll = true;
        rollStartPoint = rollSheet->getPosition();
    } else if (hits(rolledSheet, touchPoint, 254)) {
        tapRolledSheet();
    } else if (hits(flowerShape, touchPoint, 255) && flowerShape->getNumberOfRunningActions() == 0) {
        openFlower();
    }
}

// ---- stage 2: fold the upper half down and back up ----

void View2::foldDown() {
    swipeDelta = touchStartY - touchPoint.y;
    if (swipeDelta <= kFirstSwipe) return;
    foldDownArmed = false;
    hintHelper->hideHint();
    paperSheets[2]->setOpacity(254);
    playEffect("PaperFlip.mp3");
    // It turns down over its lower edge.
    paperSheets[2]->runAction(Sequence::create(DelayTime::create(kFoldDelay),
                                               RotateTo::createWithTurns(kFoldTurnTime, 180, 0),
                                               CallFunc::create([this] { afterFoldDown(); })));
    swipeDelta = 0;
}

void View2::afterFoldDown() {
    foldLines[1]->setVisible(false);
    paperSheets[1]->setTexture("View2_Paper2Turned.png");
    paperSheets[1]->setPosition(kFoldedDownLower);
    paperSheets[2]->setTexture("View2_Paper2Turned.png");
    paperSheets[2]->setPosition(kFoldedDownUpper);
    paperSheets[2]->setTag(1);
    // From 100 below the lower piece to 100 above the upper one.
    hintHelper->showHandHint({639, 175}, {641, 383}, HintHelper::DOWN, kForever, kFoldHintDelay);
}

void View2::unfoldUp() {
    swipeDelta = touchPoint.y - touchStartY;
    if (swipeDelta <= kSwipe) return;
    hintHelper->hideHint();
    playEffect("PaperFlip.mp3");
    paperSheets[2]->setPosition(kUnfoldingUpper);
    paperSheets[2]->setOpacity(252);
    paperSheets[2]->runAction(Sequence::create(DelayTime::create(kFoldDelay),
                                               RotateTo::createWithTurns(kFoldTurnTime, 0, 0),
                                               CallFunc::create([this] { afterUnfoldUp(); })));
    swipeDelta = 0;
    unfoldUpArmed = false;
}

void View2::afterUnfoldUp() {
    paperSheets[2]->setTexture("View2_Paper2.png");
    turnedSheet->setVisible(false);
    paperSheets[1]->setVisible(false);
    paperSheets[2]->setVisible(false);
    paperSheets[4]->setOpacity(255);
    for (int i : {3, 4}) {
        paperSheets[i]->setLocalZOrder(1);
        paperSheets[i]->setVisible(true);
    }
    foldLines[2]->setVisible(true);
    // From 200 right of the right half to 200 left of the left half.
    hintHelper->showHandHint({841, 266}, {208, 266}, HintHelper::DOWN, kForever, kFoldHintDelay);
}

// ---- stage 3: fold the right half over, back, and over again ----

void View2::foldLeft() {
    swipeDelta = touchStartX - touchPoint.x;
    if (swipeDelta <= kSwipe) return;
    hintHelper->hideHint();
    paperSheets[4]->setOpacity(254);
    playEffect("PaperFlip.mp3");
    // It turns over its left edge onto the left half.
    paperSheets[4]->runAction(Sequence::create(DelayTime::create(kFoldDelay),
                                               RotateTo::createWithTurns(kFoldTurnTime, 0, 180),
                                               CallFunc::create([this] { afterFoldLeft(); })));
    swipeDelta = 0;
    foldLeftArmed = false;
}

void View2::afterFoldLeft() {
    foldLines[2]->setVisible(false);
    paperSheets[4]->setTag(1);
    hintHelper->showHandHint({208, 266}, {841, 266}, HintHelper::DOWN, kForever, kFoldHintDelay);
}

void View2::unfoldRight() {
    hintHelper->hideHint();
    swipeDelta = touchPoint.x - touchStartX;
    // Marked at once, so the press cannot arm again; the turn waits for a long enough swipe.
    paperSheets[4]->setOpacity(253);
    if (swipeDelta <= kSwipe) return;
    playEffect("PaperFlip.mp3");
    paperSheets[4]->runAction(Sequence::create(DelayTime::create(kFoldDelay),
                                               RotateTo::createWithTurns(kFoldTurnTime, 0, 0),
                                               CallFunc::create([this] { afterUnfoldRight(); })));
    swipeDelta = 0;
    unfoldRightArmed = false;
}

void View2::afterUnfoldRight() {
    paperSheets[4]->setPosition(kUnfoldedRight);
    turnedSheet->setVisible(true);
    paperSheets[3]->setVisible(false);
    paperSheets[4]->setLocalZOrder(1);
    paperSheets[4]->setTag(2);
    hintHelper->showHandHint({843, 263}, {208, 266}, HintHelper::DOWN, kForever, kFoldHintDelay);
}

void View2::refoldLeft() {
    hintHelper->hideHint();
    swipeDelta = touchStartX - touchPoint.x;
    if (swipeDelta <= kSwipe) return;
    playEffect("PaperFlip.mp3");
    foldedSheet->setPosition(kRefoldedSheet);
    foldedSheet->setVisible(true);
    paperSheets[3]->setVisible(false);
    turnedSheet->setVisible(false);
    paperSheets[4]->setOpacity(252);
    paperSheets[4]->runAction(Sequence::create(DelayTime::create(kFoldDelay),
                                               RotateTo::createWithTurns(kFoldTurnTime, 0, 180), CallFunc::create([] {})));
    swipeDelta = 0;
    refoldLeftArmed = false;
    foldedSheet->runAction(Sequence::create(DelayTime::create(kFoldSlideDelay), MoveBy::create(kFoldSlideTime, kFoldedSlide)));
    paperSheets[4]->runAction(Sequence::create(DelayTime::create(kFoldSlideDelay),
                                               MoveBy::create(kFoldSlideTime, kFoldedSlide),
                                               CallFunc::create([this] { enableTool(2); })));
}

// ---- stages 4 and 5: chalk and scissors along the dot rows ----

int View2::nextDotPassed(const DotRow& row, int passedOpacity, int requiredTag) const {
    Rect probe = cutProbe->getBoundingBox();
    for (int d = 2; d <= 5; ++d) {
        bool earlierPassed = true;
        for (int e = 1; e < d; ++e) earlierPassed = earlierPassed && row[e]->getOpacity() == passedOpacity;
        if (earlierPassed && row[d]->getTag() == requiredTag && probe.intersectsRect(row[d]->getBoundingBox())) return d;
    }
    return 0;
}

void View2::setRowVisible(const DotRow& row, bool visible) {
    for (int j = 1; j <= 5; ++j) row[j]->setVisible(visible);
}

void View2::chalkAlongDots() {
    Sprite* chalk = toolSprites[2];
    bool upper = !chalkTopDone;
    chalk->setFlippedY(!upper);
    chalk->setPosition(touchPoint + (upper ? kChalkUpper : kChalkLower));
    cutProbe->setPosition(touchPoint + (upper ? kChalkUpperTip : kChalkLowerTip));
    const DotRow& row = upper ? topDots : bottomDots;
    ProgressTimer* line = drawnLines[upper ? 1 : 2];

    if (cutProbe->getBoundingBox().intersectsRect(row[1]->getBoundingBox())) {
        row[1]->setOpacity(kChalked);
        if (upper) chalkStarted = true;
    }
    int d = nextDotPassed(row, kChalked, kUntouchedTag);
    if (d == 0) return;
    row[d]->setTag(kChalkedTag);
    line->setPercentage(kLinePercent[d]);
    row[d]->setOpacity(kChalked);
    ++dotsPassed;
    ++hintDotIndex;
    ShowHint(2);
    playEffect("chalk sound.mp3");
    if (d == 5 && dotsPassed == 4) finishChalkRow();
}

void View2::finishChalkRow() {
    dotsPassed = 0;
    hintDotIndex = 1;
    if (!chalkTopDone) {
        stepRewardSoundFirst(drawnLines[1]->getPosition());
        chalkTopDone = true;
        setRowVisible(bottomDots, true);
        setRowVisible(topDots, false);
        ShowHint(2);  // the chalk stays in the child's hand for the lower row
        return;
    }
    hintHelper->hideHint();
    stepRewardSoundFirst(drawnLines[2]->getPosition());
    heldTool = 0;
    Sprite* chalk = toolSprites[2];
    chalk->setPosition(kToolRestPoints[2]);
    chalk->setOpacity(254);
    chalk->runAction(Sequence::create(DelayTime::create(0.7f), MoveBy::create(0.7f, kChalkLeaves)));
    enableTool(3);
    setRowVisible(topDots, false);
    setRowVisible(bottomDots, false);
}

void View2::cutAlongDots() {
    Sprite* scissors = toolSprites[3];
    scissors->setPosition(touchPoint + kScissorsHeld);
    cutProbe->setPosition(touchPoint + kScissorsTip);
    bool lower = !cutBottomDone;
    const DotRow& row = lower ? bottomDots : topDots;
    ProgressTimer* line = cutLines[lower ? 2 : 1];

    if (cutProbe->getBoundingBox().intersectsRect(row[1]->getBoundingBox())) {
        row[1]->setOpacity(kCut);
        if (lower) cutStarted = true;
    }
    // Only dots the chalk passed can be cut.
    int d = nextDotPassed(row, kCut, kChalkedTag);
    if (d == 0) return;
    row[d]->setTag(kCutTag);
    row[d]->setOpacity(kCut);
    scissors->setRotation(kScissorsTurn[d]);
    ++dotsPassed;
    ++hintDotIndex;
    ShowHint(3);
    playEffect("Scissors.mp3");
    line->setPercentage(kLinePercent[d]);
    if (d == 5 && dotsPassed == 4) finishCutRow();
}

void View2::finishCutRow() {
    hintHelper->hideHint();
    dotsPassed = 0;
    hintDotIndex = 1;
    Sprite* scissors = toolSprites[3];
    if (!cutBottomDone) {
        stepRewardSoundFirst(drawnLines[2]->getPosition());
        foldedSheet->setTexture("View2_PaperCut1.png");
        foldedSheet->setPosition(kCutSheetPosition);
        paperSheets[4]->setVisible(false);
        drawnLines[2]->setVisible(false);
        setRowVisible(topDots, true);
        setRowVisible(bottomDots, false);
        cutLines[2]->setPercentage(0);
        cutBottomDone = true;
        ShowHint(3);  // the scissors stay in the child's hand for the upper row
        scissors->setRotation(kScissorsInHand);
        return;
    }
    stepRewardSoundFirst(drawnLines[1]->getPosition());
    foldedSheet->setTexture("View2_PaperCut2.png");
    foldedSheet->setPosition(kCutSheetPosition);
    drawnLines[1]->setVisible(false);
    cutLines[1]->setPercentage(0);
    for (int j = 1; j <= 5; ++j) {
        topDots[j]->setPosition(kOutOfSight);
        bottomDots[j]->setPosition(kOutOfSight);
    }
    scissors->setRotation(kScissorsInHand);
    scissors->setOpacity(254);
    scissors->runAction(Sequence::create(DelayTime::create(0.5f), MoveTo::create(0.5f, kToolRestPoints[3]),
                                         MoveBy::create(0.7f, kToolLeaves)));
    heldTool = 0;
    foldedSheet->runAction(Sequence::create(DelayTime::create(1.0f), MoveBy::create(1.0f, kCutSheetSlide),
                                            CallFunc::create([this] { cutSheetFlap->setVisible(true); })));
    hintHelper->showHandHint({285, 295}, {940, 278}, HintHelper::DOWN_RIGHT, kForever, 1.0f);
}

// ---- stage 6: open the cut sheet ----

void View2::openCutSheet() {
    hintHelper->hideHint();
    swipeDelta = touchPoint.x - touchStartX;
    if (swipeDelta <= kSwipe) return;
    PaperHint();
    // It turns over its right edge.
    cutSheetFlap->setOpacity(254);
    cutSheetFlap->runAction(Sequence::create(DelayTime::create(1.0f), RotateTo::createWithTurns(kOpenTurnTime, 0, 180),
                                             CallFunc::create([this] { afterOpenCut(); })));
    swipeDelta = 0;
    openCutArmed = false;
}

void View2::afterOpenCut() {
    cutSheetFlap->setVisible(false);
    rollSheet->setVisible(true);
    rollSheet->setOpacity(254);
    stepRewardSoundFirst(rollSheet->getPosition());
    foldedSheet->setVisible(false);
}

// ---- stage 7: roll it up, one frame per stroke ----

void View2::rollStroke() {
    // bgSprite is the stroke timer: while its delay runs, moves do not roll.
    bgSprite->runAction(DelayTime::create(kRollStrokeGap));
    hintHelper->hideHint();
    PaperHint();
    if (rollFrame < kRollFrames) ++rollFrame;
    rollSheet->setTexture(numbered("View2_PaperAnim%d.png", rollFrame));
    if (rollFrame != kRollFrames) return;
    stepRewardSoundFirst(rollSheet->getPosition());
    rollSheet->setOpacity(253);
    rolling = false;
    hintHelper->showHandHint(kRollHintFrom, rolledSheet->getPosition(), HintHelper::DOWN_RIGHT, kForever, 1.0f);
}

void View2::PaperHint() {
    if (rollFrame > kRollFrames - 1) return;
    hintHelper->showHandHint({static_cast<float>(rollHintFromX), kRollHintY},
                             {static_cast<float>(rollHintToX), kRollHintY}, HintHelper::DOWN_RIGHT, kForever, 1.0f);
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
    rollSheet->setVisible(false);
    rolledSheet->setVisible(true);
    rollSheet->setOpacity(0);
    stepRewardSoundFirst(rolledSheet->getPosition());
    enableTool(4);
    carryingRoll = false;
}

// ---- stage 9: glue on the roll ----

void View2::Visite() {
    if (!glueCanvas) return;
    // drawNode draws each node with its own transform only, in the layer's unscaled space, which
    // is the space the canvas covers: the snapshot lines up with the live scene on every screen
    // shape without touching the layer's scale.
    glueCanvas->beginWithClear(0, 0, 0, 0);
    glueCanvas->drawNode(bgSprite);
    glueCanvas->drawNode(rolledSheet);
    gluedSheet->setVisible(true);
    glueCanvas->end();
    glueCanvas->renderNow();
}

void View2::spreadGlue(Touch* touch) {
    toolSprites[4]->setPosition(touchPoint + kGlueHeld);
    cutProbe->setPosition(touchPoint + kGlueTip);
    prevTouchPoint = previousTouchPoint(touch);
    float length = touchPoint.distance(prevTouchPoint);
    hintHelper->hideHint();
    if (glueCanvas) {
        // Each stamp erases a dot-shaped hole in the dry snapshot: the glued roll shows through.
        glueCanvas->begin();
        if (length > 1) {
            for (int i = 0; i < static_cast<int>(length); ++i) {
                float t = static_cast<float>(i) / length;
                glueBrush->setPosition(touchPoint + (prevTouchPoint - touchPoint) * t + kBrushOffset);
                glueCanvas->drawNode(glueBrush.get());
            }
        }
        glueCanvas->end();
        glueCanvas->renderNow();
    }

    Rect probe = cutProbe->getBoundingBox();
    for (int j = 1; j <= kGlueDotCount; ++j) {
        Sprite* dot = glueDots[j];
        if (dot->getOpacity() == 255 && probe.intersectsRect(dot->getBoundingBox())) {
            hintHelper->hideHint();
            dot->setOpacity(254);
            ++glueDotCount;
            if (bgSprite->getNumberOfRunningActions() == 0) {
                playEffect("cream put.mp3");
                bgSprite->runAction(DelayTime::create(kGlueSoundGap));
            }
        }
        if (glueDotCount >= kGlueDotsToFinish) {
            finishGlue();
            return;
        }
    }
}

void View2::finishGlue() {
    if (glueCanvas) glueCanvas->clear(0, 0, 0, 0);
    heldTool = 0;
    glueDotCount = 0;
    stepRewardSoundFirst(gluedSheet->getPosition());
    Sprite* glue = toolSprites[4];
    glue->setOpacity(254);
    glue->runAction(Sequence::create(DelayTime::create(0.5f), MoveTo::create(0.5f, kToolRestPoints[4]),
                                     MoveBy::create(0.5f, kToolLeaves)));
    rolledSheet->setOpacity(254);
    glueDone = true;
    hintHelper->showHandTapHint(rolledSheet->getPosition(), HintHelper::DOWN, kForever, 1.0f);
}

// ---- stage 10: the roll becomes the flower shape, and the flower opens ----

void View2::tapRolledSheet() {
    hintHelper->hideHint();
    hintHelper->showHandTapHint(flowerShape->getPosition(), HintHelper::DOWN, kForever, 1.0f);
    TapSound();
    rolledSheet->setOpacity(253);
    gluedSheet->setVisible(false);
    gluedSheet->setPosition(kOutOfSight);
    flowerShape->runAction(Sequence::create(DelayTime::create(1.0f), FadeTo::create(2.0f, 255)));
    rolledSheet->runAction(Sequence::create(DelayTime::create(1.0f), FadeTo::create(1.0f, 0)));
}

void View2::openFlower() {
    // Two sequences in parallel: the state mark after 2 s, and the opening frames.
    flowerShape->runAction(Sequence::create(DelayTime::create(2.0f), FadeTo::create(0, 254)));
    flowerShape->setTexture("View2_PaperShape2.png");
    Animation* opening = Animation::createWithFiles(
        {"View2_FlowerAbim1.png", "View2_FlowerAbim2.png", "View2_FlowerAbim3.png", "View2_FlowerAbim4.png"}, 0.5f);
    flowerShape->runAction(Sequence::create(DelayTime::create(0.5f), Animate::create(opening)));
    stepRewardSoundFirst(flowerShape->getPosition());
    hintHelper->hideHint();
    enableTool(4);
}

// ---- stage 11: glue on the flower ----

void View2::glueFlower() {
    Sprite* glue = toolSprites[4];
    glue->setPosition(touchPoint + kGlueHeld);
    cutProbe->setPosition(touchPoint + kGlueTip);
    if (!cutProbe->getBoundingBox().intersectsRect(glueMark->getBoundingBox())) return;
    hintHelper->hideHint();
    glue->setPosition(kGlueOnFlower);
    glue->setOpacity(254);
    glue->runAction(Sequence::create(MoveBy::create(0.7f, {0, -30}), MoveBy::create(0.7f, {0, 30}),
                                     DelayTime::create(0.5f), MoveBy::create(1.0f, kToolLeaves),
                                     CallFunc::create([this] { afterGlueFlower(); })));
    glueMark->runAction(Sequence::create(DelayTime::create(0.5f), FadeTo::create(1.0f, 255)));
    heldTool = 0;
}

void View2::afterGlueFlower() {
    enableTool(5);
    toolList->scrollToBottom(1.0f, false);
}

// ---- stage 12: the last piece ----

void View2::placeLastPiece() {
    Sprite* piece = toolSprites[5];
    piece->setPosition(touchPoint + kLastPieceHeld);
    Rect flower = fromCentre(flowerShape, {}, kLastPieceTestSize);
    Rect held = fromCentre(piece, {}, kLastPieceTestSize);
    if (!flower.intersectsRect(held)) return;
    hintHelper->hideHint();
    flowerShape->setLocalZOrder(kFlowerTopZ);
    piece->setOpacity(0);
    flowerShape->setTexture("View2_PaperShape4.png");
    heldTool = 0;
    stepRewardSoundFirst(flowerShape->getPosition());
    finishLevel();
}

void View2::takePhoto() {
    // The glue spots lie under bgSprite, which the photo leaves out: they go with the probe.
    for (int j = 1; j <= kGlueDotCount; ++j) glueDots[j]->setPosition(kOutOfSight);
    PhotoClick({cutProbe});
}

// ---- releasing a tool ----

void View2::releaseTool() {
    Sprite* tool = heldTool >= 1 && heldTool <= kToolCount ? toolSprites[heldTool] : nullptr;
    switch (heldTool) {
    case 2:
        // Once the row is begun, the chalk stays where the finger left it.
        if (!chalkStarted)
            tool->runAction(Sequence::create(MoveTo::create(0, kToolRestPoints[2]), CallFunc::create([this, tool] {
                                                 hintHelper->showHandHint(tool->getPosition(), topDots[1]->getPosition(),
                                                                          HintHelper::DOWN, kForever, kToolHintDelay);
                                             })));
        break;
    case 3:
        tool->stopAllActions();
        if (!cutStarted) {
            tool->setRotation(0);
            tool->setPosition(kToolRestPoints[3]);
            hintHelper->showHandHint(tool->getPosition(), bottomDots[1]->getPosition(), HintHelper::DOWN, kForever,
                                     kToolHintDelay);
        }
        break;
    case 4:
        tool->stopAllActions();
        tool->setRotation(0);
        tool->setPosition(kToolRestPoints[4]);
        hintHelper->showHandHint(tool->getPosition(), glueDone ? glueMark->getPosition() : gluedSheet->getPosition(),
                                 HintHelper::DOWN, kForever, kToolHintDelay);
        break;
    case 5:
        tool->stopAllActions();
        tool->setRotation(0);
        tool->setPosition(kToolRestPoints[5]);
        hintHelper->showHandHint(tool->getPosition(), glueMark->getPosition(), HintHelper::DOWN, kForever,
                                 kToolHintDelay);
        break;
    default:
        if (carryingRoll) {
            rollSheet->runAction(Sequence::create(DelayTime::create(0), MoveTo::create(0, rollStartPoint)));
            hintHelper->showHandHint(kRollHintFrom, rolledSheet->getPosition(), HintHelper::DOWN_RIGHT, kForever,
                                     kFoldHintDelay);
            carryingRoll = false;
        }
        break;
    }
    if (heldTool >= 2 && heldTool <= kToolCount) heldTool = 0;
}

// ---- hints ----

void View2::dotHint(const DotRow& row) {
    hintHelper->hideHint();
    if (hintDotIndex <= 3)
        hintHelper->showHandHint(row[hintDotIndex]->getPosition(), row[hintDotIndex + 1]->getPosition(),
                                 HintHelper::DOWN_RIGHT, kForever, 0.5f);
    else hintHelper->showHandHint(row[4]->getPosition(), row[5]->getPosition(), HintHelper::DOWN_LEFT, kForever, 0.5f);
}

void View2::ShowHint(int n) {
    if (n == 2) dotHint(chalkTopDone ? bottomDots : topDots);
    else if (n == 3) dotHint(cutBottomDone ? topDots : bottomDots);
}
