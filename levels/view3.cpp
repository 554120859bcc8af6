#include "levels/view3.h"

#include "app/globals.h"
#include "levels/paper_gestures.h"
#include "levels/picture_pieces.h"
#include "services/feedback.h"

#include <algorithm>

using namespace engine;

namespace {
// ---- panel (design points; the list's own points inside it) ----
constexpr Vec2 kPanelStart{-900, 259};
constexpr Vec2 kPanelRest{123, 259};
constexpr float kPanelDelay = 0.4f, kPanelSlide = 0.7f;
constexpr Size kListInner{200, 815};
// One box every 115 points down from the top of the list.
constexpr Vec2 kBoxPositions[8] = {{},        {67, 755}, {67, 640}, {67, 525},
                                   {67, 410}, {67, 295}, {67, 180}, {67, 65}};
constexpr float kListScrollTime = 1.0f;

// ---- tools, 1-based: paper, chalk, scissors, first pen, glue, eyes, second pen ----
constexpr const char* kButtonPictures[8] = {"",
                                            "View10_PTool1.png",
                                            "View2_PanelTool2.png",
                                            "View5_PTool2.png",
                                            "View10_PTool2.png",
                                            "View1_PanelTool3.png",
                                            "View10_PTool4.png",
                                            "View10_PTool3.png"};
constexpr const char* kInHandPictures[8] = {"",
                                            "View10_PTool1.png",
                                            "View2_UseTool2.png",
                                            "View1_UseTool2.png",
                                            "View10_UTool1.png",
                                            "View1_UseTool3.png",
                                            "View10_PTool4.png",
                                            "View10_UTool2.png"};
constexpr Vec2 kToolRestPoints[8] = {{},          {1022, 309}, {1002, 309}, {1002, 309},
                                     {1002, 309}, {1022, 209}, {1022, 209}, {1022, 209}};
constexpr Vec2 kToolWaiting{800, 0}; // tools wait this far right of their rest point
constexpr int kToolZ = 10;
constexpr float kScissorsTurn = 50;
constexpr int kChalk = 2, kScissors = 3, kFirstPen = 4, kGlue = 5, kEyesTool = 6, kSecondPen = 7;
constexpr float kFlyDelay = 0.2f, kFlyTime = 0.7f;
constexpr Vec2 kSlideAway{1400, 0};
constexpr float kSlideDelay = 0.2f, kSlideTime = 0.7f;

// ---- level nodes ----
constexpr int kNodeZ = 3;
constexpr int kProbeZ = -10;
constexpr Vec2 kSheetPosition{641, 272};
constexpr Vec2 kCoverStart{1500, 272};
// Where the cover's picture is opaque (its points, from the top-left): all but its rounded edge
// and shadow.
constexpr Rect kCoverOpaque{15, 15, 422, 534};
constexpr float kCoverDelay = 1.0f, kCoverSlide = 0.7f, kCoverEaseRate = 0.5f;
constexpr Vec2 kOutlinePosition{642, 271};
constexpr Vec2 kProbeStart{609, 266};
constexpr Vec2 kFacePosition{642, 270};
constexpr Vec2 kNosePosition{636, 135};
constexpr Vec2 kLooseNoseStart{1500, 227};
constexpr Vec2 kPartRest{983, 227}; // where a loose eye or the nose waits to be carried
constexpr Vec2 kFaceFall{0, -700};

// The outline around the face, in drawing order; the loop closes back at dot 1.
constexpr Vec2 kOutlineDots[16] = {{},         {647, 343}, {699, 339}, {750, 447}, {824, 509}, {828, 386},
                                   {770, 286}, {812, 125}, {694, 36},  {541, 48},  {468, 179}, {511, 286},
                                   {454, 396}, {456, 508}, {546, 426}, {589, 339}};
// The bar's percentage once dot k is passed (index 1: the closing return to dot 1), and the
// scissors' turn there (the closing keeps the last turn).
constexpr float kOutlinePercent[16] = {0, 100, 10, 10.4f, 12, 17, 23, 35, 45, 57, 70, 77, 83, 87, 88, 92};
constexpr float kScissorsAtDot[16] = {0,   0,   20,  30,  180, 190, 150, 210,
                                      250, 320, 360, 310, 330, 135, 130, 70};

// ---- gestures: where tool and probe go from the finger ----
constexpr float kChalkTurn = -60;
constexpr Vec2 kChalkOffset{-30, -50}, kChalkProbeOffset{-170, -30};
constexpr Vec2 kPenOffset{-30, -50}, kPenProbeOffset{-120, 20};
constexpr Vec2 kGlueOffset{-20, -50}, kGlueProbeOffset{-140, 50};
constexpr float kGlueProbeScale = 1.5f;
constexpr Vec2 kCarriedOffset{0, 70}; // eyes and nose are carried above the finger

// State opacities of this level.
constexpr int kReady = 255;    // ready for the expected touch; a patch, mark, eye or nose done
constexpr int kPassed = 254;   // a dot passed; a used tool; the freed face
constexpr int kGone = 0;       // a patch, mark, eye or nose not begun; a loose part once placed
constexpr int kUntagged = -1;  // a dot not yet counted
constexpr int kCounted = 1;    // a counted dot; a glue mark that may be glued
constexpr int kColourStep = 3; // a patch needs 84 strokes (0, 3, ... 249, then 255)
constexpr int kColourBelow = 251, kColourDone = 249;
constexpr int kGlueStep = 5; // a glue mark needs 51 strokes (0, 5, ... 250, then 255)
constexpr int kGlueBelow = 253, kGlueDone = 250;
constexpr float kPenSoundGap = 0.82f;

// Hints (ShowHint): a hand sliding from a tool or a part to its place, then, while it is held,
// a hand along the dots or tapping on the place.
constexpr int kChalkHint = 1, kChalkDotsHint = 2;
constexpr int kScissorsHint = 3, kScissorsDotsHint = 4;
constexpr int kFaceTapHint = 5;
constexpr int kFirstPenHint = 6, kUpperPatchTapHint = 7;
constexpr int kEyeGlueHint = 8, kEyeGlueTapHint = 9;
constexpr int kEyeHint = 10, kEyeTapHint = 11;
constexpr int kSecondPenHint = 12, kLowerPatchTapHint = 13;
constexpr int kNoseGlueHint = 14, kNoseGlueTapHint = 15;
constexpr int kNoseHint = 16, kNoseTapHint = 17;

constexpr int kForever = -1;
constexpr int kHintZ = 50;

// The patches, glue marks and parts, pair by pair so that the second pair draws above the
// first; all but the loose eyes start unseen at opacity 0.
struct PairRow {
    const char* picture[2];
    const char* name;
    Vec2 position[2];
    int opacity;
};
constexpr PairRow kPairRows[] = {
    {{"View10_PaperDraw1.png", "View10_PaperDraw2.png"}, "upperPatches", {{502, 407}, {777, 407}}, kGone},
    {{"View10_Glue1.png", "View10_Glue1.png"}, "eyeGlue", {{595, 235}, {696, 235}}, kGone},
    {{"View10_Eye.png", "View10_Eye.png"}, "eyes", {{595, 235}, {695, 235}}, kGone},
    {{"View10_PaperDraw2_1.png", "View10_PaperDraw2_2.png"}, "lowerPatches", {{546, 145}, {732, 145}}, kGone},
    {{"View10_Eye.png", "View10_Eye.png"}, "looseEyes", {{1500, 270}, {1500, 270}}, kReady},
};

// One glue stroke on a mark: its opacity grows, the glue sound plays at most every 0.52 s.
// Returns the new opacity (255 once the mark is full).
int thickenGlue(Sprite* mark, Sprite* soundTimer) {
    int opacity = mark->getOpacity() + kGlueStep;
    if (opacity > kGlueDone) opacity = kReady;
    mark->setOpacity(static_cast<uint8_t>(opacity));
    paper::playThrottled(soundTimer, paper::kGlueSound, paper::kGlueSoundGap);
    return opacity;
}
} // namespace

