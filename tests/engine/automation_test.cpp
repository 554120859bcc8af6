// The automation driver, in process and headless: targets land where the node is drawn,
// drags keep their step and duration, checks and script errors give the contract's exit
// statuses with line numbers, and dumps and screenshots are written under the output folder.
// The last tests run the papercraft binary on script files.

#include "engine/automation.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/files.h"
#include "engine/gradient_layer.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/store.h"
#include "engine/transition.h"
#include "engine/view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::AutomationDriver;
using engine::Director;
using engine::Node;
using engine::ScriptResult;
using engine::Vec2;
using json = nlohmann::json;
namespace Status = engine::ScriptStatus;

// A screen's root layer: unnamed, so scripts reach it by its class name.
class TestScreen : public engine::Layer {
  public:
    std::string className() const override { return "TestScreen"; }
};

// A second class name, so that a scene condition can tell the incoming screen from the outgoing
// one.
class OtherScreen : public engine::Layer {
  public:
    std::string className() const override { return "OtherScreen"; }
};

// One touch phase as the root layer's listener heard it. The point is converted back to the
// layer's own space, so it can be compared with the script's numbers whatever the frame size or
// scale.
struct Heard {
    char phase; // 'b', 'm', 'e'
    Vec2 point; // root-layer design points
    double time;
};

// Stands in for the game's alerts. It accepts any label and closes at once, so refusing a label
// that is on no button is left to the driver, and the answers list shows whether a label got this
// far.
class FakeAlert : public engine::AlertProvider {
  public:
    std::optional<engine::AlertInfo> open;
    std::vector<std::string> answers;
    std::optional<engine::AlertInfo> currentAlert() const override { return open; }
    bool answer(const std::string& label) override {
        // The label is copied before open is reset, which keeps it good even if it refers to a
        // button string of the open alert.
        answers.push_back(label);
        open.reset();
        return true;
    }
};

// Reads in binary because PNG files pass through here too. A file that cannot be opened gives an
// empty string, which then fails in the caller's parse or check.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Returns an empty path when the folder cannot be made, so callers check for that before they use
// it. The null result is tested first, as a path must not be built from it.
fs::path makeTempDir(const char* tag) {
    std::string pattern =
        (fs::temp_directory_path() / (std::string("papercraft-") + tag + "-XXXXXX")).string();
    char* made = mkdtemp(pattern.data());
    return made ? fs::path(made) : fs::path();
}

class AutomationTest : public ::testing::Test {
  protected:
    // Points both the writable folder and the settings store into the temporary folder, so that
    // what a script sets or writes stays out of the user's own data and does not reach the next
    // test.
    void SetUp() override {
        dir = makeTempDir("auto");
        ASSERT_FALSE(dir.empty());
        engine::FileUtils::getInstance()->setWritablePath((dir / "data").string());
        engine::UserDefault::getInstance()->resetForTests((dir / "data").string());
    }

