#include "levels/view1.h"

#include "app/globals.h"
#include "screens/level_complete_popup.h"
#include "services/feedback.h"

#include <cmath>
#include <cstdio>

using namespace engine;

namespace {
// ---- layout (design points) ----
const Vec2 kPanelPosition{117, 259};
constexpr float kBoxX = 68, kFirstBoxY = 426, kBoxStep = 112;
const Vec2 kSheetPosition{462, 266};
const Vec2 kFlapPosition{581, 266};
const Vec2 kCutPaperPosition{654, 189};
const Vec2 kFoldLinePosition{579, 271};
const Vec2 kCutGuidePosition{609, 266};
const Vec2 kFoldedSheetPosition{609, 266};
const Vec2 kCutDotPositions[6] = {{}, {720, 32}, {647, 126}, {602, 256}, {631, 343}, {725, 329}};
const Vec2 kTopPaperStart{1500, 295};
const Vec2 kTopPaperRest{953, 295};
const Vec2 kFlipPaperPosition{668, 286};
const Vec2 kFinalPaperPosition{671, 317};
const Vec2 kGluePicturePosition{601, 285};
const Vec2 kCanvasPosition{568, 320};
const Vec2 kStickGluePosition{666, 58};
const Vec2 kStickPartPositions[4] = {{}, {668, 6}, {719, 91}, {619, 87}};
const Vec2 kGluedPiecePosition{601, 285};
const Vec2 kStickGlueWigglePosition{756, -5};
const Vec2 kOutOfSight{50000, 50000};
const Vec2 kGlueParked{5000, 5000};
const Vec2 kGlueSpotPositions[31] = {
    {},         {574, 406}, {605, 428}, {639, 431}, {655, 408}, {570, 383}, {602, 395}, {628, 405},
    {574, 354}, {609, 368}, {645, 380}, {573, 323}, {605, 328}, {634, 342}, {662, 345}, {587, 302},
    {617, 304}, {643, 319}, {667, 305}, {641, 281}, {609, 266}, {603, 244}, {633, 254}, {663, 263},
    {621, 222}, {647, 235}, {637, 197}, {660, 214}, {662, 187}, {666, 162}, {668, 142}};
// Progress of the cut revealed at dots 2..5, and the scissors' turn there.
constexpr float kCutPercent[6] = {0, 0, 25, 50, 65, 100};
constexpr float kCutRotation[6] = {0, 0, 0, 10, 70, 70};
constexpr float kScissorsRest = -60;

// ---- gestures ----
constexpr float kFoldSwipe = 5;         // points the finger must move left to fold or turn
constexpr int kSpotsPerPass = 28;       // glue spots that end a pass
constexpr int kGlueSpotCount = 30;
constexpr float kGlueSoundGap = 0.52f;  // seconds between two glue sounds
constexpr float kProbeScale = 2.0f;
constexpr float kStickGlueProbeScale = 2.5f;
const Vec2 kGlueBottleOffset{-20, -50};  // the bottle drawn from the finger
const Vec2 kGlueProbeOffset{-150, 60};   // its tip
const Vec2 kBrushOffset{-150, 100};      // where the brush erases
const Vec2 kHeldOffset{0, 50};           // pieces are held above the finger

constexpr float kHintDelay = 0.2f;
constexpr int kForever = -1;
constexpr int kHintZ = 20;
} // namespace

Scene* View1::createScene() { return sceneOf<View1>(); }

View1* View1::create() { return createLayer<View1>(); }

View1::~View1() {
    if (L1_CompObj == completePopup) L1_CompObj = nullptr;
}

bool View1::init() {
    if (!openSetUp(kHintZ, "View1_MainPanel.png")) return false;
    setName("View1");
    buildNodes();
    closeSetUp();
    return true;
}

