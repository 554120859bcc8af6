/*
 * Connects the game's screens to the ads plug-in and turns the plug-in's events back into game
 * state. Calls on the facade pass to the backend, which asks for the plug-in afresh each time and
 * skips it when there is none. Initialization registers one listener, whose handlers pause and
 * resume the game, fetch a used ad again and bring the banner back. Both directions share static
 * members: the last banner's name, the hidden flag and the settings key that a reward sets.
 */
#include "services/ads_helper.h"

#include "app/app_delegate.h"
#include "app/globals.h"
#include "engine/engine.h"
#include "services/native_alert.h"

using namespace engine;

std::string AdverraAdsHelper::TopBannerAd = "top_banner";
std::string AdverraAdsHelper::BottomBannerAd = "bottom_banner";
std::string AdverraAdsHelper::FullScreenAd = "next_level";
std::string AdverraAdsHelper::RewardVideoAd = "rewarded";
std::string AdverraAdsHelper::RewardItem = "";
std::string AdverraAdsHelper::LastBannerAd = "";
bool AdverraAdsHelper::isBannerAdHidden = false;

namespace {

void enterBackground() {
    if (auto* app = engine::Application::getInstance()) app->applicationDidEnterBackground();
}

void enterForeground() {
    if (auto* app = engine::Application::getInstance()) app->applicationWillEnterForeground();
}

// Reacts to the plug-in's events on the main thread.
class AdsListener final : public engine::AdsListener {
  public:
    void onAdReceived(const std::string& name) override {
        // The hidden flag wins over a late fetch: a banner that arrives while banners are hidden,
        // for instance behind a full-screen ad, must not appear.
        if (AdverraAdsHelper::isBannerAdHidden) return;
        if (name == AdverraAdsHelper::TopBannerAd || name == AdverraAdsHelper::BottomBannerAd)
            AdverraAdsHelper::showBannerAd(name);
    }
    void onAdWillPresent(const std::string& name) override {
        // Hiding leaves LastBannerAd as it is, so the dismiss and failure handlers can show the
        // same banner again.
        AdverraAdsHelper::hideBannerAd(AdverraAdsHelper::LastBannerAd);
        // Only the full-screen ad pauses the game here; showRewardVideoAd has already paused it
        // before asking for the video, and a second pause would repeat the background handling.
        if (name == AdverraAdsHelper::FullScreenAd) enterBackground();
    }
    void onAdDidDismiss(const std::string& name) override {
        // The rewarded video resumes the game at did-dismiss and the full-screen ad at
        // will-dismiss. Each handler ignores the other ad's name, so one pause is matched by one
        // resume.
        if (name != AdverraAdsHelper::RewardVideoAd) return;
        enterForeground();
        AdverraAdsHelper::loadRewardVideoAd();
        AdverraAdsHelper::showBannerAd(AdverraAdsHelper::LastBannerAd);
    }
    void onAdWillDismiss(const std::string& name) override {
        if (name != AdverraAdsHelper::FullScreenAd) return;
        enterForeground();
        AdverraAdsHelper::loadFullScreenAd();
        AdverraAdsHelper::showBannerAd(AdverraAdsHelper::LastBannerAd);
    }
    void onRewarded(const std::string&, const std::string&, int) override {
        isVideoWatch = true;
        // The key is the item that showRewardVideoAd stored before the video began. The flush
        // writes the reward out at once rather than leaving it to a later save.
        UserDefault::getInstance()->setBoolForKey(AdverraAdsHelper::RewardItem, true);
        UserDefault::getInstance()->flush();
    }
    // A full-screen ad or video that was ready but could not be shown would otherwise leave
    // the game paused for good: resume it, fetch again and bring the banner back.
    void onAdFailedToPresent(const std::string& name) override {
        if (name != AdverraAdsHelper::FullScreenAd && name != AdverraAdsHelper::RewardVideoAd) return;
        // A full-screen ad pauses the game only at will-present, so its failure may find the game
        // still running; the foreground handling is then skipped.
        if (Director::getInstance()->isPaused()) enterForeground();
        if (name == AdverraAdsHelper::FullScreenAd)
            AdverraAdsHelper::loadFullScreenAd();
        else
            AdverraAdsHelper::loadRewardVideoAd();
        AdverraAdsHelper::showBannerAd(AdverraAdsHelper::LastBannerAd);
    }
};

// Inside this unnamed namespace the plain name AdsListener means the class above, which hides the
// engine's class of the same name.
AdsListener* listener() {
    static AdsListener* instance = new AdsListener(); // lives for the process
    return instance;
}

} // namespace

