#pragma once
// Native yes/no dialogs drawn by the host, and the routing of the answer back to the screen
// that asked. The host's "showNativeAlert" returns a key per dialog; its dismissal comes back
// through alertDidDismiss(key, button) on the main thread.

#include <functional>
#include <string>

class NativeAlert {
  public:
    // The button that closed a dialog: 1 positive, 0 negative, -1 any other way.
    enum ButtonType { BUTTON_OTHER = -1, BUTTON_CANCEL = 0, BUTTON_RETURN = 1 };
    using Callback = std::function<void(int tag, ButtonType button)>;

    // Shows a dialog (empty strings mark unused labels) and registers callback under the key
    // the host returns. The top banner is hidden while the dialog is up. Without a host
    // method nothing is shown and nothing registered.
    static void showWithCallback(std::string title, std::string message, std::string cancelButtonTitle,
                                 std::string returnButtonTitle, std::string otherButtonTitle, int tag,
                                 Callback callback);
    // A dialog without a callback.
    static void show(std::string title, std::string message, std::string cancelButtonTitle);
    // Delivers a dismissal with the host's button constant (-1 positive, -2 negative, other).
    // Unknown keys are ignored. A callback whose screen has been replaced since the dialog
    // opened is dropped rather than called on a screen that is gone.
    static void alertDidDismiss(std::string key, int androidButton);
    // The host-side entry: the top banner shown again unless banners are hidden, then
    // alertDidDismiss.
    static void hostDidDismiss(const std::string& key, int androidButton);
    // Number of dialogs waiting for an answer.
    static size_t pendingCount();
    // Forgets every pending dialog (tests).
    static void reset();
    // Maps the host's button constant to a ButtonType.
    static ButtonType buttonFromHost(int androidButton);
};
