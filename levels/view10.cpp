#include "levels/view10.h"

#include "app/globals.h"
#include "levels/paper_gestures.h"
#include "services/feedback.h"

#include <cstdio>
#include <string>

using namespace engine;
using paper::indexed;
using paper::numbered;

namespace {
// ---- panels: the step boxes on toolPanel, the colour list on colourPanel ----
const Vec2 kPanelHome{123, 254};
const Vec2 kPanelAway{-900, 254};
const Vec2 kStepBoxPositions[4] = {{}, {69, 322}, {69, 204}, {69, 86}};
constexpr int kStepBoxZ = 3;
// A step box takes a tap only when live; it waits (and is spent) at 254.
constexpr int kBoxLive = 255, kBoxWaiting = 254;
// The colour step icon at 254 once a colour is chosen (it stops pulsing).
constexpr int kIconChosen = 254;
constexpr int kColourStep = 1, kGlueStep = 2, kCircleStep = 3;
const Vec2 kColourBoxPositions[6] = {{}, {67, 520}, {67, 405}, {67, 290}, {67, 175}, {67, 60}};
const char* const kColourThumbs[6] = {"",
                                      "View3_ColorThumb1.png",
                                      "View3_ColorThumb2.png",
                                      "View3_ColorThumb3.png",
                                      "View3_ColorThumb4.png",
                                      "View3_ColorThumb5.png"};
constexpr float kPanelLeaveDelay = 0.5f; // the panel going out waits this long ...
constexpr float kPanelEnterDelay = 0.7f; // ... and the one coming in this long
constexpr float kPanelSlideTime = 0.8f;
constexpr float kListScrollTime = 1.0f;
// The tap pulse of this level goes down to 0.8.
constexpr float kTapPulseScale = 0.8f, kTapPulseHalfTime = 0.2f;

// ---- Done ----
const Vec2 kDonePosition{221, 425};
constexpr float kDoneScale = 0.5f, kDonePulseScale = 0.4f, kDonePulseHalfTime = 0.2f;

// ---- the sheet: its state opacities, from the colour choice to the flight ----
constexpr int kSheetChoosing = 250;    // a colour is being chosen: no fold yet
constexpr int kSheetFlat = 255;        // Done pressed: ready for the fold right
constexpr int kSheetFoldedOnce = 254;  // ready for the fold up
constexpr int kSheetFoldedTwice = 253; // waiting for its glue
constexpr int kSheetGlued = 252;       // waiting for the finishing tap
constexpr int kSheetFinished = 251;    // rolled into a cone and flying away
const Vec2 kPaperPosition{637, 273};
const Vec2 kPaperGluePosition{537, 204};
const Vec2 kPlacedPosition{591, 260};
const Vec2 kLooseStart{1500, 260};
const Vec2 kLooseRest{994, 301};
const Vec2 kLeaves{1300, 0};
constexpr float kSheetLeaveDelay = 0.7f, kSheetLeaveTime = 0.7f;
// A fold fires once the finger has moved more than this along its axis.
constexpr float kSwipe = 5;

// ---- glue ----
const Vec2 kGlueToolStart{1500, 254};
const Vec2 kGlueRest{986, 330};
// Finger to glue bottle, finger to its tip (the probe), finger to the erasing stamp.
const Vec2 kGlueHeld{-20, -50}, kGlueTip{-150, 60}, kBrushOffset{-140, 90};
constexpr float kToolInDelay = 0.2f, kToolInTime = 0.7f;
constexpr float kToolLeaveDelay = 0.5f, kToolLeaveTime = 0.5f;
constexpr float kReturnTime = 0.2f;
// A glue dot still to be covered, and covered in this pass.
constexpr int kDotReady = 255, kDotGlued = 254;
constexpr int kGlueDotsToFinish = 13;
const Vec2 kPaperGlueDots[16] = {{},         {644, 347}, {661, 334}, {643, 325}, {612, 322}, {621, 291},
                                 {581, 284}, {586, 250}, {552, 244}, {555, 212}, {523, 207}, {518, 175},
                                 {485, 167}, {475, 128}, {443, 118}, {412, 75}};
const Vec2 kCircleGlueDots[16] = {{},         {554, 351}, {607, 366}, {653, 360}, {676, 333}, {703, 306},
                                  {708, 262}, {692, 220}, {666, 179}, {629, 162}, {595, 148}, {559, 163},
                                  {514, 192}, {495, 237}, {491, 280}, {512, 323}};
constexpr float kPaperDotScale = 0.5f, kCircleDotScale = 0.9f;
constexpr int kDotZ = -1, kProbeZ = -5;

// ---- the circle and the cones ----
const Vec2 kCircleStart{601, -900};
const Vec2 kCirclePosition{601, 257};
constexpr float kPieceInDelay = 0.5f, kPieceInTime = 0.5f;
const Vec2 kPieceHeld{0, 50};
constexpr int kPieceZ = 1;
constexpr int kPiecePlaced = 0;

// ---- the label ----
const Vec2 kLabelPosition{171, 31};
constexpr float kLabelSize = 25;
constexpr int kLabelZ = 10;
const Color4B kLabelColour{93, 64, 55, 255};

constexpr int kHintZ = 50;
constexpr int kForever = -1;
constexpr float kHintDelay = 0.2f;

// The six hints: a hand sliding from one point to another, or a tap on a point.
struct HintDef {
    Vec2 from, to;
    HintHelper::HINT_DIRECTION direction;
    bool tap;
};
const HintDef kHints[7] = {
    {},
    {{444, 458}, {538, 261}, HintHelper::DOWN, false}, // Done pressed: the first fold
    {{823, 65}, {673, 236}, HintHelper::DOWN, false},  // the second fold
    {{998, 326}, {607, 324}, HintHelper::DOWN, false}, // the glue came (or was let go)
    {{581, 249}, {581, 249}, HintHelper::UP, true},    // the sheet is glued: tap it
    {{992, 329}, {543, 343}, HintHelper::DOWN, false}, // the glue came for the circle
    {{1003, 315}, {599, 269}, HintHelper::DOWN, false} // a cone came (or was let go)
};

std::string pictureOf(const char* pattern, int a, int b) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, a, b);
    return buffer;
}
std::string remainingText(int count) {
    return numbered("Remaining Craft : %d", count);
}

