#include "levels/view3.h"

#include "app/globals.h"
#include "services/feedback.h"

#include <algorithm>
#include <cstdio>

using namespace engine;

namespace {
// ---- panel (design points; the list's own points inside it) ----
constexpr Vec2 kPanelStart{-900, 259};
constexpr Vec2 kPanelRest{123, 259};
constexpr float kPanelDelay = 0.4f, kPanelSlide = 0.7f;
constexpr Vec2 kListPosition{0, 30};
constexpr Size kListWindow{160, 460};
constexpr Size kListInner{200, 815};
constexpr float kBoxX = 67, kFirstBoxY = 755, kBoxStep = 115;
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
constexpr float kCoverDelay = 1.0f, kCoverSlide = 0.7f, kCoverEaseRate = 0.5f;
constexpr Vec2 kOutlinePosition{642, 271};
constexpr Vec2 kProbeStart{609, 266};
constexpr Vec2 kFacePosition{642, 270};
constexpr Vec2 kUpperPatchPositions[3] = {{}, {502, 407}, {777, 407}};
constexpr Vec2 kEyeGluePositions[3] = {{}, {595, 235}, {696, 235}};
constexpr Vec2 kEyePositions[3] = {{}, {595, 235}, {695, 235}};
constexpr Vec2 kLowerPatchPositions[3] = {{}, {546, 145}, {732, 145}};
constexpr Vec2 kLooseEyeStart{1500, 270};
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
constexpr float kScissorsAtDot[16] = {0, 0, 20, 30, 180, 190, 150, 210, 250, 320, 360, 310, 330, 135, 130, 70};

// ---- gestures: where tool and probe go from the finger ----
constexpr float kChalkTurn = -60;
constexpr Vec2 kChalkOffset{-30, -50}, kChalkProbeOffset{-170, -30};
constexpr Vec2 kPenOffset{-30, -50}, kPenProbeOffset{-120, 20};
constexpr Vec2 kGlueOffset{-20, -50}, kGlueProbeOffset{-140, 50};
constexpr float kGlueProbeScale = 1.5f;
constexpr Vec2 kCarriedOffset{0, 70}; // eyes and nose are carried above the finger

// State opacities of this level.
constexpr int kReady = 255;
constexpr int kPassed = 254;      // a dot passed; a used tool; the freed face
constexpr int kUntagged = -1;     // a dot not yet counted
constexpr int kCounted = 1;       // a counted dot; a glue mark that may be glued
constexpr int kColourStep = 3;    // a patch needs 84 strokes (0, 3, ... 249, then 255)
constexpr int kColourBelow = 251, kColourDone = 249;
constexpr int kGlueStep = 5;      // a glue mark needs 51 strokes (0, 5, ... 250, then 255)
constexpr int kGlueBelow = 253, kGlueDone = 250;
constexpr float kPenSoundGap = 0.82f;
constexpr float kGlueSoundGap = 0.52f;

constexpr int kForever = -1;
constexpr int kHintZ = 50;

std::string indexed(const char* name, int index) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%s[%d]", name, index);
    return buffer;
}

// One glue stroke on a mark: its opacity grows, the glue sound plays at most every 0.52 s.
// Returns the new opacity (255 once the mark is full).
int glueStroke(Sprite* mark, Sprite* soundTimer) {
    int opacity = mark->getOpacity() + kGlueStep;
    if (opacity > kGlueDone) opacity = kReady;
    mark->setOpacity(static_cast<uint8_t>(opacity));
    if (soundTimer->getNumberOfRunningActions() == 0) {
        playEffect("cream put.mp3");
        soundTimer->runAction(DelayTime::create(kGlueSoundGap));
    }
    return opacity;
}
} // namespace

Scene* View3::createScene() { return sceneOf<View3>(); }

View3* View3::create() { return createLayer<View3>(); }

