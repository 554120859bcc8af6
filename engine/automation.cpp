/*
 * Runs test scripts, one JSON command per line, against the live game. parseScript turns the whole
 * text into Command values and stops at the first bad line; only a script that parsed fully
 * reaches ScriptRunner, whose execute carries out one command after another by stepping game
 * frames. Node names are looked up when a command runs, turned into root-layer points and then
 * into view pixels, and delivered to the view as touches. Conditions and dumpState read the same
 * scene through automationScene, which decides what counts as the current scene during a fade.
 * runMonkey writes random scripts and sends them down the same path.
 */
#include "engine/automation.h"

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/files.h"
#include "engine/host.h"
#include "engine/json_limits.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/platform/gl.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/store.h"
#include "engine/texture.h"
#include "engine/texture_loader.h"
#include "engine/transition.h"
#include "engine/view.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;
using nlohmann::json;

namespace engine {

namespace {

// Longest wait, timeout or drag a script may ask for, in seconds (a day): a typo of a few
// zeros fails at once instead of running for ever.
constexpr double kMaxScriptSeconds = 24 * 60 * 60;
// Point targets lie within this many design points of the origin, and a drag's path is at
// most this long (a few screen widths): larger numbers are typos, not gestures.
constexpr float kMaxCoordinate = 100000;
// 6816 points.
constexpr float kMaxDragLength = 6 * 1136;
// Numbers that came from floats compare equal within float precision.
constexpr double kFloatTolerance = 1e-6;
// Dump values are rounded to this many decimal places, so floats read cleanly.
constexpr double kDumpRounding = 1000.0;

// ---------------------------------------------------------------------------------------
// Parsed script

struct Target {
    // Selects the fields that count: name and offset when true, point when false.
    bool isNode = false;
    std::string name;
    Vec2 point;  // [x, y] of a point target
    Vec2 offset; // added to a node's centre
};

// Members left empty are not checked; those present must hold together. visible, exists, opacity
// and tag speak about node, equals about setting or global, and parseCondition refuses any other
// pairing.
struct Condition {
    std::string source; // as written, for messages
    std::optional<std::string> scene, node, setting, global, file;
    std::optional<bool> visible, exists, alert;
    // Kept as JSON so that an integer or a decimal in the script goes through jsonEquals
    // unchanged.
    std::optional<json> opacity, tag, equals;
};

enum class Op { Wait, Tap, Press, Move, Release, Drag, Key, Answer, Until, Expect, Set, Dump, Screenshot };

// One checked script line. Which fields are filled depends on op: tap, press, move and release
// have exactly one target, a drag has two or more, and condition is used by until and expect
// alone.
struct Command {
    Op op = Op::Wait;
    std::string verb;
    int line = 0;
    double seconds = 0; // wait, drag (0: as fast as the step limit allows), until timeout
    std::vector<Target> targets;
    std::string text; // key, answer label, set key, dump / screenshot file name
    Condition condition;
    json value; // set
};

// A new verb needs a row in the table below, an Op value and a case in both parseCommand and
// ScriptRunner::execute.
struct VerbInfo {
    const char* name;
    Op op;
    const char* extra; // the one optional member besides the verb, or null
};

// An extra member must not share its name with a verb: parseCommand would then count two commands
// on the line and refuse it.
constexpr VerbInfo kVerbs[] = {
    {"wait", Op::Wait, nullptr},
    {"tap", Op::Tap, nullptr},
    {"press", Op::Press, nullptr},
    {"move", Op::Move, nullptr},
    {"release", Op::Release, nullptr},
    {"drag", Op::Drag, "seconds"},
    {"key", Op::Key, nullptr},
    {"answer", Op::Answer, nullptr},
    {"until", Op::Until, "timeout"},
    {"expect", Op::Expect, nullptr},
    {"set", Op::Set, "value"},
    {"dump", Op::Dump, nullptr},
    {"screenshot", Op::Screenshot, nullptr},
};

// Lets the JSON writer add the quotes and escape what is inside, so a name with a quote or a line
// break stays readable on one message line.
std::string jsonQuoted(const std::string& s) {
    return json(s).dump();
}

// %g drops trailing zeros: 5 prints as 5 and 0.5 as 0.5.
std::string formatSeconds(double s) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", s);
    return buffer;
}

// Each parse helper returns an error text, empty when the value is good.
std::string parseSeconds(const json& v, const char* what, double& out) {
    if (!v.is_number()) return std::string(what) + " must be a number of seconds";
    double s = v.get<double>();
    if (!std::isfinite(s) || s < 0) return std::string(what) + " must be a number of seconds, 0 or more";
    // The limit itself is allowed: 86400 passes and 86401 is refused.
    if (s > kMaxScriptSeconds) return std::string(what) + " is longer than a day";
    out = s;
    return {};
}

bool isPair(const json& v) {
    return v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number();
}

// Call only after isPair has accepted the value; get would throw on an entry that is not a number.
Vec2 pairToVec(const json& v) {
    return {v[0].get<float>(), v[1].get<float>()};
}

// Accepts three shapes: a string is a node name, an array is a point, and an object is a node with
// an optional offset. On an error out may be half filled, so the caller has to drop it.
std::string parseTarget(const json& v, Target& out) {
    if (v.is_string()) {
        out.isNode = true;
        out.name = v.get<std::string>();
        if (out.name.empty()) return "a node name target must not be empty";
        return {};
    }
    if (v.is_array()) {
        if (!isPair(v)) return "a point target must be [x, y] with two numbers";
        // Tested as doubles, before the narrowing to float, so a number too large for a float is
        // refused here and does not turn into infinity.
        if (std::fabs(v[0].get<double>()) > kMaxCoordinate || std::fabs(v[1].get<double>()) > kMaxCoordinate)
            return "a point target must lie within " + std::to_string(int(kMaxCoordinate)) +
                   " points of the origin";
        out.point = pairToVec(v);
        return {};
    }
    if (v.is_object()) {
        // Unknown members are errors, so a misspelt "offset" does not quietly tap the node's
        // centre.
        for (const auto& [key, member] : v.items())
            if (key != "node" && key != "offset")
                return "unknown member " + jsonQuoted(key) + " in a node target";
        if (!v.contains("node") || !v["node"].is_string() || v["node"].get<std::string>().empty())
            return "a node target needs \"node\": NAME";
        out.isNode = true;
        out.name = v["node"].get<std::string>();
        if (v.contains("offset")) {
            if (!isPair(v["offset"])) return "\"offset\" must be [dx, dy] with two numbers";
            out.offset = pairToVec(v["offset"]);
        }
        return {};
    }
    return "a target must be a node name, {\"node\": NAME, \"offset\": [dx, dy]} or [x, y]";
}

// The loop checks each member's own type and fills one optional; the rules that tie members to one
// another follow after it, so the order in which a script writes them does not matter.
std::string parseCondition(const json& v, Condition& out) {
    if (!v.is_object() || v.empty()) return "a condition must be an object with at least one member";
    for (const auto& item : v.items()) {
        // Named copies, not structured bindings: lambdas may capture these with every compiler.
        const std::string& key = item.key();
        const json& member = item.value();
        // Gives back the error text and leaves the field empty when the type is wrong.
        auto needString = [&](std::optional<std::string>& field) -> std::string {
            if (!member.is_string()) return jsonQuoted(key) + " must be a string";
            field = member.get<std::string>();
            return {};
        };
        auto needBool = [&](std::optional<bool>& field) -> std::string {
            if (!member.is_boolean()) return jsonQuoted(key) + " must be true or false";
            field = member.get<bool>();
            return {};
        };
        std::string error;
        if (key == "scene")
            error = needString(out.scene);
        else if (key == "node")
            error = needString(out.node);
        else if (key == "setting")
            error = needString(out.setting);
        else if (key == "global")
            error = needString(out.global);
        else if (key == "file")
            error = needString(out.file);
        else if (key == "visible")
            error = needBool(out.visible);
        else if (key == "exists")
            error = needBool(out.exists);
        else if (key == "alert")
            error = needBool(out.alert);
        else if (key == "opacity" || key == "tag") {
            // Only the type is checked here. Whether the number fits the node is decided when the
            // condition is evaluated.
            if (!member.is_number())
                error = jsonQuoted(key) + " must be a number";
            else
                (key == "opacity" ? out.opacity : out.tag) = member;
        } else if (key == "equals")
            out.equals = member;
        else
            error = "unknown condition member " + jsonQuoted(key);
        if (!error.empty()) return error;
    }
    // These describe a node, so without a name there would be nothing to compare and the condition
    // would hold by accident.
    if (!out.node && (out.visible || out.exists || out.opacity || out.tag))
        return "\"visible\", \"opacity\", \"tag\" and \"exists\" need \"node\": NAME";
    if (out.setting && out.global) return "\"setting\" and \"global\" cannot share one \"equals\"";
    // One "equals" serves either a setting or a global, which is why the two exclude each other
    // above and why each of them needs it.
    if ((out.setting || out.global) && !out.equals)
        return "\"setting\" and \"global\" need \"equals\": VALUE";
    if (out.equals && !out.setting && !out.global) return "\"equals\" needs \"setting\" or \"global\"";
    if (out.file && !FileUtils::isSafeRelativeName(*out.file))
        return "\"file\" must be a name inside the writable directory";
    return {};
}

// Works in three steps: find the single verb, refuse members that do not belong to it, then read
// the argument by verb. out.verb is set before the argument is read, so parseScript can put the
// verb in front of an argument's error.
std::string parseCommand(const json& object, Command& out) {
    if (!object.is_object()) return "a command must be a JSON object";
    const VerbInfo* verb = nullptr;
    for (const VerbInfo& info : kVerbs) {
        if (!object.contains(info.name)) continue;
        if (verb)
            return std::string("one line holds two commands, \"") + verb->name + "\" and \"" + info.name +
                   "\"";
        verb = &info;
    }
    if (!verb) {
        // nlohmann::json keeps its keys sorted, so the key named is the alphabetically first one,
        // not the first one written: {"zap": 1, "seconds": 2} reports "seconds".
        std::string first = object.empty() ? std::string("{}") : jsonQuoted(object.begin().key());
        return "unknown command " + first;
    }
    // "timeout" is good beside "until" but refused beside "tap", because each verb's row allows at
    // most one extra.
    for (const auto& [key, member] : object.items())
        if (key != verb->name && !(verb->extra && key == verb->extra))
            return std::string("unknown member ") + jsonQuoted(key) + " of \"" + verb->name + "\"";
    out.op = verb->op;
    out.verb = verb->name;
    const json& arg = object[verb->name];
    auto fileName = [&]() -> std::string {
        if (!arg.is_string()) return "the file name must be a string";
        out.text = arg.get<std::string>();
        if (!FileUtils::isSafeRelativeName(out.text))
            return "refused file name " + jsonQuoted(out.text) + ": it must stay inside the output folder";
        return {};
    };
    switch (out.op) {
    case Op::Wait:
        return parseSeconds(arg, "\"wait\"", out.seconds);
    case Op::Tap:
    case Op::Press:
    case Op::Move:
    case Op::Release:
        out.targets.resize(1);
        return parseTarget(arg, out.targets[0]);
    case Op::Drag: {
        if (!arg.is_array() || arg.size() < 2) return "\"drag\" needs a list of at least two targets";
        // A bare [x, y] would read as two targets; say what was meant.
        if (isPair(arg)) return "\"drag\" needs a list of targets, e.g. [[x1, y1], [x2, y2]]";
        for (const json& t : arg) {
            Target target;
            if (std::string error = parseTarget(t, target); !error.empty()) return error;
            out.targets.push_back(target);
        }
        // Only stretches between two neighbouring points can be measured now; a node's place is
        // unknown until the script runs. [[0, 0], [300, 400]] counts 500, while a stretch that
        // starts or ends at a node adds nothing.
        float length = 0;
        for (size_t i = 1; i < out.targets.size(); ++i)
            if (!out.targets[i].isNode && !out.targets[i - 1].isNode)
                length += out.targets[i].point.distance(out.targets[i - 1].point);
        if (length > kMaxDragLength)
            return "a drag may be at most " + std::to_string(int(kMaxDragLength)) + " points long";
        if (object.contains("seconds")) return parseSeconds(object["seconds"], "\"seconds\"", out.seconds);
        return {};
    }
    case Op::Key:
        if (!arg.is_string() || arg.get<std::string>() != "back") return "the only key is \"back\"";
        out.text = "back";
        return {};
    case Op::Answer:
        if (!arg.is_string()) return "\"answer\" needs a button label";
        out.text = arg.get<std::string>();
        return {};
    case Op::Until:
        // The default goes in first and stays unless the line carries its own timeout.
        out.seconds = AutomationDriver::kDefaultUntilTimeout;
        if (object.contains("timeout"))
            if (std::string error = parseSeconds(object["timeout"], "\"timeout\"", out.seconds);
                !error.empty())
                return error;
        return parseCondition(arg, out.condition);
    case Op::Expect:
        return parseCondition(arg, out.condition);
    case Op::Set: {
        if (!arg.is_string() || arg.get<std::string>().empty()) return "\"set\" needs a settings key";
        out.text = arg.get<std::string>();
        if (!object.contains("value")) return "\"set\" needs \"value\": true, false or a number";
        const json& value = object["value"];
        // The parser stores non-negative integers as unsigned and negative ones as signed, so each
        // kind is compared in its own type. 3000000000 takes the unsigned branch and is refused,
        // -5 takes the signed one and passes.
        if (value.is_number_integer()) {
            bool fits = value.is_number_unsigned()
                            ? value.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX)
                            : value.get<int64_t>() >= INT_MIN && value.get<int64_t>() <= INT_MAX;
            if (!fits) return "\"value\" is out of the range of an int setting";
        } else if (value.is_number_float()) {
            // A number such as 1e39 is finite as a double but becomes infinite as a float, the
            // type the setting is stored in.
            if (!std::isfinite(static_cast<float>(value.get<double>())))
                return "\"value\" is out of the range of a float setting";
        } else if (!value.is_boolean()) {
            return "\"value\" must be true, false or a number";
        }
        out.value = value;
        return {};
    }
    case Op::Dump:
    case Op::Screenshot:
        return fileName();
    }
    return "unknown command";
}