bool View3::init() {
    if (!openSetUp(kHintZ, "View1_MainPanel.png")) return false;
    setName("View3");
    buildToolPanel();
    enableTool(1);
    toolSprites[kScissors]->setRotation(kScissorsTurn);
    buildNodes();
    closeSetUp();
    return true;
}

void View3::buildToolPanel() {
    toolPanel->setPosition(kPanelStart);
    toolPanel->runAction(
        Sequence::create(DelayTime::create(kPanelDelay), MoveTo::create(kPanelSlide, kPanelRest)));

    toolList = paper::addButtonList(
        toolPanel, {.inner = kListInner, .boxPositions = kBoxPositions, .buttonPictures = kButtonPictures},
        toolButtonBoxes, toolButtons,
        [this](Widget* sender, Widget::TouchEventType type) { touchEvent(sender, type); });
    for (int i = 1; i <= kToolCount; ++i)
        toolSprites[i] = paper::addSprite(this, {.picture = kInHandPictures[i],
                                                 .name = "toolSprites",
                                                 .index = i,
                                                 .position = kToolRestPoints[i] + kToolWaiting,
                                                 .z = kToolZ,
                                                 .visible = false});
}

void View3::buildNodes() {
    auto sprite = [this](const char* picture, const char* name, Vec2 position, int z = kNodeZ) {
        return paper::addSprite(this, {.picture = picture, .name = name, .position = position, .z = z});
    };
    // The outlines, the sheet once cut and the face are mostly transparent in their boxes:
    // they draw only the parts that show.
    auto pieced = [this](const char* picture, const char* name, Vec2 position) {
        return paper::addSprite(this, {.picture = picture, .name = name, .position = position, .z = kNodeZ},
                                paper::PiecedSprite::create(picture));
    };
    auto radial = [this](const char* picture, const char* name) {
        return paper::addProgress(this,
                                  {.picture = picture,
                                   .name = name,
                                   .position = kOutlinePosition,
                                   .z = kNodeZ,
                                   .type = ProgressTimer::Type::Radial},
                                  paper::PiecedProgress::create(picture));
    };

    auto* plainSheet = static_cast<paper::PiecedSprite*>(pieced("View10_Paper.png", "sheet", kSheetPosition));
    sheet = plainSheet;
    sheet->setVisible(false);
    sheetCover = sprite("View10_PaperUp.png", "sheetCover", kCoverStart);
    // Once the cover lies on the sheet, the sheet shows only round the cover's opaque middle.
    plainSheet->setCover(sheetCover, kCoverOpaque);
    outlineDrawn = radial("View10_PaperLine.png", "outlineDrawn");
    outlineCut = radial("View10_PaperLineRed.png", "outlineCut");
    for (int k = 1; k <= kDotCount; ++k) {
        outlineDots[k] = paper::addSprite(this, {.picture = "View1_Dot.png",
                                                 .name = "outlineDots",
                                                 .index = k,
                                                 .position = kOutlineDots[k],
                                                 .z = kNodeZ,
                                                 .visible = false});
        outlineDots[k]->setTag(kUntagged);
    }
    // Below the background: never seen, only its bounding box is used.
    cutProbe = sprite("View1_Dot.png", "cutProbe", kProbeStart, kProbeZ);
    faceShape = pieced("View10_CutPaper2.png", "faceShape", kFacePosition);
    faceShape->setVisible(false);

    std::array<Sprite*, 3>* pairs[] = {&upperPatches, &eyeGlue, &eyes, &lowerPatches, &looseEyes};
    for (int i = 1; i <= 2; ++i)
        for (size_t row = 0; row < std::size(kPairRows); ++row) {
            const PairRow& r = kPairRows[row];
            (*pairs[row])[i] = paper::addSprite(this, {.picture = r.picture[i - 1],
                                                       .name = r.name,
                                                       .index = i,
                                                       .position = r.position[i - 1],
                                                       .z = kNodeZ,
                                                       .opacity = r.opacity});
        }
    noseGlue = sprite("View10_Glue2.png", "noseGlue", kNosePosition);
    noseGlue->setOpacity(kGone);
    nose = sprite("View10_Nose.png", "nose", kNosePosition);
    nose->setOpacity(kGone);
    looseNose = sprite("View10_Nose.png", "looseNose", kLooseNoseStart);
}