void View1::buildNodes() {
    auto named = [](Node* node, const char* name, int index = -1) {
        char buffer[48];
        if (index >= 0) std::snprintf(buffer, sizeof buffer, "%s[%d]", name, index);
        node->setName(index >= 0 ? buffer : name);
    };
    auto sprite = [&](const char* picture, const char* name, int index, Vec2 position, int z) {
        Sprite* s = Sprite::create(picture);
        named(s, name, index);
        s->setPosition(position);
        addChild(s, z);
        return s;
    };

    toolPanel->setPosition(kPanelPosition);
    for (int n = 1; n <= 4; ++n) {
        panelBoxes[n] = Sprite::create("View1_MainPanelBox.png");
        named(panelBoxes[n], "panelBoxes", n);
        panelBoxes[n]->setPosition(kBoxX, kFirstBoxY - kBoxStep * static_cast<float>(n - 1));
        toolPanel->addChild(panelBoxes[n]);
        char picture[32];
        std::snprintf(picture, sizeof picture, "View1_PanelTool%d.png", n);
        panelTools[n] = Sprite::create(picture);
        named(panelTools[n], "panelTools", n);
        Size box = panelBoxes[n]->getContentSize();
        panelTools[n]->setPosition(box.width / 2, box.height / 2);
        panelTools[n]->setOpacity(150);
        panelBoxes[n]->addChild(panelTools[n]);
        std::snprintf(picture, sizeof picture, "View1_UseTool%d.png", n);
        useTools[n] = sprite(picture, "useTools", n, {}, 5);
        useTools[n]->setVisible(false);
    }
    panelTools[1]->setOpacity(255);
    attentionPulse(panelTools[1]);
    useTools[2]->setRotation(kScissorsRest);

    for (int k = 1; k <= 2; ++k) {
        sheets[k] = sprite("View1_MainPape2.png", "sheets", k, kSheetPosition, 0);
        sheets[k]->setVisible(false);
        flaps[k] = sprite("View1_MainPape2.png", "flaps", k, kFlapPosition, 0);
        flaps[k]->setAnchorPoint({0, 0.5f});
        flaps[k]->setVisible(false);
        cutPapers[k] = sprite("View1_CutPaper.png", "cutPapers", k, kCutPaperPosition, 0);
        cutPapers[k]->setVisible(false);
    }
    foldLine = sprite("WhiteLine.png", "foldLine", -1, kFoldLinePosition, 0);
    foldLine->setVisible(false);
    cutGuide = sprite("View1_SissorIndicate.png", "cutGuide", -1, kCutGuidePosition, 0);
    cutGuide->setVisible(false);

    cutProgress = ProgressTimer::create(Sprite::create("View1_SissorIndicateRed.png"));
    named(cutProgress, "cutProgress");
    cutProgress->setType(ProgressTimer::Type::Bar);
    cutProgress->setMidpoint({0, 0});
    cutProgress->setBarChangeRate({0, 1});
    cutProgress->setPercentage(0);
    cutProgress->setPosition(kCutGuidePosition);
    addChild(cutProgress, 1);

    for (int i = 1; i <= 5; ++i) {
        cutDots[i] = sprite("View1_Dot.png", "cutDots", i, kCutDotPositions[i], 1);
        cutDots[i]->setVisible(false);
    }
    cutProbe = sprite("View1_Dot.png", "cutProbe", -1, kCutGuidePosition, -1);
    cutProbe->setVisible(false);

    topPaper = sprite("View1_CutPaper.png", "topPaper", -1, kTopPaperStart, 0);
    flipPaper = sprite("View1_PaperStep5.png", "flipPaper", -1, kFlipPaperPosition, 1);
    flipPaper->setAnchorPoint({1, 0.5f});
    flipPaper->setVisible(false);
    finalPaper = sprite("View1_PaperStep6.png", "finalPaper", -1, kFinalPaperPosition, 0);
    finalPaper->setOpacity(0);

    for (int i = 1; i <= 2; ++i) {
        gluePictures[i] = sprite("View1_CutPaperGlue.png", "gluePictures", i, kGluePicturePosition, 0);
        gluePictures[i]->setVisible(false);
        glueCanvases[i] = RenderTexture::create(1136, 640, true);
        if (glueCanvases[i]) {
            named(glueCanvases[i], "glueCanvases", i);
            glueCanvases[i]->setPosition(kCanvasPosition);
            addChild(glueCanvases[i], 0);
        }
    }
    for (int i = 1; i <= kGlueSpotCount; ++i)
        glueSpots[i] = sprite("View1_Dot.png", "glueSpots", i, kGlueSpotPositions[i], -1);

    stickGlue = sprite("View1_StickGlue.png", "stickGlue", -1, kStickGluePosition, 2);
    stickGlue->setVisible(false);
    stickGlue->setOpacity(254);
    for (int i = 1; i <= 3; ++i) {
        stickParts[i] = sprite("View1_UseTool4.png", "stickParts", i, kStickPartPositions[i], 0);
        stickParts[i]->setVisible(false);
        stickParts[i]->setOpacity(254);
    }
    stickParts[2]->setTexture("View1_UseTool4_2.png");
    stickParts[3]->setTexture("View1_UseTool4_3.png");

    glueBrush = Sprite::create("View1_Dot.png");
    glueBrush->setScale(2.0f);
    glueBrush->setAnchorPoint({0, 1});
    glueBrush->setBlendFunc(BlendFunc::erase());
}

