#include "levels/view6.h"

#include "levels/paper_gestures.h"
#include "services/feedback.h"

#include <iterator>

using namespace engine;
using paper::NodeDef;
using paper::Swipe;

namespace {
// ---- panel: three sprite boxes, tested in the panel's space ----
constexpr Vec2 kPanelPosition{123, 259};
constexpr Vec2 kBoxPositions[4] = {{}, {69, 321}, {69, 205}, {69, 86}};
constexpr int kBoxZ = 1;

// ---- level nodes (design points) ----
constexpr Vec2 kSheetPosition{641, 281};
constexpr Vec2 kFlapTop{642, 284}; // the flap hangs from the fold
constexpr Vec2 kFinalPoints[4] = {{}, {423, 373}, {610, 396}, {795, 394}};
constexpr Vec2 kOutOfView{1500, 0}; // pieces wait this far right; folded sheets leave by it
constexpr Vec2 kBoxPosition{656, 268};
constexpr Vec2 kPinStart{663, 1500};
constexpr Vec2 kPinLanded{663, 271};
constexpr int kSheetZ = 1, kBoxZOrder = 3;

// The level's nodes, in the order of creation: per sheet, the sheet, its upper part, its flap
// and its finished piece; then the box and the pin.
constexpr NodeDef kNodes[] = {
    {"View6_MainPaper1.png", "sheets", 1, kSheetPosition, kSheetZ, {0.5f, 0.5f}, false},
    {"View6_MainPaper1_3.png", "sheetTops", 1, kSheetPosition, kSheetZ, {0.5f, 0.5f}, false},
    {"View6_BottomPaper1.png", "sheetBottoms", 1, kFlapTop, kSheetZ, {0.5f, 1.0f}, false},
    {"View6_PaperFinal1.png", "finalPieces", 1, kFinalPoints[1] + kOutOfView, kSheetZ},
    {"View6_MainPaper2.png", "sheets", 2, kSheetPosition, kSheetZ, {0.5f, 0.5f}, false},
    {"View6_MainPaper2_3.png", "sheetTops", 2, kSheetPosition, kSheetZ, {0.5f, 0.5f}, false},
    {"View6_BottomPaper2.png", "sheetBottoms", 2, kFlapTop, kSheetZ, {0.5f, 1.0f}, false},
    {"View6_PaperFinal2.png", "finalPieces", 2, kFinalPoints[2] + kOutOfView, kSheetZ},
    {"View6_MainPaper3.png", "sheets", 3, kSheetPosition, kSheetZ, {0.5f, 0.5f}, false},
    {"View6_MainPaper3_3.png", "sheetTops", 3, kSheetPosition, kSheetZ, {0.5f, 0.5f}, false},
    {"View6_BottomPaper3.png", "sheetBottoms", 3, kFlapTop, kSheetZ, {0.5f, 1.0f}, false},
    {"View6_PaperFinal3.png", "finalPieces", 3, kFinalPoints[3] + kOutOfView, kSheetZ},
};

// ---- folds ----
constexpr float kFoldThreshold = 5;                  // points the finger must pass in the fold's direction
constexpr paper::Turn kFlapTurn{1.0f, 1.0f, 180, 0}; // after 1 s the flap turns up in 1 s
constexpr float kTopSettleDelay = 1.3f, kTopSettleTime = 0.2f;
constexpr Vec2 kTopSettle{0, -50}; // the folded top moves down onto the table's middle
constexpr float kSlideDelay = 1.0f, kSlideTime = 0.7f;

// ---- pieces ----
constexpr float kPieceDelay = 1.0f, kPieceFlyTime = 0.6f;
constexpr Vec2 kPiece2Wait{300, -200}; // from its final point
constexpr Vec2 kPiece3Wait{200, -200};
constexpr Vec2 kCarriedOffset{0, 50}; // a piece is held above the finger
constexpr int kCarriedZ = 10;
constexpr float kDropSquare = 70; // piece 3 fits when this square at its centre meets piece 2

// ---- the box ----
constexpr float kBoxFrameTime = 0.5f;
constexpr float kPinDelay = 3.0f, kPinDrop = 0.5f;
constexpr float kRibbonDelay = 2.0f; // after the pin has landed
constexpr float kPopupDelay = 0.2f;  // after the photo: 3.7 s from the final tap

// State opacities and tags of this level.
constexpr int kLive = 255;       // a live box; a sheet or piece waiting for its touch
constexpr int kSpent = 254;      // a used box, a laid-out sheet, a turned flap, a placed piece
constexpr int kLeftFolded = 254; // sheetTops[k] after each step
constexpr int kRightFolded = 253;
constexpr int kTapped = 252;
constexpr int kDownFolded = 251;
constexpr int kFinished = 250;
constexpr int kBoxMade = 253; // piece 3 after the final tap
constexpr int kUnfolded = -1; // tag of a flap and a top before the fold up
constexpr int kFoldedUp = 1;  // tag once the flap has been swiped (flap) or has settled (top)

constexpr float kHintDelay = 0.2f;
constexpr int kForever = -1;
constexpr int kHintZ = 50;

std::string stagePicture(int sheet, int stage) {
    return paper::numbered("View6_MainPaper%d", sheet) + paper::numbered("_%d.png", stage);
}
} // namespace