// ---- tool panel ----

void View3::enableTool(int n) {
    paper::enableTool(toolButtons[n]);
}

void View3::flyIn(Sprite* part, Vec2 rest, int hint) {
    paper::flyIn(part, rest, kFlyDelay, kFlyTime, [this, hint] { ShowHint(hint); });
}

void View3::slideAway(Node* node) {
    node->setOpacity(kPassed);
    node->runAction(Sequence::create(DelayTime::create(kSlideDelay), MoveBy::create(kSlideTime, kSlideAway)));
}

void View3::touchEvent(Widget* sender, Widget::TouchEventType type) {
    if (type != Widget::TouchEventType::ENDED || !sender) return;
    TapSound();
    useTool(sender->getTag());
}

void View3::useTool(int n) {
    if (n < 1 || n > kToolCount) return;
    paper::takeTool(toolButtons[n]);
    switch (n) {
    case 1:
        sheet->setVisible(true);
        stepReward(sheet->getPosition());
        sheetCover->runAction(
            Sequence::create(DelayTime::create(kCoverDelay),
                             EaseOut::create(MoveTo::create(kCoverSlide, kSheetPosition), kCoverEaseRate)));
        enableTool(kChalk);
        break;
    case kChalk:
        flyIn(toolSprites[kChalk], kToolRestPoints[kChalk], kChalkHint);
        break;
    case kScissors:
        flyIn(toolSprites[kScissors], kToolRestPoints[kScissors], kScissorsHint);
        break;
    case kFirstPen:
        flyIn(toolSprites[kFirstPen], kToolRestPoints[kFirstPen], kFirstPenHint);
        break;
    case kGlue:
        toolSprites[kGlue]->setOpacity(kReady);
        flyIn(toolSprites[kGlue], kToolRestPoints[kGlue], eyeGlueDone ? kNoseGlueHint : kEyeGlueHint);
        break;
    case kEyesTool:
        toolSprites[kEyesTool]->setVisible(true);
        flyIn(looseEyes[1], kPartRest, kEyeHint);
        break;
    case kSecondPen:
        flyIn(toolSprites[kSecondPen], kToolRestPoints[kSecondPen], kSecondPenHint);
        break;
    default:
        break;
    }
}