    void TearDown() override {
        // The provider and the global's callback may refer to local variables of the test body,
        // which are gone by now, so both are removed before anything else is torn down.
        AutomationDriver::getInstance()->setAlertProvider(nullptr);
        AutomationDriver::getInstance()->unregisterGlobal("WhichLevel");
        // The director was given a plain pointer to the view, so it goes first and the view after
        // it.
        Director::destroyInstance();
        view.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // A headless view of the frame size, and a running scene whose root layer is scaled by
    // (sx, sy) and holds "star", "moon" (hidden inside "cloud") and two nodes named "twin".
    void start(int width, int height, float sx = 1, float sy = 1) {
        view = engine::GLView::create({.width = width, .height = height, .headless = true});
        ASSERT_TRUE(view);
        // Scripts speak in these design points. The frame may be larger and of another shape,
        // which is what the tests at 2340 by 1080 rely on.
        view->setDesignResolutionSize(1136, 640);
        Director::getInstance()->setOpenGLView(view.get());

        auto* scene = engine::Scene::create();
        root = engine::createLayer<TestScreen>();
        root->setScale(sx, sy);
        scene->addChild(root);
        star = addBox(root, "star", {300, 200}, {60, 40});
        // A tag and an opacity that a plain node would not have, so a condition or dump that
        // reports them must have read them from this node.
        star->setTag(7);
        star->setOpacity(254);
        Node* cloud = addBox(root, "cloud", {800, 450}, {200, 100});
        // Only the parent is hidden. "moon" keeps its own visible flag, so a condition that calls
        // it invisible has to look up the chain of parents.
        cloud->setVisible(false);
        // In the parent's space. The cloud is 200 by 100 around (800, 450), so its corner is (700,
        // 400) and the moon's centre lands on (800, 450) too.
        addBox(cloud, "moon", {100, 50}, {20, 20});
        addBox(root, "twin", {100, 100}, {10, 10});
        addBox(root, "twin", {900, 100}, {10, 10});

        auto* listener = engine::EventListenerTouchOneByOne::create();
        auto record = [this](char phase, engine::Touch* touch) {
            heard.push_back({phase, root->convertToNodeSpace(touch->getLocation()),
                             Director::getInstance()->getTotalTime()});
        };
        // Returning true claims the touch, so that its moves and its end are delivered here as
        // well.
        listener->onTouchBegan = [record](engine::Touch* t, engine::Event*) {
            record('b', t);
            return true;
        };
        listener->onTouchMoved = [record](engine::Touch* t, engine::Event*) { record('m', t); };
        listener->onTouchEnded = [record](engine::Touch* t, engine::Event*) { record('e', t); };
        Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, root);
        Director::getInstance()->runWithScene(scene);
        // One frame passes before any script starts, so the scene is already running when the
        // first command looks for its nodes.
        Director::getInstance()->mainLoop(1 / 60.f);
    }

    // The anchor is in the middle, so position is the box's centre, the point that a tap on the
    // node aims at. The star at (300, 200) with size 60 by 40 has its corner at (270, 180).
    static Node* addBox(Node* parent, const std::string& name, Vec2 position, engine::Size size) {
        Node* node = Node::create();
        node->setName(name);
        node->setAnchorPoint({0.5f, 0.5f});
        node->setContentSize(size);
        node->setPosition(position);
        parent->addChild(node);
        return node;
    }

    // The last argument is the name that messages begin with, as in "t.jsonl:2:". Files a script
    // writes go under out, which lies beside data in the temporary folder.
    ScriptResult run(const std::string& script) {
        return AutomationDriver::getInstance()->runScript(script, (dir / "out").string(), "t.jsonl");
    }

    fs::path dir;
    std::unique_ptr<engine::GLView> view;
    // Plain pointers into the running scene. They are good until the director is destroyed, and
    // start() sets them anew.
    Node* root = nullptr;
    Node* star = nullptr;
    std::vector<Heard> heard;
};

void expectNear(Vec2 got, Vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 0.01f) << what;
    EXPECT_NEAR(got.y, want.y, 0.01f) << what;
}

