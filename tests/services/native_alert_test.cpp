// The native alert's registry: keys route each answer to its own callback and tag, the host's
// button constants map to the game's, unknown keys are ignored, the top banner comes back
// after a dismissal unless banners are hidden, and an answer whose screen is gone is dropped.

#include "tests/game_fixture.h"
#include "tests/services/fake_ads.h"

#include <utility>

namespace {

using namespace engine;
using gametest::FakeAds;
using gametest::FakeDialogs;
using gametest::GameTest;

using Answers = std::vector<std::pair<int, NativeAlert::ButtonType>>;

// The tests play the host's part: they open dialogs through NativeAlert, take the key that
// FakeDialogs saw last, and feed it with a button number to hostDidDismiss. What the callbacks
// record shows the routing, and pendingCount shows which entries are still registered. The
// callback made here keeps references to both containers and the bare name pointer, so all three
// must outlive the dialog's answer.
NativeAlert::Callback recordInto(Answers& answers, const char* who, std::vector<std::string>& order) {
    return [&answers, &order, who](int tag, NativeAlert::ButtonType b) {
        answers.emplace_back(tag, b);
        order.push_back(who);
    };
}

TEST_F(GameTest, EachDialogsAnswerReachesItsOwnCallbackAndTag) {
    FakeDialogs dialogs;
    dialogs.install();
    Answers first, second;
    std::vector<std::string> order;
    NativeAlert::showWithCallback("", "Go home?", "No", "Yes", "", 100, recordInto(first, "first", order));
    // The key has to be read before the next dialog opens, since lastKey then names the newer one.
    std::string firstKey = dialogs.lastKey();
    NativeAlert::showWithCallback("Get for free", "Watch?", "No", "Yes", "", 3733,
                                  recordInto(second, "second", order));
    std::string secondKey = dialogs.lastKey();
    ASSERT_NE(firstKey, secondKey);
    ASSERT_EQ(NativeAlert::pendingCount(), 2u);
    // The host gets (title, message, other, return, cancel).
    EXPECT_EQ(dialogs.shown[1], (std::vector<std::string>{"Get for free", "Watch?", "", "Yes", "No"}));

    // Answered in reverse order of opening, so a registry that simply served the oldest or newest
    // entry to each answer would not give these tags: 3733 must get the cancel and 100 the return.
    NativeAlert::hostDidDismiss(secondKey, -2);
    NativeAlert::hostDidDismiss(firstKey, -1);
    EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(second, (Answers{{3733, NativeAlert::BUTTON_CANCEL}}));
    EXPECT_EQ(first, (Answers{{100, NativeAlert::BUTTON_RETURN}}));
    EXPECT_EQ(NativeAlert::pendingCount(), 0u);

    // A key already answered, or never handed out, is ignored.
    NativeAlert::hostDidDismiss(firstKey, -1);
    NativeAlert::hostDidDismiss("no-such-dialog", -1);
    EXPECT_EQ(first.size(), 1u);
}

TEST_F(GameTest, HostButtonsMapToPositiveNegativeOrOther) {
    // Only -1 and -2 have meanings of their own; the rest, including zero and positive numbers,
    // must end up as BUTTON_OTHER.
    const std::pair<int, NativeAlert::ButtonType> cases[] = {{-1, NativeAlert::BUTTON_RETURN},
                                                             {-2, NativeAlert::BUTTON_CANCEL},
                                                             {-3, NativeAlert::BUTTON_OTHER},
                                                             {0, NativeAlert::BUTTON_OTHER},
                                                             {7, NativeAlert::BUTTON_OTHER}};
    FakeDialogs dialogs;
    dialogs.install();
    for (auto [host, expected] : cases) {
        // Fresh for each case, so the size of 1 below proves that this host value gave exactly one
        // answer.
        Answers answers;
        std::vector<std::string> order;
        NativeAlert::showWithCallback("", "m", "No", "Yes", "Later", 5, recordInto(answers, "d", order));
        NativeAlert::hostDidDismiss(dialogs.lastKey(), host);
        // Stops the test when no answer came, because answers[0] would then be out of range.
        ASSERT_EQ(answers.size(), 1u) << "host button " << host;
        EXPECT_EQ(answers[0].second, expected) << "host button " << host;
    }
}

TEST_F(GameTest, DialogHidesTheTopBannerAndItComesBackUnlessBannersAreHidden) {
    FakeAds ads;
    ads.install();
    FakeDialogs dialogs;
    dialogs.install();
    // Goes through the plug-in's show, which puts the name into ads.showing; the dialogs below are
    // judged by that set.
    AdverraAdsHelper::showBannerAd(AdverraAdsHelper::TopBannerAd);
    ASSERT_TRUE(ads.showing.count("top_banner"));

    NativeAlert::show("Video Ad Unavailable", "Please try again later.", "Ok");
    EXPECT_FALSE(ads.showing.count("top_banner")) << "the banner would cover the dialog";
    EXPECT_EQ(NativeAlert::pendingCount(), 0u) << "a dialog without callback leaves no entry";
    // This dialog has no registry entry, yet its dismissal must still bring the banner back, so
    // the restoring cannot depend on finding a callback.
    NativeAlert::hostDidDismiss(dialogs.lastKey(), -2);
    EXPECT_TRUE(ads.showing.count("top_banner"));

    NativeAlert::showWithCallback("", "m", "No", "Yes", "", 1, [](int, NativeAlert::ButtonType) {});
    // The open dialog has already taken the banner down, so this call matters for what follows:
    // the dismissal must respect it and not show the banner again.
    AdverraAdsHelper::hideBannerAd(AdverraAdsHelper::TopBannerAd); // e.g. a full-screen ad began
    NativeAlert::hostDidDismiss(dialogs.lastKey(), -1);
    EXPECT_FALSE(ads.showing.count("top_banner"));
}

// No FakeDialogs is installed here, so nobody could ever answer. An entry kept in that state would
// stay pending for good.
TEST_F(GameTest, WithoutAHostMethodNothingIsShownOrRegistered) {
    bool called = false;
    NativeAlert::showWithCallback("", "m", "No", "Yes", "", 1,
                                  [&](int, NativeAlert::ButtonType) { called = true; });
    EXPECT_EQ(NativeAlert::pendingCount(), 0u);
    NativeAlert::hostDidDismiss("dialog-1", -1);
    EXPECT_FALSE(called);
}

TEST_F(GameTest, AnswerForAReplacedScreenIsDropped) {
    FakeDialogs dialogs;
    dialogs.install();
    director->runWithScene(Scene::create());
    // Lets the scene start running before the dialog opens, so the dialog belongs to this scene.
    frame();
    bool called = false;
    NativeAlert::showWithCallback("", "Go home?", "No", "Yes", "", 100,
                                  [&](int, NativeAlert::ButtonType) { called = true; });
    director->replaceScene(Scene::create());
    // The director swaps scenes during a frame; without this one the old scene would still be
    // running when the answer arrives.
    frame();
    NativeAlert::hostDidDismiss(dialogs.lastKey(), -1);
    EXPECT_FALSE(called) << "the callback would run on a screen that has been freed";
    // The dropped answer still uses up its entry, so dialogs left behind by old screens do not
    // pile up.
    EXPECT_EQ(NativeAlert::pendingCount(), 0u);

    // The same scene still running: the answer arrives.
    NativeAlert::showWithCallback("", "Go home?", "No", "Yes", "", 100,
                                  [&](int, NativeAlert::ButtonType) { called = true; });
    // A frame passes here as well, which shows that the change of scene, not the delay, made the
    // earlier answer disappear.
    frame();
    NativeAlert::hostDidDismiss(dialogs.lastKey(), -1);
    EXPECT_TRUE(called);
}

// The first callback registers a new entry while hostDidDismiss is still handling the old one, so
// the registry changes under the running call.
TEST_F(GameTest, CallbackMayOpenTheNextDialog) {
    FakeDialogs dialogs;
    dialogs.install();
    int answered = 0;
    NativeAlert::showWithCallback("", "first", "No", "Yes", "", 1, [&](int, NativeAlert::ButtonType) {
        ++answered;
        NativeAlert::showWithCallback("", "second", "No", "Yes", "", 2,
                                      [&](int tag, NativeAlert::ButtonType) { answered += tag; });
    });
    NativeAlert::hostDidDismiss(dialogs.lastKey(), -1);
    ASSERT_EQ(NativeAlert::pendingCount(), 1u) << "the new dialog's entry must survive its parent's removal";
    // lastKey now names the dialog opened from inside the callback.
    NativeAlert::hostDidDismiss(dialogs.lastKey(), -1);
    // 1 from the first callback plus the second dialog's tag of 2; a callback that was lost or ran
    // twice would give another sum.
    EXPECT_EQ(answered, 3);
}

} // namespace
