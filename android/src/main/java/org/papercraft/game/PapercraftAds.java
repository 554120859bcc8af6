package org.papercraft.game;

import java.util.concurrent.Executor;

/**
 * The bridge between the native game and the activity's AdsPlugin. The native side calls the
 * static methods on the engine's thread: initialize, cache, show and hide run the plug-in on
 * the UI thread; isAvailable asks it at once. The plug-in's events go back through the native
 * adEvent, which queues them for the engine's thread.
 */
public final class PapercraftAds {
    // Event codes of adEvent, in the order of AdsPlugin.Listener (the native side's too).
    static final int RECEIVED = 0;
    static final int FAILED_TO_RECEIVE = 1;
    static final int WILL_PRESENT = 2;
    static final int DID_DISMISS = 3;
    static final int WILL_DISMISS = 4;
    static final int WILL_LEAVE_APPLICATION = 5;
    static final int REWARDED = 6;
    static final int FAILED_TO_PRESENT = 7;

    private static volatile AdsPlugin plugin;
    private static volatile Executor uiThread;

    private PapercraftAds() {}

    /** Installs the plug-in (null: no ads) and the UI thread that runs its calls. */
    static void attach(AdsPlugin p, Executor ui) {
        uiThread = ui;
        plugin = p;
    }

    static void detach(AdsPlugin p) {
        if (plugin == p) plugin = null;
    }

    static native void adEvent(int kind, String name, String text, int amount);

    /** Whether the activity installed a plug-in (the native side installs its own only then). */
    public static boolean isInstalled() { return plugin != null; }

    public static void initialize() { onUiThread(p -> p.initialize(EVENTS)); }

    public static void cache(final String name) { onUiThread(p -> p.cache(name)); }

    public static void show(final String name) { onUiThread(p -> p.show(name)); }

    public static void hide(final String name) { onUiThread(p -> p.hide(name)); }

    public static boolean isAvailable(String name) {
        AdsPlugin p = plugin;
        return p != null && name != null && p.isAvailable(name);
    }

    private interface Call {
        void run(AdsPlugin p);
    }

    private static void onUiThread(final Call call) {
        final Executor ui = uiThread;
        if (plugin == null || ui == null) return;
        ui.execute(() -> {
            AdsPlugin p = plugin;
            if (p != null) call.run(p);
        });
    }

    private static String text(String s) { return s == null ? "" : s; }

    private static final AdsPlugin.Listener EVENTS = new AdsPlugin.Listener() {
        @Override public void onAdReceived(String name) { adEvent(RECEIVED, text(name), "", 0); }
        @Override public void onAdFailedToReceive(String name, String error) {
            adEvent(FAILED_TO_RECEIVE, text(name), text(error), 0);
        }
        @Override public void onAdWillPresent(String name) { adEvent(WILL_PRESENT, text(name), "", 0); }
        @Override public void onAdDidDismiss(String name) { adEvent(DID_DISMISS, text(name), "", 0); }
        @Override public void onAdWillDismiss(String name) { adEvent(WILL_DISMISS, text(name), "", 0); }
        @Override public void onAdWillLeaveApplication(String name) {
            adEvent(WILL_LEAVE_APPLICATION, text(name), "", 0);
        }
        @Override public void onRewarded(String name, String currency, int amount) {
            adEvent(REWARDED, text(name), text(currency), amount);
        }
        @Override public void onAdFailedToPresent(String name) { adEvent(FAILED_TO_PRESENT, text(name), "", 0); }
    };
}
