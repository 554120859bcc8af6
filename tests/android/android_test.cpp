// The Android host's parts that run without a device: the screen size from the drawable, the
// view taking its frame from it, the back key, the Android log sink and the ads events' way
// from Java's threads to the engine's thread.

#include "ads_events.h"
#include "android_setup.h"
#include "fake_jni.h"

#include "engine/engine.h"

#include <SDL.h>
#include <android/log.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The stubs' definitions: the Android log records its lines; no internal storage.
namespace {
// Holds copies of the strings, since the pointers handed to the log call need not outlive it.
struct AndroidLine {
    int priority;
    std::string tag, text;
};
std::vector<AndroidLine>& androidLog() {
    static std::vector<AndroidLine> lines;
    return lines;
}
} // namespace

// Takes the place of the Android log library's function at link time. Null pointers become empty
// strings, because building a std::string from null is undefined.
extern "C" int __android_log_write(int prio, const char* tag, const char* text) {
    androidLog().push_back({prio, tag ? tag : "", text ? text : ""});
    return 1;
}
extern "C" const char* SDL_AndroidGetInternalStoragePath(void) {
    return nullptr;
}

namespace android_host {
// Declared by hand here, so a changed name or parameter list shows up as a link error.
void installAds();
void uninstallAds();
} // namespace android_host