void View3::SisorAnim() {
    runScissors(toolSprites[kScissors], {"View1_UseTool2.png", "View1_UseTool2_1.png"}, 0.2f);
}

// ---- touches ----

bool View3::touchBegan(Touch*) {
    pickUp();
    return true;
}

void View3::pickUp() {
    if (hits(toolSprites[kChalk], touchPoint, kReady)) {
        TapSound();
        chalkHeld = true;
        hintHelper->hideHint();
        paper::setDotsVisible(outlineDots, true);
        ShowHint(kChalkDotsHint);
    } else if (hits(toolSprites[kScissors], touchPoint, kReady)) {
        TapSound();
        scissorsHeld = true;
        hintHelper->hideHint();
        paper::setDotsVisible(outlineDots, true);
        SisorAnim();
        ShowHint(kScissorsDotsHint);
    } else if (hits(toolSprites[kFirstPen], touchPoint, kReady)) {
        TapSound();
        firstPenHeld = true;
        hintHelper->hideHint();
        ShowHint(kUpperPatchTapHint);
    } else if (hits(toolSprites[kGlue], touchPoint, kReady)) {
        TapSound();
        glueHeld = true;
        hintHelper->hideHint();
        ShowHint(eyeGlueDone ? kNoseGlueTapHint : kEyeGlueTapHint);
    } else if (hits(toolSprites[kSecondPen], touchPoint, kReady)) {
        TapSound();
        secondPenHeld = true;
        hintHelper->hideHint();
        ShowHint(kLowerPatchTapHint);
    }
    for (int i = 1; i <= 2; ++i) {
        if (!hits(looseEyes[i], touchPoint, kReady)) continue;
        TapSound();
        heldEye = i;
        eyeHeld = true;
        ShowHint(kEyeTapHint);
    }
    if (hits(faceShape, touchPoint, kReady)) {
        freeFace();
        return;
    }
    if (hits(looseNose, touchPoint, kReady)) {
        TapSound();
        noseHeld = true;
        hintHelper->hideHint();
        ShowHint(kNoseTapHint);
    }
}