bool View3::init() {
    hintDotIndex = 1;
    heldEye = 1;
    logCounter = 1;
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
    toolPanel->runAction(Sequence::create(DelayTime::create(kPanelDelay), MoveTo::create(kPanelSlide, kPanelRest)));

    toolList = ScrollView::create();
    toolList->setName("toolList");
    toolList->setContentSize(kListWindow);
    toolList->setInnerContainerSize(kListInner);
    toolList->setPosition(kListPosition);
    toolList->setDirection(ScrollView::Direction::VERTICAL);
    toolList->setScrollBarEnabled(false);
    toolList->setBounceEnabled(true);
    toolPanel->addChild(toolList, 1);

    for (int i = 1; i <= kToolCount; ++i) {
        Button* box = Button::create("View1_MainPanelBox.png");
        box->setName(indexed("toolButtonBoxes", i));
        box->setZoomScale(0);
        box->setPosition(kBoxX, kFirstBoxY - kBoxStep * static_cast<float>(i - 1));
        toolList->addChild(box, 1);
        toolButtonBoxes[i] = box;

        Button* button = Button::create(kButtonPictures[i]);
        button->setName(indexed("toolButtons", i));
        button->setScale(1.0f);
        button->setTag(i);
        Size boxSize = box->getContentSize();
        button->setPosition(boxSize.width / 2, boxSize.height / 2);
        button->addTouchEventListener([this](Widget* sender, Widget::TouchEventType type) { touchEvent(sender, type); });
        button->setTouchEnabled(false);
        box->addChild(button);
        toolButtons[i] = button;

        Sprite* tool = Sprite::create(kInHandPictures[i]);
        tool->setName(indexed("toolSprites", i));
        tool->setScale(1.0f);
        tool->setVisible(false);
        tool->setPosition(kToolRestPoints[i] + kToolWaiting);
        addChild(tool, kToolZ);
        toolSprites[i] = tool;
    }
}

void View3::buildNodes() {
    auto sprite = [this](const char* picture, const std::string& name, Vec2 position, int z = kNodeZ) {
        Sprite* s = Sprite::create(picture);
        s->setName(name);
        s->setScale(1.0f);
        s->setPosition(position);
        addChild(s, z);
        return s;
    };
    auto radial = [this](const char* picture, const char* name) {
        ProgressTimer* bar = ProgressTimer::create(Sprite::create(picture));
        bar->setName(name);
        bar->setType(ProgressTimer::Type::Radial);
        bar->setPercentage(0);
        bar->setPosition(kOutlinePosition);
        addChild(bar, kNodeZ);
        return bar;
    };

    sheet = sprite("View10_Paper.png", "sheet", kSheetPosition);
    sheet->setVisible(false);
    sheetCover = sprite("View10_PaperUp.png", "sheetCover", kCoverStart);
    outlineDrawn = radial("View10_PaperLine.png", "outlineDrawn");
    outlineCut = radial("View10_PaperLineRed.png", "outlineCut");
    for (int k = 1; k <= kDotCount; ++k) {
        outlineDots[k] = sprite("View1_Dot.png", indexed("outlineDots", k), kOutlineDots[k]);
        outlineDots[k]->setTag(kUntagged);
        outlineDots[k]->setVisible(false);
    }
    // Below the background: never seen, only its bounding box is used.
    cutProbe = sprite("View1_Dot.png", "cutProbe", kProbeStart, kProbeZ);
    faceShape = sprite("View10_CutPaper2.png", "faceShape", kFacePosition);
    faceShape->setVisible(false);

    // Pair by pair, so that the second pair draws above the first.
    for (int i = 1; i <= 2; ++i) {
        char picture[40];
        std::snprintf(picture, sizeof picture, "View10_PaperDraw%d.png", i);
        upperPatches[i] = sprite(picture, indexed("upperPatches", i), kFacePosition);
        eyeGlue[i] = sprite("View10_Glue1.png", indexed("eyeGlue", i), kFacePosition);
        eyes[i] = sprite("View10_Eye.png", indexed("eyes", i), kFacePosition);
        std::snprintf(picture, sizeof picture, "View10_PaperDraw2_%d.png", i);
        lowerPatches[i] = sprite(picture, indexed("lowerPatches", i), kFacePosition);
        looseEyes[i] = sprite("View10_Eye.png", indexed("looseEyes", i), kFacePosition);
        upperPatches[i]->setPosition(kUpperPatchPositions[i]);
        eyeGlue[i]->setPosition(kEyeGluePositions[i]);
        eyes[i]->setPosition(kEyePositions[i]);
        lowerPatches[i]->setPosition(kLowerPatchPositions[i]);
        looseEyes[i]->setPosition(kLooseEyeStart);
        for (Sprite* s : {upperPatches[i], eyeGlue[i], eyes[i], lowerPatches[i]}) s->setOpacity(0);
    }
    noseGlue = sprite("View10_Glue2.png", "noseGlue", kNosePosition);
    noseGlue->setOpacity(0);
    nose = sprite("View10_Nose.png", "nose", kNosePosition);
    nose->setOpacity(0);
    looseNose = sprite("View10_Nose.png", "looseNose", kLooseNoseStart);
}