Scene* View6::createScene() {
    return sceneOf<View6>();
}

View6* View6::create() {
    return createLayer<View6>();
}

bool View6::init() {
    sheetIndex = 1;
    logCounter = 1;
    if (!openSetUp(kHintZ, "View3_Panel.png")) return false;
    setName("View6");
    buildPanel();
    for (int i = 1; i <= kSheetCount; ++i)
        finalPoints[i] = kFinalPoints[i];
    buildNodes();
    closeSetUp();
    return true;
}

void View6::buildPanel() {
    toolPanel->setPosition(kPanelPosition);
    for (int n = 1; n <= kSheetCount; ++n) {
        toolBoxes[n] =
            paper::addSprite(toolPanel, {"View1_MainPanelBox.png", "toolBoxes", n, kBoxPositions[n], kBoxZ});
        Size box = toolBoxes[n]->getContentSize();
        std::string icon = paper::numbered("View6_PTool%d.png", n);
        toolIcons[n] = paper::addSprite(toolBoxes[n],
                                        {icon.c_str(), "toolIcons", n, {box.width / 2, box.height / 2}, 1});
        toolBoxes[n]->setOpacity(kSpent);
    }
    paper::makeBoxLive(toolBoxes[1], toolIcons[1], kLive);
}

void View6::buildNodes() {
    // Each sheet's group of four rows fills these arrays, in the group's order.
    std::array<Sprite*, kSheetCount + 1>* arrays[] = {&sheets, &sheetTops, &sheetBottoms, &finalPieces};
    for (size_t row = 0; row < std::size(kNodes); ++row)
        (*arrays[row % std::size(arrays)])[kNodes[row].index] = paper::addSprite(this, kNodes[row]);
    for (int i = 1; i <= kSheetCount; ++i) {
        sheetTops[i]->setTag(kUnfolded);
        sheetBottoms[i]->setTag(kUnfolded);
    }
    paperBox = paper::addSprite(this, {"View6_PaperBox.png", "paperBox", -1, kBoxPosition, kBoxZOrder});
    paperBox->setVisible(false);
    pin = paper::addSprite(this, {"View6_Pin.png", "pin", -1, kPinStart, kBoxZOrder});
}

// ---- touches ----

bool View6::touchBegan(Touch* touch) {
    touchPointInPanel =
        toolPanel->convertToNodeSpace(Director::getInstance()->convertToGL(touch->getLocationInView()));
    for (int n = 1; n <= kSheetCount; ++n)
        if (hits(toolBoxes[n], touchPointInPanel, kLive)) takePaper(n);
    if (hits(sheets[sheetIndex], touchPoint, kLive)) {
        layOutSheet();
        return true;
    }
    pressSheetOrPiece();
    return true;
}

