import org.papercraft.game.AdsPlugin;
import org.papercraft.game.TestAdsPlugin;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.Random;

/**
 * The Java test ads behave as the desktop's: fetch timing and modes, banners, the full-screen
 * ad's clickable and self-closing times, the video's reward, used-up ads, failures. Run by
 * tests/android/android_test.cpp with the JDK; exits non-zero on the first failure.
 */
public final class TestAdsPluginCheck {
    /** A clock the check moves by hand. */
    static final class Clock implements TestAdsPlugin.Scheduler {
        long now;
        final List<long[]> times = new ArrayList<>();
        final List<Runnable> tasks = new ArrayList<>();

        @Override public void postDelayed(Runnable task, long delayMs) {
            times.add(new long[] {now + delayMs});
            tasks.add(task);
        }

        void advance(long ms) {
            long end = now + ms;
            while (true) {
                int next = -1;
                for (int i = 0; i < tasks.size(); ++i)
                    if (times.get(i)[0] <= end && (next < 0 || times.get(i)[0] < times.get(next)[0])) next = i;
                if (next < 0) break;
                now = times.get(next)[0];
                Runnable task = tasks.remove(next);
                times.remove(next);
                task.run();
            }
            now = end;
        }
    }

    static final class Screen implements TestAdsPlugin.Presenter {
        final List<String> banners = new ArrayList<>();
        String cover;
        String status = "";
        boolean closeVisible;

        @Override public void showBanner(String name, TestAdsPlugin.Unit unit) { banners.add(name); }
        @Override public void hideBanner(String name) { banners.remove(name); }
        @Override public void showFullScreen(String name, TestAdsPlugin.Unit unit) { cover = name; }
        @Override public void setStatus(String text, boolean visible) {
            status = text;
            closeVisible = visible;
        }
        @Override public void closeFullScreen() { cover = null; }
    }

    static final class Events implements AdsPlugin.Listener {
        final List<String> all = new ArrayList<>();
        @Override public void onAdReceived(String n) { all.add("received " + n); }
        @Override public void onAdFailedToReceive(String n, String e) { all.add("failedToReceive " + n + ": " + e); }
        @Override public void onAdWillPresent(String n) { all.add("willPresent " + n); }
        @Override public void onAdDidDismiss(String n) { all.add("didDismiss " + n); }
        @Override public void onAdWillDismiss(String n) { all.add("willDismiss " + n); }
        @Override public void onAdWillLeaveApplication(String n) { all.add("willLeave " + n); }
        @Override public void onRewarded(String n, String c, int a) { all.add("rewarded " + n + " " + c + " " + a); }
        @Override public void onAdFailedToPresent(String n) { all.add("failedToPresent " + n); }

        String take() {
            String s = String.join(", ", all);
            all.clear();
            return s;
        }
    }

    static int failures;

    static void check(boolean ok, String what) {
        if (!ok) {
            ++failures;
            System.err.println("FAILED: " + what);
        }
    }

    static void same(String actual, String expected, String what) {
        check(actual.equals(expected), what + ": expected [" + expected + "], got [" + actual + "]");
    }

    final Clock clock = new Clock();
    final Screen screen = new Screen();
    final Events events = new Events();
    final TestAdsPlugin ads;

    TestAdsPluginCheck(TestAdsPlugin.Mode mode) {
        Map<String, TestAdsPlugin.Unit> units = new HashMap<>();
        units.put("top_banner", new TestAdsPlugin.Unit("test-banner-top", TestAdsPlugin.Format.BANNER, false));
        units.put("next_level", new TestAdsPlugin.Unit("test-interstitial", TestAdsPlugin.Format.INTERSTITIAL, false));
        units.put("rewarded", new TestAdsPlugin.Unit("test-rewarded", TestAdsPlugin.Format.REWARDED, false));
        ads = new TestAdsPlugin(mode, units, clock, screen, new Random(7));
        ads.initialize(events);
    }

    static void fetchTimingAndBanners() {
        TestAdsPluginCheck t = new TestAdsPluginCheck(TestAdsPlugin.Mode.ALWAYS);
        t.ads.cache("top_banner");
        t.ads.cache("top_banner"); // loading already: one fetch
        t.clock.advance(TestAdsPlugin.LOAD_MS - 1);
        check(!t.ads.isAvailable("top_banner"), "not ready before the load time");
        same(t.events.take(), "", "no event before the load time");
        t.clock.advance(1);
        check(t.ads.isAvailable("top_banner"), "ready after the load time");
        same(t.events.take(), "received top_banner", "one fetch, one event");
        t.ads.show("top_banner");
        t.ads.show("top_banner");
        same(String.join(",", t.screen.banners), "top_banner", "a banner shows once");
        check(t.ads.isAvailable("top_banner"), "a banner stays ready while shown");
        t.ads.hide("top_banner");
        check(t.screen.banners.isEmpty() && !t.ads.isBannerShowing("top_banner"), "hide takes the banner off");
        t.ads.cache("unknown");
        same(t.events.take(), "failedToReceive unknown: failed to receive: no test ad unit for this name",
                "an unknown name fails at once");
        t.ads.show("rewarded");
        same(t.events.take(), "failedToPresent rewarded", "an ad not fetched fails to present");
    }