void AdverraAdsHelper::initializeAdverraAds() {
    if (AdsPlugin* ads = getAdsPlugin()) ads->initialize();
    AdverraAdMobHelper::initializeAdMob();
}
void AdverraAdsHelper::loadBannerAd(const std::string& name) {
    AdverraAdMobHelper::loadBannerAd(name);
}
void AdverraAdsHelper::showBannerAd(const std::string& name) {
    AdverraAdMobHelper::showBannerAd(name);
}
void AdverraAdsHelper::hideBannerAd(const std::string& name) {
    AdverraAdMobHelper::hideBannerAd(name);
}
void AdverraAdsHelper::loadFullScreenAd() {
    AdverraAdMobHelper::loadFullScreenAd();
}
void AdverraAdsHelper::showFullScreenAd() {
    AdverraAdMobHelper::showFullScreenAd();
}
void AdverraAdsHelper::loadRewardVideoAd() {
    AdverraAdMobHelper::loadRewardVideoAd();
}
bool AdverraAdsHelper::showRewardVideoAd(const std::string& item) {
    return AdverraAdMobHelper::showRewardVideoAd(item);
}
bool AdverraAdsHelper::isAdAvailable(const std::string& name) {
    return AdverraAdMobHelper::isAdAvailable(name);
}

void AdverraAdsHelper::resetForTests() {
    TopBannerAd = "top_banner";
    BottomBannerAd = "bottom_banner";
    FullScreenAd = "next_level";
    RewardVideoAd = "rewarded";
    RewardItem = "";
    LastBannerAd = "";
    isBannerAdHidden = false;
}

void AdverraAdMobHelper::initializeAdMob() {
    AdsPlugin* ads = getAdsPlugin();
    if (!ads) return;
    // The listener goes in before the first fetch, so the event of an ad that arrives at once
    // still has a receiver.
    ads->setListener(listener());
    ads->cache(AdverraAdsHelper::TopBannerAd);
    loadFullScreenAd();
}

void AdverraAdMobHelper::loadBannerAd(const std::string& name) {
    if (AdsPlugin* ads = getAdsPlugin()) ads->cache(name);
}

void AdverraAdMobHelper::showBannerAd(const std::string& name) {
    // The flag and LastBannerAd are updated even without a plug-in: they record what the game
    // asked for, not what is on the screen.
    AdverraAdsHelper::isBannerAdHidden = false;
    AdsPlugin* ads = getAdsPlugin();
    if (ads) {
        // Keeps one banner up at a time: showing "top_banner" hides "bottom_banner", and any other
        // name hides "top_banner".
        ads->hide(name == AdverraAdsHelper::TopBannerAd ? AdverraAdsHelper::BottomBannerAd
                                                        : AdverraAdsHelper::TopBannerAd);
        ads->show(name);
    }
    AdverraAdsHelper::LastBannerAd = name;
}

void AdverraAdMobHelper::hideBannerAd(const std::string& name) {
    AdverraAdsHelper::isBannerAdHidden = true;
    if (AdsPlugin* ads = getAdsPlugin()) ads->hide(name);
}

void AdverraAdMobHelper::loadFullScreenAd() {
    if (AdsPlugin* ads = getAdsPlugin()) ads->cache(AdverraAdsHelper::FullScreenAd);
}

void AdverraAdMobHelper::showFullScreenAd() {
    AdsPlugin* ads = getAdsPlugin();
    if (!ads) return;
    // An ad that is not ready is fetched for a later call. Its arrival does not show it, because
    // onAdReceived shows banners only.
    if (ads->isAvailable(AdverraAdsHelper::FullScreenAd))
        ads->show(AdverraAdsHelper::FullScreenAd);
    else
        loadFullScreenAd();
}

void AdverraAdMobHelper::loadRewardVideoAd() {
    if (AdsPlugin* ads = getAdsPlugin()) ads->cache(AdverraAdsHelper::RewardVideoAd);
}

bool AdverraAdMobHelper::showRewardVideoAd(const std::string& item) {
    // Stored before the video starts, because onRewarded ignores the event's own arguments and
    // takes the settings key from here.
    AdverraAdsHelper::RewardItem = item;
    AdsPlugin* ads = getAdsPlugin();
    if (ads && ads->isAvailable(AdverraAdsHelper::RewardVideoAd)) {
        enterBackground();
        ads->show(AdverraAdsHelper::RewardVideoAd);
        return true;
    }
    NativeAlert::show("Video Ad Unavailable", "Please check your internet connection or try again later.",
                      "Ok");
    loadRewardVideoAd();
    return false;
}

bool AdverraAdMobHelper::isAdAvailable(const std::string& name) {
    AdsPlugin* ads = getAdsPlugin();
    return ads && ads->isAvailable(name);
}
