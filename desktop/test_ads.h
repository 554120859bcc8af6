#pragma once
// The desktop's test-ads service: an ads plug-in that simulates fetching and showing ads so
// the game's ad paths run without a network. Ad names map to test units through the asset
// "config/ads.json". A fetch takes kLoadSeconds and then succeeds (mode always), fails (never)
// or does either at random from the engine's seeded generator (flaky).
//
// Banners are strips along the top (top banner) or the bottom (bottom banner); the full-screen
// ad and the rewarded video cover the game. Every timer runs on the director's frame hook, so
// the service works while the game's loop is paused and scripted runs are exact. Events reach
// the listener from update(), on the main thread, in the plug-in's order: will present, will
// dismiss, did dismiss (a granted reward before the will-dismiss of its video).

#include "engine/engine.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

enum class TestAdsMode { Always, Never, Flaky };

enum class TestAdFormat { Banner, Interstitial, Rewarded };

struct TestAdUnit {
    std::string unit; // the test unit's id, shown on the ad
    TestAdFormat format = TestAdFormat::Banner;
    bool bottom = false; // banners: along the bottom edge instead of the top
};

class TestAds : public engine::AdsPlugin {
  public:
    static constexpr float kLoadSeconds = 1.0f;
    static constexpr float kFlakyChance = 0.5f;           // of a fetch succeeding
    static constexpr float kInterstitialSeconds = 3.0f;   // closes itself after this
    static constexpr float kInterstitialClickable = 1.0f; // a click closes it after this
    static constexpr float kVideoSeconds = 5.0f;          // until the reward
    static constexpr float kVideoLinger = 1.0f;           // from the reward to closing
    static constexpr int kListenerPriority = -1100;       // ahead of dialogs and the game
    static constexpr const char* kConfigAsset = "config/ads.json";

    // Draws under overlay (not owned) and listens on the director's dispatcher.
    TestAds(engine::Node* overlay, TestAdsMode mode, std::map<std::string, TestAdUnit> units);
    ~TestAds() override;
    TestAds(const TestAds&) = delete;
    TestAds& operator=(const TestAds&) = delete;

    // The ad units of a config document; names with a malformed entry are left out (logged).
    static std::map<std::string, TestAdUnit> parseUnits(const std::string& json);
    // The units of kConfigAsset; empty (logged) when it is missing or unreadable.
    static std::map<std::string, TestAdUnit> loadUnits();

    void initialize() override;
    void cache(const std::string& name) override;
    void show(const std::string& name) override;
    void hide(const std::string& name) override;
    bool isAvailable(const std::string& name) override;
    void setListener(engine::AdsListener* listener) override { listener_ = listener; }

    // Advances fetches and the ad on screen by dt and delivers the events due (the frame hook).
    void update(float dt);

    // Test hook: the next show of a ready full-screen ad or video fails to present (the ad
    // is used up, as a real failed presentation would).
    void failNextPresent() { failNextPresent_ = true; }
    // Whether a banner strip is on screen, and the name of the full-screen ad showing.
    bool isBannerShowing(const std::string& name) const;
    std::optional<std::string> presenting() const;
    // Closes the full-screen ad or video as a click on its close button would.
    void clickClose();
    // A click anywhere on the full-screen ad (not its close button).
    void clickAd();

  private:
    enum class LoadState { Idle, Loading, Ready };
    struct Ad {
        TestAdUnit unit;
        LoadState state = LoadState::Idle;
        float loadElapsed = 0;
        engine::Node* banner = nullptr; // the strip, while a banner shows
    };
    struct Presentation {
        std::string name;
        TestAdFormat format;
        float elapsed = 0;
        bool rewarded = false;
        engine::Node* root = nullptr;
        engine::Node* closeButton = nullptr;
        engine::Label* status = nullptr;
        engine::Node* progressFill = nullptr;
    };
    using AdEvent = std::function<void(engine::AdsListener&)>;

    void post(AdEvent event) { events_.push_back(std::move(event)); }
    void deliver();
    void finishLoad(const std::string& name, Ad& ad);
    void present(const std::string& name, Ad& ad);
    void closePresentation();
    void updatePresentation(float dt);
    engine::Node* makeBanner(const std::string& name, const Ad& ad);

    engine::Node* overlay_;
    TestAdsMode mode_;
    std::map<std::string, Ad> ads_;
    std::optional<Presentation> presenting_;
    std::vector<AdEvent> events_;
    engine::AdsListener* listener_ = nullptr;
    bool failNextPresent_ = false;
    engine::Ref<engine::EventListenerTouchOneByOne> touchListener_;
};

} // namespace desktop