// Targets go root layer -> world -> view pixels -> the mouse's path, so they must land on the
// same root-layer point whatever the frame size and the root layer's scale.
TEST_F(AutomationTest, TapsLandOnTheTargetUnderEveryScreenMetric) {
    struct Case {
        int width, height;
        float sx, sy;
    };
    for (Case c : {Case{1136, 640, 1, 1}, Case{2340, 1080, 0.8f, 1}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        start(c.width, c.height, c.sx, c.sy);
        // Three taps of two phases each, one press and one release make the 8 entries expected
        // below. The offset counts in root-layer points, so (300, 200) becomes (310, 195) under
        // the 0.8 scale too, and naming the layer aims at its centre, (568, 320).
        ScriptResult r = run(R"({"tap": "star"}
{"tap": {"node": "star", "offset": [10, -5]}}
{"tap": [100, 600]}
{"press": "TestScreen"}
{"release": [568, 320]})");
        ASSERT_EQ(r.status, Status::kOk) << r.message;
        ASSERT_EQ(heard.size(), 8u);
        const Vec2 want[] = {{300, 200}, {300, 200}, {310, 195}, {310, 195},
                             {100, 600}, {100, 600}, {568, 320}, {568, 320}};
        for (size_t i = 0; i < heard.size(); ++i)
            expectNear(heard[i].point, want[i], "touch");
        EXPECT_EQ(std::string(1, heard[0].phase) + heard[1].phase, "be");
        // Each phase is followed by one frame.
        EXPECT_NEAR(heard[1].time - heard[0].time, 1 / 60.0, 1e-6);
        // Ends this round in the same order as TearDown, so that start() can build a new view. The
        // list is cleared because the checks index it from 0.
        Director::destroyInstance();
        view.reset();
        heard.clear();
    }
}

TEST_F(AutomationTest, DragStepsAtMostFourPointsAndLastsTheAskedTime) {
    start(2340, 1080, 0.8f, 1);
    struct Case {
        const char* script;
        Vec2 end;
        double minSeconds;
    };
    // Long and quick, then short and slow: the second gets more, smaller steps.
    const Case cases[] = {
        {R"({"drag": ["star", [600, 300], [100, 100]]})", {100, 100}, 0},
        {R"({"drag": [[100, 100], [110, 100]], "seconds": 2})", {110, 100}, 2},
        {R"({"drag": ["star", [320, 200], {"node": "star", "offset": [20, 60]}], "seconds": 1})",
         {320, 260},
         1}};
    // The scene stays the same for all cases, so the star is at (300, 200) each time and just the
    // heard list starts afresh. In the last case the offset from the star gives (320, 260).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        heard.clear();
        ScriptResult r = run(c.script);
        ASSERT_EQ(r.status, Status::kOk) << r.message;
        ASSERT_GE(heard.size(), 3u);
        EXPECT_EQ(heard.front().phase, 'b');
        EXPECT_EQ(heard.back().phase, 'e');
        for (size_t i = 1; i < heard.size(); ++i) {
            // The first case covers about 316 and then 539 points, so it needs over 200 steps of
            // at most 4. The second spreads 10 points over some 120 frames. The extra 0.001 is for
            // float rounding.
            EXPECT_LE(heard[i].point.distance(heard[i - 1].point), 4.001f) << "step " << i;
            EXPECT_NEAR(heard[i].time - heard[i - 1].time, 1 / 60.0, 1e-6) << "one frame per phase";
        }
        expectNear(heard.back().point, c.end, "end");
        double lasted = heard.back().time - heard.front().time;
        EXPECT_GE(lasted, c.minSeconds - 1e-6);
        // With no time asked for, the length alone sets the duration, so there is no upper bound
        // to check. Otherwise 2 seconds may stretch to 2.05 at most.
        if (c.minSeconds > 0) {
            EXPECT_LE(lasted, c.minSeconds + 3 / 60.0); // a frame per segment at most
        }
    }
}

