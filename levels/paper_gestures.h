#pragma once
// The paper gestures every craft repeats: folds and swipes, dots passed in order, glue rubbed
// onto a canvas, the sound throttle, tool and colour lists, and node tables. The functions work
// on the level's own nodes and keep no state of their own: the opacities, tags, flags and
// counters a level keeps stay the only state, so a level reads as its tables and its stages.

#include "engine/engine.h"
#include "levels/hint_helper.h"

#include <functional>
#include <initializer_list>
#include <span>
#include <string>

namespace paper {

// ---- names ----

// "cutDots[3]": the name of element `index` of an array field.
std::string indexed(const char* name, int index);
// printf with one int: numbered("View2_Paper%d.png", 3) is "View2_Paper3.png".
std::string numbered(const char* pattern, int n);

// ---- node tables ----

// One row of a level's node table. The sprite is named `name`, or `name[index]` when index is
// 0 or more; it is added to the parent at z and placed by its anchor.
struct NodeDef {
    const char* picture = "";
    const char* name = "";
    int index = -1;
    engine::Vec2 position{};
    int z = 0;
    engine::Vec2 anchor{0.5f, 0.5f};
    bool visible = true;
    int opacity = 255;
};

// Creates, names, places and adds one sprite. Never null: a missing picture gives an empty
// sprite of size zero, as every sprite does.
engine::Sprite* addSprite(engine::Node* parent, const NodeDef& def);
// One sprite per row, stored in `into[row.index]` (1-based arrays, as the levels count).
void addSprites(engine::Node* parent, std::span<const NodeDef> rows, std::span<engine::Sprite*> into);

// A progress bar that reveals `picture` as the tool passes dots. Bar bars grow from `midpoint`
// along `rate` ((1, 0) left to right, (0, 1) bottom to top); radial ones sweep clockwise.
struct ProgressDef {
    const char* picture = "";
    const char* name = "";
    int index = -1;
    engine::Vec2 position{};
    int z = 0;
    engine::ProgressTimer::Type type = engine::ProgressTimer::Type::Bar;
    engine::Vec2 midpoint{0, 0};
    engine::Vec2 rate{1, 0};
};
engine::ProgressTimer* addProgress(engine::Node* parent, const ProgressDef& def);

// ---- swipes and folds ----

enum class Swipe { Left, Right, Up, Down };

// How far the finger has gone from `start` to `now` in the swipe's direction (negative when
// it went the other way).
float swipeDistance(engine::Vec2 start, engine::Vec2 now, Swipe direction);
// True when that distance is more than `threshold` points: a fold fires strictly past it.
bool swipedPast(engine::Vec2 start, engine::Vec2 now, Swipe direction, float threshold);

// A swipe armed by a press on a node. A level keeps one as a field per fold (or one for all of
// its folds); the press arms it at the touch point and the first move past the threshold fires
// it once. A release does not disarm it: the press stays armed until the swipe fires.
struct SwipeArm {
    bool armed = false;
    engine::Vec2 start;