void levelTapPulse(Node* node) {
    node->runAction(Sequence::create(ScaleTo::create(kTapPulseHalfTime, kTapPulseScale),
                                     ScaleTo::create(kTapPulseHalfTime, 1.0f)));
}
// Waits, then moves to a point, then runs `done` (if any).
void slideTo(Node* node, float delay, float seconds, Vec2 to, std::function<void()> done = {}) {
    if (done)
        node->runAction(
            Sequence::create(DelayTime::create(delay), MoveTo::create(seconds, to), CallFunc::create(done)));
    else
        node->runAction(Sequence::create(DelayTime::create(delay), MoveTo::create(seconds, to)));
}
} // namespace

Scene* View10::createScene() {
    return sceneOf<View10>();
}

bool View10::init() {
    logCounter = 1;
    pieceIndex = 1;
    placeIndex = 1;
    remainingCount = kSheetCount;
    if (!openSetUp(kHintZ, "View3_Panel.png")) return false;
    setName("View10");
    toolPanel->setPosition(kPanelHome);
    buildPanels();
    buildNodes();
    closeSetUp();
    // Above every z-0 node (sheets, glue, circle), below the cones, panels, tools and hints.
    glueCanvas = paper::addCanvas(this, "glueCanvas", 0);
    glueBrush = paper::makeGlueBrush("View1_Dot.png", 2.0f, {0, 1});
    return true;
}

void View10::buildPanels() {
    for (int i = 1; i <= 3; ++i) {
        stepBoxes[i] = paper::addSprite(toolPanel, {.picture = "View3_PanelBox.png",
                                                    .name = "stepBoxes",
                                                    .index = i,
                                                    .position = kStepBoxPositions[i],
                                                    .z = kStepBoxZ,
                                                    .opacity = kBoxWaiting});
        Size box = stepBoxes[i]->getContentSize();
        std::string icon = numbered("View3_PanelTool%d.png", i);
        stepIcons[i] = paper::addSprite(stepBoxes[i], {.picture = icon.c_str(),
                                                       .name = "stepIcons",
                                                       .index = i,
                                                       .position = {box.width / 2, box.height / 2},
                                                       .z = kStepBoxZ});
    }
    stepBoxes[kColourStep]->setOpacity(kBoxLive);
    attentionPulse(stepIcons[kColourStep]);
}