TEST_F(AutomationTest, ScriptErrorsStopBeforeAnythingRuns) {
    start(1136, 640);
    struct Case {
        const char* script;
        const char* prefix;
    };
    const Case cases[] = {
        {"{\"wait\": 1}\n\n# a comment\n{\"jump\": 1}", "t.jsonl:4: unknown command \"jump\""},
        {"{\"wait\": 1}\n{\"tap\": \"star\"", "t.jsonl:2: malformed JSON"},
        {"{\"wait\": \"soon\"}", "t.jsonl:1: wait:"},
        {"{\"tap\": [1]}", "t.jsonl:1: tap:"},
        {"{\"until\": {\"scene\": \"X\"}, \"timout\": 3}", "t.jsonl:1: unknown member \"timout\""},
        {"{\"expect\": {\"colour\": 3}}", "t.jsonl:1: expect:"},
        {"{\"set\": \"levelNum1\", \"value\": \"yes\"}", "t.jsonl:1: set:"},
        {"{\"wait\": 0}\n{\"dump\": \"../state.json\"}", "t.jsonl:2: dump: refused file name"},
        {"{\"screenshot\": \"/tmp/shot.png\"}", "t.jsonl:1: screenshot: refused file name"},
        {"{\"dump\": \"a/../../b.json\"}", "t.jsonl:1: dump: refused file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        double before = Director::getInstance()->getTotalTime();
        ScriptResult r = run(c.script);
        EXPECT_EQ(r.status, Status::kUnreadable);
        // rfind from position 0 can match only at the start, so this asks whether the message
        // begins with the prefix.
        EXPECT_EQ(r.message.rfind(c.prefix, 0), 0u) << r.message;
        // An exact comparison: a single frame would have moved the clock.
        EXPECT_EQ(Director::getInstance()->getTotalTime(), before) << "no line ran";
    }
    // These are the places the refused names would have led to: both "../state.json" and
    // "a/../../b.json" climb from out to the folder above it.
    EXPECT_FALSE(fs::exists(dir / "state.json"));
    EXPECT_FALSE(fs::exists(dir / "b.json"));

    // Hostile lines: too deep for a parser's stack, a NUL that would hide a command, drags too
    // long to be gestures (whose points would overflow a cast or fill the memory).
    const Case hostile[] = {
        {"", "t.jsonl:1: nested deeper than"},
        {"", "t.jsonl:1: a NUL byte in the line"},
        {"{\"drag\": [[0, 0], [2e9, 0]]}", "t.jsonl:1: drag: a point target must lie within"},
        {"{\"drag\": [[0, 0], [4000, 0], [0, 0]]}", "t.jsonl:1: drag: a drag may be at most"},
    };
    std::string deep = "{\"expect\": {\"setting\": \"a\", \"equals\": " + std::string(100000, '[') + "}}";
    // The NUL is added as a character of its own, because within a literal it would end the string
    // there and drop the second command.
    std::string nul = std::string("{\"wait\": 0}") + '\0' + "{\"tap\": \"x\"}";
    for (const Case& c : hostile) {
        // An empty script in the table means one of the two built above, and the address tells
        // which: the first entry takes the deep one, the second the one with the NUL. This works
        // because c is a reference into the array.
        std::string script = c.script[0] ? c.script : (&c == &hostile[0] ? deep : nul);
        ScriptResult r = run(script);
        EXPECT_EQ(r.status, Status::kUnreadable);
        EXPECT_EQ(r.message.rfind(c.prefix, 0), 0u) << r.message;
    }
}

TEST_F(AutomationTest, NoWriteGoesThroughASymbolicLinkInTheOutputFolder) {
    start(1136, 640);
    fs::create_directories(dir / "out");
    fs::path elsewhere = dir / "elsewhere";
    fs::create_directories(elsewhere);
    // Two ways out of the folder: a link in place of a directory, and below it a link in place of
    // the file itself. That file does not exist yet, so writing through the link would create it
    // and the last check would find it.
    fs::create_directory_symlink(elsewhere, dir / "out" / "link");
    fs::create_symlink(elsewhere / "target.json", dir / "out" / "file.json");
    for (const char* name : {"link/state.json", "file.json"}) {
        SCOPED_TRACE(name);
        ScriptResult r = run(std::string("{\"dump\": \"") + name + "\"}");
        // A failure and not an unreadable script, since the names are well formed and the link is
        // met only when the dump is written.
        EXPECT_EQ(r.status, Status::kFailure);
        EXPECT_NE(r.message.find("symbolic link"), std::string::npos) << r.message;
    }
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(AutomationTest, MissingAndAmbiguousTargetsFailWithTheLine) {
    start(1136, 640);
    // The third line would tap a node that exists, so an empty heard list proves that the script
    // stopped at the second. The unnamed scene is reported by its root layer's class.
    ScriptResult missing = run("{\"wait\": 0.1}\n{\"tap\": \"sun\"}\n{\"tap\": \"star\"}");
    EXPECT_EQ(missing.status, Status::kCheckFailed);
    EXPECT_EQ(missing.message, "t.jsonl:2: tap: no node named \"sun\" in scene \"TestScreen\"");
    EXPECT_TRUE(heard.empty()) << "the script stops at the failed line";

    // The star alone would be a good start, but all targets of a drag are found before the press,
    // so the second one fails in time.
    ScriptResult ambiguous = run(R"({"drag": ["star", "twin"]})");
    EXPECT_EQ(ambiguous.status, Status::kCheckFailed);
    EXPECT_EQ(ambiguous.message, "t.jsonl:1: drag: 2 nodes named \"twin\" in scene \"TestScreen\"");
    EXPECT_TRUE(heard.empty()) << "a drag with a bad target never puts the finger down";
}

TEST_F(AutomationTest, UntilWaitsForTheConditionOrTimesOut) {
    start(1136, 640);
    // Hides the star by the director's clock, the same one the script waits by, so the wait can be
    // bounded closely: at least 0.5 s and less than 0.6.
    star->scheduleOnce([this](float) { star->setVisible(false); }, 0.5f, "hide");
    double before = Director::getInstance()->getTotalTime();
    ScriptResult met = run(R"({"until": {"node": "star", "visible": false}, "timeout": 2})");
    ASSERT_EQ(met.status, Status::kOk) << met.message;
    double waited = Director::getInstance()->getTotalTime() - before;
    EXPECT_GE(waited, 0.5 - 1e-6);
    EXPECT_LT(waited, 0.6);

    before = Director::getInstance()->getTotalTime();
    ScriptResult late = run(
        "# waits for a scene that never comes\n{\"until\": {\"scene\": \"OtherScreen\"}, \"timeout\": 0.5}");
    EXPECT_EQ(late.status, Status::kCheckFailed);
    EXPECT_EQ(late.message, "t.jsonl:2: until: condition {\"scene\":\"OtherScreen\"} not met after 0.5 s; "
                            "found scene \"TestScreen\"");
    // Half a second is 30 frames, so the timeout falls on a frame and the wait matches it exactly
    // but for rounding.
    EXPECT_NEAR(Director::getInstance()->getTotalTime() - before, 0.5, 1e-6);
}

// During a fade the automation still sees the outgoing scene; `until scene` holds only once
// the incoming scene is the director's running scene and hears touches.
TEST_F(AutomationTest, UntilSceneWaitsForTheEndOfTheFade) {
    start(1136, 640);
    auto* next = engine::Scene::create();
    Node* other = engine::createLayer<OtherScreen>();
    next->addChild(other);
    bool touched = false;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    // The assignment is also the return value, so the listener notes the touch and claims it in
    // one step.
    listener->onTouchBegan = [&](engine::Touch*, engine::Event*) { return touched = true; };
    Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, other);
    // The fade lasts 0.5 s, so the script's wait of 0.1 s ends inside it, where the old scene is
    // still the one seen. The tap at the end proves that the new screen hears touches once the
    // condition holds.
    Director::getInstance()->replaceScene(engine::TransitionFade::create(0.5f, next));

    ScriptResult r = run(R"({"wait": 0.1}
{"expect": {"scene": "TestScreen"}}
{"until": {"scene": "OtherScreen"}}
{"tap": [568, 320]})");
    ASSERT_EQ(r.status, Status::kOk) << r.message;
    EXPECT_FALSE(Director::getInstance()->isTransitioning());
    EXPECT_TRUE(touched);
}

TEST_F(AutomationTest, ConditionsCompareAsJsonValues) {
    start(1136, 640);
    FakeAlert alert;
    int whichLevel = 3;
    // The callback is asked whenever a condition or a dump needs the value. It refers to the local
    // variable, so TearDown removes it by name.
    AutomationDriver::getInstance()->registerGlobal("WhichLevel", [&] { return json(whichLevel); });
    ASSERT_TRUE(engine::FileUtils::getInstance()->writeWritableFile("ClipName.png", {1, 2, 3}));
    // A boolean, an integer and a fraction, so that the table below can ask whether each keeps its
    // type: true does not equal 1, and 1 does not equal true.
    ASSERT_EQ(run(R"({"set": "levelNum1", "value": true}
{"set": "Complete0", "value": 1}
{"set": "volume", "value": 0.8})")
                  .status,
              Status::kOk);

    struct Case {
        const char* condition;
        bool holds;
        const char* found; // part of the failure message
    };
    // Some cases separate states that look alike: a setting never written is not equal to false, a
    // missing node is not merely invisible, and a name shared by two nodes fails as ambiguous even
    // when another member is compared.
    const Case cases[] = {
        {R"({"scene": "TestScreen"})", true, ""},
        {R"({"scene": "View1"})", false, "found scene \"TestScreen\""},
        {R"({"node": "star", "visible": true, "opacity": 254, "tag": 7})", true, ""},
        {R"({"node": "star", "opacity": 255})", false, "node \"star\" opacity 254"},
        {R"({"node": "moon", "visible": false, "exists": true})", true, ""}, // its parent is hidden
        {R"({"node": "sun", "exists": false})", true, ""},
        {R"({"node": "sun", "visible": true})", false, "node \"sun\" missing"},
        {R"({"node": "twin", "tag": -1})", false, "ambiguous"},
        {R"({"setting": "levelNum1", "equals": true})", true, ""},
        {R"({"setting": "levelNum1", "equals": 1})", false, "setting \"levelNum1\" = true"},
        {R"({"setting": "Complete0", "equals": 1})", true, ""},
        {R"({"setting": "Complete0", "equals": true})", false, "= 1"},
        {R"({"setting": "volume", "equals": 0.8})", true, ""},
        {R"({"setting": "levelNum9", "equals": false})", false, "never written"},
        {R"({"global": "WhichLevel", "equals": 3})", true, ""},
        {R"({"global": "mrXscale", "equals": 1})", false, "no global \"mrXscale\""},
        {R"({"file": "ClipName.png"})", true, ""},
        {R"({"file": "Snapleaf.png"})", false, "file \"Snapleaf.png\" missing"},
        {R"({"alert": false})", true, ""},
        {R"({"scene": "TestScreen", "alert": true})", false, "alert false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        ScriptResult r = run(std::string("{\"expect\": ") + c.condition + "}");
        EXPECT_EQ(r.status, c.holds ? Status::kOk : Status::kCheckFailed) << r.message;
        // Cases that hold have an empty text here. An empty string is found in every message, so
        // this check then passes by itself.
        EXPECT_NE(r.message.find(c.found), std::string::npos) << r.message;
    }
    // The settings went to disk, as the game's own settings functions would write them.
    json stored = json::parse(readText(dir / "data" / "settings.json"));
    EXPECT_EQ(stored["levelNum1"], true);
    // Stored as the number 1 and not as true, so a later comparison by type gives the same answer.
    EXPECT_EQ(stored["Complete0"], 1);
}

TEST_F(AutomationTest, AnswerPressesTheAlertButtonByLabel) {
    start(1136, 640);
    // No provider is set yet, and this must read as no alert being open.
    ScriptResult none = run(R"({"answer": "Yes"})");
    EXPECT_EQ(none.status, Status::kCheckFailed);
    EXPECT_EQ(none.message, "t.jsonl:1: answer: no alert is open");

    FakeAlert alert;
    alert.open = engine::AlertInfo{"", "Are you sure?", {"No", "Yes"}};
    AutomationDriver::getInstance()->setAlertProvider(&alert);
    // The first line passes and the second names a button that is not there. The answers list
    // stays empty, so the driver compared the label with the buttons before it called the
    // provider.
    ScriptResult wrong = run(R"({"expect": {"alert": true}}
{"answer": "Maybe"})");
    EXPECT_EQ(wrong.status, Status::kCheckFailed);
    EXPECT_NE(wrong.message.find("t.jsonl:2: answer: the alert has no button \"Maybe\""), std::string::npos);
    EXPECT_TRUE(alert.answers.empty());

    ScriptResult yes = run(R"({"answer": "Yes"}
{"expect": {"alert": false}})");
    EXPECT_EQ(yes.status, Status::kOk) << yes.message;
    EXPECT_EQ(alert.answers, std::vector<std::string>{"Yes"});
}

TEST_F(AutomationTest, DumpHasEveryMember) {
    // The layer is scaled by 0.8 in a wide frame, yet the boxes below are in whole root-layer
    // points, which shows that a dump does not depend on the screen.
    start(2340, 1080, 0.8f, 1);
    FakeAlert alert;
    alert.open = engine::AlertInfo{"Exit", "Quit?", {"Keep Playing", "Exit"}};
    AutomationDriver::getInstance()->setAlertProvider(&alert);
    AutomationDriver::getInstance()->registerGlobal("WhichLevel", [] { return json(0); });
    ScriptResult r = run(R"({"set": "levelNum0", "value": true}
{"wait": 0.5}
{"dump": "dumps/state.json"})");
    ASSERT_EQ(r.status, Status::kOk) << r.message;
    json d = json::parse(readText(dir / "out" / "dumps" / "state.json"));

    std::vector<std::string> keys;
    for (const auto& [key, value] : d.items())
        keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    // The whole set of keys is compared, so a member added to the dump has to be added here too.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"alert", "files", "frame", "globals", "host", "nodes", "pictures",
                                        "scene", "settings", "sounds", "textures", "time", "transitioning"}));
    // The frame's time on the main thread: the peak is at least the last frame's.
    EXPECT_GE(d["frame"]["peakCpuMs"].get<double>(), d["frame"]["cpuMs"].get<double>());
    EXPECT_GT(d["frame"]["peakCpuMs"].get<double>(), 0);
    EXPECT_EQ(d["scene"], "TestScreen");
    EXPECT_EQ(d["transitioning"], false);
    EXPECT_GE(d["time"].get<double>(), 0.5);
    // Exactly one global is registered, so a leftover from another test would fail here.
    EXPECT_EQ(d["globals"], json({{"WhichLevel", 0}}));
    EXPECT_EQ(d["settings"]["levelNum0"], true);
    EXPECT_EQ(d["alert"],
              json({{"title", "Exit"}, {"message", "Quit?"}, {"buttons", {"Keep Playing", "Exit"}}}));
    EXPECT_TRUE(d["sounds"].is_array());
    EXPECT_TRUE(d["host"].is_array());
    // The set command wrote settings.json, and it is the one file in the data folder. Names are
    // given relative to that folder.
    EXPECT_EQ(d["files"], json({"settings.json"}));

    // The layer itself, star, cloud, moon and the two twins. Parents come before their children,
    // so moon follows cloud at index 3.
    ASSERT_EQ(d["nodes"].size(), 6u);
    const json& layer = d["nodes"][0];
    EXPECT_EQ(layer["name"], "TestScreen");
    EXPECT_EQ(layer["parent"], nullptr);
    EXPECT_EQ(layer["box"], json({0, 0, 1136, 640}));
    const json& starNode = d["nodes"][1];
    EXPECT_EQ(starNode, json({{"name", "star"},
                              {"class", "Node"},
                              {"parent", "TestScreen"},
                              {"tag", 7},
                              {"z", 0},
                              {"visible", true},
                              {"opacity", 254},
                              {"box", {270, 180, 60, 40}},
                              {"actions", 0},
                              {"picture", nullptr}}));
    EXPECT_EQ(d["nodes"][3]["name"], "moon");
    EXPECT_EQ(d["nodes"][3]["parent"], "cloud");
    // The centre at (800, 450) less half of 20 by 20 gives the corner (790, 440). The box is
    // reported although the node is hidden.
    EXPECT_EQ(d["nodes"][3]["box"], json({790, 440, 20, 20}));
}