// ---- tool panel ----

void View3::enableTool(int n) {
    toolButtons[n]->setTouchEnabled(true);
    attentionPulse(toolButtons[n]);
}

void View3::takeTool(int n) {
    toolButtons[n]->stopAllActions();
    toolButtons[n]->setTouchEnabled(false);
}

void View3::flyIn(int n, int hint) {
    Sprite* tool = toolSprites[n];
    tool->setVisible(true);
    tool->runAction(Sequence::create(DelayTime::create(kFlyDelay), MoveTo::create(kFlyTime, kToolRestPoints[n]),
                                     CallFunc::create([this, hint] { ShowHint(hint); })));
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
    takeTool(n);
    switch (n) {
    case 1:
        sheet->setVisible(true);
        stepReward(sheet->getPosition());
        sheetCover->runAction(Sequence::create(DelayTime::create(kCoverDelay),
                                               EaseOut::create(MoveTo::create(kCoverSlide, kSheetPosition), kCoverEaseRate)));
        enableTool(kChalk);
        break;
    case kChalk: flyIn(kChalk, 1); break;
    case kScissors: flyIn(kScissors, 3); break;
    case kFirstPen: flyIn(kFirstPen, 6); break;
    case kGlue:
        toolSprites[kGlue]->setOpacity(kReady);
        flyIn(kGlue, eyeGlueDone ? 14 : 8);
        break;
    case kEyesTool:
        toolSprites[kEyesTool]->setVisible(true);
        looseEyes[1]->runAction(Sequence::create(DelayTime::create(kFlyDelay), MoveTo::create(kFlyTime, kPartRest),
                                                 CallFunc::create([this] { ShowHint(10); })));
        break;
    case kSecondPen: flyIn(kSecondPen, 12); break;
    default: break;
    }
}

void View3::SisorAnim() { runScissors(toolSprites[kScissors], {"View1_UseTool2.png", "View1_UseTool2_1.png"}, 0.2f); }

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
        for (int k = 1; k <= kDotCount; ++k) outlineDots[k]->setVisible(true);
        ShowHint(2);
    } else if (hits(toolSprites[kScissors], touchPoint, kReady)) {
        TapSound();
        scissorsHeld = true;
        hintHelper->hideHint();
        for (int k = 1; k <= kDotCount; ++k) outlineDots[k]->setVisible(true);
        SisorAnim();
        ShowHint(4);
    } else if (hits(toolSprites[kFirstPen], touchPoint, kReady)) {
        TapSound();
        firstPenHeld = true;
        hintHelper->hideHint();
        ShowHint(7);
    } else if (hits(toolSprites[kGlue], touchPoint, kReady)) {
        TapSound();
        glueHeld = true;
        hintHelper->hideHint();
        ShowHint(eyeGlueDone ? 15 : 9);
    } else if (hits(toolSprites[kSecondPen], touchPoint, kReady)) {
        TapSound();
        secondPenHeld = true;
        hintHelper->hideHint();
        ShowHint(13);
    }
    for (int i = 1; i <= 2; ++i) {
        if (!hits(looseEyes[i], touchPoint, kReady)) continue;
        TapSound();
        heldEye = i;
        eyeHeld = true;
        ShowHint(11);
    }
    if (hits(faceShape, touchPoint, kReady)) {
        freeFace();
        return;
    }
    if (hits(looseNose, touchPoint, kReady)) {
        TapSound();
        noseHeld = true;
        hintHelper->hideHint();
        ShowHint(17);
    }
}