void View10::buildNodes() {
    for (int k = 1; k <= kSheetCount; ++k) {
        papers[k] = paper::addSprite(this, {.picture = "View3_UsePaper1.png",
                                            .name = "papers",
                                            .index = k,
                                            .position = kPaperPosition,
                                            .visible = false,
                                            .opacity = kSheetChoosing});
        paperGlue[k] = paper::addSprite(this, {.picture = "View3_Glue.png",
                                               .name = "paperGlue",
                                               .index = k,
                                               .position = kPaperGluePosition,
                                               .visible = false});
        std::string placed = numbered("View3_RoundPaper_1_%d.png", k);
        placedPieces[k] = paper::addSprite(this, {.picture = placed.c_str(),
                                                  .name = "placedPieces",
                                                  .index = k,
                                                  .position = kPlacedPosition,
                                                  .z = kPieceZ,
                                                  .visible = false});
        loosePieces[k] = paper::addSprite(this, {.picture = "View3_PaperMove1.png",
                                                 .name = "loosePieces",
                                                 .index = k,
                                                 .position = kLooseStart,
                                                 .z = kPieceZ,
                                                 .visible = false});
    }

    colourPanel = paper::addSprite(
        this, {.picture = "View3_Panel.png", .name = "colourPanel", .position = kPanelAway, .z = 3});
    paper::ButtonListDef list = paper::kColourListNames;
    list.window = {140, 355};
    list.inner = {200, 590};
    list.boxPicture = "View3_PanelBox.png";
    list.boxPositions = kColourBoxPositions;
    list.buttonPictures = kColourThumbs;
    list.touchEnabled = true;
    colourList = paper::addButtonList(
        colourPanel, list, colourButtonBoxes, colourButtons,
        [this](Widget* sender, Widget::TouchEventType type) { touchEvent(sender, type); });
    colourList->jumpToBottom();

    glueTool = paper::addSprite(
        this, {.picture = "View1_UseTool3.png", .name = "glueTool", .position = kGlueToolStart, .z = 3});
    doneButton = paper::addSprite(
        this,
        {.picture = "Done.png", .name = "doneButton", .position = kDonePosition, .z = 3, .visible = false});
    doneButton->setScale(kDoneScale);
    cutProbe = paper::addSprite(this, {.picture = "View1_Dot.png", .name = "cutProbe", .z = kProbeZ});
    for (int j = 1; j <= kGlueDotCount; ++j) {
        paperGlueDots[j] = paper::addSprite(this, {.picture = "View1_Dot.png",
                                                   .name = "paperGlueDots",
                                                   .index = j,
                                                   .position = kPaperGlueDots[j],
                                                   .z = kDotZ});
        paperGlueDots[j]->setScale(kPaperDotScale);
    }
    for (int j = 1; j <= kGlueDotCount; ++j) {
        circleGlueDots[j] = paper::addSprite(this, {.picture = "View1_Dot.png",
                                                    .name = "circleGlueDots",
                                                    .index = j,
                                                    .position = kCircleGlueDots[j],
                                                    .z = kDotZ});
        circleGlueDots[j]->setScale(kCircleDotScale);
    }
    circle = paper::addSprite(this,
                              {.picture = "View3_CercleUse.png", .name = "circle", .position = kCircleStart});
    circleGlue = paper::addSprite(this, {.picture = "View3_CercleGlue.png",
                                         .name = "circleGlue",
                                         .position = kCirclePosition,
                                         .visible = false});

    remainingLabel = Label::createWithTTF(remainingText(remainingCount), "COPRGTB.TTF", kLabelSize);
    remainingLabel->setName("remainingLabel");
    remainingLabel->setTextColor(kLabelColour);
    remainingLabel->setPosition(kLabelPosition);
    addChild(remainingLabel, kLabelZ);
}

// ---- the colour: step box 1, the colour list, Done ----

void View10::touchEvent(Widget* sender, Widget::TouchEventType type) {
    if (type != Widget::TouchEventType::ENDED || !sender) return;
    chooseColour(sender->getTag());
}