void View6::touchMoved(Touch*) {
    Vec2 start{dragStartX, dragStartY};
    if (bottomFoldArmed) {
        if (paper::swipedPast(start, touchPoint, Swipe::Up, kFoldThreshold)) foldBottomUp();
    } else if (leftFoldArmed) {
        if (paper::swipedPast(start, touchPoint, Swipe::Left, kFoldThreshold)) foldLeft();
    } else if (rightFoldArmed) {
        if (paper::swipedPast(start, touchPoint, Swipe::Right, kFoldThreshold)) foldRight();
    } else if (downFoldArmed) {
        if (paper::swipedPast(start, touchPoint, Swipe::Down, kFoldThreshold)) foldDown();
    } else if (piece2Dragging) {
        carryPiece2();
    } else if (piece3Dragging) {
        carryPiece3();
    }
}

void View6::touchEnded(Touch*) {
    releasePieces();
    // Fold presses are not cleared here: a press stays armed until its swipe happens.
    logTouchEnd("Glue1Dummy");
}

// ---- stage 1: the paper from the live box, the sheet laid out ----

void View6::takePaper(int n) {
    TapSound();
    paper::takeBox(toolBoxes[n], toolIcons[n], kSpent);
    Sprite* sheet = sheets[sheetIndex];
    sheet->setVisible(true);
    stepReward(sheet->getPosition());
    ShowHint(1);
}

void View6::layOutSheet() {
    int k = sheetIndex;
    sheets[k]->setOpacity(kSpent);
    sheets[k]->setVisible(false);
    TapSound();
    sheetTops[k]->setVisible(true);
    sheetBottoms[k]->setVisible(true);
    stepReward(sheets[k]->getPosition());
    hintHelper->hideHint();
    ShowHint(2);
}

void View6::pressSheetOrPiece() {
    int k = sheetIndex;
    Sprite* top = sheetTops[k];
    Sprite* flap = sheetBottoms[k];
    Vec2 p = touchPoint;
    if (hits(flap, p, kLive) && flap->getTag() == kUnfolded) {
        TapSound();
        bottomFoldArmed = true;
        dragStartY = p.y;
    } else if (hits(top, p, kLive) && flap->getOpacity() == kSpent && top->getTag() == kFoldedUp) {
        TapSound();
        leftFoldArmed = true;
        dragStartX = p.x;
    } else if (hits(top, p, kLeftFolded)) {
        TapSound();
        rightFoldArmed = true;
        dragStartX = p.x;
    } else if (hits(top, p, kRightFolded)) {
        top->setOpacity(kTapped);
        TapSound();
        top->setTexture(stagePicture(k, 7));
        hintHelper->hideHint();
        ShowHint(6);
    } else if (hits(top, p, kTapped)) {
        TapSound();
        downFoldArmed = true;
        dragStartY = p.y;
    } else if (hits(top, p, kDownFolded)) {
        sendSheetAway();
    } else if (hits(finalPieces[2], p, kLive)) {
        TapSound();
        piece2Dragging = true;
        hintHelper->hideHint();
    } else if (hits(finalPieces[3], p, kLive)) {
        TapSound();
        piece3Dragging = true;
        hintHelper->hideHint();
    } else if (hits(finalPieces[3], p, kSpent) && finalPieces[2]->getOpacity() == kSpent) {
        makeBox();
    }
}

// ---- stage 2: the flap folds up, then the top settles ----

void View6::foldBottomUp() {
    int k = sheetIndex;
    bottomFoldArmed = false;
    Sprite* flap = sheetBottoms[k];
    flap->setTag(kFoldedUp);
    // The flap is spent at once, as every fold rewards at once; the top's tag, set when it
    // has settled, is what the next press waits for.
    paper::foldOver(flap, hintHelper, kSpent, kFlapTurn, [this, flap] {
        flap->setVisible(false);
        afterFlapTurned();
    });
    stepReward(sheetTops[k]->getPosition());
}

