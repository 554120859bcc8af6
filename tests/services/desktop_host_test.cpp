// The desktop host's services in process: the dialog (labels, stacking, answers by label,
// keys, touches), the test ads' timings under the fixed step, sharing into the pictures
// folder and opening addresses.

#include <SDL.h>

#include "desktop/desktop_dialog.h"
#include "desktop/desktop_services.h"
#include "desktop/desktop_share.h"
#include "desktop/test_ads.h"
#include "services/share.h"
#include "tests/game_fixture.h"
#include "tests/services/fake_ads.h"

#include <ctime>
#include <filesystem>
#include <fstream>

namespace {

using namespace engine;
using desktop::DesktopDialogs;
using desktop::TestAds;
using desktop::TestAdsMode;
using gametest::PausingApp;
namespace fs = std::filesystem;

// Every ad event, as "event name".
struct EventLog : AdsListener {
    // Events in order of arrival. Error texts and reward amounts are dropped, so tests compare
    // just the kind of event and the ad's name.
    std::vector<std::string> events;
    void onAdReceived(const std::string& n) override { events.push_back("received " + n); }
    void onAdFailedToReceive(const std::string& n, const std::string&) override {
        events.push_back("failed " + n);
    }
    void onAdWillPresent(const std::string& n) override { events.push_back("will-present " + n); }
    void onAdDidDismiss(const std::string& n) override { events.push_back("did-dismiss " + n); }
    void onAdWillDismiss(const std::string& n) override { events.push_back("will-dismiss " + n); }
    void onRewarded(const std::string& n, const std::string&, int) override {
        events.push_back("rewarded " + n);
    }
    void onAdFailedToPresent(const std::string& n) override { events.push_back("failed-present " + n); }
};

// Walks the tree depth first, a node before its children, so matches come out in tree order. Tests
// rely on this when they pick a dialog button by index.
void findNamed(Node* node, const std::string& name, std::vector<Node*>& out) {
    // A null start node gives an empty result, so a search is possible even when there is no
    // notification node.
    if (!node) return;
    if (node->getName() == name) out.push_back(node);
    for (Node* child : node->getChildren())
        findNamed(child, name, out);
}

// Runs the desktop services in a bare scene. Tests call install() themselves, because the ad mode
// and the pictures folder differ between them.
class HostTest : public gametest::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        Scene* scene = Scene::create();
        root = Layer::create();
        scene->addChild(root);
        director->runWithScene(scene);
        frame();
    }
    void TearDown() override {
        // Reverse of the set-up order: the services were installed on top of the base fixture, so
        // they are removed before it is torn down.
        desktop::uninstallDesktopServices();
        GameTest::TearDown();
    }
    void install(desktop::AdsMode ads, const std::string& pictures = {}) {
        desktop::DesktopOptions options;
        options.headless = true;
        options.ads = ads;
        desktop::installDesktopServices(options, pictures);
    }
    // Valid only after install(), as is ads(): both dereference the installed services without a
    // check.
    DesktopDialogs& dialogs() { return *desktop::desktopServices()->dialogs; }
    TestAds& ads() { return *desktop::desktopServices()->ads; }
    // Frames of 1/60 s.
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    // A finger tap at a point of the design area.
    void tapDesign(Vec2 p) {
        // The view takes touches in UI coordinates while nodes report world positions, so the
        // point is converted. A frame runs after the press and another after the release, which
        // means a tap costs two frames of ad or dialog time.
        director->getOpenGLView()->handleTouchBegin(director->convertToUI(p));
        frame();
        director->getOpenGLView()->handleTouchEnd(director->convertToUI(p));
        frame();
    }
    Vec2 centreOf(Node* node) {
        return node->convertToWorldSpace(
            {node->getContentSize().width / 2, node->getContentSize().height / 2});
    }
    // Dialogs and test ads hang under the notification node, outside the running scene, so the
    // search starts there.
    std::vector<Node*> named(const std::string& name) {
        std::vector<Node*> out;
        findNamed(director->getNotificationNode(), name, out);
        return out;
    }

    // Layer of the running scene, owned by that scene. Tests attach their listeners to it to find
    // out what the game hears.
    Layer* root = nullptr;
};

// ---- the dialog ----

TEST_F(HostTest, DialogShowsItsLabelsInOrderAndAnswersByLabelOnTheNextFrame) {
    install(desktop::AdsMode::Off);
    std::vector<std::pair<int, NativeAlert::ButtonType>> answers;
    // The labels are passed as cancel, return and other, with 7 as the tag that must come back to
    // the callback.
    NativeAlert::showWithCallback("Pick", "Which one?", "No", "Yes", "Later", 7,
                                  [&](int tag, NativeAlert::ButtonType b) { answers.emplace_back(tag, b); });
    AlertProvider* provider = AutomationDriver::getInstance()->getAlertProvider();
    ASSERT_EQ(provider, &dialogs());
    std::optional<AlertInfo> alert = provider->currentAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "Pick");
    EXPECT_EQ(alert->message, "Which one?");
    // The display order differs from the argument order: the third label stands between the first
    // two.
    EXPECT_EQ(alert->buttons, (std::vector<std::string>{"No", "Later", "Yes"})) << "left to right";
    EXPECT_EQ(named("hostDialogButton").size(), 3u);

    // A label that no button carries is refused and leaves the dialog open, so the next answer
    // still counts.
    EXPECT_FALSE(provider->answer("Maybe"));
    EXPECT_TRUE(provider->answer("Later"));
    EXPECT_FALSE(provider->currentAlert()) << "closed at once";
    // The dialog closes at once but its callback waits for the next frame. Code that reads the
    // answer straight after answer() finds nothing yet.
    EXPECT_TRUE(answers.empty()) << "delivered on the next frame";
    frame();
    EXPECT_EQ(answers,
              (std::vector<std::pair<int, NativeAlert::ButtonType>>{{7, NativeAlert::BUTTON_OTHER}}));
    EXPECT_FALSE(provider->answer("Yes")) << "no dialog open";
}

TEST_F(HostTest, EmptyLabelsAreLeftOutAndDialogsStackNewestOnTop) {
    install(desktop::AdsMode::Off);
    std::vector<std::string> heard;
    NativeAlert::showWithCallback("", "First", "No", "Yes", "", 1,
                                  [&](int, NativeAlert::ButtonType) { heard.push_back("first"); });
    NativeAlert::show("Video Ad Unavailable", "Second", "Ok");
    ASSERT_EQ(dialogs().openCount(), 2u);
    EXPECT_EQ(dialogs().currentAlert()->buttons, (std::vector<std::string>{"Ok"}));
    // "Yes" belongs to the lower dialog, so it must be refused while the newer one covers it.
    EXPECT_FALSE(dialogs().answer("Yes")) << "only the top dialog answers";
    EXPECT_TRUE(dialogs().answer("Ok"));
    frame();
    AlertInfo below = *dialogs().currentAlert();
    EXPECT_EQ(below.title, "");
    // The blank third label produced no button, and the first dialog kept its own labels while it
    // was covered.
    EXPECT_EQ(below.buttons, (std::vector<std::string>{"No", "Yes"}));
    EXPECT_TRUE(dialogs().answer("Yes"));
    frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"first"}));
    EXPECT_TRUE(named("hostDialog").empty());
}

TEST_F(HostTest, EnterAndEscapeAnswerAndTheSceneDoesNotHearThem) {
    install(desktop::AdsMode::Off);
    int sceneHeardBack = 0;
    EventListenerKeyboard* keys = EventListenerKeyboard::create();
    // Adds 1 for a back key and 0 for any other, so Enter does not count here.
    keys->onKeyReleased = [&](int code, Event*) { sceneHeardBack += code == KeyCode::BACK; };
    director->getEventDispatcher().addEventListenerWithSceneGraphPriority(keys, root);
    std::vector<NativeAlert::ButtonType> answers;
    auto record = [&](int, NativeAlert::ButtonType b) { answers.push_back(b); };
    GLView* view = director->getOpenGLView();

    NativeAlert::showWithCallback("", "Go home?", "No", "Yes", "", 100, record);
    // Enter stands for the return button, here "Yes", and the back key for the cancel button, here
    // "No".
    view->handleKeyReleased(SDLK_RETURN);
    frame();
    NativeAlert::showWithCallback("", "Go home?", "No", "Yes", "", 100, record);
    view->handleKeyReleased(KeyCode::BACK);
    frame();
    EXPECT_EQ(answers,
              (std::vector<NativeAlert::ButtonType>{NativeAlert::BUTTON_RETURN, NativeAlert::BUTTON_CANCEL}));
    EXPECT_EQ(sceneHeardBack, 0) << "the back key closed the dialog only";

    // A one-button dialog: either key presses its button.
    NativeAlert::showWithCallback("", "Ok?", "Ok", "", "", 1, record);
    // The only button sits in the cancel position, so Enter reports BUTTON_CANCEL here and not
    // BUTTON_RETURN. A callback for a one-button dialog cannot tell the two keys apart.
    view->handleKeyReleased(SDLK_RETURN);
    frame();
    EXPECT_EQ(answers.back(), NativeAlert::BUTTON_CANCEL);
    EXPECT_EQ(dialogs().openCount(), 0u);

    view->handleKeyReleased(KeyCode::BACK);
    frame();
    EXPECT_EQ(sceneHeardBack, 1) << "with no dialog the scene hears the back key again";
}

TEST_F(HostTest, ClickingAButtonAnswersAndTouchesDoNotReachTheGame) {
    install(desktop::AdsMode::Off);
    int sceneTouches = 0;
    EventListenerTouchOneByOne* touches = EventListenerTouchOneByOne::create();
    // Counts the touch and then returns true to claim it, so a touch that gets past the dialog is
    // certain to show in the counter.
    touches->onTouchBegan = [&](Touch*, Event*) { return ++sceneTouches, true; };
    director->getEventDispatcher().addEventListenerWithSceneGraphPriority(touches, root);
    std::vector<NativeAlert::ButtonType> answers;
    NativeAlert::showWithCallback("Exit", "Quit?", "Keep Playing", "Exit", "", 100,
                                  [&](int, NativeAlert::ButtonType b) { answers.push_back(b); });
    frames(12); // the card has finished appearing
    std::vector<Node*> buttons = named("hostDialogButton");
    ASSERT_EQ(buttons.size(), 2u);

    tapDesign({20, 20}); // the backdrop: nothing happens
    EXPECT_EQ(dialogs().openCount(), 1u);
    // Buttons are found from left to right, so index 1 is "Exit", the return button.
    tapDesign(centreOf(buttons[1]));
    frame();
    EXPECT_EQ(answers, (std::vector<NativeAlert::ButtonType>{NativeAlert::BUTTON_RETURN}));
    EXPECT_EQ(sceneTouches, 0);
    // The same point that the backdrop swallowed before now reaches the scene, which shows that
    // the earlier zero came from the dialog and not from a deaf listener.
    tapDesign({20, 20});
    EXPECT_EQ(sceneTouches, 1);
}

// ---- the test ads ----

struct ReadinessCase {
    TestAdsMode mode;
    bool readyAfterOneSecond;
    const char* event;
};

TEST_F(HostTest, ReadinessAfterOneSecondOfLoadingPerMode) {
    install(desktop::AdsMode::Off);
    const ReadinessCase cases[] = {{TestAdsMode::Always, true, "received next_level"},
                                   {TestAdsMode::Never, false, "failed next_level"}};
    for (const ReadinessCase& c : cases) {
        // A plug-in of the test's own, separate from the installed one, so that update() alone
        // moves its clock.
        TestAds plugin(director->getNotificationNode(), c.mode, TestAds::loadUnits());
        EventLog log;
        plugin.setListener(&log);
        plugin.cache("next_level");
        // 59 steps come to about 0.98 s, too early for any result. The 60th completes the second
        // and delivers the single event.
        for (int i = 0; i < 59; ++i)
            plugin.update(1.f / 60);
        EXPECT_FALSE(plugin.isAvailable("next_level"));
        EXPECT_TRUE(log.events.empty());
        plugin.update(1.f / 60);
        EXPECT_EQ(plugin.isAvailable("next_level"), c.readyAfterOneSecond);
        EXPECT_EQ(log.events, (std::vector<std::string>{c.event}));
        // Two more seconds without a cache request: the outcome must stay as it is.
        for (int i = 0; i < 120; ++i)
            plugin.update(1.f / 60);
        EXPECT_EQ(plugin.isAvailable("next_level"), c.readyAfterOneSecond) << "no later change";
    }
}

TEST_F(HostTest, FlakyLoadsFollowTheSeed) {
    install(desktop::AdsMode::Off);
    auto run = [&] {
        // Seeding anew for each run makes both runs draw the same numbers; without it the second
        // would continue the first one's sequence.
        setRandomSeed(99);
        TestAds plugin(director->getNotificationNode(), TestAdsMode::Flaky, TestAds::loadUnits());
        std::string outcomes;
        for (int attempt = 0; attempt < 24; ++attempt) {
            plugin.cache("next_level");
            // 60 steps are the one second a load takes, so the outcome is known when isAvailable
            // is asked.
            for (int i = 0; i < 60; ++i)
                plugin.update(1.f / 60);
            bool ready = plugin.isAvailable("next_level");
            outcomes += ready ? 'R' : '-';
            // Showing uses up the loaded ad, so the next attempt has to load again instead of
            // finding the old one still ready.
            if (ready) plugin.show("next_level"), plugin.clickClose();
            // An ad may ignore a close in its first moments. 200 steps are about 3.3 s, enough for
            // a full-screen ad to end by itself after three, and the bound keeps the loop from
            // hanging.
            for (int i = 0; i < 200 && plugin.presenting(); ++i)
                plugin.update(1.f / 60);
        }
        return outcomes;
    };
    std::string first = run();
    EXPECT_EQ(first, run());
    // Both outcomes must occur in the 24 attempts, otherwise two equal strings would prove little.
    // The seed is fixed, so this does not vary between runs.
    EXPECT_NE(first.find('R'), std::string::npos) << first;
    EXPECT_NE(first.find('-'), std::string::npos) << first;
}

TEST_F(HostTest, UnknownAdNamesFail) {
    install(desktop::AdsMode::Always);
    EventLog log;
    ads().setListener(&log);
    ads().cache("no_such_ad");
    ads().show("no_such_ad");
    frame();
    EXPECT_EQ(log.events, (std::vector<std::string>{"failed no_such_ad", "failed-present no_such_ad"}));
    EXPECT_FALSE(ads().isAvailable("no_such_ad"));
    auto units = TestAds::parseUnits(R"({"a": {"unit": "u", "format": "banner"}, "b": {"unit": "u"}, "c": 3,
                                        "d": {"unit": "v", "format": "rewarded"}})");
    // Units a and d are kept. Unit b has no format and c is not an object, so both are left out
    // without spoiling the others.
    EXPECT_EQ(units.size(), 2u);
    EXPECT_TRUE(TestAds::parseUnits("not json").empty());
    // Wrong types give a warning and the member's default, never an abort.
    auto typed =
        TestAds::parseUnits(R"({"x": {"format": 5, "unit": "u"}, "y": {"format": "banner", "unit": "u",
                                        "position": 3}, "z": {"format": "banner", "unit": ["u"]}})");
    // A wrongly typed format or unit drops x and z. The wrongly typed position of y just falls
    // back to its default, the top of the screen.
    ASSERT_EQ(typed.size(), 1u);
    EXPECT_FALSE(typed["y"].bottom);
    // A thousand unclosed brackets must end in an empty result like any other malformed text.
    EXPECT_TRUE(TestAds::parseUnits(std::string(1000, '[')).empty());
}