void View3::touchMoved(Touch*) {
    if (chalkHeld)
        drawWithChalk();
    else if (scissorsHeld)
        cutWithScissors();
    else if (firstPenHeld)
        colourWithFirstPen();
    else if (glueHeld)
        spreadGlue();
    else if (eyeHeld)
        placeEye();
    else if (secondPenHeld)
        colourWithSecondPen();
    else if (noseHeld)
        placeNose();
}

void View3::touchEnded(Touch*) {
    releaseHeld();
    logTouchEnd("SissorDot", ";");
}

// A tool let go before its stage is done goes back to its rest point and shows its hint
// again; the chalk and the scissors stay where they are once the trace has begun.
void View3::releaseHeld() {
    if (chalkHeld) {
        if (!lineStarted) {
            toolSprites[kChalk]->setPosition(kToolRestPoints[kChalk]);
            hintHelper->hideHint();
            ShowHint(kChalkHint);
        }
        chalkHeld = false;
    } else if (scissorsHeld) {
        Sprite* scissors = toolSprites[kScissors];
        scissors->stopAllActions();
        scissors->setTexture("View1_UseTool2.png");
        if (!lineStarted) {
            scissors->setPosition(kToolRestPoints[kScissors]);
            hintHelper->hideHint();
            ShowHint(kScissorsHint);
        }
        scissorsHeld = false;
    } else if (firstPenHeld) {
        toolSprites[kFirstPen]->setPosition(kToolRestPoints[kFirstPen]);
        firstPenHeld = false;
        hintHelper->hideHint();
        ShowHint(kFirstPenHint);
    } else if (glueHeld) {
        toolSprites[kGlue]->setPosition(kToolRestPoints[kGlue]);
        glueHeld = false;
        hintHelper->hideHint();
        ShowHint(eyeGlueDone ? kNoseGlueHint : kEyeGlueHint);
    } else if (eyeHeld) {
        looseEyes[heldEye]->setPosition(kPartRest);
        eyeHeld = false;
        hintHelper->hideHint();
        ShowHint(kEyeHint);
    } else if (secondPenHeld) {
        toolSprites[kSecondPen]->setPosition(kToolRestPoints[kSecondPen]);
        secondPenHeld = false;
        ShowHint(kSecondPenHint);
    } else if (noseHeld) {
        looseNose->setPosition(kPartRest);
        ShowHint(kNoseHint);
        noseHeld = false;
    }
}

bool View3::probeMeets(Node* node) const {
    return cutProbe->getBoundingBox().intersectsRect(node->getBoundingBox());
}

// ---- stages 2 and 3: the outline with the chalk, then the cut with the scissors ----

void View3::drawWithChalk() {
    Sprite* chalk = toolSprites[kChalk];
    chalk->setRotation(kChalkTurn);
    chalk->setPosition(touchPoint + kChalkOffset);
    cutProbe->setPosition(touchPoint + kChalkProbeOffset);
    if (traceOutline(outlineDrawn, kChalkDotsHint, "chalk sound.mp3")) finishOutline();
}

