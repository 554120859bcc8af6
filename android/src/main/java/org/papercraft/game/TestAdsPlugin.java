package org.papercraft.game;

import java.util.HashMap;
import java.util.Map;
import java.util.Random;

/**
 * Test ads without a network, as the desktop's test ads behave: ad names map to test units
 * (the asset "config/ads.json"); a fetch takes LOAD_MS and then succeeds (mode ALWAYS), fails
 * (NEVER) or does either at random (FLAKY). A banner shows until hidden; the full-screen ad
 * closes itself after INTERSTITIAL_MS and on a tap after CLICKABLE_MS; the rewarded video grants
 * its reward after VIDEO_MS and closes LINGER_MS later, and closing it earlier grants nothing.
 * Drawing is the Presenter's (TestAdsViews on the device); time is the Scheduler's. Every call
 * but isAvailable and every timer runs on one thread (the UI thread).
 */
public final class TestAdsPlugin implements AdsPlugin {
    public enum Mode { ALWAYS, NEVER, FLAKY }

    public enum Format { BANNER, INTERSTITIAL, REWARDED }

    public static final long LOAD_MS = 1000;
    public static final double FLAKY_CHANCE = 0.5; // of a fetch succeeding
    public static final long INTERSTITIAL_MS = 3000;
    public static final long CLICKABLE_MS = 1000;
    public static final long VIDEO_MS = 5000;
    public static final long LINGER_MS = 1000;
    public static final String REWARD_CURRENCY = "reward";
    public static final int REWARD_AMOUNT = 1;

    /** One test unit: its id (shown on the ad), its format and, for banners, its edge. */
    public static final class Unit {
        final String id;
        final Format format;
        final boolean bottom;

        public Unit(String id, Format format, boolean bottom) {
            this.id = id;
            this.format = format;
            this.bottom = bottom;
        }
    }

    /** Runs a task after a delay, on the plug-in's thread. */
    public interface Scheduler {
        void postDelayed(Runnable task, long delayMs);
    }

    /** Draws the test ads; calls clickAd and clickClose back when the player taps them. */
    public interface Presenter {
        void showBanner(String name, Unit unit);
        void hideBanner(String name);
        void showFullScreen(String name, Unit unit);
        void setStatus(String text, boolean closeVisible);
        void closeFullScreen();
    }

    private enum State { IDLE, LOADING, READY }

    private final Mode mode;
    private final Map<String, Unit> units;
    private final Map<String, State> states = new HashMap<>();
    private final Map<String, Boolean> bannersShown = new HashMap<>();
    private final Scheduler scheduler;
    private final Presenter presenter;
    private final Random random;
    private Listener listener;
    private String presenting;      // the full-screen ad on screen, or null
    private Format presentingFormat;
    private int presentation;       // counts presentations, so a stale timer does nothing
    private boolean clickable;
    private boolean failNextPresent;

    public TestAdsPlugin(Mode mode, Map<String, Unit> units, Scheduler scheduler, Presenter presenter, Random random) {
        this.mode = mode;
        this.units = new HashMap<>(units);
        this.scheduler = scheduler;
        this.presenter = presenter;
        this.random = random;
        for (String name : this.units.keySet()) states.put(name, State.IDLE);
    }

    @Override
    public void initialize(Listener l) { listener = l; }

    @Override
    public void cache(final String name) {
        if (!units.containsKey(name)) {
            if (listener != null) listener.onAdFailedToReceive(name, "failed to receive: no test ad unit for this name");
            return;
        }
        synchronized (this) {
            if (states.get(name) != State.IDLE) return; // loading already, or ready
            states.put(name, State.LOADING);
        }
        scheduler.postDelayed(() -> finishLoad(name), LOAD_MS);
    }

    private void finishLoad(String name) {
        boolean filled = mode == Mode.ALWAYS || (mode == Mode.FLAKY && random.nextDouble() < FLAKY_CHANCE);
        synchronized (this) {
            states.put(name, filled ? State.READY : State.IDLE);
        }
        if (listener == null) return;
        if (filled) listener.onAdReceived(name);
        else listener.onAdFailedToReceive(name, "failed to receive: no test ad filled");
    }

    @Override
    public void show(String name) {
        Unit unit = units.get(name);
        if (unit == null || !isAvailable(name)) {
            if (listener != null) listener.onAdFailedToPresent(name);
            return;
        }
        if (unit.format == Format.BANNER) {
            if (!Boolean.TRUE.equals(bannersShown.get(name))) {
                bannersShown.put(name, true);
                presenter.showBanner(name, unit);
            }
            return;
        }
        // A full-screen ad is used up by showing it, whether or not it appears.
        synchronized (this) {
            states.put(name, State.IDLE);
        }
        if (presenting != null || failNextPresent) {
            failNextPresent = false;
            if (listener != null) listener.onAdFailedToPresent(name);
            return;
        }
        present(name, unit);
    }

    @Override
    public void hide(String name) {
        if (!Boolean.TRUE.equals(bannersShown.remove(name))) return;
        presenter.hideBanner(name);
    }

    @Override
    public synchronized boolean isAvailable(String name) { return states.get(name) == State.READY; }

    /** Test hook: the next show of a ready full-screen ad or video fails to present. */
    public void failNextPresent() { failNextPresent = true; }

    public boolean isBannerShowing(String name) { return Boolean.TRUE.equals(bannersShown.get(name)); }

    /** The name of the full-screen ad on screen, or null. */
    public String presenting() { return presenting; }

    /** A tap on the close button: a full-screen ad closes once clickable, a video at once (no reward before its end). */
    public void clickClose() {
        if (presenting == null) return;
        if (presentingFormat == Format.INTERSTITIAL) clickAd();
        else close();
    }

    /** A tap anywhere on the full-screen ad: it closes once clickable; a video ignores it. */
    public void clickAd() {
        if (presenting != null && presentingFormat == Format.INTERSTITIAL && clickable) close();
    }

    private void present(final String name, Unit unit) {
        presenting = name;
        presentingFormat = unit.format;
        clickable = false;
        final int id = ++presentation;
        presenter.showFullScreen(name, unit);
        if (listener != null) listener.onAdWillPresent(name);
        if (unit.format == Format.INTERSTITIAL) {
            presenter.setStatus("Closes in " + seconds(INTERSTITIAL_MS) + " s", false);
            scheduler.postDelayed(() -> {
                if (id != presentation || presenting == null) return;
                clickable = true;
                presenter.setStatus("Tap to close \u00b7 closes in " + seconds(INTERSTITIAL_MS - CLICKABLE_MS) + " s", true);
            }, CLICKABLE_MS);
            scheduler.postDelayed(() -> {
                if (id == presentation && presenting != null) close();
            }, INTERSTITIAL_MS);
        } else {
            presenter.setStatus("Reward in " + seconds(VIDEO_MS) + " s", true);
            scheduler.postDelayed(() -> {
                if (id != presentation || presenting == null) return;
                presenter.setStatus("Reward granted!", true);
                if (listener != null) listener.onRewarded(name, REWARD_CURRENCY, REWARD_AMOUNT);
                scheduler.postDelayed(() -> {
                    if (id == presentation && presenting != null) close();
                }, LINGER_MS);
            }, VIDEO_MS);
        }
    }

    private void close() {
        String name = presenting;
        presenting = null;
        ++presentation;
        if (listener != null) listener.onAdWillDismiss(name);
        presenter.closeFullScreen();
        if (listener != null) listener.onAdDidDismiss(name);
    }

    private static long seconds(long ms) { return (ms + 999) / 1000; }
}
