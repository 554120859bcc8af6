/*
 * Turns raw event codes into typed events and moves them between threads through two vectors.
 * makeAdEvent filters the codes, post appends under the lock, and deliver swaps the waiting batch
 * out and passes it to deliverAdEvent one event at a time. pending_ is touched only under lock_,
 * while due_ is also read and cleared outside it, so deliver must stay on one thread and must not
 * be called again from a listener.
 */
#include "ads_events.h"

#include "engine/log.h"

#include <utility>

namespace android_host {

std::optional<AdEvent> makeAdEvent(int kind, std::string name, std::string text, int amount) {
    // The range check must come before the cast below and relies on the codes running from 0 to 7
    // without gaps: 7 passes, 8 and -1 are dropped.
    if (kind < int(AdEventKind::Received) || kind > int(AdEventKind::FailedToPresent)) {
        engine::logWarning("android ads: unknown event %d for \"%s\" dropped", kind, name.c_str());
        return std::nullopt;
    }
    return AdEvent{AdEventKind(kind), std::move(name), std::move(text), amount};
}

void deliverAdEvent(const AdEvent& e, engine::AdsListener& listener) {
    switch (e.kind) {
    case AdEventKind::Received:
        listener.onAdReceived(e.name);
        break;
    case AdEventKind::FailedToReceive:
        listener.onAdFailedToReceive(e.name, e.text);
        break;
    case AdEventKind::WillPresent:
        listener.onAdWillPresent(e.name);
        break;
    case AdEventKind::DidDismiss:
        listener.onAdDidDismiss(e.name);
        break;
    case AdEventKind::WillDismiss:
        listener.onAdWillDismiss(e.name);
        break;
    case AdEventKind::WillLeaveApplication:
        listener.onAdWillLeaveApplication(e.name);
        break;
    case AdEventKind::Rewarded:
        listener.onRewarded(e.name, e.text, e.amount);
        break;
    case AdEventKind::FailedToPresent:
        listener.onAdFailedToPresent(e.name);
        break;
    }
}

void AdEventQueue::post(AdEvent event) {
    std::lock_guard<std::mutex> hold(lock_);
    pending_.push_back(std::move(event));
}

void AdEventQueue::deliver(engine::AdsListener* listener) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (pending_.empty()) return;
        // due_ was emptied by the previous call, so the swap leaves pending_ empty.
        due_.swap(pending_);
    }
    // The listener runs outside the lock: it may call the plug-in, whose Java side may post.
    if (listener)
        for (const AdEvent& event : due_)
            deliverAdEvent(event, *listener);
    due_.clear();
}

void AdEventQueue::clear() {
    std::lock_guard<std::mutex> hold(lock_);
    pending_.clear();
}

} // namespace android_host
