/*
 * Plays the part of an ad network on the desktop, drawing labelled test ads on the overlay and
 * reporting to an AdsListener. Each configured name has a load state: cache moves Idle to Loading,
 * update moves Loading to Ready or back to Idle, and show uses up a full-screen ad's Ready but
 * keeps a banner's. At most one full-screen ad is up at a time, held in presenting_. Calls and
 * timers only queue their events, and update delivers them at its end, so nothing loads, closes or
 * is reported without a call per frame.
 */
#include "desktop/test_ads.h"

#include "engine/json_limits.h"

#include "desktop/overlay_nodes.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

using namespace engine;

namespace desktop {

namespace {
constexpr float kBannerHeight = 60;
constexpr float kBannerTextSize = 24;
constexpr int kBannerZ = 100;
constexpr int kFullScreenZ = 300; // over the banners and the dialogs
constexpr float kBadgeTextSize = 96;
constexpr float kCaptionSize = 30;
constexpr float kStatusSize = 30;
constexpr float kCloseSize = 72;
constexpr float kCloseMargin = 24;
constexpr Size kVideoFrame{600, 300};
constexpr float kProgressHeight = 22;
constexpr const char* kRewardCurrency = "reward";
constexpr int kRewardAmount = 1;

constexpr Color4B kBannerColour{255, 213, 79, 255};
constexpr Color4B kBannerText{60, 45, 0, 255};
constexpr Color4B kInterstitialColour{38, 50, 72, 255};
constexpr Color4B kVideoColour{24, 28, 44, 255};
constexpr Color4B kVideoFrameColour{55, 71, 109, 255};
constexpr Color4B kProgressTrack{255, 255, 255, 60};
constexpr Color4B kProgressFill{255, 213, 79, 255};
constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kSoftWhite{210, 220, 235, 255};
constexpr Color4B kCloseColour{255, 255, 255, 50};

const char* formatName(TestAdFormat f) {
    switch (f) {
    case TestAdFormat::Banner:
        return "banner";
    case TestAdFormat::Interstitial:
        return "full-screen ad";
    case TestAdFormat::Rewarded:
        return "rewarded video";
    }
    return "";
}
} // namespace

TestAds::TestAds(Node* overlay, TestAdsMode mode, std::map<std::string, TestAdUnit> units)
    : overlay_(overlay), mode_(mode) {
    for (auto& [name, unit] : units)
        ads_[name].unit = unit;

    touchListener_ = EventListenerTouchOneByOne::create();
    touchListener_->setSwallowTouches(true);
    // While a full-screen ad is up this claims each touch, and swallowing keeps it from the
    // listeners that come later; otherwise it claims none.
    touchListener_->onTouchBegan = [this](Touch*, Event*) { return presenting_.has_value(); };
    touchListener_->onTouchEnded = [this](Touch* touch, Event*) {
        // The ad may have closed by itself between touch down and touch up.
        if (!presenting_) return;
        if (containsPoint(presenting_->closeButton, touch->getLocation()))
            clickClose();
        else
            clickAd();
    };
    Director::getInstance()->getEventDispatcher().addEventListenerWithFixedPriority(touchListener_.get(),
                                                                                    kListenerPriority);
}

TestAds::~TestAds() {
    // The listener's callbacks hold this, so it must leave the dispatcher before the object dies.
    // If the director is gone there is no dispatcher to leave.
    if (Director* director = Director::peekInstance())
        director->getEventDispatcher().removeEventListener(touchListener_.get());
    // Banners and the full-screen root hang on the overlay, which outlives this object, so they
    // have to be detached by hand.
    for (auto& [name, ad] : ads_)
        if (ad.banner) ad.banner->removeFromParent();
    if (presenting_ && presenting_->root) presenting_->root->removeFromParent();
}

namespace {
// A string member of an entry, or `fallback` (with a warning) when it is missing or not a string.
std::string stringMember(const nlohmann::json& entry, const char* name, const char* key,
                         const char* fallback) {
    // A missing key gives the fallback silently; only a value of the wrong type is logged.
    if (!entry.is_object() || !entry.contains(key)) return fallback;
    const nlohmann::json& value = entry[key];
    if (value.is_string()) return value.get<std::string>();
    logWarning("test ads: \"%s\" of the entry \"%s\" must be a string; using \"%s\"", key, name, fallback);
    return fallback;
}
} // namespace

std::map<std::string, TestAdUnit> TestAds::parseUnits(const std::string& text) {
    std::map<std::string, TestAdUnit> units;
    std::optional<nlohmann::json> parsed = parseJsonBounded(text);
    // Bad text yields an empty map, which leaves each name unknown to cache and show.
    if (!parsed || !parsed->is_object()) {
        logWarning("test ads: %s is not a JSON object; no ad units", kConfigAsset);
        return units;
    }
    const nlohmann::json& doc = *parsed;
    // A bad entry is logged and skipped, and the rest still load.
    for (const auto& [name, entry] : doc.items()) {
        const std::string format = stringMember(entry, name.c_str(), "format", "");
        std::string unit = stringMember(entry, name.c_str(), "unit", "");
        TestAdUnit u;
        u.unit = unit;
        if (format == "banner")
            u.format = TestAdFormat::Banner;
        else if (format == "interstitial")
            u.format = TestAdFormat::Interstitial;
        else if (format == "rewarded")
            u.format = TestAdFormat::Rewarded;
        else
            unit.clear();
        if (unit.empty() || (format != "banner" && format != "interstitial" && format != "rewarded")) {
            logWarning(
                "test ads: the entry \"%s\" needs a \"unit\" and a \"format\" (banner, interstitial or "
                "rewarded); left out",
                name.c_str());
            continue;
        }
        u.bottom = stringMember(entry, name.c_str(), "position", "top") == "bottom";
        units[name] = u;
    }
    return units;
}

std::map<std::string, TestAdUnit> TestAds::loadUnits() {
    std::optional<std::vector<uint8_t>> bytes = FileUtils::getInstance()->readFile(kConfigAsset);
    if (!bytes) {
        logWarning("test ads: %s missing; every ad fails to load", kConfigAsset);
        return {};
    }
    return parseUnits(std::string(bytes->begin(), bytes->end()));
}

void TestAds::initialize() {}

void TestAds::cache(const std::string& name) {
    auto it = ads_.find(name);
    if (it == ads_.end()) {
        post([name](AdsListener& l) {
            l.onAdFailedToReceive(name, "failed to receive: no test ad unit for this name");
        });
        return;
    }
    Ad& ad = it->second;
    // The repeated call posts no event of its own; the listener hears only of the load under way.
    if (ad.state != LoadState::Idle) return; // loading already, or ready
    ad.state = LoadState::Loading;
    ad.loadElapsed = 0;
}

void TestAds::show(const std::string& name) {
    auto it = ads_.find(name);
    if (it == ads_.end() || it->second.state != LoadState::Ready) {
        post([name](AdsListener& l) { l.onAdFailedToPresent(name); });
        return;
    }
    Ad& ad = it->second;
    // A banner stays Ready, so it can be hidden and shown again without a new load. Showing one
    // that is already up changes nothing.
    if (ad.unit.format == TestAdFormat::Banner) {
        if (!ad.banner) {
            ad.banner = makeBanner(name, ad);
            overlay_->addChild(ad.banner, kBannerZ);
        }
        return;
    }
    // A full-screen ad is used up by showing it, whether or not it appears.
    ad.state = LoadState::Idle;
    if (presenting_ || failNextPresent_) {
        failNextPresent_ = false;
        post([name](AdsListener& l) { l.onAdFailedToPresent(name); });
        return;
    }
    present(name, ad);
}

void TestAds::hide(const std::string& name) {
    auto it = ads_.find(name);
    if (it == ads_.end() || !it->second.banner) return;
    it->second.banner->removeFromParent();
    // show and isBannerShowing both read this pointer, so it must be cleared together with the
    // node.
    it->second.banner = nullptr;
}

bool TestAds::isAvailable(const std::string& name) {
    auto it = ads_.find(name);
    return it != ads_.end() && it->second.state == LoadState::Ready;
}

bool TestAds::isBannerShowing(const std::string& name) const {
    auto it = ads_.find(name);
    return it != ads_.end() && it->second.banner;
}

std::optional<std::string> TestAds::presenting() const {
    if (!presenting_) return std::nullopt;
    return presenting_->name;
}

void TestAds::update(float dt) {
    // Loads and the presentation advance before the queue is delivered, so what they post reaches
    // the listener in the same frame.
    for (auto& [name, ad] : ads_) {
        if (ad.state != LoadState::Loading) continue;
        ad.loadElapsed += dt;
        // A small tolerance so that sixty steps of 1/60 s make exactly one second.
        if (ad.loadElapsed + 1e-4f >= kLoadSeconds) finishLoad(name, ad);
    }
    if (presenting_) updatePresentation(dt);
    deliver();
}

void TestAds::deliver() {
    // Events may post more events (the listener fetches again): deliver those next frame.
    std::vector<AdEvent> due;
    due.swap(events_);
    // The queue is already emptied at this point, so events from a time without a listener are
    // dropped and not saved up for a later one.
    if (!listener_) return;
    for (AdEvent& event : due)
        event(*listener_);
}

void TestAds::finishLoad(const std::string& name, Ad& ad) {
    // The random draw happens only in Flaky mode; in Never mode both tests fail and the load
    // counts as unfilled.
    bool filled = mode_ == TestAdsMode::Always || (mode_ == TestAdsMode::Flaky && random01() < kFlakyChance);
    if (filled) {
        ad.state = LoadState::Ready;
        post([name](AdsListener& l) { l.onAdReceived(name); });
    } else {
        // Back to Idle so that the next cache call can start another load.
        ad.state = LoadState::Idle;
        post([name](AdsListener& l) { l.onAdFailedToReceive(name, "failed to receive: no test ad filled"); });
    }
}

Node* TestAds::makeBanner(const std::string& name, const Ad& ad) {
    LayerColor* strip = LayerColor::create(kBannerColour, 1136, kBannerHeight);
    strip->setName("testBanner");
    // The strip keeps the full design width and so spans the window; only its text gets the aspect
    // scale. At the top its position is 640 - 60 = 580.
    strip->setPosition(0, ad.unit.bottom ? 0 : 640 - kBannerHeight);
    const Vec2 aspect = overlayAspectScale();
    if (Label* text = makeOverlayLabel("TEST AD \u2014 banner \u00b7 " + name + " \u00b7 " + ad.unit.unit,
                                       kBannerTextSize, kBannerText)) {
        text->setPosition(568, kBannerHeight / 2);
        text->setScale(aspect.x, aspect.y);
        strip->addChild(text);
    }
    return strip;
}

// Builds the whole ad as one tree under root, so that removing root later takes everything with
// it. The plain node pointers kept in Presentation are good only while that tree stands.
void TestAds::present(const std::string& name, Ad& ad) {
    Presentation p;
    p.name = name;
    p.format = ad.unit.format;
    const bool video = p.format == TestAdFormat::Rewarded;
    const Vec2 aspect = overlayAspectScale();

    LayerColor* root = LayerColor::create(video ? kVideoColour : kInterstitialColour, 1136, 640);
    root->setName("testFullScreenAd");
    overlay_->addChild(root, kFullScreenZ);
    p.root = root;

    // The background fills the window unscaled. This inner node takes the aspect scale about the
    // screen's centre, so that text and the round button keep their shape.
    Node* content = Node::create();
    content->setContentSize({1136, 640});
    content->setAnchorPoint({0.5f, 0.5f});
    content->setPosition(568, 320);
    content->setScale(aspect.x, aspect.y);
    root->addChild(content);

    if (Label* badge = makeOverlayLabel("TEST AD", kBadgeTextSize, kProgressFill)) {
        badge->setPosition(568, video ? 540 : 420);
        content->addChild(badge);
    }
    if (Label* caption = makeOverlayLabel(std::string(formatName(p.format)) + " \u00b7 " + name + " \u00b7 " +
                                              ad.unit.unit,
                                          kCaptionSize, kSoftWhite)) {
        caption->setPosition(568, video ? 466 : 330);
        content->addChild(caption);
    }
    if (video) {
        RoundedBox* frame = RoundedBox::create(kVideoFrame, kVideoFrameColour, 24);
        frame->setPosition(568, 270);
        content->addChild(frame);
        if (Label* play = makeOverlayLabel("\u25b6", 120, kWhite)) {
            play->setPosition(kVideoFrame.width / 2, kVideoFrame.height / 2 + 10);
            frame->addChild(play);
        }
        RoundedBox* track = RoundedBox::create({kVideoFrame.width - 60, kProgressHeight}, kProgressTrack,
                                               kProgressHeight / 2);
        track->setPosition(568, 90);
        track->setName("progressTrack");
        content->addChild(track);
        RoundedBox* fill = RoundedBox::create({0, kProgressHeight}, kProgressFill, kProgressHeight / 2);
        // Anchored at its left edge, the bar grows to the right. At its first width of 0
        // RoundedBox draws nothing.
        fill->setAnchorPoint({0, 0.5f});
        fill->setPosition(0, kProgressHeight / 2);
        fill->setName("progressFill");
        track->addChild(fill);
        p.progressFill = fill;
    }
    p.status = makeOverlayLabel(" ", kStatusSize, kWhite);
    if (p.status) {
        p.status->setPosition(568, video ? 40 : 220);
        content->addChild(p.status);
    }
    RoundedBox* close = RoundedBox::create({kCloseSize, kCloseSize}, kCloseColour, kCloseSize / 2);
    close->setName("testAdClose");
    // The centre lands at (1076, 580): the margin of 24 plus half the button's 72, measured from
    // the top right corner.
    close->setPosition(1136 - kCloseMargin - kCloseSize / 2, 640 - kCloseMargin - kCloseSize / 2);
    // The button's faint opacity of 50 must not pass to its X.
    close->setCascadeOpacityEnabled(false);
    if (Label* x = makeOverlayLabel("X", 36, kWhite)) {
        x->setPosition(kCloseSize / 2, kCloseSize / 2);
        close->addChild(x);
    }
    content->addChild(close);
    p.closeButton = close;

    // Must be set first, since updatePresentation works on presenting_. The zero step then sets
    // the status text and the interstitial's button visibility before the ad is first drawn.
    presenting_ = p;
    updatePresentation(0);
    post([name](AdsListener& l) { l.onAdWillPresent(name); });
}

void TestAds::updatePresentation(float dt) {
    // This refers into presenting_, which closePresentation empties, so the paths that close the
    // ad return right after.
    Presentation& p = *presenting_;
    p.elapsed += dt;
    // Absorbs the rounding that builds up when many frame times are added.
    constexpr float kEpsilon = 1e-4f;
    if (p.format == TestAdFormat::Interstitial) {
        if (p.elapsed + kEpsilon >= kInterstitialSeconds) {
            closePresentation();
            return;
        }
        if (p.status) {
            // Rounds up to whole seconds still to come: 2.5 left reads 3. Without the epsilon,
            // 3.00005 left through rounding would read 4.
            int left = static_cast<int>(std::ceil(kInterstitialSeconds - p.elapsed - kEpsilon));
            p.status->setString(p.elapsed + kEpsilon >= kInterstitialClickable
                                    ? "Tap to close \u00b7 closes in " + std::to_string(left) + " s"
                                    : "Closes in " + std::to_string(left) + " s");
        }
        p.closeButton->setVisible(p.elapsed + kEpsilon >= kInterstitialClickable);
        return;
    }
    // The rewarded video.
    if (!p.rewarded && p.elapsed + kEpsilon >= kVideoSeconds) {
        // The flag grants the reward once. One long step may pass both limits: the reward is then
        // posted first and the ad closes in the same call.
        p.rewarded = true;
        const std::string name = p.name;
        post([name](AdsListener& l) { l.onRewarded(name, kRewardCurrency, kRewardAmount); });
    }
    if (p.rewarded && p.elapsed + kEpsilon >= kVideoSeconds + kVideoLinger) {
        closePresentation();
        return;
    }
    // Halfway through the video the fill is 540 * 0.5 = 270 wide; the min keeps it inside the
    // track while the ad lingers after the end.
    const float progress = std::min(p.elapsed / kVideoSeconds, 1.f);
    if (p.progressFill)
        p.progressFill->setContentSize({(kVideoFrame.width - 60) * progress, kProgressHeight});
    if (p.status) {
        int left = static_cast<int>(std::ceil(kVideoSeconds - p.elapsed - kEpsilon));
        p.status->setString(p.rewarded ? "Reward granted!" : "Reward in " + std::to_string(left) + " s");
    }
}

void TestAds::closePresentation() {
    // The name is copied because presenting_ is gone by the time the events run. Both events are
    // delivered after the node has left the overlay, will-dismiss first.
    const std::string name = presenting_->name;
    post([name](AdsListener& l) { l.onAdWillDismiss(name); });
    presenting_->root->removeFromParent();
    presenting_.reset();
    post([name](AdsListener& l) { l.onAdDidDismiss(name); });
}

void TestAds::clickClose() {
    if (!presenting_) return;
    // Going through clickAd applies the time limit too, so a tap where the button is still hidden
    // does nothing.
    if (presenting_->format == TestAdFormat::Interstitial) {
        clickAd();
        return;
    }
    closePresentation(); // before the end of the video: no reward
}

void TestAds::clickAd() {
    // Taps on a video outside its close button are ignored, while an interstitial closes on a tap
    // anywhere once kInterstitialClickable has passed.
    if (!presenting_ || presenting_->format != TestAdFormat::Interstitial) return;
    if (presenting_->elapsed + 1e-4f >= kInterstitialClickable) closePresentation();
}

} // namespace desktop