// ---------------------------------------------------------------------------------------
// Helpers over the running scene

void collectNodes(Node* node, std::vector<Node*>& out) {
    // The parent goes in before its children, which gives the depth-first order that the dump's
    // node list shows.
    out.push_back(node);
    for (Node* child : node->getChildren())
        collectNodes(child, out);
}

// Every node under the automation scene, depth first (the scene itself excluded).
std::vector<Node*> sceneNodes() {
    // Stays empty when there is no scene to look at, so name lookups then report a missing node.
    std::vector<Node*> nodes;
    if (Node* scene = AutomationDriver::automationScene())
        for (Node* child : scene->getChildren())
            collectNodes(child, nodes);
    return nodes;
}

// Compares by nodeName, so a root layer without a name is found under its class name. All matches
// are returned, which lets resolve and evaluate tell a missing node from an ambiguous one.
std::vector<Node*> nodesNamed(const std::string& name) {
    std::vector<Node*> found;
    for (Node* node : sceneNodes())
        if (AutomationDriver::nodeName(node) == name) found.push_back(node);
    return found;
}

// Root-layer space from world space; identity without a root layer.
Affine worldToRoot() {
    Node* root = AutomationDriver::rootLayer();
    return root ? root->getWorldToNodeTransform() : Affine::identity();
}

Affine rootToWorld() {
    Node* root = AutomationDriver::rootLayer();
    return root ? root->getNodeToWorldTransform() : Affine::identity();
}

// The node's content rectangle in root-layer design points, axis-aligned.
Rect boxInRoot(const Node* node) {
    Size size = node->getContentSize();
    // Transforms apply from right to left: the node's rectangle goes to world space first and from
    // there into the root layer. For a rotated node the result is the upright box around it, not
    // its outline.
    return (worldToRoot() * node->getNodeToWorldTransform()).applyToRect(Rect(0, 0, size.width, size.height));
}

// The node's own flag and every ancestor's.
bool isShown(const Node* node) {
    // Walks up to the top of the tree, because a hidden parent hides its children while their own
    // flags stay true.
    for (const Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// The scene is known to scripts by the class of its root layer, not by the class of the Scene
// object. Empty when there is no root layer.
std::string sceneClass() {
    Node* root = AutomationDriver::rootLayer();
    return root ? root->className() : std::string();
}

std::string describeScene() {
    std::string cls = sceneClass();
    return cls.empty() ? std::string("no scene") : "scene " + jsonQuoted(cls);
}

// JSON equality with numbers compared by value; a float that passed through a 32-bit float
// equals the decimal it was written from.
bool jsonEquals(const json& a, const json& b) {
    if (a.is_number() && b.is_number()) {
        if (a.is_number_float() || b.is_number_float()) {
            double x = a.get<double>(), y = b.get<double>();
            // The tolerance is relative above 1 and absolute below it. 0.1 stored as a float
            // differs from 0.1 by about 1.5e-9 and counts as equal; near 1000 a gap of up to 0.001
            // does.
            return std::fabs(x - y) <= kFloatTolerance * std::max({1.0, std::fabs(x), std::fabs(y)});
        }
        // Two integers are compared exactly, so large tags or counters one apart stay different.
        return a == b;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!jsonEquals(a[i], b[i])) return false;
        return true;
    }
    if (a.is_object() && b.is_object()) {
        // With equal sizes, finding each key of a in b is enough to show that b has no extra key.
        if (a.size() != b.size()) return false;
        for (const auto& [key, value] : a.items())
            if (!b.contains(key) || !jsonEquals(value, b[key])) return false;
        return true;
    }
    return a == b;
}

double rounded(double v) {
    // 1.23456 is scaled to 1234.56, rounded to 1235 and written as 1.235.
    return std::round(v * kDumpRounding) / kDumpRounding;
}

json alertToJson(const std::optional<AlertInfo>& alert) {
    // An absent alert is written as JSON null, so the dump's key is there either way.
    if (!alert) return nullptr;
    return {{"title", alert->title}, {"message", alert->message}, {"buttons", alert->buttons}};
}

// ---------------------------------------------------------------------------------------
// Running

class ScriptRunner {
  public:
    ScriptRunner(AutomationDriver& driver, std::string outDir, std::string sourceName)
        : driver_(driver), outDir_(std::move(outDir)), sourceName_(std::move(sourceName)) {}

    // Takes over the director's step, interval and drawing switches for the length of the script
    // and puts the old values back at the end. A failing command breaks out of the loop and does
    // not return, so the restoring, the screenshot wait and the closing of the log still happen.
    ScriptResult run(const std::vector<Command>& commands) {
        Director* director = Director::getInstance();
        bool wasFixed = director->isFixedStep();
        double oldInterval = director->getAnimationInterval();
        director->setFixedStep(true);
        director->setAnimationInterval(AutomationDriver::kFrameTime);
        // Headless frames are never seen: only screenshots draw the screen, unless every
        // frame is to be drawn (for measuring).
        bool wasDrawing = director->isScreenDrawing();
        // Drawing is switched off for a headless view only; in a window the run stays visible.
        GLView* glView = director->getOpenGLView();
        if (glView && glView->isHeadless() && !driver_.isDrawingEveryFrame())
            director->setScreenDrawing(false);
        // The dump's frame peaks count from the start of each script.
        if (Renderer* renderer = director->getRenderer()) renderer->resetPeaks();
        director->resetFramePeak();
        if (const char* logPath = std::getenv("PAPERCRAFT_FRAME_LOG"); logPath && *logPath)
            frameLog_ = std::fopen(logPath, "w");
        for (const Command& command : commands) {
            // Set before anything can fail, because fail() reads the line number and the verb from
            // it.
            current_ = &command;
            // Asked before a command and not after it, so a script whose last line ends the game
            // still succeeds, while any line after that is reported.
            if (director->hasEnded()) {
                fail(ScriptStatus::kFailure, "the game ended before this line");
                break;
            }
            if (!execute(command)) break;
        }
        // The PNG files may still be on their way to disk; their failures have to reach result_
        // before it is returned.
        finishScreenshots();
        if (frameLog_) std::fclose(frameLog_);
        frameLog_ = nullptr;
        director->setFixedStep(wasFixed);
        director->setAnimationInterval(oldInterval);
        director->setScreenDrawing(wasDrawing);
        return result_;
    }

  private:
    // Stores the status with a message of the form "script:12: tap: reason". It returns false so
    // that a caller can write return fail(...) and stop the script in one step.
    bool fail(int status, const std::string& message) {
        result_.status = status;
        result_.message =
            sourceName_ + ":" + std::to_string(current_->line) + ": " + current_->verb + ": " + message;
        return false;
    }

    // One step of the game: pending host events are taken in first, then the main loop runs once
    // with the fixed frame time.
    void frame() {
        Director* director = Director::getInstance();
        if (GLView* view = director->getOpenGLView()) view->pollEvents();
        director->mainLoop(static_cast<float>(AutomationDriver::kFrameTime));
        // PAPERCRAFT_FRAME_LOG: one line per frame for measuring: "frame milliseconds scene",
        // the scene with "+popup" once a craft's finish has made its popup, and " fading"
        // during a transition.
        if (frameLog_) {
            const std::string scene = sceneClass();
            const bool popup = !scene.empty() && !nodesNamed("LevelCompletePopup").empty();
            std::fprintf(frameLog_, "%lu %.3f %s%s%s\n", director->getTotalFrames(),
                         director->getLastFrameSeconds() * 1000, scene.empty() ? "-" : scene.c_str(),
                         popup ? "+popup" : "", director->isTransitioning() ? " fading" : "");
        }
    }

    // Stops early once the game has ended. That is no failure here; run() reports it if another
    // command follows.
    void frames(long long count) {
        for (long long i = 0; i < count && !Director::getInstance()->hasEnded(); ++i)
            frame();
    }

    GLView* view() {
        // On null the failure is already stored, so callers only need to return false.
        GLView* v = Director::getInstance()->getOpenGLView();
        if (!v) fail(ScriptStatus::kFailure, "no view to deliver input to");
        return v;
    }

    // A target in root-layer design points; false (failed) when its node is missing or
    // ambiguous.
    bool resolve(const Target& target, Vec2& out) {
        if (!target.isNode) {
            out = target.point;
            return true;
        }
        // A missing or ambiguous name is a failed check, unlike a missing view, which is a failure
        // of the run. The search is made anew at each call, so the point is where the node stands
        // now.
        std::vector<Node*> found = nodesNamed(target.name);
        if (found.empty())
            return fail(ScriptStatus::kCheckFailed,
                        "no node named " + jsonQuoted(target.name) + " in " + describeScene());
        if (found.size() > 1)
            return fail(ScriptStatus::kCheckFailed, std::to_string(found.size()) + " nodes named " +
                                                        jsonQuoted(target.name) + " in " + describeScene());
        out = boxInRoot(found[0]).center() + target.offset;
        return true;
    }

    // Root-layer point -> world -> view pixels, the reverse of the mouse's path.
    static Vec2 toView(Vec2 rootPoint) {
        // The point goes from the root layer to world space, then the director turns it into view
        // coordinates.
        return Director::getInstance()->convertToUI(rootToWorld().apply(rootPoint));
    }

    // Delivers one phase and then runs one frame, so the game has acted on the touch before the
    // next phase arrives. A tap therefore takes two frames.
    void touch(GLView* v, EventTouch::EventCode phase, Vec2 rootPoint) {
        Vec2 p = toView(rootPoint);
        switch (phase) {
        case EventTouch::EventCode::BEGAN:
            v->handleTouchBegin(p);
            break;
        case EventTouch::EventCode::MOVED:
            v->handleTouchMove(p);
            break;
        case EventTouch::EventCode::ENDED:
            v->handleTouchEnd(p);
            break;
        case EventTouch::EventCode::CANCELLED:
            v->handleTouchCancel(p);
            break;
        }
        frame();
    }

    // Move points from the first target to the last, at most kMaxDragStep apart, and at least
    // minMoves of them.
    static std::vector<Vec2> dragPath(const std::vector<Vec2>& points, long long minMoves) {
        float total = 0;
        for (size_t i = 1; i < points.size(); ++i)
            total += points[i].distance(points[i - 1]);
        std::vector<Vec2> moves;
        // All targets lie on one spot: the finger rests there for the asked number of moves, but
        // for one at least. minMoves can be -1, which is why it goes through max.
        if (total <= 0) {
            moves.assign(static_cast<size_t>(std::max(1LL, minMoves)), points.back());
            return moves;
        }
        float step = AutomationDriver::kMaxDragStep;
        // A longer duration only makes the steps smaller. With a path of 300 points and 60 moves
        // the step is 5 points, unless the step limit is smaller still.
        if (minMoves > 0) step = std::min(step, total / static_cast<float>(minMoves));
        for (size_t i = 1; i < points.size(); ++i) {
            Vec2 from = points[i - 1], to = points[i];
            float length = to.distance(from);
            // A target repeated in the list has no length and adds no move.
            if (length <= 0) continue;
            // Rounding up keeps the pieces within the step: 100 points at a step of 30 give 4
            // pieces of 25.
            int count = std::max(1, static_cast<int>(std::ceil(length / step)));
            for (int k = 1; k < count; ++k)
                moves.push_back(from + (to - from) * (static_cast<float>(k) / count));
            // The target itself is added instead of a computed point, so the finger lands exactly
            // on each corner of the path.
            moves.push_back(to);
        }
        // Rounding can leave the path a move short of the asked-for duration.
        while (static_cast<long long>(moves.size()) < minMoves)
            moves.push_back(points.back());
        return moves;
    }

    // Result of one evaluation: holds turns false at the first mismatch, and found collects what
    // was seen instead, for the message.
    struct Check {
        bool holds = true;
        std::string found;
        void miss(const std::string& what) {
            holds = false;
            found += (found.empty() ? "" : ", ") + what;
        }
    };

    // Goes through all parts of the condition even after a mismatch, so one message names
    // everything that is off. It runs no frame, which lets "until" call it between frames.
    Check evaluate(const Condition& c) const {
        Check check;
        if (c.scene && sceneClass() != *c.scene) check.miss(describeScene());
        if (c.node) {
            std::vector<Node*> found = nodesNamed(*c.node);
            std::string label = "node " + jsonQuoted(*c.node);
            // "exists" alone is content with several nodes of one name; comparing visibility,
            // opacity or tag needs exactly one, otherwise it would be unclear which node is meant.
            bool needsOne = c.visible || c.opacity || c.tag;
            if (c.exists && *c.exists != !found.empty())
                check.miss(label + (found.empty() ? " missing" : " exists"));
            if (needsOne && found.size() != 1) {
                check.miss(label + (found.empty()
                                        ? " missing"
                                        : " ambiguous (" + std::to_string(found.size()) + " nodes)"));
            } else if (needsOne) {
                const Node* node = found[0];
                if (c.visible && isShown(node) != *c.visible)
                    check.miss(label + " visible " + (isShown(node) ? "true" : "false"));
                if (c.opacity && !jsonEquals(json(node->getOpacity()), *c.opacity))
                    check.miss(label + " opacity " + std::to_string(node->getOpacity()));
                if (c.tag && !jsonEquals(json(node->getTag()), *c.tag))
                    check.miss(label + " tag " + std::to_string(node->getTag()));
            }
        }
        if (c.alert) {
            AlertProvider* provider = driver_.getAlertProvider();
            // Without a provider the alert counts as closed, so "alert": false holds.
            bool open = provider && provider->currentAlert().has_value();
            if (open != *c.alert) check.miss(std::string("alert ") + (open ? "true" : "false"));
        }
        if (c.setting) {
            json settings = UserDefault::getInstance()->toJson();
            // A setting that was never stored is a mismatch whatever value is expected, since only
            // the store is asked here.
            if (!settings.contains(*c.setting))
                check.miss("setting " + jsonQuoted(*c.setting) + " never written");
            else if (!jsonEquals(settings[*c.setting], *c.equals))
                check.miss("setting " + jsonQuoted(*c.setting) + " = " + settings[*c.setting].dump());
        }
        if (c.global) {
            json globals = driver_.globalValues();
            if (!globals.contains(*c.global))
                check.miss("no global " + jsonQuoted(*c.global));
            else if (!jsonEquals(globals[*c.global], *c.equals))
                check.miss("global " + jsonQuoted(*c.global) + " = " + globals[*c.global].dump());
        }
        if (c.file && !FileUtils::getInstance()->isWritableFileExist(*c.file))
            check.miss("file " + jsonQuoted(*c.file) + " missing");
        return check;
    }

    // Draws the running scene once more without presenting it and reads it back: after the
    // frame's buffer swap the back buffer's contents are undefined. No game time passes. The
    // PNG is encoded and written by the texture loader's workers (readers through FileUtils
    // wait for it; the run waits for every one before it returns). A drawable of another size
    // than the screen (high density) goes through captureScreen, which samples it down.
    bool drawAndCapture(const std::string& path) {
        // Steps: make the context current, draw scene and overlay into a new frame, read the
        // pixels back, hand them to the loader. True means that the picture was queued; the disk
        // result comes later, in finishScreenshots.
        Director* director = Director::getInstance();
        GLView* v = director->getOpenGLView();
        Renderer* renderer = director->getRenderer();
        if (!v || !renderer) return false;
        // The GL calls below act on whichever context is current, so this has to come first.
        v->makeCurrent();
        const Size drawable = v->getDrawableSize();
        const int width = int(drawable.width), height = int(drawable.height);
        if (drawable != v->getFrameSize() || width <= 0 || height <= 0) return captureScreen(path);
        renderer->beginFrame(drawable, director->getWinSize());
        if (Scene* scene = director->getRunningScene()) scene->visit(*renderer, Affine::identity(), 1.f);
        // Visited after the scene so that it lies on top.
        if (Node* overlay = director->getNotificationNode())
            overlay->visit(*renderer, Affine::identity(), 1.f);
        renderer->endFrame();
        // The window is opaque (the screen shows full colour whatever alpha the blending left):
        // its rows are kept as RGB, read back a strip at a time.
        std::vector<uint8_t> rows(size_t(width) * height * 3);
        constexpr int kStrip = 64;
        // Holds 64 rows of RGBA and is used again for each strip, so no full-size RGBA copy is
        // needed: at a width of 1136 it takes 290816 bytes.
        std::vector<uint8_t> strip(size_t(width) * kStrip * 4);
        // The binding is remembered and put back after the reading, so code that relies on its own
        // framebuffer finds it unchanged.
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_FRAMEBUFFER, renderer->defaultFramebuffer());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        for (int y = 0; y < height; y += kStrip) {
            // The last strip may be shorter: with 640 rows all ten are full, with 650 the eleventh
            // has 10 rows.
            const int count = std::min(kStrip, height - y);
            glReadPixels(0, y, width, count, GL_RGBA, GL_UNSIGNED_BYTE, strip.data());
            // glReadPixels counts rows from the bottom, and rows keeps that order.
            uint8_t* to = rows.data() + size_t(y) * width * 3;
            for (size_t i = 0, n = size_t(width) * count; i < n; ++i, to += 3)
                std::copy_n(&strip[i * 4], 3, to);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
        TextureLoader::getInstance()->savePNGInBackground(path, width, height, std::move(rows), true, nullptr,
                                                          PngCompression::Fast, PngPixels::Rgb);
        // The line number is stored with the path because current_ has moved on by the time the
        // write is checked.
        screenshots_.emplace_back(path, current_->line);
        return true;
    }

    // The screenshots written in the background are on disk; a failed one fails its line.
    void finishScreenshots() {
        TextureLoader* loader = TextureLoader::peekInstance();
        if (!loader) return;
        for (const auto& [path, line] : screenshots_) {
            // The wait comes first in the test, so each file is waited for even after a failure.
            // An earlier failure keeps its message, and among failed screenshots the first one is
            // reported.
            if (loader->waitForWrite(path) || result_.status != ScriptStatus::kOk) continue;
            result_.status = ScriptStatus::kFailure;
            result_.message = sourceName_ + ":" + std::to_string(line) + ": screenshot: could not write " +
                              jsonQuoted(path);
        }
        screenshots_.clear();
    }

    // Full path of an output file, its folders created; empty (failed) on error.
    std::string outputPath(const std::string& name) {
        // An empty output folder means the current directory. The name may hold subfolders, which
        // are created next.
        fs::path path = fs::path(outDir_.empty() ? "." : outDir_) / name;
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        if (ec) {
            fail(ScriptStatus::kFailure,
                 "cannot create " + jsonQuoted(path.parent_path().string()) + ": " + ec.message());
            return {};
        }
        // A symbolic link inside the output folder could lead the write out of it.
        fs::path inside = fs::path(outDir_.empty() ? "." : outDir_);
        // Tests one level after another: for "a/b.png" first the folder a, then the file in it.
        // symlink_status looks at the link itself and does not follow it; a part that does not
        // exist yet passes. The output folder itself is not tested.
        for (const fs::path& part : fs::path(name)) {
            inside /= part;
            if (fs::is_symlink(fs::symlink_status(inside, ec))) {
                fail(ScriptStatus::kFailure,
                     "refused to write through the symbolic link " + jsonQuoted(inside.string()));
                return {};
            }
        }
        return path.string();
    }

    // Returns true to go on with the next line; on false result_ already holds the reason.
    bool execute(const Command& c) {
        switch (c.op) {
        case Op::Wait:
            // Seconds become whole frames by rounding, so a wait shorter than half a frame runs
            // none.
            frames(std::llround(c.seconds / AutomationDriver::kFrameTime));
            return true;
        case Op::Tap: {
            Vec2 p;
            GLView* v = view();
            if (!v || !resolve(c.targets[0], p)) return false;
            // The point is found once for both phases, so the release lands where the press did
            // even if the node moves in the frame between.
            touch(v, EventTouch::EventCode::BEGAN, p);
            touch(v, EventTouch::EventCode::ENDED, p);
            return true;
        }
        case Op::Press:
        case Op::Move:
        case Op::Release: {
            Vec2 p;
            GLView* v = view();
            if (!v || !resolve(c.targets[0], p)) return false;
            // One phase per command: the finger stays down between a press and a later release,
            // and other lines such as a wait or a dump can stand between them. A node name is
            // looked up anew on each of these lines.
            touch(v,
                  c.op == Op::Press  ? EventTouch::EventCode::BEGAN
                  : c.op == Op::Move ? EventTouch::EventCode::MOVED
                                     : EventTouch::EventCode::ENDED,
                  p);
            return true;
        }
        case Op::Drag: {
            GLView* v = view();
            if (!v) return false;
            // Every target is placed before the finger goes down: a dragged node follows the
            // finger, so its name means where it was when the drag began.
            std::vector<Vec2> points(c.targets.size());
            for (size_t i = 0; i < c.targets.size(); ++i)
                if (!resolve(c.targets[i], points[i])) return false;
            // begin, frame, moves each with a frame, end: the touch is down for moves + 1 frames.
            long long minMoves = std::llround(std::ceil(c.seconds / AutomationDriver::kFrameTime - 1e-9)) - 1;
            // For a drag lasting 60 frames minMoves is 59, since the frame after the begin makes
            // the sixtieth. The 1e-9 keeps a quotient a hair above 60 from counting as 61. With 0
            // seconds minMoves is -1 and the step limit alone sets the pace.
            touch(v, EventTouch::EventCode::BEGAN, points.front());
            for (Vec2 p : dragPath(points, minMoves))
                touch(v, EventTouch::EventCode::MOVED, p);
            touch(v, EventTouch::EventCode::ENDED, points.back());
            return true;
        }
        case Op::Key: {
            GLView* v = view();
            if (!v) return false;
            // The press goes straight to the event dispatcher and the release through the view,
            // each followed by a frame, so the game sees the key go down and up in different
            // frames.
            Director::getInstance()->getEventDispatcher().dispatchKeyPressed(KeyCode::BACK);
            frame();
            v->handleKeyReleased(KeyCode::BACK);
            frame();
            return true;
        }
        case Op::Answer: {
            AlertProvider* provider = driver_.getAlertProvider();
            // Empty without a provider too, so once an alert is found the provider below cannot be
            // null.
            std::optional<AlertInfo> alert = provider ? provider->currentAlert() : std::nullopt;
            if (!alert) return fail(ScriptStatus::kCheckFailed, "no alert is open");
            // Checked before answering so that the message can list the labels the script could
            // have used.
            if (std::find(alert->buttons.begin(), alert->buttons.end(), c.text) == alert->buttons.end())
                return fail(ScriptStatus::kCheckFailed, "the alert has no button " + jsonQuoted(c.text) +
                                                            "; its buttons are " +
                                                            json(alert->buttons).dump());
            if (!provider->answer(c.text))
                return fail(ScriptStatus::kCheckFailed,
                            "the alert did not take the answer " + jsonQuoted(c.text));
            frame();
            return true;
        }
        case Op::Until: {
            // The timeout is counted in game frames, not in real time.
            long long limit = std::llround(c.seconds / AutomationDriver::kFrameTime);
            // Evaluated before the first frame: a condition that already holds costs no game time,
            // and a timeout of 0 makes one check.
            Check check = evaluate(c.condition);
            for (long long i = 0; !check.holds && i < limit && !Director::getInstance()->hasEnded(); ++i) {
                frame();
                check = evaluate(c.condition);
            }
            if (check.holds) return true;
            return fail(ScriptStatus::kCheckFailed, "condition " + c.condition.source + " not met after " +
                                                        formatSeconds(c.seconds) + " s; found " +
                                                        check.found);
        }
        case Op::Expect: {
            // Looks at the present state once and runs no frame; "until" is the command that
            // waits.
            Check check = evaluate(c.condition);
            if (check.holds) return true;
            return fail(ScriptStatus::kCheckFailed,
                        "condition " + c.condition.source + " does not hold; found " + check.found);
        }
        case Op::Set:
            // The value has to reach the disk as well, so a failed flush fails the line. When the
            // value is refused, flush is not tried.
            if (!UserDefault::getInstance()->setJsonValue(c.text, c.value) ||
                !UserDefault::getInstance()->flush())
                return fail(ScriptStatus::kFailure,
                            "could not write " + jsonQuoted(c.text) + " to the settings store");
            return true;
        case Op::Dump: {
            // outputPath has stored its own failure when it returns an empty path, so nothing is
            // added here.
            std::string path = outputPath(c.text);
            if (path.empty()) return false;
            std::string text = driver_.dumpState().dump(2) + "\n";
            if (!FileUtils::getInstance()->writeFileAtomically(
                    path, std::vector<uint8_t>(text.begin(), text.end())))
                return fail(ScriptStatus::kFailure, "could not write " + jsonQuoted(path));
            return true;
        }
        case Op::Screenshot: {
            // The view itself is not needed here; the call only turns a missing one into a clear
            // message.
            if (!view()) return false;
            std::string path = outputPath(c.text);
            if (path.empty()) return false;
            if (!drawAndCapture(path))
                return fail(ScriptStatus::kFailure, "could not write " + jsonQuoted(path));
            return true;
        }
        }
        return true;
    }

    AutomationDriver& driver_;
    std::string outDir_;
    std::string sourceName_;
    // Points into the vector handed to run(), so it is good only while that vector lives.
    const Command* current_ = nullptr;
    // Left as constructed until something fails; that untouched value is what a successful script
    // returns.
    ScriptResult result_;
    FILE* frameLog_ = nullptr;
    std::vector<std::pair<std::string, int>> screenshots_; // path, script line
};

} // namespace