void View6::afterFlapTurned() {
    Sprite* top = sheetTops[sheetIndex];
    top->runAction(Sequence::create(DelayTime::create(kTopSettleDelay),
                                    MoveBy::create(kTopSettleTime, kTopSettle), CallFunc::create([this, top] {
                                        ShowHint(3);
                                        top->setTag(kFoldedUp);
                                    })));
}

// ---- stages 3 to 5: fold left, fold right, tap, fold down ----

void View6::foldLeft() {
    leftFoldArmed = false;
    playEffect(paper::kFoldSound);
    hintHelper->hideHint();
    Sprite* top = sheetTops[sheetIndex];
    top->setOpacity(kLeftFolded);
    top->setTexture(stagePicture(sheetIndex, 5));
    stepReward(top->getPosition());
    ShowHint(4);
}

void View6::foldRight() {
    rightFoldArmed = false;
    playEffect(paper::kFoldSound);
    hintHelper->hideHint();
    Sprite* top = sheetTops[sheetIndex];
    top->setOpacity(kRightFolded);
    top->setTexture(stagePicture(sheetIndex, 6));
    stepReward(top->getPosition());
    ShowHint(5);
}

void View6::foldDown() {
    downFoldArmed = false;
    playEffect(paper::kFoldSound);
    hintHelper->hideHint();
    Sprite* top = sheetTops[sheetIndex];
    top->setOpacity(kDownFolded);
    top->setTexture(stagePicture(sheetIndex, 8));
    stepReward(top->getPosition());
    ShowHint(7);
}

// ---- stage 6: the last tap; the folded sheet slides away and the next paper is offered ----

void View6::sendSheetAway() {
    Sprite* top = sheetTops[sheetIndex];
    TapSound();
    top->setTexture(stagePicture(sheetIndex, 9));
    top->setOpacity(kFinished);
    top->runAction(Sequence::create(DelayTime::create(kSlideDelay), MoveBy::create(kSlideTime, kOutOfView)));
    hintHelper->hideHint();
    if (sheetIndex < kSheetCount) {
        ++sheetIndex;
        sheetTops[sheetIndex]->setOpacity(kLive);
    }
    // One choice on the values as they stand now: the end of sheet 2 makes box 3 live and
    // must not also bring the pieces while sheet 3 is still unfolded.
    if (sheetIndex == kSheetCount && !thirdSheetGiven) {
        thirdSheetGiven = true;
        paper::makeBoxLive(toolBoxes[3], toolIcons[3], kLive);
    } else if (sheetIndex < kSheetCount && !thirdSheetGiven) {
        paper::makeBoxLive(toolBoxes[2], toolIcons[2], kLive);
    } else {
        bringPieces();
    }
}

// ---- stage 7: the pieces come in and are put together ----

void View6::bringPieces() {
    finalPieces[1]->runAction(
        Sequence::create(DelayTime::create(kPieceDelay), MoveTo::create(kPieceFlyTime, finalPoints[1])));
    finalPieces[2]->runAction(Sequence::create(DelayTime::create(kPieceDelay),
                                               MoveTo::create(kPieceFlyTime, finalPoints[2] + kPiece2Wait),
                                               CallFunc::create([this] { ShowHint(8); })));
}

void View6::carryPiece2() {
    Sprite* piece = finalPieces[2];
    paper::carryPiece(piece, touchPoint, kCarriedOffset, kCarriedZ);
    if (!paper::wholeBoxMeets(piece, finalPieces[1])) return;
    piece->setPosition(finalPoints[2]);
    stepReward(piece->getPosition());
    piece2Dragging = false;
    piece->setOpacity(kSpent);
    finalPieces[1]->setLocalZOrder(2);
    piece->setLocalZOrder(1);
    hintHelper->hideHint();
    finalPieces[3]->runAction(Sequence::create(DelayTime::create(kPieceDelay),
                                               MoveTo::create(kPieceFlyTime, finalPoints[3] + kPiece3Wait),
                                               CallFunc::create([this] { ShowHint(9); })));
}

