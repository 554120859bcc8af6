/*
 * Opens host dialogs and routes each answer to the callback that was registered for it. An entry
 * joins the registry under the key the host returned and leaves it when the dismissal with that
 * key arrives. Between the two it holds the scene that was running, which decides whether the
 * answer is still wanted.
 */
#include "services/native_alert.h"

#include "engine/engine.h"
#include "services/ads_helper.h"

#include <unordered_map>

using namespace engine;

namespace {
// The host's dialog button constants.
constexpr int kHostPositive = -1;
constexpr int kHostNegative = -2;

struct PendingAlert {
    int tag;
    NativeAlert::Callback callback;
    // The scene that was running when the dialog opened, held so the pointer stays valid.
    Ref<Scene> owner;
};

std::unordered_map<std::string, PendingAlert>& registry() {
    static std::unordered_map<std::string, PendingAlert> pending = [] {
        std::unordered_map<std::string, PendingAlert> map;
        map.max_load_factor(1.0f);
        return map;
    }();
    return pending;
}

// Goes to the plug-in directly instead of through hideBannerAd, which would set isBannerAdHidden;
// hostDidDismiss reads that flag to decide whether the banner comes back.
void hideTopBanner() {
    if (AdsPlugin* ads = getAdsPlugin()) ads->hide(AdverraAdsHelper::TopBannerAd);
}
} // namespace

void NativeAlert::showWithCallback(std::string title, std::string message, std::string cancelButtonTitle,
                                   std::string returnButtonTitle, std::string otherButtonTitle, int tag,
                                   Callback callback) {
    hideTopBanner();
    HostBridge* host = HostBridge::getInstance();
    if (!host->hasMethod("showNativeAlert")) {
        logDebug("showNativeAlert: no host method; no dialog");
        return;
    }
    // The host takes the labels in the order other, return, cancel, the reverse of this method's
    // parameters.
    std::optional<std::string> key = host->call(
        "showNativeAlert", {title, message, otherButtonTitle, returnButtonTitle, cancelButtonTitle});
    if (!key) return;
    if (callback)
        registry()[*key] =
            PendingAlert{tag, std::move(callback), Ref<Scene>(Director::getInstance()->getRunningScene())};
}

void NativeAlert::show(std::string title, std::string message, std::string cancelButtonTitle) {
    showWithCallback(std::move(title), std::move(message), std::move(cancelButtonTitle), "", "", 0, nullptr);
}

// The two numberings clash: the host's -1 is the positive button and becomes 1, while BUTTON_OTHER
// is itself -1. A host value of -3 gives BUTTON_OTHER.
NativeAlert::ButtonType NativeAlert::buttonFromHost(int androidButton) {
    if (androidButton == kHostPositive) return BUTTON_RETURN;
    if (androidButton == kHostNegative) return BUTTON_CANCEL;
    return BUTTON_OTHER;
}

void NativeAlert::alertDidDismiss(std::string key, int androidButton) {
    auto it = registry().find(key);
    if (it == registry().end()) return;
    // A copy, because a callback that opens another dialog inserts into the map and may rehash it,
    // which invalidates the iterator.
    PendingAlert entry = it->second;
    Scene* running = Director::getInstance()->getRunningScene();
    // A dialog opened with no running scene has a null owner, and its callback is called whatever
    // runs now.
    bool ownerGone = entry.owner && entry.owner.get() != running;
    if (ownerGone)
        logInfo("alertDidDismiss: the screen that asked has gone; answer dropped");
    else
        entry.callback(entry.tag, buttonFromHost(androidButton));
    // The callback may have shown a new dialog under a new key; remove this one only.
    registry().erase(key);
}

void NativeAlert::hostDidDismiss(const std::string& key, int androidButton) {
    // The banner comes back first, so a dialog that the answer opens hides it again.
    if (!AdverraAdsHelper::isBannerAdHidden)
        if (AdsPlugin* ads = getAdsPlugin()) ads->show(AdverraAdsHelper::TopBannerAd);
    alertDidDismiss(key, androidButton);
}

size_t NativeAlert::pendingCount() {
    return registry().size();
}

void NativeAlert::reset() {
    registry().clear();
}