TEST_F(AutomationTest, ScreenshotIsAPngOfTheFrameSize) {
    start(2340, 1080, 0.8f, 1);
    // A red patch around the root layer's centre, which is the frame's centre.
    auto* patch = engine::LayerColor::create({255, 0, 0, 255}, 200, 100);
    // The patch of 200 by 100 from (468, 270) has its centre at (568, 320), which is pixel (1170,
    // 540) of the frame.
    patch->setPosition(468, 270);
    root->addChild(patch);
    ScriptResult r = run(R"({"wait": 0.1}
{"screenshot": "shots/frame.png"})");
    ASSERT_EQ(r.status, Status::kOk) << r.message;
    std::string bytes = readText(dir / "out" / "shots" / "frame.png");
    engine::Image image = engine::decodePNG(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(image.width, 2340);
    ASSERT_EQ(image.height, 1080);
    // Returns red, green and blue as ints and leaves alpha out, so the comparison is about the
    // colour alone and a failure prints numbers.
    auto pixel = [&](int x, int y) {
        const uint8_t* p = &image.rgba[(size_t(y) * image.width + x) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(pixel(1170, 540), (std::vector<int>{255, 0, 0})) << "the drawn frame, not a stale buffer";
    EXPECT_EQ(pixel(5, 5), (std::vector<int>{0, 0, 0}));
}

// The sample scripts are documentation that must stay valid against the contract.
TEST(AutomationScripts, SampleScriptsParse) {
    fs::path folder = fs::path(PAPERCRAFT_SOURCE_DIR) / "tests" / "scripts";
    // Counts the scripts read, so that an empty folder fails instead of passing with nothing
    // checked.
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".jsonl") continue;
        // Checks the script without a view, a scene or a director, so this covers the wording of
        // the commands and not whether their targets exist.
        ScriptResult r =
            AutomationDriver::checkScript(readText(entry.path()), entry.path().filename().string());
        EXPECT_EQ(r.status, Status::kOk) << r.message;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

// ---- the binary ----

struct BinaryRun {
    int status;
    std::string err;
};

// Runs the program as a user would and returns its exit status with what it wrote to stderr. The
// script file is complete before the command starts, since the unnamed stream closes at the end of
// its statement. The three runs share one data and one output folder.
BinaryRun runBinary(const fs::path& dir, const std::string& script) {
    fs::path scriptPath = dir / "s.jsonl";
    std::ofstream(scriptPath) << script;
    fs::path errPath = dir / "stderr.txt";
    // The drivers keep SDL from needing a screen or a sound device, and the seed is the same for
    // each run. The paths are quoted for the shell.
    std::string command = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '") +
                          PAPERCRAFT_BINARY + "' --headless --script '" + scriptPath.string() + "' --out '" +
                          (dir / "out").string() + "' --data-dir '" + (dir / "data").string() +
                          "' --seed 1 2>'" + errPath.string() + "'";
    int raw = std::system(command.c_str());
    // A process ended by a signal has no exit status, so it is reported as -1, which none of the
    // tests expects.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readText(errPath)};
}

TEST(AutomationBinary, RunsScriptsWithTheContractsExitStatuses) {
    fs::path dir = makeTempDir("bin");
    ASSERT_FALSE(dir.empty());
    BinaryRun ok = runBinary(dir, R"(# a short session
{"wait": 0.5}
{"tap": [568, 320]}
{"drag": [[100, 100], [300, 200]], "seconds": 0.5}
{"dump": "state.json"}
{"screenshot": "screen.png"}
)");
    EXPECT_EQ(ok.status, 0) << ok.err;
    // With exceptions turned off, a missing or broken dump gives a discarded value, so the test
    // fails with a message instead of throwing.
    json dump = json::parse(readText(dir / "out" / "state.json"), nullptr, false);
    ASSERT_FALSE(dump.is_discarded());
    // The wait and the drag take half a second each, so the clock must show at least one second
    // when the dump is written.
    EXPECT_GE(dump["time"].get<double>(), 1.0);
    std::string png = readText(dir / "out" / "screen.png");
    engine::Image image = engine::decodePNG(reinterpret_cast<const uint8_t*>(png.data()), png.size());
    // The command gives no size, so this is the frame the program chooses by itself.
    EXPECT_EQ(image.width, 1136);
    EXPECT_EQ(image.height, 640);

    BinaryRun unreadable = runBinary(dir, "{\"wait\": 0.1}\n{\"wait\": \n");
    // Status 2 means that the script could not be read, so not even the good first line ran.
    // Status 3 below means that it ran and a check failed.
    EXPECT_EQ(unreadable.status, 2);
    EXPECT_NE(unreadable.err.find("s.jsonl:2: malformed JSON"), std::string::npos) << unreadable.err;

    BinaryRun failed = runBinary(dir, "{\"wait\": 0.1}\n{\"expect\": {\"scene\": \"NoSuchScreen\"}}\n");
    EXPECT_EQ(failed.status, 3);
    EXPECT_NE(failed.err.find("s.jsonl:2: expect: condition"), std::string::npos) << failed.err;

    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace
