/*
 * Builds a level's sprites, bars, canvases and tool lists from tables, and turns finger moves into
 * swipes, folds, dot trails, glue strokes and carried pieces. The functions keep no state of their
 * own: progress lives on the nodes, where exact opacity and tag values say whether a dot, spot or
 * box is waiting, live or done, so those numbers are logic as well as looks. Rows of dots, spots
 * and boxes count from 1, and slot 0 is skipped. On a trail, the search for the next dot only
 * reports it; marking it passed is what lets the following one count. Folds and flights run as
 * engine actions, so their functions return before anything has moved.
 */
#include "levels/paper_gestures.h"

#include "app/globals.h"
#include "levels/level_base.h"
#include "services/feedback.h"

#include <cstdio>
#include <vector>

using namespace engine;

namespace paper {

// The index goes in brackets after the name: "dot" and 3 give "dot[3]". Text beyond 63 characters
// is cut off.
std::string indexed(const char* name, int index) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s[%d]", name, index);
    return buffer;
}

// The pattern is itself the printf format, so it must hold exactly one int conversion such as %d.
// Text beyond 95 characters is cut off.
std::string numbered(const char* pattern, int n) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, pattern, n);
    return buffer;
}

// ---- node tables ----

namespace {
// A negative index marks a piece that is not part of a row; it keeps the plain name.
std::string nameOf(const char* name, int index) {
    return index >= 0 ? indexed(name, index) : std::string(name);
}
} // namespace

Sprite* addSprite(Node* parent, const NodeDef& def) {
    // A piece hidden (or clear) until a later step loads its picture when it first shows.
    const bool shown = def.visible && def.opacity > 0;
    return addSprite(parent, def, shown ? Sprite::create(def.picture) : Sprite::createUnloaded(def.picture));
}

// Sets up a sprite the caller has already made, which must not be null, and hands it to the
// parent.
Sprite* addSprite(Node* parent, const NodeDef& def, Sprite* sprite) {
    sprite->setName(nameOf(def.name, def.index));
    sprite->setAnchorPoint(def.anchor);
    sprite->setPosition(def.position);
    sprite->setVisible(def.visible);
    sprite->setOpacity(static_cast<uint8_t>(def.opacity));
    parent->addChild(sprite, def.z);
    return sprite;
}

// Each row becomes a child of the parent, but only an index that fits is also stored in the span.
// Slots that no row names keep their old value.
void addSprites(Node* parent, std::span<const NodeDef> rows, std::span<Sprite*> into) {
    for (const NodeDef& row : rows) {
        Sprite* sprite = addSprite(parent, row);
        if (row.index >= 0 && static_cast<size_t>(row.index) < into.size())
            into[static_cast<size_t>(row.index)] = sprite;
    }
}

ProgressTimer* addProgress(Node* parent, const ProgressDef& def) {
    // A bar starts empty: its picture loads when the bar first grows.
    return addProgress(parent, def, ProgressTimer::create(Sprite::createUnloaded(def.picture)));
}

ProgressTimer* addProgress(Node* parent, const ProgressDef& def, ProgressTimer* bar) {
    bar->setName(nameOf(def.name, def.index));
    bar->setType(def.type);
    // Midpoint and change rate are applied to straight bars only; for another type the table's
    // values are ignored.
    if (def.type == ProgressTimer::Type::Bar) {
        bar->setMidpoint(def.midpoint);
        bar->setBarChangeRate(def.rate);
    }
    bar->setPercentage(0);
    bar->setPosition(def.position);
    parent->addChild(bar, def.z);
    return bar;
}

// ---- swipes and folds ----

float swipeDistance(Vec2 start, Vec2 now, Swipe direction) {
    // The result is signed: positive along the asked direction, negative against it, with y
    // pointing up. From (100, 200) to (60, 230), Left gives 40, Right gives -40 and Up gives 30.
    // Movement across the direction is ignored.
    switch (direction) {
    case Swipe::Left:
        return start.x - now.x;
    case Swipe::Right:
        return now.x - start.x;
    case Swipe::Up:
        return now.y - start.y;
    case Swipe::Down:
        return start.y - now.y;
    }
    return 0;
}

bool swipedPast(Vec2 start, Vec2 now, Swipe direction, float threshold) {
    // A distance equal to the threshold is not yet past it.
    return swipeDistance(start, now, direction) > threshold;
}