TEST_F(HostTest, RewardedVideoRewardsAtFiveSecondsAndClosesOneSecondLater) {
    install(desktop::AdsMode::Always);
    EventLog log;
    TestAds& plugin = ads();
    plugin.setListener(&log);
    plugin.cache("rewarded");
    frames(60);
    ASSERT_TRUE(plugin.isAvailable("rewarded"));
    // Removes the "received" event of the load, so the later comparisons cover the presentation
    // alone.
    log.events.clear();
    director->pause(); // the game's loop is paused during the video; the ad runs on
    plugin.show("rewarded");
    EXPECT_FALSE(plugin.isAvailable("rewarded")) << "used up";
    EXPECT_EQ(named("testFullScreenAd").size(), 1u);
    // 299 frames are just under five seconds, with nothing reported but the start. The 300th frame
    // brings the reward.
    frames(299);
    EXPECT_EQ(log.events, (std::vector<std::string>{"will-present rewarded"}));
    frame();
    EXPECT_EQ(log.events.back(), "rewarded rewarded");
    // The same pattern for closing: still up 59 frames after the reward, gone on the 60th, six
    // seconds after the start.
    frames(59);
    EXPECT_TRUE(plugin.presenting());
    frame();
    EXPECT_EQ(log.events, (std::vector<std::string>{"will-present rewarded", "rewarded rewarded",
                                                    "will-dismiss rewarded", "did-dismiss rewarded"}));
    EXPECT_FALSE(plugin.presenting());
    EXPECT_TRUE(named("testFullScreenAd").empty());

    // Closed early with its close button: no reward.
    plugin.cache("rewarded");
    frames(60);
    log.events.clear();
    plugin.show("rewarded");
    // Two seconds in, well before the reward is due at five, so the close button must end the
    // video without one.
    frames(120);
    std::vector<Node*> close = named("testAdClose");
    ASSERT_EQ(close.size(), 1u);
    tapDesign(centreOf(close[0]));
    frame();
    EXPECT_EQ(log.events, (std::vector<std::string>{"will-present rewarded", "will-dismiss rewarded",
                                                    "did-dismiss rewarded"}));
}

TEST_F(HostTest, FullScreenAdClosesAfterThreeSecondsOrOnAClickAfterOne) {
    install(desktop::AdsMode::Always);
    EventLog log;
    TestAds& plugin = ads();
    plugin.setListener(&log);
    // Loads for a full second, forgets the load event and shows the ad, so the frame counts below
    // start from the moment of showing.
    auto showReady = [&] {
        plugin.cache("next_level");
        frames(60);
        log.events.clear();
        plugin.show("next_level");
    };
    showReady();
    // 179 frames are just under three seconds; the 180th closes the ad without a tap.
    frames(179);
    EXPECT_TRUE(plugin.presenting());
    frame();
    EXPECT_FALSE(plugin.presenting());
    EXPECT_EQ(log.events, (std::vector<std::string>{"will-present next_level", "will-dismiss next_level",
                                                    "did-dismiss next_level"}));

    showReady();
    // 30 frames plus the two of the tap keep the ad at about half a second, so this tap is
    // ignored. Another 30 bring it to 62 frames, past the first second, and the same tap closes
    // it.
    frames(30);
    tapDesign({568, 320});
    EXPECT_TRUE(plugin.presenting()) << "not clickable in its first second";
    frames(30);
    tapDesign({568, 320});
    EXPECT_FALSE(plugin.presenting());
}

TEST_F(HostTest, ShowingAnAdThatIsNotReadyOrFailsToPresentResumesTheGame) {
    PausingApp app;
    install(desktop::AdsMode::Always);
    // Starts the helper's own loading, which puts the top banner up without a further call.
    AdverraAdsHelper::initializeAdverraAds();
    frames(61); // top banner and full-screen ad loaded
    EXPECT_TRUE(ads().isBannerShowing("top_banner"));
    ads().cache("rewarded");
    frames(61);
    ASSERT_TRUE(ads().isAvailable("rewarded"));

    ads().failNextPresent();
    // The request is accepted and pauses the game; the failure is not reported until the next
    // frame. A true result therefore does not mean that a video will be seen.
    EXPECT_TRUE(AdverraAdsHelper::showRewardVideoAd("reward_video"));
    EXPECT_TRUE(director->isPaused());
    frame();
    EXPECT_FALSE(director->isPaused()) << "a failed presentation must not leave the game paused";
    EXPECT_TRUE(ads().isBannerShowing("top_banner"));
    // One frame more than the second a load takes, so the video fetched after the failure is ready
    // again.
    frames(61);
    EXPECT_TRUE(ads().isAvailable("rewarded")) << "fetched again";

    // The full video through the helper: paused, rewarded, resumed, banner back.
    EXPECT_TRUE(AdverraAdsHelper::showRewardVideoAd("reward_video"));
    frame();
    EXPECT_FALSE(ads().isBannerShowing("top_banner"));
    // With the frame above this is 361 frames: the reward falls at 300 and the close at 360.
    frames(360);
    EXPECT_FALSE(director->isPaused());
    EXPECT_TRUE(isVideoWatch);
    EXPECT_TRUE(UserDefault::getInstance()->getBoolForKey("reward_video"));
    EXPECT_TRUE(ads().isBannerShowing("top_banner"));
}

