package org.papercraft.game;

import android.content.res.AssetManager;
import android.os.Bundle;
import android.util.Log;

import org.libsdl.app.SDLActivity;

import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

/**
 * The game's activity: SDL's activity runs the native engine on its own thread; this one
 * unpacks the packaged assets into the files folder (the engine reads assets from a folder)
 * and makes itself the host of dialogs, sharing and web pages, and of the ads plug-in.
 */
public final class PapercraftActivity extends SDLActivity {
    private static final String TAG = "Papercraft";
    private static final String ASSETS = "assets";
    private static final String ADS_CONFIG = "config/ads.json";
    private static final String ADS_EXTRA = "ads";

    private AdsPlugin ads;

    @Override
    protected String[] getLibraries() { return new String[] {"SDL2", "SDL2_mixer", "papercraft"}; }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        unpackAssets();
        PapercraftHost.attach(this);
        super.onCreate(savedInstanceState);
        // After SDL's view exists (the test ads draw over it) and before its native thread
        // starts (that thread installs the native side of the plug-in when one is attached).
        ads = createAdsPlugin();
        PapercraftAds.attach(ads, this::runOnUiThread);
    }

    @Override
    protected void onDestroy() {
        PapercraftAds.detach(ads);
        PapercraftHost.detach(this);
        super.onDestroy();
    }

    /**
     * The ads service: the test ads, in the mode of the launch extra "ads" (always, never,
     * flaky or off; default always), e.g. `adb shell am start -n org.papercraft.game/.PapercraftActivity
     * -e ads flaky`. An ad network's plug-in would be returned here instead.
     */
    private AdsPlugin createAdsPlugin() {
        String mode = getIntent() == null ? null : getIntent().getStringExtra(ADS_EXTRA);
        if ("off".equals(mode)) return null;
        TestAdsPlugin.Mode testMode = "never".equals(mode) ? TestAdsPlugin.Mode.NEVER
                : "flaky".equals(mode) ? TestAdsPlugin.Mode.FLAKY : TestAdsPlugin.Mode.ALWAYS;
        return TestAdsViews.create(this, testMode, new File(new File(getFilesDir(), ASSETS), ADS_CONFIG));
    }

    /** Copies every packaged asset to files/assets once per installed version. */
    private void unpackAssets() {
        File root = new File(getFilesDir(), ASSETS);
        File stamp = new File(root, ".version");
        // The package file changes with every install or update.
        String version = String.valueOf(new File(getApplicationInfo().sourceDir).lastModified());
        if (stamp.isFile() && version.equals(readSmall(stamp))) return;
        try {
            copyTree(getAssets(), "", root);
            try (OutputStream out = new FileOutputStream(stamp)) {
                out.write(version.getBytes("UTF-8"));
            }
        } catch (IOException e) {
            Log.e(TAG, "cannot unpack the assets", e);
        }
    }

    private static void copyTree(AssetManager assets, String path, File target) throws IOException {
        String[] children = assets.list(path);
        if (children == null || children.length == 0) {
            target.getParentFile().mkdirs();
            try (InputStream in = assets.open(path); OutputStream out = new FileOutputStream(target)) {
                byte[] buffer = new byte[64 * 1024];
                for (int n; (n = in.read(buffer)) > 0; ) out.write(buffer, 0, n);
            }
            return;
        }
        target.mkdirs();
        for (String child : children) copyTree(assets, path.isEmpty() ? child : path + "/" + child, new File(target, child));
    }

    private static String readSmall(File file) {
        try (InputStream in = new java.io.FileInputStream(file)) {
            byte[] buffer = new byte[256];
            int n = in.read(buffer);
            return n > 0 ? new String(buffer, 0, n, "UTF-8") : "";
        } catch (IOException e) {
            return "";
        }
    }
}