// Fires once per arming: after a success, further moves of the same swipe return false until armed
// is set again. A failed test leaves it armed.
bool SwipeArm::fire(Vec2 now, Swipe direction, float threshold) {
    if (!armed || !swipedPast(start, now, direction, threshold)) return false;
    armed = false;
    return true;
}

Color3B backOf(Color3B front) {
    // The product is computed as int, so it cannot overflow the byte, and the division rounds
    // down: 255 becomes 224, 200 becomes 175.
    auto shade = [](uint8_t c) { return static_cast<uint8_t>(c * 224 / 255); };
    return {shade(front.r), shade(front.g), shade(front.b)};
}

// The tint is the only record of which face is up. A flipping turn reads it back, so both must be
// given the same front colour.
void showBack(Node* node, bool back, Color3B front) {
    if (node) node->setColor(back ? backOf(front) : front);
}

namespace {
// The turn itself; a turn that flips the face swaps front and back half way, on its edge.
FiniteTimeAction* turnAction(Node* node, const Turn& turn) {
    // Rotation alone leaves the colour as it was; the swap below runs beside it and lasts half its
    // time.
    FiniteTimeAction* rotate = RotateTo::createWithTurns(turn.seconds, turn.angleX, turn.angleY);
    if (!turn.flipsFace) return rotate;
    const Color3B front = turn.front;
    return Spawn::create(
        rotate, Sequence::create(DelayTime::create(turn.seconds / 2), CallFunc::create([node, front] {
                                     // The face is read when the callback runs, not when the turn
                                     // is built, so a flip that ran earlier is taken into account.
                                     // With a white front, a node tinted (224, 224, 224) is
                                     // showing its back and turns white.
                                     showBack(node, node->getColor() != backOf(front), front);
                                 })));
}

// The extra actions join the same sequence, so they start only after both the delay and the turn
// are over.
Sequence* turnThen(Node* node, const Turn& turn, std::initializer_list<FiniteTimeAction*> then) {
    std::vector<FiniteTimeAction*> steps{DelayTime::create(turn.delay), turnAction(node, turn)};
    steps.insert(steps.end(), then.begin(), then.end());
    return Sequence::create(steps);
}
} // namespace

// With a null node nothing runs, and done is not called either; a level that waits for done to go
// on would stay where it is.
void runTurn(Node* node, const Turn& turn, std::function<void()> done) {
    if (!node) return;
    if (done)
        node->runAction(Sequence::create(DelayTime::create(turn.delay), turnAction(node, turn),
                                         CallFunc::create(std::move(done))));
    else
        node->runAction(Sequence::create(DelayTime::create(turn.delay), turnAction(node, turn)));
}

namespace {
// What every fold does before its turn: the sound, the hint hidden, the state marked.
void startFold(Node* node, HintHelper* hint, int stateOpacity) {
    playEffect(kFoldSound);
    if (hint) hint->hideHint();
    // The mark is set at once, before the turn's delay, so a touch test that asks for the old
    // opacity already fails while the paper is moving. Zero or less leaves the opacity alone.
    if (stateOpacity > 0) node->setOpacity(static_cast<uint8_t>(stateOpacity));
}
} // namespace

void foldOver(Node* node, HintHelper* hint, int stateOpacity, const Turn& turn, std::function<void()> done) {
    if (!node) return;
    startFold(node, hint, stateOpacity);
    runTurn(node, turn, std::move(done));
}

void foldOverThen(Node* node, HintHelper* hint, int stateOpacity, const Turn& turn,
                  std::initializer_list<FiniteTimeAction*> then) {
    if (!node) return;
    startFold(node, hint, stateOpacity);
    node->runAction(turnThen(node, turn, then));
}

// ---- dots passed in order ----

namespace {
bool meets(Rect probe, const Sprite* dot) {
    return dot && probe.intersectsRect(dot->getBoundingBox());
}

// Checks dots 1 to last - 1. Passing the row's size as last checks the whole row; a null dot
// counts as not passed.
bool passedUpTo(DotRow dots, size_t last, int passedOpacity) {
    for (size_t e = 1; e < last && e < dots.size(); ++e)
        if (!dots[e] || dots[e]->getOpacity() != passedOpacity) return false;
    return true;
}
} // namespace