// ---------------------------------------------------------------------------------------

AutomationDriver* AutomationDriver::getInstance() {
    static AutomationDriver instance;
    return &instance;
}

void AutomationDriver::registerGlobal(const std::string& name, std::function<json()> getter) {
    // An empty getter is dropped, since calling one would throw at the next dump. A known name is
    // replaced. The getter runs at later dumps and checks, so whatever it captures must live until
    // unregisterGlobal.
    if (getter) globals_[name] = std::move(getter);
}

void AutomationDriver::unregisterGlobal(const std::string& name) {
    globals_.erase(name);
}

Node* AutomationDriver::automationScene() {
    // Only peeks, so asking for the scene does not create a director.
    Director* director = Director::peekInstance();
    if (!director) return nullptr;
    Scene* scene = director->getRunningScene();
    // A finished fade still stands in for the incoming scene until the director swaps it in
    // at the start of the next frame; input reaches that scene only then. getOutScene() is
    // null from the fade's end, so for that one frame there is no scene.
    if (auto* transition = dynamic_cast<TransitionScene*>(scene)) return transition->getOutScene();
    return scene;
}

// Null when there is no scene or the scene has no root layer; the coordinate helpers then fall
// back to world space.
Node* AutomationDriver::rootLayer() {
    auto* scene = dynamic_cast<Scene*>(automationScene());
    return scene ? scene->getRootLayer() : nullptr;
}