void View3::touchMoved(Touch*) {
    if (chalkHeld) drawWithChalk();
    else if (scissorsHeld) cutWithScissors();
    else if (firstPenHeld) colourWithFirstPen();
    else if (glueHeld) spreadGlue();
    else if (eyeHeld) placeEye();
    else if (secondPenHeld) colourWithSecondPen();
    else if (noseHeld) placeNose();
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
            ShowHint(1);
        }
        chalkHeld = false;
    } else if (scissorsHeld) {
        Sprite* scissors = toolSprites[kScissors];
        scissors->stopAllActions();
        scissors->setTexture("View1_UseTool2.png");
        if (!lineStarted) {
            scissors->setPosition(kToolRestPoints[kScissors]);
            hintHelper->hideHint();
            ShowHint(3);
        }
        scissorsHeld = false;
    } else if (firstPenHeld) {
        toolSprites[kFirstPen]->setPosition(kToolRestPoints[kFirstPen]);
        firstPenHeld = false;
        hintHelper->hideHint();
        ShowHint(6);
    } else if (glueHeld) {
        toolSprites[kGlue]->setPosition(kToolRestPoints[kGlue]);
        glueHeld = false;
        hintHelper->hideHint();
        ShowHint(eyeGlueDone ? 14 : 8);
    } else if (eyeHeld) {
        looseEyes[heldEye]->setPosition(kPartRest);
        eyeHeld = false;
        hintHelper->hideHint();
        ShowHint(10);
    } else if (secondPenHeld) {
        toolSprites[kSecondPen]->setPosition(kToolRestPoints[kSecondPen]);
        secondPenHeld = false;
        ShowHint(12);
    } else if (noseHeld) {
        looseNose->setPosition(kPartRest);
        ShowHint(16);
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
    if (traceOutline(outlineDrawn, 2, "chalk sound.mp3")) finishOutline();
}

void View3::cutWithScissors() {
    toolSprites[kScissors]->setPosition(touchPoint);
    cutProbe->setPosition(touchPoint);
    if (traceOutline(outlineCut, 4, "Scissors.mp3")) finishCut();
}

bool View3::traceOutline(ProgressTimer* bar, int hint, const char* sound) {
    Sprite* first = outlineDots[1];
    if (probeMeets(first)) {
        first->setOpacity(kPassed);
        lineStarted = true;
    }
    auto passedBefore = [this](int k) {
        for (int e = 1; e < k; ++e)
            if (outlineDots[e]->getOpacity() != kPassed) return false;
        return true;
    };
    // At most one new dot per move: the first that is next in order.
    int met = 0;
    for (int k = 2; k <= kDotCount && met == 0; ++k)
        if (outlineDots[k]->getTag() == kUntagged && probeMeets(outlineDots[k]) && passedBefore(k)) met = k;
    if (met == 0 && first->getTag() == kUntagged && probeMeets(first) && passedBefore(kDotCount + 1)) met = 1;
    if (met == 0) return false;

    Sprite* dot = outlineDots[met];
    dot->setTag(kCounted);
    bar->setPercentage(kOutlinePercent[met]);
    dot->setOpacity(kPassed);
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
    for (int k = 1; k <= kDotCount; ++k) {
        outlineDots[k]->setOpacity(kReady);
        outlineDots[k]->setTag(kUntagged);
        outlineDots[k]->setVisible(false);
    }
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
    ShowHint(5);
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
        if (bgSprite->getNumberOfRunningActions() == 0) {
            playEffect("chalk sound.mp3");
            bgSprite->runAction(DelayTime::create(kPenSoundGap));
        }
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
    if (!colourPatches(upperPatches, 7, true)) return;
    firstPenHeld = false;
    partsDone = 0;
    hintHelper->hideHint();
    slideAway(toolSprites[kFirstPen]);
    enableTool(kGlue);
    for (int j = 1; j <= 2; ++j) eyeGlue[j]->setTag(kCounted);
    toolList->scrollToBottom(kListScrollTime, false);
}

void View3::colourWithSecondPen() {
    toolSprites[kSecondPen]->setPosition(touchPoint + kPenOffset);
    cutProbe->setPosition(touchPoint + kPenProbeOffset);
    if (!colourPatches(lowerPatches, 13, false)) return;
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
    if (eyeGlueDone) glueNose();
    else glueEyes();
}

void View3::glueEyes() {
    for (int j = 1; j <= 2; ++j) {
        Sprite* mark = eyeGlue[j];
        if (mark->getTag() != kCounted || mark->getOpacity() >= kGlueBelow || !probeMeets(mark)) continue;
        int opacity = glueStroke(mark, bgSprite);
        ShowHint(9);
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
    if (noseGlue->getTag() != kCounted || noseGlue->getOpacity() >= kGlueBelow || !probeMeets(noseGlue)) return;
    if (glueStroke(noseGlue, bgSprite) != kReady) return;
    hintHelper->hideHint();
    stepRewardSoundFirst(noseGlue->getPosition());
    glueHeld = false;
    slideAway(toolSprites[kGlue]);
    looseNose->runAction(Sequence::create(DelayTime::create(kFlyDelay), MoveTo::create(kFlyTime, kPartRest),
                                          CallFunc::create([this] { ShowHint(16); })));
}

// ---- stages 7 and 10: the eyes and the nose are stuck on ----

void View3::placeEye() {
    Sprite* carried = looseEyes[heldEye];
    carried->setPosition(touchPoint + kCarriedOffset);
    // An eye held over both marks is placed on both in the same move.
    bool placed = false;
    for (int j = 1; j <= 2; ++j) {
        if (eyes[j]->getOpacity() != 0 || !carried->getBoundingBox().intersectsRect(eyeGlue[j]->getBoundingBox())) continue;
        carried->setOpacity(0);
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
        looseEyes[2]->runAction(Sequence::create(DelayTime::create(kFlyDelay), MoveTo::create(kFlyTime, kPartRest),
                                                 CallFunc::create([this] { ShowHint(10); })));
        return;
    }
    hintHelper->hideHint();
    partsDone = 0;
    enableTool(kSecondPen);
}

void View3::placeNose() {
    looseNose->setPosition(touchPoint + kCarriedOffset);
    if (nose->getOpacity() != 0 || !looseNose->getBoundingBox().intersectsRect(nose->getBoundingBox())) return;
    hintHelper->hideHint();
    looseNose->setOpacity(0);
    nose->setOpacity(kReady);
    stepRewardSoundFirst(nose->getPosition());
    noseHeld = false;
    finishLevel();
}

void View3::takePhoto() { PhotoClick({cutProbe}); }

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
    case 1:
        hint->showHandHint(toolSprites[kChalk]->getPosition(), outlineDots[1]->getPosition(), HintHelper::DOWN, kForever,
                           0.2f);
        break;
    case 2:
    case 4:
        hint->hideHint();
        if (hintDotIndex <= kDotCount - 1)
            hint->showHandHint(outlineDots[hintDotIndex]->getPosition(), outlineDots[hintDotIndex + 1]->getPosition(),
                               HintHelper::DOWN_RIGHT, kForever, 0.5f);
        else
            hint->showHandHint(outlineDots[kDotCount]->getPosition(), outlineDots[1]->getPosition(),
                               HintHelper::DOWN_LEFT, kForever, 0.5f);
        break;
    case 3:
        hint->showHandHint(toolSprites[kScissors]->getPosition(), outlineDots[1]->getPosition(), HintHelper::DOWN,
                           kForever, 0.2f);
        break;
    case 5: hint->showHandTapHint(faceShape->getPosition(), HintHelper::DOWN, kForever, 0); break;
    case 6: slideToPair(toolSprites[kFirstPen]->getPosition(), upperPatches); break;
    case 7: tapOnPair(upperPatches); break;
    case 8: slideToPair(toolSprites[kGlue]->getPosition(), eyeGlue); break;
    case 9: tapOnPair(eyeGlue); break;
    case 10: slideToPair(kPartRest, eyes); break;
    case 11: tapOnPair(eyes); break;
    case 12: slideToPair(toolSprites[kSecondPen]->getPosition(), lowerPatches); break;
    case 13: tapOnPair(lowerPatches); break;
    case 14:
        if (noseGlue->getOpacity() != kReady)
            hint->showHandHint(toolSprites[kGlue]->getPosition(), noseGlue->getPosition(), HintHelper::DOWN_LEFT,
                               kForever, 0.5f);
        break;
    case 15:
        if (noseGlue->getOpacity() != kReady)
            hint->showHandTapHint(noseGlue->getPosition(), HintHelper::LEFT, kForever, 0);
        break;
    case 16:
        hint->showHandHint(looseNose->getPosition(), nose->getPosition(), HintHelper::DOWN_LEFT, kForever, 0.5f);
        break;
    case 17: hint->showHandTapHint(nose->getPosition(), HintHelper::LEFT, kForever, 0); break;
    default: break;
    }
}