// Changes only the opacity, not the tag. The untouched tag is what later allows dot 1 to be
// counted as the closing dot of a loop. It returns true on every touch of dot 1, not just the
// first.
bool meetFirstDot(DotRow dots, Rect probe, int passedOpacity) {
    if (dots.size() < 2 || !meets(probe, dots[1])) return false;
    dots[1]->setOpacity(static_cast<uint8_t>(passedOpacity));
    return true;
}

int nextDot(DotRow dots, Rect probe, int passedOpacity, int requiredTag, bool closesLoop) {
    // A dot counts only when all dots before it have the passed opacity. With 1 to 3 passed, a
    // probe on 4 returns 4, while a probe on 5 alone returns 0. The tag test leaves out dots
    // already counted.
    for (size_t k = 2; k < dots.size(); ++k)
        if (dots[k]->getTag() == requiredTag && meets(probe, dots[k]) && passedUpTo(dots, k, passedOpacity))
            return static_cast<int>(k);
    // Dot 1 closes the loop only after the whole row is passed, itself included, and while it
    // still has the required tag.
    if (closesLoop && dots.size() >= 2 && dots[1]->getTag() == requiredTag && meets(probe, dots[1]) &&
        passedUpTo(dots, dots.size(), passedOpacity))
        return 1;
    return 0;
}

// Both marks matter: the opacity opens the way for the next dot, and a tag other than the required
// one keeps this dot from being counted again.
void passDot(Sprite* dot, int tag, int passedOpacity) {
    if (!dot) return;
    dot->setTag(tag);
    dot->setOpacity(static_cast<uint8_t>(passedOpacity));
}

// Opacity and tag go back together; with only one restored, the order test and the already-counted
// test would disagree on the next run.
void resetDots(DotRow dots, int opacity, int tag) {
    for (size_t k = 1; k < dots.size(); ++k) {
        dots[k]->setOpacity(static_cast<uint8_t>(opacity));
        dots[k]->setTag(tag);
    }
}

void setDotsVisible(DotRow dots, bool visible) {
    for (size_t k = 1; k < dots.size(); ++k)
        dots[k]->setVisible(visible);
}

void parkDots(DotRow dots, Vec2 where) {
    for (size_t k = 1; k < dots.size(); ++k)
        dots[k]->setPosition(where);
}

// ---- glue ----

bool playThrottled(Node* timer, const char* sound, float gap) {
    // The node's running delay is the clock, so sounds that share a timer node also share the gap.
    if (!stepEvery(timer, gap)) return false;
    playEffect(sound);
    return true;
}

// The brush gets no parent here, so the returned Ref is what keeps it alive between strokes.
Ref<Sprite> makeGlueBrush(const char* picture, float scale, Vec2 anchor) {
    Ref<Sprite> brush(Sprite::create(picture));
    brush->setScale(scale);
    brush->setAnchorPoint(anchor);
    brush->setBlendFunc(BlendFunc::erase());
    return brush;
}

void stampAlong(const GlueBrush& glue, Vec2 previous, Vec2 now) {
    if (!glue.canvas || !glue.brush) return;
    float length = now.distance(previous);
    glue.canvas->begin();
    if (length > 1) {
        // About one stamp per unit, walking back from the new point, so a fast finger leaves no
        // gaps. A move of length 3.5 gives 3 stamps, 0, 1 and 2 units behind the finger; the
        // previous point itself is not stamped. A move of 1 unit or less draws nothing.
        int stamps = static_cast<int>(length);
        for (int i = 0; i < stamps; ++i) {
            float t = static_cast<float>(i) / length;
            glue.brush->setPosition(now + (previous - now) * t + glue.offset);
            glue.canvas->drawNode(glue.brush);
        }
    }
    glue.canvas->end();
    glue.canvas->renderNow();
}

bool countGlueSpots(const GlueSpots& pass, Rect probe, int& count, Node* soundTimer, HintHelper* hint) {
    for (size_t j = 1; j < pass.spots.size(); ++j) {
        Sprite* spot = pass.spots[j];
        if (spot->getOpacity() == pass.readyOpacity && meets(probe, spot)) {
            if (hint) hint->hideHint();
            // The changed opacity keeps the spot from counting again while the finger rests on it.
            spot->setOpacity(static_cast<uint8_t>(pass.gluedOpacity));
            ++count;
            playThrottled(soundTimer, kGlueSound, kGlueSoundGap);
        }
        // Tested inside the loop, so the pass ends on the very spot that completes it. With
        // finishAt 10 and count 9, a probe over two ready spots glues the first and leaves the
        // second ready. While count stays there, later calls return true as well.
        if (count >= pass.finishAt) return true;
    }
    return false;
}

