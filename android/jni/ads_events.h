#pragma once
// The ads plug-in's events on their way from Java to the game: Java reports them on its own
// threads, they wait in a queue, and the engine's frame hook hands them to the game's ads
// listener on the engine's main thread. Plain C++, so the desktop tests run it.

#include "engine/ads.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace android_host {

// The Java side's event codes (PapercraftAds), in the order of engine::AdsListener.
enum class AdEventKind {
    Received = 0,
    FailedToReceive = 1,
    WillPresent = 2,
    DidDismiss = 3,
    WillDismiss = 4,
    WillLeaveApplication = 5,
    Rewarded = 6,
    FailedToPresent = 7,
};

struct AdEvent {
    AdEventKind kind = AdEventKind::Received;
    std::string name;
    std::string text; // the error of FailedToReceive, the currency of Rewarded
    int amount = 0;   // Rewarded only
};

// The event of a Java event code; nullopt (logged) for a code this side does not know.
std::optional<AdEvent> makeAdEvent(int kind, std::string name, std::string text, int amount);

// Calls the listener's method for the event.
void deliverAdEvent(const AdEvent& event, engine::AdsListener& listener);

class AdEventQueue {
  public:
    // Any thread.
    void post(AdEvent event);
    // On the engine's main thread: hands every event posted before this call to listener, in
    // order; events posted meanwhile (a listener that fetches again) wait for the next call.
    // With a null listener the events are dropped, as no one listens.
    void deliver(engine::AdsListener* listener);
    // Drops every waiting event.
    void clear();

  private:
    std::mutex lock_;
    std::vector<AdEvent> pending_;
    std::vector<AdEvent> due_; // kept between frames, so a quiet frame allocates nothing
};

} // namespace android_host