    void arm(engine::Vec2 at) {
        armed = true;
        start = at;
    }
    void disarm() { armed = false; }
    // True once, when armed and the finger is past the threshold; the arm is then spent.
    bool fire(engine::Vec2 now, Swipe direction, float threshold);
};

// A turn of a sheet about its anchor, as paper turns over: after `delay` seconds the node
// turns to (angleX, angleY) in `seconds`, then `done` runs (if any). With `showsBack`, the
// sheet is shaded as the paper's back once it has turned past edge-on (half-way), so that a
// half turned over looks like the folded picture that takes its place.
struct Turn {
    float delay = 1.0f;
    float seconds = 1.0f;
    float angleX = 0;
    float angleY = 0;
    bool showsBack = false;
};

// The shade of a sheet's back seen after a turn: the front's picture a little darker, as the
// folded pictures draw the back.
inline constexpr engine::Color3B kBackShade{222, 226, 230};

// The fold that every swipe fires: the flip sound, the hint hidden, the node's state opacity
// set (0 keeps it) and the turn run on it.
void foldOver(engine::Node* node, HintHelper* hint, int stateOpacity, const Turn& turn,
              std::function<void()> done = {});
// Only the turn (no sound, no hint, no state), for sheets that turn with another.
void runTurn(engine::Node* node, const Turn& turn, std::function<void()> done = {});
// The fold with more in the turn's own sequence after it (a hide, a pause, a call-back), so the
// fold stays one action on the node and the tail keeps the turn's timing to the frame.
void foldOverThen(engine::Node* node, HintHelper* hint, int stateOpacity, const Turn& turn,
                  std::initializer_list<engine::FiniteTimeAction*> then);

// The sound a fold makes.
inline constexpr const char* kFoldSound = "PaperFlip.mp3";

// ---- dots passed in order ----

// A row of dots, 1-based as the levels hold them: dots[0] is unused, dots[1] is the first.
using DotRow = std::span<engine::Sprite* const>;

// Marks dot 1 passed when the probe meets it (dot 1 may be met at any time); true if it did.
bool meetFirstDot(DotRow dots, engine::Rect probe, int passedOpacity);
// The dot the probe passes next, or 0: the first dot k from 2 on that the probe meets, that
// still carries `requiredTag` and whose earlier dots all show `passedOpacity`. With
// `closesLoop`, dot 1 is also the last one, once every dot (itself included) is passed and it
// still carries the tag. Only one dot counts per move.
int nextDot(DotRow dots, engine::Rect probe, int passedOpacity, int requiredTag, bool closesLoop = false);
// Marks a counted dot: its tag and its state opacity.
void passDot(engine::Sprite* dot, int tag, int passedOpacity);
// Every dot back to `opacity` and `tag` (a trail begun again).
void resetDots(DotRow dots, int opacity, int tag);
void setDotsVisible(DotRow dots, bool visible);
// Moves every dot to `where` (out of the photo).
void parkDots(DotRow dots, engine::Vec2 where);

// ---- glue ----

inline constexpr const char* kGlueSound = "cream put.mp3";
inline constexpr float kGlueSoundGap = 0.52f; // seconds between two glue sounds

// Plays `sound` unless `timer` still runs the delay of the last one, then starts a delay of
// `gap` seconds on it: the sprite's count of running actions is the throttle. True if played.
bool playThrottled(engine::Node* timer, const char* sound, float gap);

// The erasing stamp of a glue stroke: a sprite with the erase blend, drawn along the finger's
// path into a canvas that holds the dry look, so the glued picture below shows through.
struct GlueBrush {
    engine::RenderTexture* canvas = nullptr; // may be null: the spots still count
    engine::Sprite* brush = nullptr;         // kept by the level, not in the tree
    engine::Vec2 offset{};                   // from the finger to the stamp
};
// Creates the brush sprite (erase blend, anchor and scale as given); the level keeps it in a
// Ref so it lives outside the tree.
engine::Ref<engine::Sprite> makeGlueBrush(const char* picture, float scale, engine::Vec2 anchor);
// Stamps the brush once per point of the segment from `previous` to `now` (nothing for a move
// of a point or less), then renders the canvas at once.
void stampAlong(const GlueBrush& glue, engine::Vec2 previous, engine::Vec2 now);

// The spots of a glue pass, counted once each as the probe meets them.
struct GlueSpots {
    DotRow spots{};
    int readyOpacity = 255; // a spot still to be glued
    int gluedOpacity = 254; // a spot glued in this pass
    int finishAt = 0;       // spots that end the pass
};
// Counts the spots under the probe (each turns to gluedOpacity and hides the hint) and plays
// the glue sound through the throttle on `soundTimer`. True as soon as `count` reaches the
// pass's finishAt: the level ends its pass at once (the remaining spots are not looked at).
bool countGlueSpots(const GlueSpots& pass, engine::Rect probe, int& count, engine::Node* soundTimer,
                    HintHelper* hint);
// A whole glue move: the stamps along the segment, then the spots under the probe.
bool glueStroke(const GlueBrush& glue, const GlueSpots& pass, engine::Vec2 previous, engine::Vec2 now,
                engine::Rect probe, int& count, engine::Node* soundTimer, HintHelper* hint);

// Redraws `canvas` with the dry look: cleared, then each node drawn with its own transform in
// the level's unscaled design space (the space the canvas covers), then rendered at once. The
// snapshot lines up with the live scene on every screen shape.
void snapshot(engine::RenderTexture* canvas, std::initializer_list<engine::Node*> nodes);
// A full-design-area canvas (1136 x 640, centred) named `name` at z on the level.
engine::RenderTexture* addCanvas(engine::Node* level, const char* name, int z);

// ---- tool and colour lists ----

// A vertical scroll list of box buttons on a panel, each holding one button tagged with its
// number 1..count. Tool lists name them toolList, toolButtonBoxes[n] and toolButtons[n];
// colour lists colourList, colourButtonBoxes[n] and colourButtons[n].
struct ButtonListDef {
    const char* listName = "toolList";
    const char* boxName = "toolButtonBoxes";
    const char* buttonName = "toolButtons";
    engine::Vec2 position{0, 30};
    engine::Size window{160, 460};
    engine::Size inner{200, 570};
    const char* boxPicture = "View1_MainPanelBox.png";
    std::span<const engine::Vec2> boxPositions{};  // 1-based: [0] unused
    std::span<const char* const> buttonPictures{}; // 1-based: [0] unused
    bool touchEnabled = false;                     // tool buttons wait until enabled
};
inline constexpr ButtonListDef kColourListNames{
    .listName = "colourList", .boxName = "colourButtonBoxes", .buttonName = "colourButtons"};

using ButtonHandler = std::function<void(engine::Widget*, engine::Widget::TouchEventType)>;
// Builds the list on `panel` at z 1, the boxes (zoom on press off) and their buttons, wired to
// `handler`; fills the 1-based `boxes` and `buttons`. Returns the list.
engine::ScrollView* addButtonList(engine::Node* panel, const ButtonListDef& def,
                                  std::span<engine::Button*> boxes, std::span<engine::Button*> buttons,
                                  const ButtonHandler& handler);
// A tool becomes live: its button takes touches and pulses.
void enableTool(engine::Button* button);
// A tool is taken: its pulse stops and it takes no more touches.
void takeTool(engine::Button* button);
// The tool in the child's hand comes in: shown, after `delay` it moves to `rest` in `seconds`,
// then `arrived` runs (the level's hint).
void flyIn(engine::Sprite* tool, engine::Vec2 rest, float delay, float seconds,
           std::function<void()> arrived = {});

// ---- marks filled by strokes ----

// One stroke over a mark that fills up through its opacity: the opacity grows by `step`; past
// `doneAbove` it is set to `full`. Returns the new opacity.
int fillMark(engine::Sprite* mark, int step, int doneAbove, int full);
// ==== closed trails, stepped strokes, panel sprite boxes, carried pieces, spots reset per sheet ====

// ---- a trail that dot 1 only starts ----

// What passing one dot of such a trail does to the tool and the cut line: the tool's turn
// (kKeepTurn leaves it) and the bar's percentage.
inline constexpr float kKeepTurn = -1000;
struct TrailRow {
    float turn = kKeepTurn;
    float percent = 0;
};
// One move of the probe along the trail (rows 1-based like the dots; row 1 is unused): dot 1
// is marked passed whenever the probe meets it (`startedOut` says so) but is not counted; the
// next dot in order (nextDot with `untaggedTag`) gets `passedTag` and `passedOpacity`, and its
// row turns `tool` and sets `bar`. Returns that dot, or 0.
int advanceTrail(DotRow dots, std::span<const TrailRow> rows, engine::Rect probe, int passedOpacity,
                 int untaggedTag, int passedTag, engine::Node* tool, engine::ProgressTimer* bar,
                 bool& startedOut);

// ---- closed trails, stepped strokes, panel sprite boxes, carried pieces, spots reset per sheet ----

// One move of a tool round a closed trail of dots (a circle cut back to where it began).
// Dot 1 is met on its own first, whenever the probe is on it (marked `passedOpacity`), so the
// closing test that follows still sees it; then at most one dot counts: the next in order from
// dot 2 on, or dot 1 again once every dot is passed. A counted dot gets `countedTag` and
// `passedOpacity`, and `counted` runs with its number before the move returns.
struct LoopMove {
    bool firstMet = false; // the probe was on dot 1
    int counted = 0;       // the dot that counted (1 is the close), or 0
};
LoopMove traceLoop(DotRow dots, engine::Rect probe, int passedOpacity, int untaggedTag, int countedTag,
                   const std::function<void(int)>& counted = {});

// An interval stepper on a node's running actions: true at most once per `gap` seconds. When
// `timer` runs no action it starts a bare delay of `gap` on it and answers true. A roll that
// advances one frame per stroke uses it, and so does a repeating sound (playThrottled).
bool stepEvery(engine::Node* timer, float gap);

// Tool boxes drawn as sprites on the level's panel (levels that test their tools in touch
// began rather than through buttons): one box per tool with its icon centred in it.
struct PanelBoxesDef {
    const char* boxPicture = "View1_MainPanelBox.png";
    const char* boxName = "toolBoxes";
    const char* iconName = "toolIcons";
    std::span<const engine::Vec2> positions{}; // 1-based, in the panel
    std::span<const char* const> icons{};      // 1-based
    int waitingOpacity = 254;                  // a box not live yet
    int z = 0;                                 // of the boxes on the panel and the icons in them
};
// Builds the boxes on `panel` with their icons; fills the 1-based `boxes` and `icons`.
void addPanelBoxes(engine::Node* panel, const PanelBoxesDef& def, std::span<engine::Sprite*> boxes,
                   std::span<engine::Sprite*> icons);
// A box becomes live: opacity `liveOpacity`, its icon runs the attention pulse.
void makeBoxLive(engine::Sprite* box, engine::Sprite* icon, int liveOpacity = 255);
// A box is taken: the icon's pulse stops, back at its own size, and the box shows `takenOpacity`.
void takeBox(engine::Sprite* box, engine::Sprite* icon, int takenOpacity = 254);
// True when the box is live and holds the point, given in the panel's own space.
bool boxTouched(const engine::Sprite* box, engine::Vec2 pointInPanel, int liveOpacity = 255);
// The live box (1-based) that holds the point in the panel's space, or 0.
int panelBoxAt(std::span<engine::Sprite* const> boxes, engine::Vec2 pointInPanel, int liveOpacity = 255);

// Every spot back to `opacity` for the next sheet's pass (tags untouched).
void resetSpots(DotRow spots, int opacity);

// A piece in the child's hand: it stands `offset` from the finger at z `carriedZ`, above the
// rest of the craft while it is carried.
void carryPiece(engine::Node* piece, engine::Vec2 finger, engine::Vec2 offset, int carriedZ);
// Drop tests of a carried piece. The whole-box test fits a piece as soon as any part of it
// touches the target's box. The centre square of a node is the side x side square whose
// lower-left corner is the centre of its bounding box: centreSquareMeets tests the piece's
// square against the target's box, centreSquaresMeet both nodes' squares.
bool wholeBoxMeets(const engine::Node* piece, const engine::Node* target);
engine::Rect centreSquare(const engine::Node* piece, float side);
bool centreSquareMeets(const engine::Node* piece, float side, const engine::Node* target);
bool centreSquaresMeet(const engine::Node* carried, const engine::Node* target, float side);
// ---- repeated glue passes ----

// Ends a glue pass that a level runs more than once: the canvas back to transparent and the
// count to 0. With `spots`, they are all ready again (`readyOpacity`) for the next pass; a
// pass that is used once leaves them glued.
void endGluePass(engine::RenderTexture* canvas, int& count, DotRow spots = {}, int readyOpacity = 255);

// ---- a trail with one live dot (snips one at a time) ----

// The live dot (at `liveOpacity`) that the probe meets, or 0. Only one dot of such a row is
// live at a time; the level makes the next one live when the tool is back.
int liveDotMet(DotRow dots, engine::Rect probe, int liveOpacity);
// The first live dot of the row, or 0 when none is (the hint's target).
int firstLiveDot(DotRow dots, int liveOpacity);

// ---- blinking fold lines ----

// A fold line that blinks until stopped: repeat forever a delay of 0.2 s and a blink of 2 s
// with 2 blinks.
void blinkForever(engine::Node* line);
// Stops a blinking line and hides it.
void stopBlinking(engine::Node* line);

} // namespace paper