bool glueStroke(const GlueBrush& glue, const GlueSpots& pass, Vec2 previous, Vec2 now, Rect probe, int& count,
                Node* soundTimer, HintHelper* hint) {
    // Drawing and counting are independent: without a canvas or brush nothing is stamped, but
    // spots are still counted.
    stampAlong(glue, previous, now);
    return countGlueSpots(pass, probe, count, soundTimer, hint);
}

void snapshot(RenderTexture* canvas, std::initializer_list<Node*> nodes) {
    if (!canvas) return;
    // Starts from a transparent canvas, so nothing of an earlier picture remains; nodes are drawn
    // in list order, later ones on top.
    canvas->beginWithClear(0, 0, 0, 0);
    for (Node* node : nodes)
        if (node) canvas->drawNode(node);
    canvas->end();
    canvas->renderNow();
}

// Made at the design size and centred on the design area, so the canvas covers the whole level.
// Returns null, with nothing added, when the canvas cannot be made.
RenderTexture* addCanvas(Node* level, const char* name, int z) {
    RenderTexture* canvas =
        RenderTexture::create(static_cast<int>(kDesignWidth), static_cast<int>(kDesignHeight));
    if (!canvas) return nullptr;
    canvas->setName(name);
    canvas->setPosition(kDesignWidth / 2, kDesignHeight / 2);
    level->addChild(canvas, z);
    return canvas;
}

// ---- tool and colour lists ----

ScrollView* addButtonList(Node* panel, const ButtonListDef& def, std::span<Button*> boxes,
                          std::span<Button*> buttons, const ButtonHandler& handler) {
    ScrollView* list = ScrollView::create();
    list->setName(def.listName);
    list->setContentSize(def.window);
    list->setInnerContainerSize(def.inner);
    list->setDirection(ScrollView::Direction::VERTICAL);
    list->setScrollBarEnabled(false);
    list->setBounceEnabled(true);
    list->setPosition(def.position);
    panel->addChild(list, 1);

    // The shorter of the two tables sets the number of entries. An entry beyond the end of either
    // span is still built and shown, only not stored.
    for (size_t n = 1; n < def.boxPositions.size() && n < def.buttonPictures.size(); ++n) {
        Button* box = Button::create(def.boxPicture);
        box->setName(indexed(def.boxName, static_cast<int>(n)));
        box->setZoomScale(0);
        box->setPosition(def.boxPositions[n]);
        list->addChild(box, 1);

        Button* button = Button::create(def.buttonPictures[n]);
        button->setName(indexed(def.buttonName, static_cast<int>(n)));
        button->setScale(1.0f);
        // The tag carries the entry's number, so one handler shared by the whole list can tell
        // which button was touched.
        button->setTag(static_cast<int>(n));
        Size boxSize = box->getContentSize();
        button->setPosition(boxSize.width / 2, boxSize.height / 2);
        if (handler) button->addTouchEventListener(handler);
        button->setTouchEnabled(def.touchEnabled);
        box->addChild(button);

        if (n < boxes.size()) boxes[n] = box;
        if (n < buttons.size()) buttons[n] = button;
    }
    return list;
}

// Each call starts another endless pulse, so pair it with takeTool, which ends it.
void enableTool(Button* button) {
    if (!button) return;
    button->setTouchEnabled(true);
    LevelBase::attentionPulse(button);
}

void takeTool(Button* button) {
    if (!button) return;
    button->stopAllActions();
    button->setTouchEnabled(false);
}

void flyIn(Sprite* tool, Vec2 rest, float delay, float seconds, std::function<void()> arrived) {
    if (!tool) return;
    // Shown at once, before the delay, so the tool should already wait where it may be seen or off
    // the screen. The flight starts from wherever it is when the delay ends.
    tool->setVisible(true);
    if (arrived)
        tool->runAction(Sequence::create(DelayTime::create(delay), MoveTo::create(seconds, rest),
                                         CallFunc::create(std::move(arrived))));
    else
        tool->runAction(Sequence::create(DelayTime::create(delay), MoveTo::create(seconds, rest)));
}

// ---- marks filled by strokes ----