namespace {

using engine::Size;

// The longer side becomes the width, so 1080x2340 gives 2340x1080. One side of zero or less is
// enough to fall back to 1136x640, as 1280x0 shows.
TEST(AndroidScreenSize, LandscapeDrawableOrTheDesignSize) {
    struct Case {
        int w, h;
        Size expected;
    } cases[] = {
        {2340, 1080, {2340, 1080}},                      // 19.5:9 phone
        {1080, 2340, {2340, 1080}},                      // its first surface still upright
        {2048, 1536, {2048, 1536}},                      // 4:3 tablet
        {1920, 1080, {1920, 1080}}, {0, 0, {1136, 640}}, // SDL gave no size
        {-1, 720, {1136, 640}},     {1280, 0, {1136, 640}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(android_host::screenSizeFromDrawable(c.w, c.h), c.expected) << c.w << "x" << c.h;
}

// One headless view serves the whole suite, because the engine's director is a single instance and
// must keep the same view from test to test. The ads bridge tests further down use this fixture
// too, one of them to run a frame.
struct AndroidView : ::testing::Test {
    static inline std::unique_ptr<engine::GLView> view;
    static inline int askedWidth = -1, askedHeight = -1;

    static void SetUpTestSuite() {
        // The last argument 0 keeps a driver already chosen in the environment. Both variables
        // must be set before the view is created, since SDL reads them when it starts its video
        // and audio.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        engine::ViewOptions options;
        options.headless = true;
        options.width = 1000;
        options.height = 700;
        // As on the device, where the surface, not the asked size, decides: here a surface
        // twice the window's size, still upright.
        options.frameFromDrawable = [](int w, int h) {
            // Notes the size it was given, then answers for a surface twice as large and turned
            // upright: 1000x700 is passed on as 1400x2000, which comes back as 2000x1400.
            askedWidth = w;
            askedHeight = h;
            return android_host::screenSizeFromDrawable(2 * h, 2 * w);
        };
        view = engine::GLView::create(options);
        ASSERT_TRUE(view);
        engine::Director::getInstance()->setOpenGLView(view.get());
        view->setDesignResolutionSize(1136, 640);
    }
    static void TearDownTestSuite() {
        // The director goes first, because it was given a plain pointer to the view that the next
        // line destroys.
        engine::Director::destroyInstance();
        view.reset();
    }
};

TEST_F(AndroidView, FrameIsTheCreatedWindowsDrawable) {
    // These two prove that the hook was called with the window's own size; left uncalled, they
    // would still be -1.
    EXPECT_EQ(askedWidth, 1000);
    EXPECT_EQ(askedHeight, 700);
    EXPECT_EQ(view->getFrameSize(), Size(2000, 1400));
    EXPECT_EQ(engine::Director::getInstance()->getFrameSize(), Size(2000, 1400));
}

TEST_F(AndroidView, TrappedBackKeyReachesTheGameAsCode6) {
    android_host::setStartHints();
    // The default passed here is false, so the check fails if setStartHints did not set the hint.
    EXPECT_TRUE(SDL_GetHintBoolean(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, SDL_FALSE));

    std::vector<int> released;
    engine::EventListenerKeyboard* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [&released](int code, engine::Event*) { released.push_back(code); };
    auto& dispatcher = engine::Director::getInstance()->getEventDispatcher();
    dispatcher.addEventListenerWithFixedPriority(keys, 1);
    // The second key is a control: an ordinary key must arrive with its SDL code unchanged, while
    // the back key is translated to the engine's own code.
    for (SDL_Keycode key : {SDLK_AC_BACK, SDLK_a}) {
        SDL_Event event{};
        event.type = SDL_KEYUP;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        // SDL returns 1 only when the event was queued; 0 means that a filter dropped it.
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    view->pollEvents();
    // The callback refers to the local vector, so the listener must leave the dispatcher before
    // this test returns.
    dispatcher.removeEventListener(keys);
    EXPECT_EQ(released, (std::vector<int>{engine::KeyCode::BACK, int(SDLK_a)}));
}

TEST(AndroidLog, EngineLinesGoToTheAndroidLogWithTheGamesTag) {
    // The recorded lines live for the whole process, so lines logged by earlier tests are cleared
    // before counting.
    androidLog().clear();
    // An empty sink selects the Android log, the path under test. Of the four calls below, the
    // debug one falls under the Info minimum, which leaves three lines.
    engine::setLogSink({});
    engine::setMinimumLogLevel(engine::LogLevel::Info);
    engine::logInfo("starting %d", 1);
    engine::logWarning("missing %s", "Tap Button.mp3");
    engine::logError("broken");
    engine::logDebug("below the minimum: not written");
    ASSERT_EQ(androidLog().size(), 3u);
    EXPECT_EQ(androidLog()[0].priority, ANDROID_LOG_INFO);
    EXPECT_EQ(androidLog()[0].tag, "Papercraft");
    EXPECT_EQ(androidLog()[0].text, "starting 1");
    EXPECT_EQ(androidLog()[1].priority, ANDROID_LOG_WARN);
    EXPECT_EQ(androidLog()[1].text, "missing Tap Button.mp3");
    EXPECT_EQ(androidLog()[2].priority, ANDROID_LOG_ERROR);

    // A sink still takes every line instead.
    std::vector<std::string> captured;
    engine::setLogSink([&captured](engine::LogLevel, const std::string& line) { captured.push_back(line); });
    engine::logInfo("to the sink");
    // Taken out again before the captured vector goes out of scope, since the sink refers to it.
    engine::setLogSink({});
    EXPECT_EQ(captured, std::vector<std::string>{"to the sink"});
    // Still three: the line given to the sink was not written to the Android log as well.
    EXPECT_EQ(androidLog().size(), 3u);
}

// Records every event with the thread it arrived on.
struct RecordingListener : engine::AdsListener {
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
    std::function<void()> onFirst;

    void add(std::string e) {
        events.push_back(std::move(e));
        threads.push_back(std::this_thread::get_id());
        // Runs after the first event has been recorded and while deliver is still calling the
        // listener, which lets a test post from inside an event. The size check keeps it from
        // running again on later events.
        if (events.size() == 1 && onFirst) onFirst();
    }
    void onAdReceived(const std::string& n) override { add("received " + n); }
    void onAdFailedToReceive(const std::string& n, const std::string& e) override {
        add("failedToReceive " + n + " " + e);
    }
    void onAdWillPresent(const std::string& n) override { add("willPresent " + n); }
    void onAdDidDismiss(const std::string& n) override { add("didDismiss " + n); }
    void onAdWillDismiss(const std::string& n) override { add("willDismiss " + n); }
    void onAdWillLeaveApplication(const std::string& n) override { add("willLeave " + n); }
    void onRewarded(const std::string& n, const std::string& c, int a) override {
        add("rewarded " + n + " " + c + " " + std::to_string(a));
    }
    void onAdFailedToPresent(const std::string& n) override { add("failedToPresent " + n); }
};

TEST(AndroidAdsEvents, EveryJavaCodeReachesItsListenerMethod) {
    android_host::AdEventQueue queue;
    // Runs one past each end of the valid codes 0 to 7. For -1 and 8 makeAdEvent gives nothing, so
    // eight events are posted from ten tries.
    for (int kind = -1; kind <= 8; ++kind)
        if (auto e = android_host::makeAdEvent(kind, "ad" + std::to_string(kind), "text", 3)) queue.post(*e);
    RecordingListener listener;
    queue.deliver(&listener);
    // Each event is built with the text and the amount 3, but only failedToReceive and rewarded
    // pass the text on, and only rewarded the amount.
    EXPECT_EQ(listener.events,
              (std::vector<std::string>{"received ad0", "failedToReceive ad1 text", "willPresent ad2",
                                        "didDismiss ad3", "willDismiss ad4", "willLeave ad5",
                                        "rewarded ad6 text 3", "failedToPresent ad7"}));
}

TEST(AndroidAdsEvents, PostedOnJavasThreadsDeliveredInOrderOnTheDeliveringThread) {
    android_host::AdEventQueue queue;
    RecordingListener listener;
    queue.deliver(&listener); // nothing waiting: nothing happens
    EXPECT_TRUE(listener.events.empty());

    // Only the queue is shared between the threads. The listener's vectors are touched by the
    // delivering thread alone and need no lock.
    std::thread ui([&queue] {
        for (int i = 0; i < 200; ++i)
            queue.post({android_host::AdEventKind::Received, "ad" + std::to_string(i), "", 0});
    });
    // Delivery runs while the other thread posts; nothing is lost, doubled or reordered.
    while (listener.events.size() < 200) {
        // The loop ends once 200 events have come through, so a lost event shows up as a hang and
        // a doubled one as a wrong count or name below.
        queue.deliver(&listener);
        std::this_thread::yield();
    }
    ui.join();
    // With the poster joined, one more delivery brings out any surplus event still queued, which
    // the exact count then catches.
    queue.deliver(&listener);
    ASSERT_EQ(listener.events.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(listener.events[i], "received ad" + std::to_string(i));
    for (std::thread::id id : listener.threads)
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(AndroidAdsEvents, EventsPostedDuringDeliveryWaitForTheNextFrame) {
    android_host::AdEventQueue queue;
    RecordingListener listener;
    // The game fetches again from inside an event; the plug-in answers at once.
    listener.onFirst = [&queue] { queue.post({android_host::AdEventKind::Received, "next_level", "", 0}); };
    queue.post({android_host::AdEventKind::WillDismiss, "next_level", "", 0});
    queue.post({android_host::AdEventKind::DidDismiss, "next_level", "", 0});
    // Three events have been posted by the time this returns, but only the two that were waiting
    // at its start are delivered. Delivering until the queue is empty could go on without end when
    // the listener keeps causing new events.
    queue.deliver(&listener);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"willDismiss next_level", "didDismiss next_level"}));
    // The listener already holds two events, so the third does not run onFirst again and nothing
    // more is posted.
    queue.deliver(&listener);
    EXPECT_EQ(listener.events.back(), "received next_level");

    // With no listener the events are dropped, not kept for a later one.
    queue.post({android_host::AdEventKind::Received, "top_banner", "", 0});
    queue.deliver(nullptr);
    // A fresh listener, so an event kept back by the null delivery would be the only thing in its
    // list.
    RecordingListener later;
    queue.deliver(&later);
    EXPECT_TRUE(later.events.empty());
}

} // namespace

namespace {

// The host's JNI entry run against a fake VM: JNI_OnLoad finds every class and method, the
// plug-in calls the Java bridge by name, and events from Java's thread wait for a frame.
gametest::FakeJni& loadedJni() {
    // JNI_OnLoad runs once, on the first call from whichever test comes first. Later tests share
    // this object with its recorded lookups and natives, so a test that changes a shared value
    // must put it back or set it itself.
    static gametest::FakeJni* jni = [] {
        auto* f = new gametest::FakeJni(); // the host keeps its pointers for the process
        f->booleans["isInstalled"] = true;
        EXPECT_EQ(JNI_OnLoad(&f->vm, nullptr), JNI_VERSION_1_6);
        return f;
    }();
    return *jni;
}

TEST_F(AndroidView, AdsBridgeCallsJavaAndDeliversItsEventsOnTheEnginesThread) {
    gametest::FakeJni& jni = loadedJni();
    android_host::installAds();
    engine::AdsPlugin* ads = engine::getAdsPlugin();
    ASSERT_TRUE(ads);
    RecordingListener listener;
    ads->setListener(&listener);

    // Drops what loading and installing called, so the list compared below holds just the calls
    // made from here on.
    jni.calls.clear();
    ads->initialize();
    ads->cache("rewarded");
    ads->show("top_banner");
    ads->hide("top_banner");
    jni.booleans["isAvailable"] = false;
    EXPECT_FALSE(ads->isAvailable("rewarded"));
    jni.booleans["isAvailable"] = true;
    // The accented letter takes two bytes in UTF-8, so this name checks the string conversion to
    // Java beyond plain ASCII.
    EXPECT_TRUE(ads->isAvailable("Pap\u00e9r"));
    EXPECT_EQ(jni.calls,
              (std::vector<std::string>{"initialize", "cache rewarded", "show top_banner", "hide top_banner",
                                        "isAvailable rewarded", "isAvailable Pap\u00e9r"}));

    using AdEventFunction = void(JNICALL*)(JNIEnv*, jclass, jint, jstring, jstring, jint);
    // Fetches the function the host registered under this name. The cast must match a static
    // native: environment and class first, then code, name, text and amount.
    auto adEvent = jni.native<AdEventFunction>("adEvent");
    ASSERT_TRUE(adEvent);
    std::thread ui([&jni, adEvent] {
        adEvent(&jni.env, nullptr, 6, jni.string("rewarded"), jni.string("reward"), 1);
        // A null text is valid for an event that carries none.
        adEvent(&jni.env, nullptr, 0, jni.string("top_banner"), nullptr, 0);
        adEvent(&jni.env, nullptr, 42, jni.string("top_banner"), nullptr, 0); // unknown: dropped
    });
    ui.join();
    EXPECT_TRUE(listener.events.empty()) << "events wait for the engine's frame";
    // One frame of the engine delivers what is waiting, on the thread that runs the frame.
    engine::Director::getInstance()->mainLoop(1.f / 60);
    EXPECT_EQ(listener.events,
              (std::vector<std::string>{"rewarded rewarded reward 1", "received top_banner"}));
    for (std::thread::id id : listener.threads)
        EXPECT_EQ(id, std::this_thread::get_id());

    // The plug-in was given a pointer to the local listener, so it is removed before that listener
    // goes out of scope.
    android_host::uninstallAds();
    EXPECT_EQ(engine::getAdsPlugin(), nullptr);
}

TEST_F(AndroidView, NoJavaPluginNoAds) {
    gametest::FakeJni& jni = loadedJni();
    jni.booleans["isInstalled"] = false; // ads off: the activity attached none
    android_host::installAds();
    EXPECT_EQ(engine::getAdsPlugin(), nullptr);
    // The fake is shared by the whole process; left false, a later installAds would find no
    // plug-in.
    jni.booleans["isInstalled"] = true;
}

} // namespace

namespace {

// Every Java source of the host compiles with the JDK against the stand-ins in java/stubs
// (no Android SDK here), and the test ads, which use no Android class, pass their behaviour
// checks (java/TestAdsPluginCheck.java).
TEST(AndroidJava, HostCompilesAndTestAdsBehaveAsTheDesktops) {
    // The shell command fails unless both the compiler and the runtime are found, and the test is
    // then skipped rather than failed.
    if (std::system("command -v javac > /dev/null 2>&1 && command -v java > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "no JDK on PATH";
    namespace fs = std::filesystem;
    const fs::path source = PAPERCRAFT_SOURCE_DIR;
    std::string files;
    for (const fs::path& root : {source / "android/src", source / "tests/android/java"})
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.path().extension() == ".java") files += " '" + entry.path().string() + "'";
    // A writable array, because mkdtemp replaces the six X characters in place with the name it
    // made.
    char folder[] = "/tmp/papercraft-java-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string out = folder;
    // With -Werror each lint warning except serial stops the build, so deprecated or unchecked
    // code in the host's Java fails this test.
    const std::string compile = "javac -Xlint:all,-serial -Werror -d '" + out + "'" + files;
    EXPECT_EQ(std::system(compile.c_str()), 0) << compile;
    const std::string run = "java -cp '" + out + "' TestAdsPluginCheck";
    EXPECT_EQ(std::system(run.c_str()), 0) << run;

    // Every method and native the C++ side looks up exists in the compiled classes with the
    // same JNI signature.
    const std::string listing = out + "/signatures.txt";
    // The options make javap print a descriptor under each member (-s), include private ones (-p)
    // and show the values of constants, which the two searches below depend on.
    const std::string javap = "javap -s -p -constants -cp '" + out +
                              "' org.papercraft.game.PapercraftAds "
                              "org.papercraft.game.PapercraftHost > '" +
                              listing + "'";
    ASSERT_EQ(std::system(javap.c_str()), 0) << javap;
    std::ifstream in(listing);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Pairs a line holding the name with the descriptor on the line after it; an overload with
    // another signature does not end the search. Writing the bound as i + 1 keeps an empty list
    // from wrapping the unsigned size.
    auto declared = [&lines](const std::string& name, const std::string& signature) {
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i].find(" " + name + "(") != std::string::npos &&
                lines[i + 1].find("descriptor: " + signature) != std::string::npos)
                return true;
        return false;
    };
    gametest::FakeJni& jni = loadedJni();
    // Guards the loops below, which would pass without checking anything if the lists were empty.
    ASSERT_GE(jni.lookups.size(), 9u);
    ASSERT_EQ(jni.natives.size(), 2u);
    for (const auto& m : jni.lookups)
        EXPECT_TRUE(declared(m.name, m.signature)) << m.className << "." << m.name << m.signature;
    for (const auto& n : jni.natives)
        EXPECT_TRUE(declared(n.name, n.signature)) << n.className << "." << n.name << n.signature;
    // The Java event codes are the native side's.
    auto constant = [&lines](const std::string& text) {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    };
    using android_host::AdEventKind;
    const std::pair<const char*, AdEventKind> codes[] = {
        {"RECEIVED", AdEventKind::Received},
        {"FAILED_TO_RECEIVE", AdEventKind::FailedToReceive},
        {"WILL_PRESENT", AdEventKind::WillPresent},
        {"DID_DISMISS", AdEventKind::DidDismiss},
        {"WILL_DISMISS", AdEventKind::WillDismiss},
        {"WILL_LEAVE_APPLICATION", AdEventKind::WillLeaveApplication},
        {"REWARDED", AdEventKind::Rewarded},
        {"FAILED_TO_PRESENT", AdEventKind::FailedToPresent}};
    // The space in front and the semicolon behind make the match exact: " RECEIVED = 0;" is not
    // found inside a longer name, nor does a 1 match a 10.
    for (const auto& [name, kind] : codes)
        EXPECT_TRUE(constant(std::string(" ") + name + " = " + std::to_string(int(kind)) + ";")) << name;
    std::error_code ignored;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the test.
    fs::remove_all(out, ignored);
}

} // namespace
