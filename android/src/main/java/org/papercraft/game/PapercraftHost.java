package org.papercraft.game;

import android.app.Activity;
import android.app.AlertDialog;
import android.content.ActivityNotFoundException;
import android.content.DialogInterface;
import android.content.Intent;
import android.net.Uri;

import java.util.concurrent.atomic.AtomicInteger;

/**
 * The static methods the native game calls through its host bridge, and the native method
 * through which a dialog's answer goes back. Native calls arrive on the engine's thread; the
 * dialogs are built on the UI thread. The native side moves each answer to the engine's
 * thread itself.
 */
public final class PapercraftHost {
    private static final AtomicInteger nextKey = new AtomicInteger(1);
    private static volatile Activity activity;

    private PapercraftHost() {}

    static void attach(Activity a) { activity = a; }

    static void detach(Activity a) {
        if (activity == a) activity = null;
    }

    /** Delivers a dismissal: which is DialogInterface.BUTTON_POSITIVE (-1), NEGATIVE (-2) or NEUTRAL (-3). */
    static native void alertDidDismiss(String key, int which);

    /**
     * Shows a modal dialog and returns its key, or "" when there is no activity. Empty title
     * and labels are left out. Arguments in the native side's order.
     */
    public static String showNativeAlert(final String title, final String message, final String otherLabel,
                                         final String returnLabel, final String cancelLabel) {
        final Activity a = activity;
        if (a == null) return "";
        final String key = "dialog-" + nextKey.getAndIncrement();
        a.runOnUiThread(() -> {
            AlertDialog.Builder builder = new AlertDialog.Builder(a);
            if (notEmpty(title)) builder.setTitle(title);
            if (notEmpty(message)) builder.setMessage(message);
            DialogInterface.OnClickListener answer = (dialog, which) -> alertDidDismiss(key, which);
            if (notEmpty(returnLabel)) builder.setPositiveButton(returnLabel, answer);
            if (notEmpty(cancelLabel)) builder.setNegativeButton(cancelLabel, answer);
            if (notEmpty(otherLabel)) builder.setNeutralButton(otherLabel, answer);
            // The device's back key cancels the dialog: reported as "other", which no caller
            // takes as consent.
            builder.setOnCancelListener(dialog -> alertDidDismiss(key, 0));
            builder.show();
        });
        return key;
    }

    /** Shares the picture fileName (a bare name in the app's files folder) through the share sheet. */
    public static void shareGame(final String fileName) {
        final Activity a = activity;
        if (a == null || !SharedPictureProvider.isPlainName(fileName)) return;
        a.runOnUiThread(() -> {
            Intent send = new Intent(Intent.ACTION_SEND);
            send.setType("image/png");
            send.putExtra(Intent.EXTRA_STREAM, SharedPictureProvider.uriFor(a, fileName));
            send.addFlags(Intent.FLAG_GRANT_READ_URI_PERMISSION);
            try {
                a.startActivity(Intent.createChooser(send, null));
            } catch (ActivityNotFoundException e) {
                // Nothing can share: nothing happens.
            }
        });
    }

    /** Opens an http or https address in the browser; false when it could not. */
    public static boolean openURL(final String url) {
        final Activity a = activity;
        if (a == null || url == null || !(url.startsWith("https://") || url.startsWith("http://"))) return false;
        a.runOnUiThread(() -> {
            try {
                a.startActivity(new Intent(Intent.ACTION_VIEW, Uri.parse(url)));
            } catch (ActivityNotFoundException e) {
                // No browser: nothing happens.
            }
        });
        return true;
    }

    private static boolean notEmpty(String s) { return s != null && !s.isEmpty(); }
}