// ---- touches ----

bool View1::touchBegan(Touch* touch) {
    Vec2 world = Director::getInstance()->convertToGL(touch->getLocationInView());
    for (int n = 1; n <= 4; ++n) boxTouchPoints[n] = panelBoxes[n]->convertToNodeSpace(world);

    for (int n = 1; n <= 4; ++n) {
        Sprite* icon = panelTools[n];
        if (icon->getOpacity() == 255 && icon->getBoundingBox().containsPoint(boxTouchPoints[n])) pickTool(n);
    }
    int k = sheetIndex;
    if (hits(flaps[k], touchPoint, 255)) pressFlap();
    if (hits(cutPapers[k], touchPoint, 255)) takeCutPiece();
    if (topPaper->getOpacity() == 255 && topPaper->getBoundingBox().containsPoint(touchPoint)) {
        hintHelper->hideHint();
        TapSound();
        topPaperDragging = true;
    }
    if (hits(cutPapers[k], touchPoint, 253)) startTurnOver();
    else if (hits(cutPapers[k], touchPoint, 254) && cutPapers[k]->getTag() == 1) {
        TapSound();
        hintHelper->hideHint();
        flipDragging = true;
    }
    if (stickParts[1]->getOpacity() == 254 && stickParts[1]->getTag() == 1 &&
        stickParts[1]->getBoundingBox().containsPoint(touchPoint))
        pressStickPart();
    return true;
}

void View1::touchMoved(Touch* touch) {
    if (flapDragging) foldFlap();
    switch (currentTool) {
    case 2: cutAlongDots(); break;
    case 3:
        if (stickGluePhase) glueStick();
        else spreadGlue(touch);
        break;
    case 4: placeStick(); break;
    default: break;
    }
    if (topPaperDragging && currentTool != 2 && currentTool != 3) dragTopPaper();
    if (flipDragging && currentTool != 2 && currentTool != 3 && !topPaperDragging) turnOver();
}

void View1::touchEnded(Touch*) {
    switch (currentTool) {
    case 2:
        hintHelper->hideHint();
        useTools[2]->stopAllActions();
        panelTools[2]->setVisible(true);
        useTools[2]->setVisible(false);
        currentTool = 0;
        break;
    case 3:
        hintHelper->hideHint();
        useTools[3]->stopAllActions();
        panelTools[3]->setVisible(true);
        useTools[3]->setVisible(false);
        currentTool = 0;
        break;
    case 4:
        hintHelper->hideHint();
        panelTools[4]->setVisible(true);
        useTools[4]->setVisible(false);
        useTools[4]->setPosition(touchPoint + kHeldOffset);
        break;
    default: break;
    }
    if (topPaperDragging) releaseTopPaper();
    logTouchEnd("Glue1Dummy");
}

// ---- panel ----

void View1::pickTool(int n) {
    TapSound();
    currentTool = n;
    hintHelper->hideHint();
    ShowHint(n);
    int k = sheetIndex;
    if (n == 1) {
        panelTools[1]->stopAllActions();
        panelTools[1]->setOpacity(150);
        sheets[k]->setVisible(true);
        flaps[k]->setVisible(true);
        stepReward(foldLine->getPosition());
        foldLine->setVisible(true);
        hintHelper->showHandHint({799, 260}, {625, 258}, HintHelper::DOWN, kForever, kHintDelay);
    } else if (n == 2) {
        for (int i = 1; i <= 5; ++i) cutDots[i]->setVisible(true);
        cutGuide->setVisible(true);
        SisorAnim();
    }
}