void View3::cutWithScissors() {
    toolSprites[kScissors]->setPosition(touchPoint);
    cutProbe->setPosition(touchPoint);
    if (traceOutline(outlineCut, kScissorsDotsHint, "Scissors.mp3")) finishCut();
}

bool View3::traceOutline(ProgressTimer* bar, int hint, const char* sound) {
    Rect probe = cutProbe->getBoundingBox();
    if (paper::meetFirstDot(outlineDots, probe, kPassed)) lineStarted = true;
    // At most one new dot per move: the first that is next in order, or dot 1 closing the loop.
    int met = paper::nextDot(outlineDots, probe, kPassed, kUntagged, true);
    if (met == 0) return false;

    paper::passDot(outlineDots[met], kCounted, kPassed);
    bar->setPercentage(kOutlinePercent[met]);
    ++hintDotIndex;
    ++outlineDone;
    ShowHint(hint);
    playEffect(sound);
    if (scissorsHeld && met != 1) toolSprites[kScissors]->setRotation(kScissorsAtDot[met]);
    return outlineDone == kDotCount;
}

void View3::resetDots() {
    lineStarted = false;
    hintDotIndex = 1;
    outlineDone = 0;
    paper::resetDots(outlineDots, kReady, kUntagged);
    paper::setDotsVisible(outlineDots, false);
}

void View3::finishOutline() {
    hintHelper->hideHint();
    chalkHeld = false;
    stepRewardSoundFirst(sheet->getPosition());
    resetDots();
    slideAway(toolSprites[kChalk]);
    enableTool(kScissors);
}

void View3::finishCut() {
    hintHelper->hideHint();
    scissorsHeld = false;
    stepRewardSoundFirst(sheet->getPosition());
    resetDots();
    outlineCut->setPercentage(0);
    slideAway(toolSprites[kScissors]);
    sheet->setTexture("View10_CutPaper1.png");
    sheetCover->setVisible(false);
    faceShape->setVisible(true);
    ShowHint(kFaceTapHint);
}

// ---- stage 4: the face is tapped free and the rest of the sheet falls away ----

void View3::freeFace() {
    hintHelper->hideHint();
    TapSound();
    faceShape->setOpacity(kPassed);
    stepRewardSoundFirst(faceShape->getPosition());
    sheet->runAction(Sequence::create(DelayTime::create(kSlideDelay), MoveBy::create(kSlideTime, kFaceFall)));
    enableTool(kFirstPen);
}

// ---- stages 5 and 8: the pens colour their patches ----

bool View3::colourPatches(const std::array<Sprite*, 3>& patches, int hint, bool hideFirst) {
    for (int j = 1; j <= 2; ++j) {
        Sprite* patch = patches[j];
        if (patch->getOpacity() >= kColourBelow || !probeMeets(patch)) continue;
        int opacity = patch->getOpacity() + kColourStep;
        patch->setOpacity(static_cast<uint8_t>(std::min(opacity, 255)));
        paper::playThrottled(bgSprite, "chalk sound.mp3", kPenSoundGap);
        if (opacity <= kColourDone) continue;
        patch->setOpacity(kReady);
        stepRewardSoundFirst(patch->getPosition());
        ++partsDone;
        if (hideFirst) hintHelper->hideHint();
        ShowHint(hint);
        if (partsDone == 2) return true;
    }
    return false;
}

void View3::colourWithFirstPen() {
    toolSprites[kFirstPen]->setPosition(touchPoint + kPenOffset);
    cutProbe->setPosition(touchPoint + kPenProbeOffset);
    if (!colourPatches(upperPatches, kUpperPatchTapHint, true)) return;
    firstPenHeld = false;
    partsDone = 0;
    hintHelper->hideHint();
    slideAway(toolSprites[kFirstPen]);
    enableTool(kGlue);
    for (int j = 1; j <= 2; ++j)
        eyeGlue[j]->setTag(kCounted);
    toolList->scrollToBottom(kListScrollTime, false);
}