// Only the root layer borrows its class name. Other nodes without a name give an empty string,
// which the dump writes as null.
std::string AutomationDriver::nodeName(const Node* node) {
    if (!node) return {};
    if (node->getName().empty() && node == rootLayer()) return node->className();
    return node->getName();
}

// Runs each registered getter at the time of the call, so the values are current. A condition on
// one global runs them all.
json AutomationDriver::globalValues() const {
    json globals = json::object();
    for (const auto& [name, getter] : globals_)
        globals[name] = getter();
    return globals;
}

// Collects the game's state into one JSON object without running a frame. The top-level keys are
// written in any case, with null, zeros or empty lists where nothing is there, so a reader need
// not test for them.
json AutomationDriver::dumpState() const {
    Director* director = Director::getInstance();
    json doc = json::object();
    doc["time"] = rounded(director->getTotalTime());
    std::string cls = sceneClass();
    doc["scene"] = cls.empty() ? json(nullptr) : json(cls);
    doc["transitioning"] = director->isTransitioning();

    doc["globals"] = globalValues();
    doc["settings"] = UserDefault::getInstance()->toJson();
    doc["alert"] = alertToJson(alertProvider_ ? alertProvider_->currentAlert() : std::nullopt);

    json nodes = json::array();
    for (Node* node : sceneNodes()) {
        std::string name = nodeName(node);
        // For a top-level node the parent is the scene itself, which is not in the node list.
        std::string parent = node->getParent() ? nodeName(node->getParent()) : std::string();
        std::string picture = node->pictureName();
        Rect box = boxInRoot(node);
        // "visible" is the node's own flag here, while a script's "visible" condition also asks
        // the ancestors. A child of a hidden layer can be true in the dump and false in the
        // condition.
        nodes.push_back({
            {"name", name.empty() ? json(nullptr) : json(name)},
            {"class", node->className()},
            {"parent", parent.empty() ? json(nullptr) : json(parent)},
            {"tag", node->getTag()},
            {"z", node->getLocalZOrder()},
            {"visible", node->isVisible()},
            {"opacity", node->getOpacity()},
            {"box",
             {rounded(box.origin.x), rounded(box.origin.y), rounded(box.size.width),
              rounded(box.size.height)}},
            {"actions", node->getNumberOfRunningActions()},
            {"picture", picture.empty() ? json(nullptr) : json(picture)},
        });
    }
    doc["nodes"] = nodes;

    json sounds = json::array();
    for (const SoundRecord& r : AudioEngine::getInstance()->records())
        sounds.push_back({{"time", rounded(r.time)}, {"file", r.file}, {"loop", r.loop}});
    doc["sounds"] = sounds;

    json host = json::array();
    for (const HostRecord& r : HostBridge::getInstance()->records())
        host.push_back({{"time", rounded(r.time)}, {"call", r.call}, {"args", r.args}});
    doc["host"] = host;
    doc["files"] = FileUtils::getInstance()->listWritableFiles();
    // These zeros stay when there is no renderer; the times below come from the director and need
    // none.
    json frame = {{"drawCalls", 0}, {"coveredArea", 0}, {"peakDrawCalls", 0}, {"peakCoveredArea", 0}};
    // Seconds to milliseconds: 0.0123456 s is written as 12.346.
    frame["cpuMs"] = rounded(director->getLastFrameSeconds() * 1000);
    frame["peakCpuMs"] = rounded(director->getPeakFrameSeconds() * 1000);
    if (Renderer* renderer = director->getRenderer()) {
        frame["drawCalls"] = renderer->drawCallsLastFrame();
        frame["coveredArea"] = rounded(renderer->coveredAreaLastFrame());
        frame["peakDrawCalls"] = renderer->peakDrawCalls();
        frame["peakCoveredArea"] = rounded(renderer->peakCoveredArea());
    }
    doc["frame"] = frame;
    const Texture2D::Totals& textures = Texture2D::totals();
    doc["textures"] = {{"count", textures.count},
                       {"bytes", textures.bytes},
                       {"peakBytes", textures.peakBytes},
                       {"highScalePictures", textures.highScalePictures},
                       {"highScalePicturesLoaded", textures.highScalePicturesLoaded}};
    // Pictures the texture loader decoded ahead of their scenes, and those the game loaded
    // without naming them ahead (each decoded on the main thread as its scene needed it).
    json pictures = {{"preloaded", 0}, {"unannounced", json::array()}};
    if (TextureLoader* loader = TextureLoader::peekInstance()) {
        pictures["preloaded"] = loader->counts().queued;
        pictures["unannounced"] = loader->missedNames();
    }
    doc["pictures"] = pictures;
    return doc;
}