void View1::SisorAnim() { runScissors(useTools[2], {"View1_UseTool2.png", "View1_UseTool2_1.png"}, 0.2f); }

// ---- stage 1: fold ----

void View1::pressFlap() {
    flapDragging = true;
    flapStartX = touchPoint.x;
}

void View1::foldFlap() {
    if (flapStartX - touchPoint.x <= kFoldSwipe) return;
    int k = sheetIndex;
    playEffect("PaperFlip.mp3");
    hintHelper->hideHint();
    flaps[k]->setOpacity(254);
    flaps[k]->runAction(Sequence::create(DelayTime::create(1.0f), RotateTo::createWithTurns(1.0f, 0, 180), Hide::create()));
    flapDragging = false;
    sheets[k]->runAction(Sequence::create(DelayTime::create(2.5f), MoveTo::create(0.5f, kFoldedSheetPosition),
                                          CallFunc::create([this] {
                                              panelTools[2]->setOpacity(255);
                                              attentionPulse(panelTools[2]);
                                          })));
    foldLine->setVisible(false);
}

// ---- stage 2: cut ----

void View1::cutAlongDots() {
    panelTools[2]->setVisible(false);
    useTools[2]->setVisible(true);
    useTools[2]->setPosition(touchPoint);
    cutProbe->setPosition(touchPoint);
    cutProbe->setScale(kProbeScale);
    Rect probe = cutProbe->getBoundingBox();

    if (probe.intersectsRect(cutDots[1]->getBoundingBox())) cutDots[1]->setOpacity(254);
    for (int d = 2; d <= 5; ++d) {
        bool earlierPassed = true;
        for (int e = 1; e < d; ++e) earlierPassed = earlierPassed && cutDots[e]->getOpacity() == 254;
        if (!earlierPassed || cutDots[d]->getTag() != -1 || !probe.intersectsRect(cutDots[d]->getBoundingBox())) continue;
        if (kCutRotation[d] != 0) useTools[2]->setRotation(kCutRotation[d]);
        cutDots[d]->setTag(1);
        cutDots[d]->setOpacity(254);
        ++dotsCut;
        ++cutHintIndex;
        ShowHint(2);
        playEffect("Scissors.mp3");
        cutProgress->setPercentage(kCutPercent[d]);
        break;
    }
    if (dotsCut == 4) finishCut();
}

void View1::finishCut() {
    int k = sheetIndex;
    sheets[k]->setTexture("View1_PaperStep2_1.png");
    useTools[2]->setRotation(kScissorsRest);
    for (int i = 1; i <= 5; ++i) cutDots[i]->setVisible(false);
    cutGuide->setVisible(false);
    useTools[2]->setVisible(false);
    panelTools[2]->setVisible(true);
    panelTools[2]->stopAllActions();
    panelTools[2]->setOpacity(150);
    stepReward(cutGuide->getPosition());
    cutPapers[k]->setVisible(true);
    hintHelper->showHandTapHint(cutPapers[k]->getPosition(), HintHelper::DOWN, kForever, kHintDelay);
    dotsCut = 0;
    currentTool = 0;
    cutProgress->setPercentage(0);
    for (int i = 1; i <= 5; ++i) {
        cutDots[i]->setOpacity(255);
        cutDots[i]->setTag(-1);
    }
}

// ---- stage 3: take the cut piece ----

void View1::takeCutPiece() {
    int k = sheetIndex;
    TapSound();
    hintHelper->hideHint();
    cutPapers[k]->setOpacity(254);
    if (k == 1) {
        cutPapers[1]->runAction(Sequence::create(MoveBy::create(0.5f, {1500, 0}), CallFunc::create([this] {
                                                     panelTools[1]->setOpacity(255);
                                                     attentionPulse(panelTools[1]);
                                                 })));
        sheets[1]->runAction(MoveBy::create(1.0f, {-1200, 0}));
        sheetIndex = 2;
    } else {
        cutPapers[2]->runAction(Sequence::create(MoveBy::create(1.0f, {200, 0}), DelayTime::create(1.0f),
                                                 MoveTo::create(0.5f, kGluedPiecePosition), CallFunc::create([this] {
                                                     Visite();
                                                     panelTools[3]->setOpacity(255);
                                                     attentionPulse(panelTools[3]);
                                                 })));
        sheets[2]->runAction(MoveBy::create(1.0f, {-1200, 0}));
    }
}

