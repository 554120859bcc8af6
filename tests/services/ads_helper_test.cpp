// The ads helper over a fake plug-in: banner switching, banners that load while hidden, the
// full-screen ad and the rewarded video around their presentation (banner, pause, re-fetch),
// the reward stored under the requested key, and presentations that fail.

#include "app/globals.h"
#include "tests/game_fixture.h"
#include "tests/services/fake_ads.h"

#include <functional>

namespace {

using namespace engine;
using gametest::FakeAds;
using gametest::FakeDialogs;
using gametest::GameTest;
using gametest::PausingApp;

const std::string kTop = "top_banner", kBottom = "bottom_banner", kFull = "next_level", kVideo = "rewarded";

// One scenario: which ads are ready, what happens, and the calls, visible ads and pause state it
// must leave behind.
struct AdsCase {
    const char* what;
    std::vector<std::string> ready;
    // Acts on the helper and fires plug-in events through the listener.
    std::function<void(FakeAds&, AdsListener&)> act;
    // A row lists just the calls whose order matters, so an unlisted call does not fail it. Where
    // a call must not happen, the row's check says so.
    std::vector<std::string> expectCalls; // in this order (other calls may come between)
    // Compared as a complete list in the order in which the fake's collection yields its names, so
    // an additional visible ad fails the row.
    std::vector<std::string> expectShowing;
    bool expectPaused;
    std::function<void(FakeAds&)> check; // anything else
};

void PrintTo(const AdsCase& c, std::ostream* os) {
    *os << c.what;
}

class AdsHelperCases : public GameTest, public ::testing::WithParamInterface<AdsCase> {};

TEST_P(AdsHelperCases, Behave) {
    const AdsCase& c = GetParam();
    PausingApp app;
    FakeDialogs dialogs;
    dialogs.install();
    FakeAds ads;
    ads.install();
    // Readiness is set before the action, because the helper asks for it at the moment an ad is
    // requested.
    ads.ready.insert(c.ready.begin(), c.ready.end());
    ASSERT_NE(ads.listener, nullptr);
    c.act(ads, *ads.listener);

    // Matches a subsequence: at moves on when the next expected call turns up and passes over the
    // others. Expecting "show a", "cache a" against "show a", "hide b", "cache a" ends with at ==
    // 2, the full size; a missing or misplaced call leaves it lower and names the first call not
    // found.
    size_t at = 0;
    for (const std::string& call : ads.calls)
        if (at < c.expectCalls.size() && call == c.expectCalls[at]) ++at;
    std::string got;
    for (const std::string& call : ads.calls)
        got += call + "; ";
    EXPECT_EQ(at, c.expectCalls.size())
        << c.what << ": missing \"" << (at < c.expectCalls.size() ? c.expectCalls[at] : "")
        << "\" in order; calls were " << got;
    EXPECT_EQ(std::vector<std::string>(ads.showing.begin(), ads.showing.end()), c.expectShowing) << c.what;
    EXPECT_EQ(director->isPaused(), c.expectPaused) << c.what;
    if (c.check) c.check(ads);
    // The director is shared between tests, so a row that left it paused must not pass that state
    // on to the next one.
    director->resume();
}

// Rows fire the plug-in events by hand, straight at the listener. The fake therefore never learns
// that a full-screen ad or video has closed, which is why those names stay in the expected showing
// list after a dismissal.
INSTANTIATE_TEST_SUITE_P(
    Ads, AdsHelperCases,
    ::testing::Values(
        AdsCase{"showing the top banner hides the bottom one first",
                {},
                [](FakeAds&, AdsListener&) {
                    // Showing one banner hides the other first, whether or not it was up: the
                    // first call already gives "hide top" before "show bottom".
                    AdverraAdsHelper::showBannerAd(kBottom);
                    AdverraAdsHelper::showBannerAd(kTop);
                },
                {"hide " + kTop, "show " + kBottom, "hide " + kBottom, "show " + kTop},
                {kTop},
                false,
                [](FakeAds&) { EXPECT_EQ(AdverraAdsHelper::LastBannerAd, kTop); }},
        AdsCase{"a banner that loads while banners are hidden stays hidden",
                {},
                [](FakeAds& ads, AdsListener& l) {
                    AdverraAdsHelper::hideBannerAd(kTop);
                    // Drops the hide call itself, so the final check sees nothing but what the two
                    // load events cause.
                    ads.calls.clear();
                    l.onAdReceived(kTop);
                    l.onAdReceived(kBottom);
                },
                {},
                {},
                false,
                [](FakeAds& ads) { EXPECT_TRUE(ads.calls.empty()); }},
        AdsCase{"a banner that loads while banners are up is shown",
                {},
                [](FakeAds&, AdsListener& l) { l.onAdReceived(kTop); },
                {"show " + kTop},
                {kTop},
                false,
                nullptr},
        AdsCase{
            "full-screen ad: banner hidden and game paused while it shows, then both back and a new fetch",
            {kFull},
            [](FakeAds& ads, AdsListener& l) {
                AdverraAdsHelper::showBannerAd(kTop);
                AdverraAdsHelper::showFullScreenAd();
                // The banner goes away on will-present and not on the request, so an ad that never
                // appears does not cost the banner its place.
                l.onAdWillPresent(kFull);
                EXPECT_FALSE(ads.showing.count(kTop));
                EXPECT_TRUE(Director::getInstance()->isPaused());
                EXPECT_TRUE(AdverraAdsHelper::isBannerAdHidden);
                // Between them the two dismissal events must resume the game, fetch the next ad
                // and then show the banner that was up before.
                l.onAdWillDismiss(kFull);
                l.onAdDidDismiss(kFull);
            },
            {"show " + kTop, "show " + kFull, "hide " + kTop, "cache " + kFull, "show " + kTop},
            {kFull, kTop},
            false,
            [](FakeAds&) { EXPECT_FALSE(AdverraAdsHelper::isBannerAdHidden); }},
        AdsCase{"full-screen ad not ready: nothing shown, fetched again",
                {},
                [](FakeAds&, AdsListener&) { AdverraAdsHelper::showFullScreenAd(); },
                {"cache " + kFull},
                {},
                false,
                [](FakeAds& ads) { EXPECT_FALSE(ads.called("show " + kFull)); }},
        AdsCase{"rewarded video: true, paused, the reward stored under the requested key, resumed on dismiss",
                {kVideo},
                [](FakeAds&, AdsListener& l) {
                    AdverraAdsHelper::showBannerAd(kTop);
                    EXPECT_TRUE(AdverraAdsHelper::showRewardVideoAd("reward_video"));
                    // A video pauses the game on the request itself, before the plug-in reports
                    // will-present, so each way a request can end has to resume it.
                    EXPECT_TRUE(Director::getInstance()->isPaused());
                    l.onAdWillPresent(kVideo);
                    // The reward's name and amount do not decide where it is stored; the key is
                    // the one passed to showRewardVideoAd. The isVideoWatch flag is raised as
                    // well.
                    l.onRewarded(kVideo, "coins", 1);
                    EXPECT_TRUE(UserDefault::getInstance()->getBoolForKey("reward_video"));
                    EXPECT_TRUE(isVideoWatch);
                    l.onAdWillDismiss(kVideo);
                    EXPECT_TRUE(Director::getInstance()->isPaused()) << "the video resumes on did-dismiss";
                    l.onAdDidDismiss(kVideo);
                },
                {"show " + kVideo, "hide " + kTop, "cache " + kVideo, "show " + kTop},
                {kVideo, kTop},
                false,
                nullptr},
        AdsCase{"a reward without a request is stored under the empty key",
                {},
                [](FakeAds&, AdsListener& l) { l.onRewarded(kVideo, "coins", 1); },
                {},
                {},
                false,
                [](FakeAds&) {
                    EXPECT_TRUE(UserDefault::getInstance()->getBoolForKey(""));
                    EXPECT_TRUE(isVideoWatch);
                }},
        AdsCase{
            "rewarded video not ready: the unavailable dialog, a fetch, false",
            {},
            [](FakeAds&, AdsListener&) { EXPECT_FALSE(AdverraAdsHelper::showRewardVideoAd("reward_video")); },
            {"hide " + kTop, "cache " + kVideo},
            {},
            false,
            nullptr},
        AdsCase{
            "a ready video that fails to present resumes the game, fetches again and brings the banner back",
            {kVideo},
            [](FakeAds&, AdsListener& l) {
                AdverraAdsHelper::showBannerAd(kTop);
                ASSERT_TRUE(AdverraAdsHelper::showRewardVideoAd("reward_video"));
                // No will-present or dismissal event comes before this, but the request has
                // already paused the game, so the failure event alone has to resume it, fetch
                // another video and show the banner.
                l.onAdFailedToPresent(kVideo);
            },
            {"show " + kVideo, "cache " + kVideo, "show " + kTop},
            {kVideo, kTop},
            false,
            nullptr},
        AdsCase{"a full-screen ad that fails to present after will-present resumes and fetches again",
                {kFull},
                [](FakeAds&, AdsListener& l) {
                    AdverraAdsHelper::showBannerAd(kTop);
                    AdverraAdsHelper::showFullScreenAd();
                    l.onAdWillPresent(kFull);
                    // By now will-present has hidden the banner and paused the game. No dismissal
                    // follows a failure, so this event must undo both.
                    l.onAdFailedToPresent(kFull);
                },
                {"show " + kFull, "hide " + kTop, "cache " + kFull, "show " + kTop},
                {kFull, kTop},
                false,
                nullptr}));

TEST_F(GameTest, UnavailableVideoShowsTheDialogText) {
    FakeDialogs dialogs;
    dialogs.install();
    FakeAds ads;
    ads.install();
    EXPECT_FALSE(AdverraAdsHelper::showRewardVideoAd("reward_video"));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    // The recorded list is the title, the message and the three button labels; the two labels left
    // blank show that the dialog has a single button.
    EXPECT_EQ(dialogs.shown[0],
              (std::vector<std::string>{"Video Ad Unavailable",
                                        "Please check your internet connection or try again later.", "", "",
                                        "Ok"}));
    // The requested key is remembered even though no video was shown.
    EXPECT_EQ(AdverraAdsHelper::RewardItem, "reward_video");
}

} // namespace