void View10::chooseColour(int colour) {
    if (colour < 1 || colour > kColourCount) return;
    // Only while the sheet waits for its colour: a tap as the list slides away after Done must
    // not turn a folded sheet back into a flat one.
    if (currentPaper()->getOpacity() != kSheetChoosing) return;
    currentTool = colour;
    TapSound();
    doneButton->setVisible(true);
    // A second choice restarts the pulse rather than stacking another one.
    doneButton->stopAllActions();
    doneButton->setScale(kDoneScale);
    doneButton->runAction(
        RepeatForever::create(Sequence::create(ScaleTo::create(kDonePulseHalfTime, kDonePulseScale),
                                               ScaleTo::create(kDonePulseHalfTime, kDoneScale))));
    Sprite* sheet = currentPaper();
    sheet->setTexture(numbered("View3_UsePaper%d.png", colour));
    sheet->setVisible(true);
    stepReward(sheet->getPosition());
    stepIcons[kColourStep]->stopAllActions();
    stepIcons[kColourStep]->setOpacity(kIconChosen);
    pieceColours[pieceIndex] = colour;
}

bool View10::pressColourStep() {
    if (!hits(stepBoxes[kColourStep], touchPointInPanel, kBoxLive)) return false;
    TapSound();
    stepBoxes[kColourStep]->setOpacity(kBoxWaiting);
    levelTapPulse(stepIcons[kColourStep]); // the attention pulse runs on until a colour is chosen
    slideTo(toolPanel, kPanelLeaveDelay, kPanelSlideTime, kPanelAway);
    slideTo(colourPanel, kPanelEnterDelay, kPanelSlideTime, kPanelHome,
            [this] { colourList->scrollToTop(kListScrollTime, false); });
    return true;
}

bool View10::pressDone() {
    if (!hits(doneButton, touchPoint, 255)) return false;
    TapSound();
    doneButton->stopAllActions();
    doneButton->setVisible(false);
    slideTo(toolPanel, kPanelEnterDelay, kPanelSlideTime, kPanelHome);
    slideTo(colourPanel, kPanelLeaveDelay, kPanelSlideTime, kPanelAway, [this] {
        colourList->jumpToBottom();
        doneButton->setVisible(false);
    });
    stepBoxes[kColourStep]->setOpacity(kBoxWaiting);
    currentPaper()->setOpacity(kSheetFlat);
    ShowHint(1);
    return true;
}

// ---- the two folds ----

bool View10::pressSheet() {
    Sprite* sheet = currentPaper();
    if (hits(sheet, touchPoint, kSheetFlat)) {
        TapSound();
        foldRightArmed = true;
        touchStartX = touchPoint.x;
        return true;
    }
    if (hits(sheet, touchPoint, kSheetFoldedOnce)) {
        TapSound();
        foldUpArmed = true;
        touchStartY = touchPoint.y;
        return true;
    }
    return false;
}

void View10::foldRight() {
    swipeDelta = touchPoint.x - touchStartX;
    if (swipeDelta <= kSwipe) return;
    playEffect(paper::kFoldSound);
    swipeDelta = 0;
    hintHelper->hideHint();
    Sprite* sheet = currentPaper();
    sheet->setTexture(pictureOf("View3_UsePaper%d_%d.png", pieceColours[pieceIndex], 1));
    foldRightArmed = false;
    stepReward(sheet->getPosition());
    sheet->setOpacity(kSheetFoldedOnce);
    ShowHint(2);
}

void View10::foldUp() {
    swipeDelta = touchPoint.y - touchStartY;
    if (swipeDelta <= kSwipe) return;
    playEffect(paper::kFoldSound);
    hintHelper->hideHint();
    Sprite* sheet = currentPaper();
    sheet->setTexture(pictureOf("View3_UsePaper%d_%d.png", pieceColours[pieceIndex], 2));
    foldUpArmed = false;
    stepReward(sheet->getPosition());
    sheet->setOpacity(kSheetFoldedTwice);
    stepBoxes[kGlueStep]->setOpacity(kBoxLive);
    attentionPulse(stepIcons[kGlueStep]);
}

// ---- the glue: step box 2 for a sheet, step box 3 for the circle ----

bool View10::pressGlueStep() {
    if (!hits(stepBoxes[kGlueStep], touchPointInPanel, kBoxLive)) return false;
    TapSound();
    // The icon stops where its pulse was (a tap pulse started and stopped at once).
    stepIcons[kGlueStep]->stopAllActions();
    stepBoxes[kGlueStep]->setOpacity(kBoxWaiting);
    slideTo(glueTool, kToolInDelay, kToolInTime, kGlueRest, [this] { ShowHint(3); });
    Visite();
    return true;
}

