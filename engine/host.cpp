/*
 * Two paths end in one list of records. Bridge calls go through call(), which writes the record
 * and then looks up a handler; openURL() puts a check in front of that. Ad calls go through a
 * wrapper that setAdsPlugin() points at the real plug-in, and ad events come back through a
 * listener inside that wrapper to the one the game set. Wrapper and listener each hold a target
 * pointer they do not own, so the object behind it must stay alive until the pointer is replaced.
 */
#include "engine/host.h"

#include "engine/ads.h"
#include "engine/director.h"
#include "engine/log.h"

#include <cctype>

namespace engine {

HostBridge* HostBridge::getInstance() {
    static HostBridge instance;
    return &instance;
}

void HostBridge::registerMethod(const std::string& name, Handler handler) {
    // An empty handler removes the name, so call() does not find an entry whose invocation would
    // throw std::bad_function_call.
    if (!handler) {
        methods_.erase(name);
        return;
    }
    methods_[name] = std::move(handler);
}

void HostBridge::unregisterMethod(const std::string& name) {
    methods_.erase(name);
}

bool HostBridge::hasMethod(const std::string& name) const {
    return methods_.count(name) != 0;
}

void HostBridge::addRecord(const std::string& call, std::vector<std::string> args) {
    records_.push_back({Director::getInstance()->getTotalTime(), call, std::move(args)});
}

std::optional<std::string> HostBridge::call(const std::string& name, const std::vector<std::string>& args) {
    // Recorded before the lookup, so a call without a handler shows up too, and calls made by the
    // handler itself come after this one.
    addRecord(name, args);
    auto it = methods_.find(name);
    if (it == methods_.end()) {
        logDebug("host: no method \"%s\"", name.c_str());
        return std::nullopt;
    }
    // A copy, so that the handler may register or unregister methods while it runs.
    Handler handler = it->second;
    return handler(args);
}

bool HostBridge::isOpenableURL(const std::string& url) {
    size_t colon = url.find("://");
    if (colon == std::string::npos || colon + 3 >= url.size()) return false;
    std::string scheme;
    for (size_t i = 0; i < colon; ++i)
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(url[i])));
    if (scheme != "http" && scheme != "https") return false;
    // Bytes from 0x80 up pass, so UTF-8 text in an address is let through.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) return false;
    }
    return true;
}

bool HostBridge::openURL(const std::string& url) {
    if (!isOpenableURL(url)) {
        // A refused address does not reach call(), so its record is added here; an accepted one is
        // recorded there. Either way there is one record from this method.
        addRecord("openURL", {url});
        logWarning("host: refused to open \"%s\" (only http and https addresses are opened)", url.c_str());
        return false;
    }
    auto result = call("openURL", {url});
    // A missing handler and a handler that returns nullopt both give false; an empty string counts
    // as success.
    return result && *result != "false" && *result != "0";
}

// ---- ads ----

namespace {

std::string boolText(bool b) {
    return b ? "true" : "false";
}

// Forwards the plug-in's events to the game's listener and records each one.
class RecordingAdsListener : public AdsListener {
  public:
    // The game's listener. While it is null, events are still recorded but go no further.
    AdsListener* target = nullptr;

    void onAdReceived(const std::string& name) override {
        record("onAdReceived", {name});
        if (target) target->onAdReceived(name);
    }
    void onAdFailedToReceive(const std::string& name, const std::string& error) override {
        record("onAdFailedToReceive", {name, error});
        if (target) target->onAdFailedToReceive(name, error);
    }
    void onAdWillPresent(const std::string& name) override {
        record("onAdWillPresent", {name});
        if (target) target->onAdWillPresent(name);
    }
    void onAdDidDismiss(const std::string& name) override {
        record("onAdDidDismiss", {name});
        if (target) target->onAdDidDismiss(name);
    }
    void onAdWillDismiss(const std::string& name) override {
        record("onAdWillDismiss", {name});
        if (target) target->onAdWillDismiss(name);
    }
    void onAdWillLeaveApplication(const std::string& name) override {
        record("onAdWillLeaveApplication", {name});
        if (target) target->onAdWillLeaveApplication(name);
    }
    void onRewarded(const std::string& name, const std::string& currency, int amount) override {
        record("onRewarded", {name, currency, std::to_string(amount)});
        if (target) target->onRewarded(name, currency, amount);
    }
    void onAdFailedToPresent(const std::string& name) override {
        record("onAdFailedToPresent", {name});
        if (target) target->onAdFailedToPresent(name);
    }

  private:
    static void record(const char* event, std::vector<std::string> args) {
        HostBridge::getInstance()->addRecord(std::string("ads.") + event, std::move(args));
    }
};

// What getAdsPlugin() hands out: records each call, then forwards it to the installed plug-in.
class RecordingAdsPlugin : public AdsPlugin {
  public:
    // The forwarding methods use this without a null check: getAdsPlugin() hands the wrapper out
    // only while a plug-in is installed, so do not use a kept pointer after setAdsPlugin(nullptr).
    AdsPlugin* target = nullptr;
    RecordingAdsListener listener;

    void initialize() override {
        record("initialize", {});
        target->initialize();
    }
    void cache(const std::string& name) override {
        record("cache", {name});
        target->cache(name);
    }
    void show(const std::string& name) override {
        record("show", {name});
        target->show(name);
    }
    void hide(const std::string& name) override {
        record("hide", {name});
        target->hide(name);
    }
    // Records the answer as a second argument ("true" / "false").
    bool isAvailable(const std::string& name) override {
        // Asked first, since the answer is part of the record.
        bool available = target->isAvailable(name);
        record("isAvailable", {name, boolText(available)});
        return available;
    }
    void setListener(AdsListener* gameListener) override {
        record("setListener", {boolText(gameListener != nullptr)});
        // Set before the plug-in is told, so an event it fires from inside setListener already
        // reaches the game.
        listener.target = gameListener;
        target->setListener(gameListener ? &listener : nullptr);
    }

  private:
    static void record(const char* call, std::vector<std::string> args) {
        HostBridge::getInstance()->addRecord(std::string("ads.") + call, std::move(args));
    }
};

RecordingAdsPlugin& adsWrapper() {
    static RecordingAdsPlugin wrapper;
    return wrapper;
}

} // namespace

void setAdsPlugin(AdsPlugin* plugin) {
    RecordingAdsPlugin& wrapper = adsWrapper();
    if (wrapper.target == plugin) return;
    // The old plug-in is called once more here, so it must still be alive when it is replaced.
    if (wrapper.target) wrapper.target->setListener(nullptr);
    wrapper.target = plugin;
    // A listener the game registered earlier keeps receiving events from the new plug-in.
    if (plugin && wrapper.listener.target) plugin->setListener(&wrapper.listener);
}

AdsPlugin* getAdsPlugin() {
    RecordingAdsPlugin& wrapper = adsWrapper();
    // The same wrapper serves each plug-in, so a pointer the game holds keeps working when one
    // plug-in is swapped for another.
    return wrapper.target ? &wrapper : nullptr;
}

} // namespace engine