void View3::colourWithSecondPen() {
    toolSprites[kSecondPen]->setPosition(touchPoint + kPenOffset);
    cutProbe->setPosition(touchPoint + kPenProbeOffset);
    if (!colourPatches(lowerPatches, kLowerPatchTapHint, false)) return;
    hintHelper->hideHint();
    secondPenHeld = false;
    partsDone = 0;
    slideAway(toolSprites[kSecondPen]);
    enableTool(kGlue);
    noseGlue->setTag(kCounted);
}

// ---- stages 6 and 9: glue on the eye places, then on the nose place ----

void View3::spreadGlue() {
    toolSprites[kGlue]->setPosition(touchPoint + kGlueOffset);
    cutProbe->setPosition(touchPoint + kGlueProbeOffset);
    cutProbe->setScale(kGlueProbeScale);
    if (eyeGlueDone)
        glueNose();
    else
        glueEyes();
}

void View3::glueEyes() {
    for (int j = 1; j <= 2; ++j) {
        Sprite* mark = eyeGlue[j];
        if (mark->getTag() != kCounted || mark->getOpacity() >= kGlueBelow || !probeMeets(mark)) continue;
        int opacity = thickenGlue(mark, bgSprite);
        ShowHint(kEyeGlueTapHint);
        if (opacity != kReady) continue;
        stepRewardSoundFirst(mark->getPosition());
        if (++partsDone < 2) continue;
        hintHelper->hideHint();
        glueHeld = false;
        partsDone = 0;
        slideAway(toolSprites[kGlue]);
        eyeGlueDone = true;
        enableTool(kEyesTool);
        return;
    }
}

void View3::glueNose() {
    if (noseGlue->getTag() != kCounted || noseGlue->getOpacity() >= kGlueBelow || !probeMeets(noseGlue))
        return;
    if (thickenGlue(noseGlue, bgSprite) != kReady) return;
    hintHelper->hideHint();
    stepRewardSoundFirst(noseGlue->getPosition());
    glueHeld = false;
    slideAway(toolSprites[kGlue]);
    flyIn(looseNose, kPartRest, kNoseHint);
}

// ---- stages 7 and 10: the eyes and the nose are stuck on ----

void View3::placeEye() {
    Sprite* carried = looseEyes[heldEye];
    carried->setPosition(touchPoint + kCarriedOffset);
    // An eye held over both marks is placed on both in the same move.
    bool placed = false;
    for (int j = 1; j <= 2; ++j) {
        if (eyes[j]->getOpacity() != kGone ||
            !carried->getBoundingBox().intersectsRect(eyeGlue[j]->getBoundingBox()))
            continue;
        carried->setOpacity(kGone);
        eyeGlue[j]->setVisible(false);
        eyes[j]->setOpacity(kReady);
        stepRewardSoundFirst(eyes[j]->getPosition());
        eyeHeld = false;
        ++partsDone;
        hintHelper->hideHint();
        placed = true;
    }
    if (!placed) return;
    if (partsDone < 2) {
        // The second eye comes in only while a place is left for it: a spare eye would wait on
        // the second pen's rest point and catch the touches meant for the pen.
        flyIn(looseEyes[2], kPartRest, kEyeHint);
        return;
    }
    hintHelper->hideHint();
    partsDone = 0;
    enableTool(kSecondPen);
}

void View3::placeNose() {
    looseNose->setPosition(touchPoint + kCarriedOffset);
    if (nose->getOpacity() != kGone || !looseNose->getBoundingBox().intersectsRect(nose->getBoundingBox()))
        return;
    hintHelper->hideHint();
    looseNose->setOpacity(kGone);
    nose->setOpacity(kReady);
    stepRewardSoundFirst(nose->getPosition());
    noseHeld = false;
    finishLevel();
}

