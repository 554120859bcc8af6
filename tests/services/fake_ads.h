#pragma once
// An ads plug-in for the services' tests: records what the game asks, answers readiness from
// a set the test fills, and lets the test fire the plug-in's events at the game's listener.

#include "engine/engine.h"

#include <set>
#include <string>
#include <vector>

namespace gametest {

struct FakeAds : engine::AdsPlugin {
    std::vector<std::string> calls; // "cache top_banner", "show rewarded", "hide bottom_banner" ...
    std::set<std::string> ready;
    std::set<std::string> showing; // banners shown and not hidden since
    engine::AdsListener* listener = nullptr;

    void initialize() override { calls.push_back("initialize"); }
    void cache(const std::string& name) override { calls.push_back("cache " + name); }
    void show(const std::string& name) override {
        calls.push_back("show " + name);
        showing.insert(name);
    }
    void hide(const std::string& name) override {
        calls.push_back("hide " + name);
        showing.erase(name);
    }
    bool isAvailable(const std::string& name) override { return ready.count(name) != 0; }
    void setListener(engine::AdsListener* l) override { listener = l; }

    // Installs this as the plug-in and lets the game register its listener.
    void install() {
        engine::setAdsPlugin(this);
        AdverraAdsHelper::initializeAdverraAds();
        calls.clear();
    }
    ~FakeAds() override { engine::setAdsPlugin(nullptr); }
    bool called(const std::string& call) const {
        for (const std::string& c : calls)
            if (c == call) return true;
        return false;
    }
};

// Background and foreground pause and resume the director, as the game's delegate does.
struct PausingApp : engine::Application {
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { engine::Director::getInstance()->pause(); }
    void applicationWillEnterForeground() override { engine::Director::getInstance()->resume(); }
};

} // namespace gametest
