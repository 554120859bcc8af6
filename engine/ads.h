#pragma once
// The ads plug-in interface: a platform service that fetches and shows ads by name and tells
// a listener about ad events. The desktop test-ads service and the Android plug-in implement
// it; the game reaches it through getAdsPlugin(), which records every call.

#include <string>

namespace engine {

// Receives ad events, always on the engine's main thread. Every event does nothing by default.
class AdsListener {
  public:
    virtual ~AdsListener() = default;
    virtual void onAdReceived(const std::string& name) {}
    virtual void onAdFailedToReceive(const std::string& name, const std::string& error) {}
    virtual void onAdWillPresent(const std::string& name) {}
    virtual void onAdDidDismiss(const std::string& name) {}
    virtual void onAdWillDismiss(const std::string& name) {}
    virtual void onAdWillLeaveApplication(const std::string& name) {}
    virtual void onRewarded(const std::string& name, const std::string& currency, int amount) {}
    virtual void onAdFailedToPresent(const std::string& name) {}
};

class AdsPlugin {
  public:
    virtual ~AdsPlugin() = default;
    virtual void initialize() = 0;
    // Starts fetching the ad called name.
    virtual void cache(const std::string& name) = 0;
    virtual void show(const std::string& name) = 0;
    virtual void hide(const std::string& name) = 0;
    // Whether the ad called name is fetched and ready to show.
    virtual bool isAvailable(const std::string& name) = 0;
    // The listener is not owned; null stops events.
    virtual void setListener(AdsListener* listener) = 0;
};

// Installs the platform's plug-in (not owned; it must outlive its use). Null: no ads.
void setAdsPlugin(AdsPlugin* plugin);
// The installed plug-in behind a wrapper that records every call and event in the host
// bridge's records (isAvailable with its answer as a second argument); null when no plug-in
// is installed.
AdsPlugin* getAdsPlugin();

} // namespace engine