void View6::carryPiece3() {
    Sprite* piece = finalPieces[3];
    paper::carryPiece(piece, touchPoint, kCarriedOffset, kCarriedZ);
    if (!paper::centreSquareMeets(piece, kDropSquare, finalPieces[2])) return;
    piece->setPosition(finalPoints[3]);
    stepReward(piece->getPosition());
    piece3Dragging = false;
    piece->setOpacity(kSpent);
    for (int i = 1; i <= kSheetCount; ++i)
        finalPieces[i]->setLocalZOrder(kSheetCount + 1 - i);
    ShowHint(10);
}

// A piece let go before it fits flies back to its waiting point and its hint shows again.
void View6::releasePieces() {
    if (piece2Dragging) {
        finalPieces[2]->setPosition(finalPoints[2] + kPiece2Wait);
        piece2Dragging = false;
        ShowHint(8);
    } else if (piece3Dragging) {
        finalPieces[3]->setPosition(finalPoints[3] + kPiece3Wait);
        piece3Dragging = false;
        ShowHint(9);
    }
}

// ---- stage 8: the final tap folds the pieces into the box; the pin fixes it ----

void View6::makeBox() {
    hintHelper->hideHint();
    finalPieces[3]->setOpacity(kBoxMade);
    TapSound();
    for (int i = 1; i <= kSheetCount; ++i)
        finalPieces[i]->setVisible(false);
    paperBox->setVisible(true);
    Animation* frames = Animation::createWithFiles(
        {"View6_BoxAnim1.png", "View6_BoxAnim2.png", "View6_BoxAnim3.png", "View6_PaperBox.png"},
        kBoxFrameTime);
    if (frames) paperBox->runAction(Animate::create(frames));
    pin->runAction(Sequence::create(DelayTime::create(kPinDelay), MoveTo::create(kPinDrop, kPinLanded),
                                    CallFunc::create([this] { completeBox(); })));
}

// The pin has landed (3.5 s after the final tap): the reward, then the popup and the photo at
// once, the popup opened 0.2 s later and the ribbons 2.0 s later.
void View6::completeBox() {
    stepReward(paperBox->getPosition());
    finishLevel(kRibbonDelay, 0, kPopupDelay);
}

// ---- hints ----

void View6::ShowHint(int n) {
    HintHelper* hint = hintHelper;
    if (!hint) return;
    constexpr auto down = HintHelper::DOWN;
    switch (n) {
    case 1:
        hint->showHandTapHint(sheets[sheetIndex]->getPosition(), down, kForever, kHintDelay);
        break;
    case 2:
        hint->showHandHint({638, 51}, {638, 349}, down, kForever, kHintDelay);
        break;
    case 3:
        hint->showHandHint({861, 245}, {635, 398}, down, kForever, kHintDelay);
        break;
    case 4:
        hint->showHandHint({425, 142}, {625, 265}, down, kForever, kHintDelay);
        break;
    case 5:
        hint->showHandTapHint({640, 260}, down, kForever, kHintDelay);
        break;
    case 6:
        hint->showHandHint({643, 376}, {643, 291}, down, kForever, kHintDelay);
        break;
    case 7:
        hint->showHandTapHint({639, 213}, down, kForever, kHintDelay);
        break;
    case 8:
        hint->showHandHint({993, 230}, {508, 447}, down, kForever, kHintDelay);
        break;
    case 9:
        hint->showHandHint({993, 230}, {697, 468}, down, kForever, kHintDelay);
        break;
    case 10:
        hint->showHandTapHint({615, 437}, down, kForever, kHintDelay);
        break;
    default:
        break;
    }
}