// ---- share and addresses ----

TEST_F(HostTest, ShareCopiesIntoThePicturesFolderUnderADatedNameWithoutOverwriting) {
    fs::path pictures = dataDir / "MyPictures";
    fs::create_directories(pictures);
    install(desktop::AdsMode::Off, pictures.string());
    // Three bytes are enough, because the copy is checked by its size and not read as a picture.
    ASSERT_TRUE(FileUtils::getInstance()->writeWritableFile("Snapleaf.png", {1, 2, 3}));

    std::tm when{};
    // Years count from 1900 and months from 0, so tm_mon 2 is March and appears as 03 in the name.
    when.tm_year = 2024 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 5;
    when.tm_hour = 7;
    when.tm_min = 8;
    when.tm_sec = 9;
    EXPECT_EQ(desktop::sharedPictureName(when), "Papercraft-20240305-070809.png");

    // mktime reads the fields as local time, and the copied file's name repeats the same hour, so
    // names follow the local clock.
    std::time_t now = std::mktime(&when);
    desktop::ShareOutcome a = desktop::copySharePicture("Snapleaf.png", pictures.string(), now);
    // The second copy falls in the same second and would get the same name; it receives "-2"
    // instead of replacing the first.
    desktop::ShareOutcome b = desktop::copySharePicture("Snapleaf.png", pictures.string(), now);
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_EQ(fs::path(a.path).filename(), "Papercraft-20240305-070809.png");
    EXPECT_EQ(fs::path(b.path).filename(), "Papercraft-20240305-070809-2.png");
    EXPECT_EQ(fs::file_size(b.path), 3u);

    // A name with a folder part, an absolute path or characters such as ";" is refused, even where
    // the named picture itself exists.
    for (const char* bad : {"../Snapleaf.png", "sub/Snapleaf.png", "/etc/passwd", "", "Snap;rm -rf ~.png"})
        EXPECT_FALSE(desktop::copySharePicture(bad, pictures.string(), now).ok) << bad;

    // Through the host method: a toast says where the picture went.
    shareGame("Snapleaf.png");
    std::vector<std::string> toasts = desktop::desktopServices()->toasts->texts();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_NE(toasts[0].find("Picture saved to"), std::string::npos) << toasts[0];
    // The toast names the folder, so the player can tell where to look.
    EXPECT_NE(toasts[0].find(pictures.filename().string()), std::string::npos) << toasts[0];
    // One frame more than a toast's lifetime, after which the list must be empty again.
    frames(static_cast<int>(desktop::Toasts::kSeconds * 60) + 1);
    EXPECT_TRUE(desktop::desktopServices()->toasts->texts().empty());
}

TEST_F(HostTest, HeadlessRunsOnlyRecordAddressesAndRefuseOtherSchemes) {
    install(desktop::AdsMode::Off);
    // Returns true in a headless run as well: the address is accepted and recorded as a host call.
    EXPECT_TRUE(HostBridge::getInstance()->openURL("https://papercraft.example.org/privacy"));
    EXPECT_FALSE(HostBridge::getInstance()->openURL("file:///etc/passwd"));
    EXPECT_FALSE(desktop::openURLOnDesktop("javascript:alert(1)")) << "direct calls are checked too";
    const auto& records = HostBridge::getInstance()->records();
    ASSERT_FALSE(records.empty());
    // The https address is the first record, kept with the address unchanged as its one argument.
    EXPECT_EQ(records.front().call, "openURL");
    EXPECT_EQ(records.front().args, (std::vector<std::string>{"https://papercraft.example.org/privacy"}));
}

} // namespace