bool View10::pressCircleStep() {
    if (!hits(stepBoxes[kCircleStep], touchPointInPanel, kBoxLive)) return false;
    TapSound();
    stepIcons[kCircleStep]->stopAllActions();
    stepBoxes[kCircleStep]->setOpacity(kBoxWaiting);
    circleStage = true;
    slideTo(circle, kToolInDelay, kToolInTime, kCirclePosition, [this] { circleArrived(); });
    slideTo(glueTool, kToolInDelay, kToolInTime, kGlueRest, [this] { ShowHint(5); });
    return true;
}

void View10::circleArrived() {
    // The glue may already have been rubbed on while the circle was still dropping in: then a
    // dry snapshot would cover that glue for good, so the glue simply shows.
    for (int j = 1; j <= kGlueDotCount; ++j)
        if (circleGlueDots[j]->getOpacity() != kDotReady) {
            circleGlue->setVisible(true);
            return;
        }
    Visite();
}

void View10::Visite() {
    if (!circleStage) {
        paper::snapshot(glueCanvas, {bgSprite, currentPaper()});
        paperGlue[pieceIndex]->setVisible(true);
    } else {
        paper::snapshot(glueCanvas, {bgSprite, circle});
        circleGlue->setVisible(true);
    }
}

bool View10::pickUpGlue() {
    if (!hits(glueTool, touchPoint, 255)) return false;
    TapSound();
    // In the hand it follows the finger, not a slide still under way.
    glueTool->stopAllActions();
    glueHeld = true;
    return true;
}

void View10::spreadGlue(Touch* touch) {
    glueTool->setPosition(touchPoint + kGlueHeld);
    cutProbe->setPosition(touchPoint + kGlueTip);
    prevTouchPoint = previousTouchPoint(touch);
    hintHelper->hideHint();
    const auto& dots = circleStage ? circleGlueDots : paperGlueDots;
    paper::GlueSpots pass{
        .spots = dots, .readyOpacity = kDotReady, .gluedOpacity = kDotGlued, .finishAt = kGlueDotsToFinish};
    bool done = paper::glueStroke({glueCanvas, glueBrush.get(), kBrushOffset}, pass, prevTouchPoint,
                                  touchPoint, cutProbe->getBoundingBox(), glueDotCount, bgSprite, hintHelper);
    // The pass ends at once: the rest of this move must not count dots for the next sheet.
    if (!done) return;
    if (circleStage)
        finishCircleGlue();
    else
        finishSheetGlue();
}

void View10::finishSheetGlue() {
    paper::endGluePass(glueCanvas, glueDotCount, paperGlueDots, kDotReady);
    glueHeld = false;
    stepRewardSoundFirst(paperGlue[pieceIndex]->getPosition());
    // Live again only once it is off screen: until then a touch cannot take it back.
    glueTool->setOpacity(kBoxWaiting);
    glueTool->runAction(Sequence::create(DelayTime::create(kToolLeaveDelay),
                                         MoveBy::create(kToolLeaveTime, kLeaves),
                                         CallFunc::create([this] { glueTool->setOpacity(255); })));
    currentPaper()->setOpacity(kSheetGlued);
    ShowHint(4);
}

void View10::finishCircleGlue() {
    // The circle's dots are used once: they stay glued.
    paper::endGluePass(glueCanvas, glueDotCount);
    glueHeld = false;
    stepRewardSoundFirst(paperGlue[kSheetCount]->getPosition());
    glueTool->setOpacity(kBoxWaiting);
    glueTool->runAction(
        Sequence::create(DelayTime::create(kToolLeaveDelay), MoveBy::create(kToolLeaveTime, kLeaves)));
    bringLoosePiece(placeIndex);
}

// ---- the finished sheet ----

