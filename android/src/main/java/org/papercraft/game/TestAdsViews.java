package org.papercraft.game;

import android.app.Activity;
import android.graphics.Color;
import android.os.Handler;
import android.os.Looper;
import android.util.Log;
import android.view.Gravity;
import android.view.View;
import android.view.ViewGroup;
import android.widget.FrameLayout;
import android.widget.LinearLayout;
import android.widget.TextView;

import org.json.JSONException;
import org.json.JSONObject;

import java.io.File;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.ByteArrayOutputStream;
import java.util.HashMap;
import java.util.Iterator;
import java.util.Map;
import java.util.Random;

/**
 * The test ads on the device: banners as yellow strips along the top or bottom edge, the
 * full-screen ad and the video as a cover over the game with a close button, all in one
 * overlay over SDL's view; timers on the UI thread; units from the unpacked "config/ads.json".
 */
final class TestAdsViews implements TestAdsPlugin.Presenter {
    private static final String TAG = "Papercraft";
    private static final int BANNER_HEIGHT_DP = 50;
    private static final int BANNER_COLOUR = Color.rgb(255, 213, 79);
    private static final int BANNER_TEXT = Color.rgb(60, 45, 0);
    private static final int INTERSTITIAL_COLOUR = Color.rgb(38, 50, 72);
    private static final int VIDEO_COLOUR = Color.rgb(24, 28, 44);

    private final Activity activity;
    private final FrameLayout overlay;
    private final Map<String, View> banners = new HashMap<>();
    private FrameLayout cover;
    private TextView status;
    private TextView close;
    private TestAdsPlugin plugin;

    private TestAdsViews(Activity activity) {
        this.activity = activity;
        overlay = new FrameLayout(activity);
        activity.addContentView(overlay, new ViewGroup.LayoutParams(ViewGroup.LayoutParams.MATCH_PARENT,
                ViewGroup.LayoutParams.MATCH_PARENT));
    }

    /** The test-ads plug-in of activity (call on the UI thread, after SDL's view exists). */
    static TestAdsPlugin create(Activity activity, TestAdsPlugin.Mode mode, File config) {
        final Handler ui = new Handler(Looper.getMainLooper());
        TestAdsViews views = new TestAdsViews(activity);
        views.plugin = new TestAdsPlugin(mode, readUnits(config), ui::postDelayed, views, new Random());
        return views.plugin;
    }

    /** The units of the config file; empty (logged) when it is missing or malformed. */
    static Map<String, TestAdsPlugin.Unit> readUnits(File config) {
        Map<String, TestAdsPlugin.Unit> units = new HashMap<>();
        JSONObject doc;
        try {
            doc = new JSONObject(readText(config));
        } catch (IOException | JSONException e) {
            Log.w(TAG, "test ads: " + config + " unreadable; every ad fails to load", e);
            return units;
        }
        for (Iterator<String> names = doc.keys(); names.hasNext(); ) {
            String name = names.next();
            JSONObject entry = doc.optJSONObject(name);
            String id = entry == null ? "" : entry.optString("unit", "");
            String format = entry == null ? "" : entry.optString("format", "");
            TestAdsPlugin.Format f = "banner".equals(format) ? TestAdsPlugin.Format.BANNER
                    : "interstitial".equals(format) ? TestAdsPlugin.Format.INTERSTITIAL
                    : "rewarded".equals(format) ? TestAdsPlugin.Format.REWARDED : null;
            if (id.isEmpty() || f == null) {
                Log.w(TAG, "test ads: the entry \"" + name + "\" needs a \"unit\" and a \"format\"; left out");
                continue;
            }
            units.put(name, new TestAdsPlugin.Unit(id, f, "bottom".equals(entry.optString("position", "top"))));
        }
        return units;
    }

    private static String readText(File file) throws IOException {
        try (InputStream in = new FileInputStream(file)) {
            ByteArrayOutputStream out = new ByteArrayOutputStream();
            byte[] buffer = new byte[8192];
            for (int n; (n = in.read(buffer)) > 0; ) out.write(buffer, 0, n);
            return out.toString("UTF-8");
        }
    }

    private int dp(int value) { return Math.round(value * activity.getResources().getDisplayMetrics().density); }

    private TextView label(String text, int sizeSp, int colour) {
        TextView view = new TextView(activity);
        view.setText(text);
        view.setTextSize(sizeSp);
        view.setTextColor(colour);
        view.setGravity(Gravity.CENTER);
        return view;
    }

    @Override
    public void showBanner(String name, TestAdsPlugin.Unit unit) {
        TextView strip = label("TEST AD \u2014 banner \u00b7 " + name + " \u00b7 " + unit.id, 16, BANNER_TEXT);
        strip.setBackgroundColor(BANNER_COLOUR);
        FrameLayout.LayoutParams params = new FrameLayout.LayoutParams(ViewGroup.LayoutParams.MATCH_PARENT,
                dp(BANNER_HEIGHT_DP), unit.bottom ? Gravity.BOTTOM : Gravity.TOP);
        overlay.addView(strip, params);
        banners.put(name, strip);
    }

    @Override
    public void hideBanner(String name) {
        View strip = banners.remove(name);
        if (strip != null) overlay.removeView(strip);
    }

    @Override
    public void showFullScreen(String name, TestAdsPlugin.Unit unit) {
        boolean video = unit.format == TestAdsPlugin.Format.REWARDED;
        cover = new FrameLayout(activity);
        cover.setBackgroundColor(video ? VIDEO_COLOUR : INTERSTITIAL_COLOUR);
        cover.setClickable(true); // the game underneath gets no touch
        cover.setOnClickListener(v -> plugin.clickAd());
        LinearLayout column = new LinearLayout(activity);
        column.setOrientation(LinearLayout.VERTICAL);
        column.setGravity(Gravity.CENTER);
        column.addView(label("TEST AD", 48, BANNER_COLOUR));
        column.addView(label((video ? "rewarded video" : "full-screen ad") + " \u00b7 " + name + " \u00b7 " + unit.id,
                18, Color.rgb(210, 220, 235)));
        status = label(" ", 18, Color.WHITE);
        column.addView(status);
        cover.addView(column, new FrameLayout.LayoutParams(ViewGroup.LayoutParams.MATCH_PARENT,
                ViewGroup.LayoutParams.MATCH_PARENT));
        close = label("X", 24, Color.WHITE);
        close.setOnClickListener(v -> plugin.clickClose());
        FrameLayout.LayoutParams corner = new FrameLayout.LayoutParams(dp(48), dp(48), Gravity.TOP | Gravity.END);
        corner.setMargins(dp(16), dp(16), dp(16), dp(16));
        cover.addView(close, corner);
        overlay.addView(cover, new FrameLayout.LayoutParams(ViewGroup.LayoutParams.MATCH_PARENT,
                ViewGroup.LayoutParams.MATCH_PARENT));
    }

    @Override
    public void setStatus(String text, boolean closeVisible) {
        if (status != null) status.setText(text);
        if (close != null) close.setVisibility(closeVisible ? View.VISIBLE : View.INVISIBLE);
    }

    @Override
    public void closeFullScreen() {
        if (cover != null) overlay.removeView(cover);
        cover = null;
        status = null;
        close = null;
    }
}