int fillMark(Sprite* mark, int step, int doneAbove, int full) {
    if (!mark) return 0;
    // With step 40, doneAbove 200 and full 255, a mark goes 40, 80, 120, 160, 200 and then 255:
    // 200 is not yet above the limit, 240 is. Further strokes return 255 again, so a caller must
    // note completion itself.
    int opacity = mark->getOpacity() + step;
    if (opacity > doneAbove) opacity = full;
    mark->setOpacity(static_cast<uint8_t>(opacity));
    return opacity;
}
// ==== closed trails, stepped strokes, panel sprite boxes, carried pieces, spots reset per sheet ====

// ---- a trail that dot 1 only starts ----

int advanceTrail(DotRow dots, std::span<const TrailRow> rows, Rect probe, int passedOpacity, int untaggedTag,
                 int passedTag, Node* tool, ProgressTimer* bar, bool& startedOut) {
    // Dot 1 is tested first, so one probe that covers dots 1 and 2 can start the trail and pass
    // dot 2 in the same call.
    startedOut = meetFirstDot(dots, probe, passedOpacity);
    int k = nextDot(dots, probe, passedOpacity, untaggedTag);
    if (k == 0) return 0;
    passDot(dots[static_cast<size_t>(k)], passedTag, passedOpacity);
    // Rows are indexed by dot number. Dots beyond the table still pass, but leave the tool's angle
    // and the bar as they are.
    if (static_cast<size_t>(k) < rows.size()) {
        const TrailRow& row = rows[static_cast<size_t>(k)];
        if (tool && row.turn != kKeepTurn) tool->setRotation(row.turn);
        if (bar) bar->setPercentage(row.percent);
    }
    return k;
}

// ---- closed trails, stepped strokes, panel sprite boxes, carried pieces, spots reset per sheet ----

LoopMove traceLoop(DotRow dots, Rect probe, int passedOpacity, int untaggedTag, int countedTag,
                   const std::function<void(int)>& counted) {
    LoopMove move;
    move.firstMet = meetFirstDot(dots, probe, passedOpacity);
    // Dot 1 is met first but counted last: a loop of four dots counts 2, 3, 4, 1, so a counted
    // value of 1 means the loop is closed.
    move.counted = nextDot(dots, probe, passedOpacity, untaggedTag, true);
    if (move.counted == 0) return move;
    passDot(dots[static_cast<size_t>(move.counted)], countedTag, passedOpacity);
    // Called after the dot is marked, so the callback sees the trail in its new state.
    if (counted) counted(move.counted);
    return move;
}

// The timer node must be free of other actions: one running an endless action would never allow a
// step. A null timer never allows one either.
bool stepEvery(Node* timer, float gap) {
    if (!timer || timer->getNumberOfRunningActions() != 0) return false;
    timer->runAction(DelayTime::create(gap));
    return true;
}

void addPanelBoxes(Node* panel, const PanelBoxesDef& def, std::span<Sprite*> boxes,
                   std::span<Sprite*> icons) {
    for (size_t n = 1; n < def.positions.size() && n < def.icons.size(); ++n) {
        Sprite* box = Sprite::create(def.boxPicture);
        box->setName(indexed(def.boxName, static_cast<int>(n)));
        box->setPosition(def.positions[n]);
        // The boxes start with the waiting opacity; touch tests ask for the live one, so a box
        // takes no touch until makeBoxLive sets it.
        box->setOpacity(static_cast<uint8_t>(def.waitingOpacity));
        panel->addChild(box, def.z);
        Sprite* icon = Sprite::create(def.icons[n]);
        icon->setName(indexed(def.iconName, static_cast<int>(n)));
        Size boxSize = box->getContentSize();
        icon->setPosition(boxSize.width / 2, boxSize.height / 2);
        box->addChild(icon, def.z);
        if (n < boxes.size()) boxes[n] = box;
        if (n < icons.size()) icons[n] = icon;
    }
}

// The icon pulses instead of the box, so the box's touch area keeps its size.
void makeBoxLive(Sprite* box, Sprite* icon, int liveOpacity) {
    if (box) box->setOpacity(static_cast<uint8_t>(liveOpacity));
    LevelBase::attentionPulse(icon);
}