// ---- glue canvases ----

void View1::refreshCanvas(RenderTexture* canvas, Node* piece, Sprite* gluePicture) {
    if (!canvas) return;
    // Every node is drawn in the layer's unscaled space, the space the canvas covers, so the
    // snapshot lines up with the live scene on every screen shape.
    canvas->beginWithClear(0, 0, 0, 0);
    canvas->drawNode(bgSprite);
    canvas->drawNode(piece);
    canvas->drawNode(gluePicture);
    gluePicture->setVisible(true);
    canvas->end();
}

void View1::Visite() { refreshCanvas(glueCanvases[1], cutPapers[sheetIndex], gluePictures[1]); }

void View1::Visite2() { refreshCanvas(glueCanvases[2], finalPaper, gluePictures[2]); }

void View1::spreadGlue(Touch* touch) {
    panelTools[3]->setVisible(false);
    useTools[3]->setVisible(true);
    useTools[3]->setPosition(touchPoint + kGlueBottleOffset);
    cutProbe->setPosition(touchPoint + kGlueProbeOffset);

    previousPoint = previousTouchPoint(touch);
    float d = touchPoint.distance(previousPoint);
    RenderTexture* canvas = activeCanvas();
    if (canvas) {
        canvas->begin();
        if (d > 1) {
            for (int i = 0; i < static_cast<int>(std::floor(d)); ++i) {
                float t = static_cast<float>(i) / d;
                glueBrush->setPosition(touchPoint.x + t * (previousPoint.x - touchPoint.x) + kBrushOffset.x,
                                       touchPoint.y + t * (previousPoint.y - touchPoint.y) + kBrushOffset.y);
                canvas->drawNode(glueBrush.get());
            }
        }
        canvas->end();
    }

    Rect probe = cutProbe->getBoundingBox();
    for (int i = 1; i <= kGlueSpotCount; ++i) {
        Sprite* spot = glueSpots[i];
        if (spot->getOpacity() == 255 && probe.intersectsRect(spot->getBoundingBox())) {
            hintHelper->hideHint();
            spot->setOpacity(254);
            ++glueCount;
            if (bgSprite->getNumberOfRunningActions() == 0) {
                playEffect("cream put.mp3");
                bgSprite->runAction(DelayTime::create(kGlueSoundGap));
            }
        }
        if (glueCount >= kSpotsPerPass) {
            endGluePass();
            break;
        }
    }
}

void View1::endGluePass() {
    hintHelper->hideHint();
    currentTool = 0;
    glueCount = 0;
    if (RenderTexture* canvas = activeCanvas()) canvas->clear(0, 0, 0, 0);
    for (int i = 1; i <= kGlueSpotCount; ++i) glueSpots[i]->setOpacity(255);
    useTools[3]->setVisible(false);
    panelTools[3]->setVisible(true);
    panelTools[3]->stopAllActions();
    panelTools[3]->setOpacity(150);
    stepReward(gluePictures[1]->getPosition());
    if (!secondCanvasPhase) {
        topPaper->runAction(Sequence::create(DelayTime::create(1.0f), MoveTo::create(0.7f, kTopPaperRest),
                                             CallFunc::create([this] { ShowHint(5); })));
        if (topPaperPlaced) cutPapers[sheetIndex]->setOpacity(253);
    } else {
        stickParts[1]->setOpacity(255);
        panelTools[4]->setOpacity(255);
        attentionPulse(panelTools[4]);
    }
}