namespace {

// Parses every line of a script; status 2 with the first bad line's message.
ScriptResult parseScript(const std::string& text, const std::string& sourceName,
                         std::vector<Command>& commands) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before blank lines and comments are skipped, so the number in a message matches
        // the one in an editor.
        ++number;
        // Files with Windows line ends leave a carriage return, since getline cuts at the line
        // feed only.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        auto fail = [&](const std::string& message) {
            return ScriptResult{ScriptStatus::kUnreadable,
                                sourceName + ":" + std::to_string(number) + ": " + message};
        };
        if (line.find('\0') != std::string::npos) return fail("a NUL byte in the line");
        // Measured on the raw text before parsing, because jsonEquals and the JSON writer call
        // themselves once per level of nesting.
        if (!jsonDepthWithin(line))
            return fail("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        // The last argument turns exceptions off; a bad line comes back as a discarded value
        // instead.
        json object = json::parse(line, nullptr, false);
        if (object.is_discarded()) return fail("malformed JSON");
        Command command;
        command.line = number;
        if (std::string error = parseCommand(object, command); !error.empty()) {
            // The verb is empty when the line failed before a command was recognised, and the
            // message then stands alone.
            if (!command.verb.empty()) error = command.verb + ": " + error;
            return fail(error);
        }
        // Messages show the condition as written, members in their order.
        if (command.op == Op::Until || command.op == Op::Expect)
            command.condition.source = nlohmann::ordered_json::parse(line)[command.verb].dump();
        commands.push_back(std::move(command));
    }
    return {};
}

} // namespace

