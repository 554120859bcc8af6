/*
 * Checks the bridge between game and host: calling host methods registered by name, opening web
 * addresses through the "openURL" method, and swapping ads plug-ins. Method calls, URL attempts
 * and ads traffic all land in one record list on the HostBridge singleton, which the tests read
 * back to see what passed and in what order. That singleton outlives each test, so the fixture
 * clears its records and removes the handlers between tests. The ads test joins a fake plug-in to
 * a game listener, sending calls one way and events the other.
 */
#include "engine/ads.h"
#include "engine/director.h"
#include "engine/host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::HostBridge;

class HostTest : public ::testing::Test {
  protected:
    void SetUp() override { host->clearRecords(); }
    // The handlers capture locals of a test body by reference, so they must be gone before another
    // test can call them. A test that registers a new method name has to add it here too.
    void TearDown() override {
        host->unregisterMethod("shareGame");
        host->unregisterMethod("openURL");
        host->clearRecords();
        engine::setAdsPlugin(nullptr);
    }
    // Keeps only the names, in the order recorded, so a whole sequence can be compared at once.
    std::vector<std::string> calls() const {
        std::vector<std::string> names;
        for (const auto& r : host->records())
            names.push_back(r.call);
        return names;
    }
    HostBridge* host = HostBridge::getInstance();
};

TEST_F(HostTest, MissingMethodGivesNothingAndIsRecorded) {
    EXPECT_FALSE(host->hasMethod("showNativeAlert"));
    EXPECT_EQ(host->call("showNativeAlert", {"title", "message"}), std::nullopt);
    ASSERT_EQ(host->records().size(), 1u);
    EXPECT_EQ(host->records()[0].call, "showNativeAlert");
    EXPECT_EQ(host->records()[0].args, (std::vector<std::string>{"title", "message"}));
    // The exact comparison relies on the director's total time not moving between the call and
    // this line.
    EXPECT_EQ(host->records()[0].time, engine::Director::getInstance()->getTotalTime());
}

TEST_F(HostTest, RegisteredMethodGetsArgsAndReturnsItsString) {
    std::vector<std::string> seen;
    host->registerMethod("shareGame",
                         [&](const std::vector<std::string>& args) -> std::optional<std::string> {
                             seen = args;
                             return "key-1";
                         });
    EXPECT_TRUE(host->hasMethod("shareGame"));
    EXPECT_EQ(host->call("shareGame", {"Snapleaf.png"}), "key-1");
    EXPECT_EQ(seen, std::vector<std::string>{"Snapleaf.png"});

    // A handler may unregister itself while it runs.
    host->registerMethod("shareGame", [&](const std::vector<std::string>&) -> std::optional<std::string> {
        // This removes the entry the bridge is in the middle of running, so the bridge must not
        // need that entry once the handler has started.
        host->unregisterMethod("shareGame");
        return "last";
    });
    EXPECT_EQ(host->call("shareGame", {}), "last");
    EXPECT_EQ(host->call("shareGame", {}), std::nullopt);
    // The third call found no handler but is recorded like the others.
    EXPECT_EQ(calls(), (std::vector<std::string>{"shareGame", "shareGame", "shareGame"}));
    host->clearRecords();
    EXPECT_TRUE(host->records().empty());
}

TEST_F(HostTest, OpenUrlPassesOnlyWebAddresses) {
    std::vector<std::string> opened;
    // Captured by reference, so changing it later changes what the registered handler reports.
    std::string answer = "true";
    host->registerMethod("openURL", [&](const std::vector<std::string>& args) -> std::optional<std::string> {
        opened.push_back(args.at(0));
        return answer;
    });
    // Covers other schemes, an empty string, a scheme with no host, a space in the host, a
    // trailing newline and a missing scheme.
    const std::string refused[] = {
        "file:///etc/passwd", "javascript:alert(1)", "",        "https://",   "ftp://x.org/", "intent://x",
        "http://a b.org",     "https://x.org/\n",    "//x.org", "about:blank"};
    for (const std::string& url : refused)
        EXPECT_FALSE(host->openURL(url)) << url;
    EXPECT_TRUE(opened.empty());

    EXPECT_TRUE(host->openURL("https://papercraft.example.org/privacy"));
    // The scheme is matched without regard to case.
    EXPECT_TRUE(host->openURL("HTTP://example.org"));
    answer = "false";
    EXPECT_FALSE(host->openURL("https://example.org/")); // the host could not open it
    EXPECT_EQ(opened.size(), 3u);
    host->unregisterMethod("openURL");
    EXPECT_FALSE(host->openURL("https://example.org/"));
    // Refused attempts are part of what the game did, so they are recorded too.
    EXPECT_EQ(host->records().size(), std::size(refused) + 4);
}

