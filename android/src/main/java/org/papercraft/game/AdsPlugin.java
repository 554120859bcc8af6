package org.papercraft.game;

/**
 * An ads service as the game sees it: ads are fetched, shown and hidden by their placement
 * name ("top_banner", "bottom_banner", "next_level", "rewarded"); what a name is (a banner, a
 * full-screen ad or a rewarded video) is the service's configuration. TestAdsPlugin is the one
 * built in; an ad network's SDK plugs in as one more class behind this interface.
 *
 * Threads: initialize, cache, show and hide are called on the UI thread; isAvailable is called
 * on the engine's thread and must answer from thread-safe state. Listener events may come on
 * any thread; the native side moves them to the engine's thread.
 */
public interface AdsPlugin {
    /** The events the game's ads helper listens to, in the native listener's order. */
    interface Listener {
        void onAdReceived(String name);
        void onAdFailedToReceive(String name, String error);
        void onAdWillPresent(String name);
        void onAdDidDismiss(String name);
        void onAdWillDismiss(String name);
        void onAdWillLeaveApplication(String name);
        void onRewarded(String name, String currency, int amount);
        void onAdFailedToPresent(String name);
    }

    /** Starts the service; every event goes to listener from now on. */
    void initialize(Listener listener);

    /** Starts fetching the ad called name: onAdReceived or onAdFailedToReceive follows. */
    void cache(String name);

    /**
     * Shows the ad called name: a fetched banner stays on screen until hidden; a fetched
     * full-screen ad or video is used up and presents (onAdWillPresent, later onAdWillDismiss
     * and onAdDidDismiss, a video's onRewarded before them). An ad that is not fetched, or a
     * full-screen ad while another shows, reports onAdFailedToPresent.
     */
    void show(String name);

    /** Takes the banner called name off the screen; nothing for other names. */
    void hide(String name);

    /** Whether the ad called name is fetched and ready to show. */
    boolean isAvailable(String name);
}