void View1::glueStick() {
    panelTools[3]->setVisible(false);
    useTools[3]->setVisible(true);
    useTools[3]->setPosition(touchPoint + kGlueBottleOffset);
    cutProbe->setPosition(touchPoint + kGlueProbeOffset);
    cutProbe->setScale(kStickGlueProbeScale);
    if (stickGlue->getOpacity() != 255 || !cutProbe->getBoundingBox().intersectsRect(stickGlue->getBoundingBox())) return;
    hintHelper->hideHint();
    stickGlue->setVisible(true);
    stickGlue->setOpacity(254);
    useTools[3]->setPosition(kStickGlueWigglePosition);
    useTools[3]->runAction(Sequence::create(MoveBy::create(0.5f, {-30, 0}), MoveBy::create(0.5f, {30, 0})));
    currentTool = 0;
    panelTools[3]->stopAllActions();
    panelTools[3]->setOpacity(150);
    useTools[3]->runAction(Sequence::create(DelayTime::create(1.2f), Hide::create()));
    panelTools[3]->runAction(Sequence::create(DelayTime::create(1.2f), Show::create(), CallFunc::create([this] {
                                                  panelTools[4]->setOpacity(255);
                                                  attentionPulse(panelTools[4]);
                                              })));
}

// ---- stage 4: stick the first piece on ----

void View1::dragTopPaper() {
    int k = sheetIndex;
    topPaper->setPosition(touchPoint + kHeldOffset);
    if (topPaper->getOpacity() != 255 || !topPaper->getBoundingBox().intersectsRect(cutPapers[k]->getBoundingBox())) return;
    hintHelper->hideHint();
    topPaper->setOpacity(0);
    gluePictures[1]->setVisible(false);
    topPaperDragging = false;
    stepReward(cutPapers[k]->getPosition());
    panelTools[3]->setOpacity(255);
    attentionPulse(panelTools[3]);
    scheduleOnce([this](float) { Visite(); }, 0.5f, "Visite");
    topPaperPlaced = true;
}

void View1::releaseTopPaper() {
    topPaper->runAction(Sequence::create(Place::create(kTopPaperRest), CallFunc::create([this] { ShowHint(5); })));
    topPaperDragging = false;
}

// ---- stage 5: turn the top layer over ----

void View1::startTurnOver() {
    int k = sheetIndex;
    TapSound();
    hintHelper->hideHint();
    flipPaper->setVisible(true);
    cutPapers[k]->setOpacity(254);
    cutPapers[k]->setTexture("View1_PaperStep5.png");
    gluePictures[1]->setVisible(false);
    stepReward(cutPapers[k]->getPosition());
    Sprite* piece = cutPapers[k];
    piece->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([piece] { piece->setTag(1); })));
    hintHelper->showHandHint({544, 357}, {662, 359}, HintHelper::DOWN, kForever, kHintDelay);
}

void View1::turnOver() {
    if (flapStartX - touchPoint.x <= kFoldSwipe) return;
    int k = sheetIndex;
    hintHelper->hideHint();
    flipPaper->setOpacity(254);
    playEffect("PaperFlip.mp3");
    cutPapers[k]->setTag(2);
    flipPaper->runAction(Sequence::create(DelayTime::create(1.0f), RotateTo::createWithTurns(1.0f, 0, -180),
                                          DelayTime::create(0.1f), Hide::create(), CallFunc::create([this] {
                                              finalPaper->runAction(FadeTo::create(1.8f, 255));
                                              secondCanvasPhase = true;
                                          })));
    cutPapers[k]->runAction(Sequence::create(DelayTime::create(2.5f), Hide::create()));
    flipDragging = false;
    scheduleOnce([this](float) { Visite2(); }, 5.0f, "Visite2");
    panelTools[3]->runAction(Sequence::create(DelayTime::create(5.2f), FadeTo::create(0, 255),
                                              CallFunc::create([this] { attentionPulse(panelTools[3]); })));
}

// ---- stage 6: the stick ----

void View1::pressStickPart() {
    hintHelper->hideHint();
    TapSound();
    stickParts[1]->setOpacity(253);
    stickParts[2]->setOpacity(255);
    finalPaper->setTexture("View1_FinalPaper.png");
    finalPaper->setLocalZOrder(1);
    panelTools[3]->setOpacity(255);
    attentionPulse(panelTools[3]);
    stickGluePhase = true;
    useTools[4]->setTexture("View1_UseTool4_2.png");
}