// The parsing half of runScript: the commands are thrown away, and the running game is not
// touched.
ScriptResult AutomationDriver::checkScript(const std::string& text, const std::string& sourceName) {
    std::vector<Command> commands;
    return parseScript(text, sourceName, commands);
}

ScriptResult AutomationDriver::runScript(const std::string& text, const std::string& outDir,
                                         const std::string& sourceName) {
    // The whole file is checked before anything runs, so a bad last line costs no run time.
    std::vector<Command> commands;
    ScriptResult parsed = parseScript(text, sourceName, commands);
    if (parsed.status != ScriptStatus::kOk) return parsed;
    // The runner lives for one script, so no result or screenshot list carries over to the next.
    return ScriptRunner(*this, outDir, sourceName).run(commands);
}

ScriptResult AutomationDriver::runScriptFile(const std::string& path, const std::string& outDir) {
    std::error_code ec;
    // Opened in binary, so line ends arrive unchanged and parseScript deals with them.
    std::ifstream in(path, std::ios::binary);
    // The stream test alone is not enough: on some systems a directory can be opened as a stream
    // and fails only when read.
    if (!fs::is_regular_file(path, ec) || !in)
        return {ScriptStatus::kUnreadable, path + ": cannot read the script"};
    std::stringstream text;
    text << in.rdbuf();
    if (in.bad()) return {ScriptStatus::kUnreadable, path + ": cannot read the script"};
    return runScript(text.str(), outDir, path);
}

} // namespace engine