void View3::takePhoto() {
    PhotoClick({cutProbe});
}

// ---- hints ----

Sprite* View3::firstUndone(const std::array<Sprite*, 3>& pair) {
    for (int i = 1; i <= 2; ++i)
        if (pair[i]->getOpacity() != kReady) return pair[i];
    return nullptr;
}

void View3::ShowHint(int n) {
    HintHelper* hint = hintHelper;
    if (!hint) return;
    // A hand sliding from `from` to the first undone of a pair, or tapping on it.
    auto slideToPair = [hint](Vec2 from, const std::array<Sprite*, 3>& pair) {
        if (Sprite* target = firstUndone(pair)) {
            hint->hideHint();
            hint->showHandHint(from, target->getPosition(), HintHelper::DOWN_LEFT, kForever, 0.5f);
        }
    };
    auto tapOnPair = [hint](const std::array<Sprite*, 3>& pair) {
        if (Sprite* target = firstUndone(pair)) {
            hint->hideHint();
            hint->showHandTapHint(target->getPosition(), HintHelper::LEFT, kForever, 0);
        }
    };
    switch (n) {
    case kChalkHint:
        hint->showHandHint(toolSprites[kChalk]->getPosition(), outlineDots[1]->getPosition(),
                           HintHelper::DOWN, kForever, 0.2f);
        break;
    case kChalkDotsHint:
    case kScissorsDotsHint:
        hint->hideHint();
        if (hintDotIndex <= kDotCount - 1)
            hint->showHandHint(outlineDots[hintDotIndex]->getPosition(),
                               outlineDots[hintDotIndex + 1]->getPosition(), HintHelper::DOWN_RIGHT, kForever,
                               0.5f);
        else
            hint->showHandHint(outlineDots[kDotCount]->getPosition(), outlineDots[1]->getPosition(),
                               HintHelper::DOWN_LEFT, kForever, 0.5f);
        break;
    case kScissorsHint:
        hint->showHandHint(toolSprites[kScissors]->getPosition(), outlineDots[1]->getPosition(),
                           HintHelper::DOWN, kForever, 0.2f);
        break;
    case kFaceTapHint:
        hint->showHandTapHint(faceShape->getPosition(), HintHelper::DOWN, kForever, 0);
        break;
    case kFirstPenHint:
        slideToPair(toolSprites[kFirstPen]->getPosition(), upperPatches);
        break;
    case kUpperPatchTapHint:
        tapOnPair(upperPatches);
        break;
    case kEyeGlueHint:
        slideToPair(toolSprites[kGlue]->getPosition(), eyeGlue);
        break;
    case kEyeGlueTapHint:
        tapOnPair(eyeGlue);
        break;
    case kEyeHint:
        slideToPair(kPartRest, eyes);
        break;
    case kEyeTapHint:
        tapOnPair(eyes);
        break;
    case kSecondPenHint:
        slideToPair(toolSprites[kSecondPen]->getPosition(), lowerPatches);
        break;
    case kLowerPatchTapHint:
        tapOnPair(lowerPatches);
        break;
    case kNoseGlueHint:
        if (noseGlue->getOpacity() != kReady)
            hint->showHandHint(toolSprites[kGlue]->getPosition(), noseGlue->getPosition(),
                               HintHelper::DOWN_LEFT, kForever, 0.5f);
        break;
    case kNoseGlueTapHint:
        if (noseGlue->getOpacity() != kReady)
            hint->showHandTapHint(noseGlue->getPosition(), HintHelper::LEFT, kForever, 0);
        break;
    case kNoseHint:
        hint->showHandHint(looseNose->getPosition(), nose->getPosition(), HintHelper::DOWN_LEFT, kForever,
                           0.5f);
        break;
    case kNoseTapHint:
        hint->showHandTapHint(nose->getPosition(), HintHelper::LEFT, kForever, 0);
        break;
    default:
        break;
    }
}