void View1::placeStick() {
    panelTools[4]->setVisible(false);
    useTools[4]->setVisible(true);
    useTools[4]->setPosition(touchPoint + kHeldOffset);
    Rect held = useTools[4]->getBoundingBox();
    if (stickParts[1]->getOpacity() == 255 && held.intersectsRect(stickParts[1]->getBoundingBox())) {
        Sprite* part = stickParts[1];
        part->setTag(1);
        hintHelper->hideHint();
        part->setOpacity(254);
        stickGlue->setOpacity(255);
        part->setVisible(true);
        useTools[4]->stopAllActions();
        useTools[4]->setVisible(false);
        stepReward(part->getPosition());
        panelTools[4]->setVisible(true);
        panelTools[4]->stopAllActions();
        panelTools[4]->setOpacity(150);
        currentTool = 0;
        hintHelper->showHandTapHint(part->getPosition() + Vec2(0, 100), HintHelper::DOWN, kForever, 0);
    } else if (stickParts[2]->getOpacity() == 255 && held.intersectsRect(stickParts[2]->getBoundingBox())) {
        hintHelper->hideHint();
        stickParts[2]->setOpacity(254);
        stickParts[2]->setVisible(true);
        useTools[4]->setVisible(false);
        stepReward(stickParts[2]->getPosition());
        panelTools[4]->setVisible(true);
        currentTool = 0;
        stickParts[3]->setOpacity(255);
        useTools[4]->setTexture("View1_UseTool4_3.png");
    } else if (stickParts[3]->getOpacity() == 255 && held.intersectsRect(stickParts[3]->getBoundingBox())) {
        finishCraft();
    }
}

void View1::finishCraft() {
    hintHelper->hideHint();
    stickParts[3]->setOpacity(254);
    stickParts[3]->setVisible(true);
    useTools[4]->setVisible(false);
    stepReward(stickParts[3]->getPosition());
    panelTools[4]->setVisible(true);
    panelTools[4]->stopAllActions();
    panelTools[4]->setOpacity(150);
    currentTool = 0;
    for (int i = 1; i <= 2; ++i) {
        gluePictures[i]->setVisible(false);
        gluePictures[i]->setPosition(kGlueParked);
    }
    for (Node* n : std::initializer_list<Node*>{finalPaper, stickParts[1], stickParts[2], stickParts[3], stickGlue})
        n->runAction(Sequence::create(DelayTime::create(0.5f), MoveBy::create(0.7f, {-70, 0})));

    runAction(Sequence::create(DelayTime::create(2.0f), CallFunc::create([this] { addRibbons(); })));
    L1_CompObj = createPopup();
    completePopup = L1_CompObj;
    runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] { takePhoto(); }), DelayTime::create(1.0f),
                               CallFunc::create([this] { openPopup(L1_CompObj); })));
}

void View1::takePhoto() {
    std::vector<Node*> marks(glueSpots.begin() + 1, glueSpots.end());
    for (Node* m : marks) m->setPosition(kOutOfSight);
    PhotoClick({cutProbe});
}

// ---- hints ----

void View1::ShowHint(int step) {
    int k = sheetIndex;
    switch (step) {
    case 2:
        hintHelper->hideHint();
        if (cutHintIndex <= 4)
            hintHelper->showHandHint(cutDots[cutHintIndex]->getPosition(), cutDots[cutHintIndex + 1]->getPosition(),
                                     HintHelper::DOWN_RIGHT, kForever, 0.5f);
        break;
    case 3:
        if (stickGluePhase) hintHelper->showHandTapHint(stickGlue->getPosition(), HintHelper::DOWN, kForever, kHintDelay);
        else hintHelper->showHandHint({623, 443}, {675, 136}, HintHelper::DOWN, kForever, kHintDelay);
        break;
    case 4:
        for (int i = 1; i <= 3; ++i) {
            if (stickParts[i]->getOpacity() != 255) continue;
            hintHelper->hideHint();
            hintHelper->showHandTapHint(stickParts[i]->getPosition(), HintHelper::DOWN, kForever, kHintDelay);
            break;
        }
        break;
    case 5:
        if (topPaperPlaced) hintHelper->showHandTapHint(cutPapers[k]->getPosition(), HintHelper::DOWN, kForever, kHintDelay);
        else hintHelper->showHandHint(topPaper->getPosition(), cutPapers[k]->getPosition(), HintHelper::DOWN, kForever,
                                      kHintDelay);
        break;
    default: break;
    }
}