void takeBox(Sprite* box, Sprite* icon, int takenOpacity) {
    if (icon) {
        // Stopped mid-pulse the icon would stay shrunk: it goes back to its own size.
        icon->stopAllActions();
        icon->setScale(1.0f);
    }
    if (box) box->setOpacity(static_cast<uint8_t>(takenOpacity));
}

// The point must be in the panel's coordinates, since the boxes are its children, and the opacity
// must match exactly.
bool boxTouched(const Sprite* box, Vec2 pointInPanel, int liveOpacity) {
    return box && box->getOpacity() == liveOpacity && box->getBoundingBox().containsPoint(pointInPanel);
}

// Where live boxes overlap, the lowest number wins; 0 means no box.
int panelBoxAt(std::span<Sprite* const> boxes, Vec2 pointInPanel, int liveOpacity) {
    for (size_t n = 1; n < boxes.size(); ++n)
        if (boxTouched(boxes[n], pointInPanel, liveOpacity)) return static_cast<int>(n);
    return 0;
}

void resetSpots(DotRow spots, int opacity) {
    for (size_t k = 1; k < spots.size(); ++k)
        if (spots[k]) spots[k]->setOpacity(static_cast<uint8_t>(opacity));
}

// The finger must be given in the coordinates of the piece's parent. The old z order is not kept,
// so the caller has to restore it when the piece is put down.
void carryPiece(Node* piece, Vec2 finger, Vec2 offset, int carriedZ) {
    if (!piece) return;
    piece->setPosition(finger + offset);
    piece->setLocalZOrder(carriedZ);
}

bool wholeBoxMeets(const Node* piece, const Node* target) {
    return piece && target && piece->getBoundingBox().intersectsRect(target->getBoundingBox());
}

Rect centreSquare(const Node* piece, float side) {
    Rect box = piece->getBoundingBox();
    // The square has its lower left corner on the box's centre and reaches right and up from
    // there. A box at (100, 100) sized 40 by 40 with side 10 gives 120 to 130 on both axes.
    return Rect(box.getMidX(), box.getMidY(), side, side);
}

bool centreSquareMeets(const Node* piece, float side, const Node* target) {
    return piece && target && centreSquare(piece, side).intersectsRect(target->getBoundingBox());
}

bool centreSquaresMeet(const Node* carried, const Node* target, float side) {
    // Both squares are placed the same way, so this compares the distance between centres on each
    // axis with side: with side 20, centres 15 apart meet and centres 25 apart do not.
    return carried && target && centreSquare(carried, side).intersectsRect(centreSquare(target, side));
}

// ---- repeated glue passes ----

void endGluePass(RenderTexture* canvas, int& count, DotRow spots, int readyOpacity) {
    // All three resets belong together: a count left at its goal would end the next pass at its
    // first test, and spots left glued could not be counted again.
    if (canvas) canvas->clear(0, 0, 0, 0);
    count = 0;
    for (size_t j = 1; j < spots.size(); ++j)
        if (spots[j]) spots[j]->setOpacity(static_cast<uint8_t>(readyOpacity));
}

// ---- a trail with one live dot (snips one at a time) ----

int liveDotMet(DotRow dots, Rect probe, int liveOpacity) {
    // Order comes from the level making one dot live at a time, not from the earlier dots; if
    // several live dots are met, the lowest number is returned.
    for (size_t k = 1; k < dots.size(); ++k)
        if (dots[k]->getOpacity() == liveOpacity && probe.intersectsRect(dots[k]->getBoundingBox()))
            return static_cast<int>(k);
    return 0;
}

int firstLiveDot(DotRow dots, int liveOpacity) {
    for (size_t k = 1; k < dots.size(); ++k)
        if (dots[k]->getOpacity() == liveOpacity) return static_cast<int>(k);
    return 0;
}

// ---- blinking fold lines ----

namespace {
// One round lasts 2.2 seconds: a pause of 0.2, then two blinks in 2.0.
constexpr float kBlinkPause = 0.2f, kBlinkTime = 2.0f;
constexpr unsigned kBlinks = 2;
} // namespace

void blinkForever(Node* line) {
    if (!line) return;
    line->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(kBlinkPause), Blink::create(kBlinkTime, kBlinks))));
}

void stopBlinking(Node* line) {
    if (!line) return;
    // Stopped before hiding, so that a blink in progress cannot show the line again. This ends
    // every action on the line, not just the blinking.
    line->stopAllActions();
    line->setVisible(false);
}

} // namespace paper