namespace engine {

// Plays random input as small scripts, then lets the game settle and checks that it is still
// usable. All choices come from one generator started with seed. The standard leaves the
// distributions' arithmetic to the library, so count on a seed giving the same run only within one
// build.
ScriptResult AutomationDriver::runMonkey(long events, uint32_t seed,
                                         const std::vector<std::string>& neverAnswer) {
    std::mt19937 random(seed);
    auto uniform = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    // Points in the root layer's space, a little past the design area (wide and tall screens).
    auto point = [&] {
        char text[48];
        // Whole points only, so a script stays short and can be replayed from its text.
        std::snprintf(text, sizeof text, "[%.0f, %.0f]", uniform(-150, 1286), uniform(-120, 760));
        return std::string(text);
    };
    // An empty result means that no event was used up: either no alert is open, or all its labels
    // are in neverAnswer. In the second case the caller goes on with a random event.
    auto answerAlert = [&]() -> std::optional<ScriptResult> {
        std::optional<AlertInfo> alert = alertProvider_ ? alertProvider_->currentAlert() : std::nullopt;
        if (!alert) return std::nullopt;
        std::vector<std::string> allowed;
        for (const std::string& label : alert->buttons)
            if (std::find(neverAnswer.begin(), neverAnswer.end(), label) == neverAnswer.end())
                allowed.push_back(label);
        if (allowed.empty()) return std::nullopt;
        const std::string& label =
            allowed[std::uniform_int_distribution<size_t>(0, allowed.size() - 1)(random)];
        return runScript("{\"answer\": " + jsonQuoted(label) + "}", "", "monkey");
    };

    long taps = 0, drags = 0, keys = 0, answers = 0;
    for (long n = 0; n < events; ++n) {
        // An ended game is a failed run: random input is not expected to close it.
        if (Director::getInstance()->hasEnded())
            return {ScriptStatus::kCheckFailed,
                    "monkey: the game ended after " + std::to_string(n) + " events"};
        std::string script;
        // An open alert takes the next event: a random touch could land on its forbidden button.
        if (std::optional<ScriptResult> answered = answerAlert()) {
            ++answers;
            if (answered->status != ScriptStatus::kOk) return *answered;
            // Answering uses up one of the requested events, so the total stays the same however
            // many alerts appear.
            continue;
        }
        // One draw picks the kind: below 0.45 a tap, then 25 in 100 drags, 12 press-move-release,
        // 5 back keys, and the remaining 13 waits.
        double kind = uniform(0, 1);
        if (kind < 0.45) {
            script = "{\"tap\": " + point() + "}";
            ++taps;
        } else if (kind < 0.70) {
            script = "{\"drag\": [" + point() + ", " + point() +
                     "], \"seconds\": " + std::to_string(uniform(0, 1)) + "}";
            ++drags;
        } else if (kind < 0.82) {
            // Three lines, but one event. The move jumps straight to its point without the small
            // steps of a drag, and the summary counts the whole as a tap.
            script =
                "{\"press\": " + point() + "}\n{\"move\": " + point() + "}\n{\"release\": " + point() + "}";
            ++taps;
        } else if (kind < 0.87) {
            script = "{\"key\": \"back\"}";
            ++keys;
        } else {
            script = "{\"wait\": " + std::to_string(uniform(0.05, 2.0)) + "}";
        }
        // No output folder is given, as these scripts write no files.
        ScriptResult r = runScript(script, "", "monkey");
        if (r.status != ScriptStatus::kOk)
            return {r.status, r.message + " (event " + std::to_string(n + 1) + ")"};
    }

    // Settle: alerts answered, transitions and delays run out.
    for (int i = 0; i < 20; ++i) {
        // Each of the 20 rounds answers at most one alert and then waits a second, so an alert
        // raised by an earlier answer gets its turn too.
        if (std::optional<ScriptResult> answered = answerAlert();
            answered && answered->status != ScriptStatus::kOk)
            return *answered;
        // The result is not looked at: if the game ends during the wait, the hasEnded check below
        // reports it.
        runScript("{\"wait\": 1}", "", "monkey");
    }
    Director* director = Director::getInstance();
    Scene* scene = director->getRunningScene();
    // Names the class of the scene's first child, or "none" when there is no scene or it is empty.
    std::string where =
        scene && !scene->getChildren().empty() ? scene->getChildren().front()->className() : "none";
    std::string summary = "monkey: " + std::to_string(events) + " events (" + std::to_string(taps) +
                          " taps, " + std::to_string(drags) + " drags, " + std::to_string(keys) +
                          " back keys, " + std::to_string(answers) + " alerts answered), seed " +
                          std::to_string(seed) + "; ends on " + where;
    // The checks below run from the broadest to the narrowest, and the first that applies is
    // reported together with the summary, which holds the seed needed for a repeat.
    if (!scene || director->hasEnded()) return {ScriptStatus::kCheckFailed, summary + ": no running scene"};
    if (director->isTransitioning()) return {ScriptStatus::kCheckFailed, summary + ": stuck in a transition"};
    // Touches still disabled after 20 quiet seconds would leave a player stuck, although the game
    // itself runs on.
    if (!director->getEventDispatcher().isEnabled())
        return {ScriptStatus::kCheckFailed, summary + ": touches stay switched off"};
    // Reached when an alert offers only labels from neverAnswer, or when a new one came up in the
    // last wait.
    if (alertProvider_ && alertProvider_->currentAlert())
        return {ScriptStatus::kCheckFailed, summary + ": an alert stays open"};
    return {ScriptStatus::kOk, summary};
}

} // namespace engine