bool View10::finishSheet() {
    Sprite* sheet = currentPaper();
    if (!hits(sheet, touchPoint, kSheetGlued)) return false;
    hintHelper->hideHint();
    sheet->setOpacity(kSheetFinished);
    TapSound();
    sheet->setTexture(numbered("View3_UsePaper%d_4.png", pieceColours[pieceIndex]));
    paperGlue[pieceIndex]->setVisible(false);
    sheet->runAction(
        Sequence::create(DelayTime::create(kSheetLeaveDelay), MoveBy::create(kSheetLeaveTime, kLeaves)));
    --remainingCount;
    remainingLabel->setString(remainingText(remainingCount));
    if (pieceIndex < kSheetCount) {
        ++pieceIndex;
        stepBoxes[kColourStep]->setOpacity(kBoxLive);
        attentionPulse(stepIcons[kColourStep]);
    } else {
        remainingLabel->setVisible(false);
        stepBoxes[kCircleStep]->setOpacity(kBoxLive);
        attentionPulse(stepIcons[kCircleStep]);
    }
    return true;
}

// ---- the cones onto the circle ----

void View10::bringLoosePiece(int p) {
    Sprite* piece = loosePieces[p];
    piece->setTexture(numbered("View3_PaperMove%d.png", pieceColours[p]));
    piece->setVisible(true);
    slideTo(piece, kPieceInDelay, kPieceInTime, kLooseRest, [this] { ShowHint(6); });
    placedPieces[p]->setTexture(pictureOf("View3_RoundPaper_%d_%d.png", pieceColours[p], p));
}

void View10::pickUpLoosePiece() {
    for (int p = 1; p <= kSheetCount; ++p) {
        if (!hits(loosePieces[p], touchPoint, 255)) continue;
        hintHelper->hideHint();
        TapSound();
        pieceHeld = true;
    }
    // The held cone follows the finger, not a slide still under way.
    if (pieceHeld && placeIndex <= kSheetCount) loosePieces[placeIndex]->stopAllActions();
}

void View10::carryPiece() {
    if (placeIndex > kSheetCount) return;
    Sprite* piece = loosePieces[placeIndex];
    piece->setPosition(touchPoint + kPieceHeld);
    if (!piece->getBoundingBox().intersectsRect(circle->getBoundingBox())) return;
    hintHelper->hideHint();
    piece->setOpacity(kPiecePlaced);
    placedPieces[placeIndex]->setVisible(true);
    stepRewardSoundFirst(placedPieces[placeIndex]->getPosition());
    ++placeIndex;
    if (placeIndex <= kSheetCount) bringLoosePiece(placeIndex);
    pieceHeld = false;
    if (placeIndex > kSheetCount) finishLevel();
}

void View10::takePhoto() {
    // The glue dots lie under bgSprite, which the photo leaves out: they go with the probe.
    paper::parkDots(paperGlueDots, {50000, 50000});
    paper::parkDots(circleGlueDots, {50000, 50000});
    PhotoClick({cutProbe}, {colourList, colourPanel});
}

// ---- touches ----

bool View10::touchBegan(Touch* touch) {
    Vec2 gl = Director::getInstance()->convertToGL(touch->getLocationInView());
    touchPointInPanel = toolPanel->convertToNodeSpace(gl);
    // The first of these that matches; then a loose cone is always looked for.
    pressDone() || pressColourStep() || pressGlueStep() || pressCircleStep() || pressSheet() ||
        finishSheet() || pickUpGlue();
    pickUpLoosePiece();
    return true;
}

void View10::touchMoved(Touch* touch) {
    if (foldRightArmed)
        foldRight();
    else if (foldUpArmed && currentPaper()->getOpacity() == kSheetFoldedOnce)
        foldUp();
    else if (glueHeld)
        spreadGlue(touch);
    else if (pieceHeld)
        carryPiece();
}

void View10::touchEnded(Touch*) {
    if (glueHeld) {
        slideTo(glueTool, 0, kReturnTime, kGlueRest, [this] { ShowHint(3); });
        glueHeld = false;
    }
    if (pieceHeld) {
        if (placeIndex <= kSheetCount)
            slideTo(loosePieces[placeIndex], 0, kReturnTime, kLooseRest, [this] { ShowHint(6); });
        pieceHeld = false;
    }
    logTouchEnd("Glue1Dummy");
}

// ---- hints ----

void View10::ShowHint(int n) {
    if (n < 1 || n > 6) return;
    const HintDef& hint = kHints[n];
    if (hint.tap)
        hintHelper->showHandTapHint(hint.from, hint.direction, kForever, kHintDelay);
    else
        hintHelper->showHandHint(hint.from, hint.to, hint.direction, kForever, kHintDelay);
}