    static void neverFills() {
        TestAdsPluginCheck t = new TestAdsPluginCheck(TestAdsPlugin.Mode.NEVER);
        t.ads.cache("next_level");
        t.clock.advance(TestAdsPlugin.LOAD_MS);
        same(t.events.take(), "failedToReceive next_level: failed to receive: no test ad filled", "never fills");
        check(!t.ads.isAvailable("next_level"), "not ready");
        t.ads.cache("next_level"); // idle again: fetches again
        t.clock.advance(TestAdsPlugin.LOAD_MS);
        same(t.events.take(), "failedToReceive next_level: failed to receive: no test ad filled", "fetches again");
    }

    static void flakyDoesBoth() {
        TestAdsPluginCheck t = new TestAdsPluginCheck(TestAdsPlugin.Mode.FLAKY);
        int filled = 0;
        for (int i = 0; i < 40; ++i) {
            t.ads.cache("top_banner");
            t.clock.advance(TestAdsPlugin.LOAD_MS);
            if (t.events.take().startsWith("received")) ++filled;
            t.ads.hide("top_banner");
            if (t.ads.isAvailable("top_banner")) break;
        }
        check(filled == 1, "flaky fills at some point (and a filled banner stays ready)");
    }

    static void interstitial() {
        TestAdsPluginCheck t = new TestAdsPluginCheck(TestAdsPlugin.Mode.ALWAYS);
        t.ads.cache("next_level");
        t.clock.advance(TestAdsPlugin.LOAD_MS);
        t.events.take();
        t.ads.show("next_level");
        same(t.events.take(), "willPresent next_level", "presents");
        check("next_level".equals(t.ads.presenting()) && "next_level".equals(t.screen.cover), "covers the game");
        check(!t.ads.isAvailable("next_level"), "used up by showing");
        check(!t.screen.closeVisible, "no close button at first");
        t.ads.clickAd();
        check(t.ads.presenting() != null, "a tap before the clickable time does nothing");
        t.clock.advance(TestAdsPlugin.CLICKABLE_MS);
        check(t.screen.closeVisible, "close button after the clickable time");
        t.clock.advance(TestAdsPlugin.INTERSTITIAL_MS - TestAdsPlugin.CLICKABLE_MS);
        same(t.events.take(), "willDismiss next_level, didDismiss next_level", "closes itself");
        check(t.ads.presenting() == null && t.screen.cover == null, "cover gone");

        t.ads.cache("next_level");
        t.clock.advance(TestAdsPlugin.LOAD_MS);
        t.ads.show("next_level");
        t.clock.advance(TestAdsPlugin.CLICKABLE_MS);
        t.events.take();
        t.ads.clickAd();
        same(t.events.take(), "willDismiss next_level, didDismiss next_level", "a tap closes it once clickable");
        t.clock.advance(TestAdsPlugin.INTERSTITIAL_MS);
        same(t.events.take(), "", "its old timer does nothing");

        t.ads.cache("next_level");
        t.clock.advance(TestAdsPlugin.LOAD_MS);
        t.events.take();
        t.ads.failNextPresent();
        t.ads.show("next_level");
        same(t.events.take(), "failedToPresent next_level", "a failed presentation is reported");
        check(!t.ads.isAvailable("next_level") && t.ads.presenting() == null, "and uses the ad up");
    }

    static void rewardedVideo() {
        TestAdsPluginCheck t = new TestAdsPluginCheck(TestAdsPlugin.Mode.ALWAYS);
        t.ads.cache("rewarded");
        t.ads.cache("next_level");
        t.clock.advance(TestAdsPlugin.LOAD_MS);
        t.events.take();
        t.ads.show("rewarded");
        t.ads.show("next_level");
        same(t.events.take(), "willPresent rewarded, failedToPresent next_level", "one full-screen ad at a time");
        t.clock.advance(TestAdsPlugin.VIDEO_MS - 1);
        same(t.events.take(), "", "no reward before the video's end");
        t.clock.advance(1);
        same(t.events.take(), "rewarded rewarded reward 1", "the reward at the video's end");
        t.clock.advance(TestAdsPlugin.LINGER_MS);
        same(t.events.take(), "willDismiss rewarded, didDismiss rewarded", "closes after the reward");

        t.ads.cache("rewarded");
        t.clock.advance(TestAdsPlugin.LOAD_MS);
        t.ads.show("rewarded");
        t.clock.advance(TestAdsPlugin.VIDEO_MS / 2);
        t.events.take();
        t.ads.clickAd();
        check("rewarded".equals(t.ads.presenting()), "a tap on the video does not close it");
        t.ads.clickClose();
        t.clock.advance(TestAdsPlugin.VIDEO_MS);
        same(t.events.take(), "willDismiss rewarded, didDismiss rewarded", "closed early: no reward");
    }

    public static void main(String[] args) {
        fetchTimingAndBanners();
        neverFills();
        flakyDoesBoth();
        interstitial();
        rewardedVideo();
        if (failures > 0) System.exit(1);
        System.out.println("test ads: all checks passed");
    }
}