// Notes the calls it gets, except isAvailable and setListener, which leave nothing in calls.
struct FakeAds : engine::AdsPlugin {
    std::vector<std::string> calls;
    engine::AdsListener* listener = nullptr;
    void initialize() override { calls.push_back("initialize"); }
    void cache(const std::string& name) override { calls.push_back("cache " + name); }
    void show(const std::string& name) override { calls.push_back("show " + name); }
    void hide(const std::string& name) override { calls.push_back("hide " + name); }
    bool isAvailable(const std::string& name) override { return name == "next_level"; }
    void setListener(engine::AdsListener* l) override { listener = l; }
};

struct GameListener : engine::AdsListener {
    std::vector<std::string> events;
    void onAdReceived(const std::string& name) override { events.push_back("received " + name); }
    void onRewarded(const std::string& name, const std::string& currency, int amount) override {
        events.push_back("rewarded " + name + " " + currency + " " + std::to_string(amount));
    }
};

TEST_F(HostTest, AdsCallsAndEventsGoThroughAndAreRecorded) {
    EXPECT_EQ(engine::getAdsPlugin(), nullptr);
    FakeAds fake;
    GameListener game;
    engine::setAdsPlugin(&fake);
    // Calls made through this pointer also reach the bridge's records, which FakeAds does not
    // write itself, so it must lead to a recording layer in front of the fake.
    engine::AdsPlugin* ads = engine::getAdsPlugin();
    ASSERT_NE(ads, nullptr);
    ads->initialize();
    ads->setListener(&game);
    ads->cache("top_banner");
    ads->show("top_banner");
    ads->hide("top_banner");
    EXPECT_TRUE(ads->isAvailable("next_level"));
    EXPECT_FALSE(ads->isAvailable("rewarded"));
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"initialize", "cache top_banner", "show top_banner",
                                                    "hide top_banner"}));

    ASSERT_NE(fake.listener, nullptr);
    // Events are sent from the plug-in's side, through whatever listener it was handed, so that
    // they are recorded on their way to the game.
    fake.listener->onAdReceived("top_banner");
    fake.listener->onRewarded("rewarded", "coins", 1);
    fake.listener->onAdDidDismiss("rewarded"); // the game does not override it
    EXPECT_EQ(game.events, (std::vector<std::string>{"received top_banner", "rewarded rewarded coins 1"}));

    EXPECT_EQ(calls(),
              (std::vector<std::string>{"ads.initialize", "ads.setListener", "ads.cache", "ads.show",
                                        "ads.hide", "ads.isAvailable", "ads.isAvailable", "ads.onAdReceived",
                                        "ads.onRewarded", "ads.onAdDidDismiss"}));
    // Record 5 is the first isAvailable call; its answer is stored after its argument.
    EXPECT_EQ(host->records()[5].args, (std::vector<std::string>{"next_level", "true"}));
    EXPECT_EQ(host->records()[8].args, (std::vector<std::string>{"rewarded", "coins", "1"}));

    // A plug-in installed later still reaches the game's listener.
    FakeAds replacement;
    // The game does not call setListener again: installing a plug-in hands the listener over and
    // detaches the old plug-in.
    engine::setAdsPlugin(&replacement);
    EXPECT_EQ(fake.listener, nullptr);
    ASSERT_NE(replacement.listener, nullptr);
    replacement.listener->onAdReceived("next_level");
    EXPECT_EQ(game.events.back(), "received next_level");

    // Both fakes are locals, so the plug-in is cleared before they go out of scope.
    engine::setAdsPlugin(nullptr);
    EXPECT_EQ(engine::getAdsPlugin(), nullptr);
}

} // namespace
