#pragma once
// The desktop's native alert: a modal card drawn over the game through the notification node,
// with a title, a message and up to three buttons. It serves the host method
// "showNativeAlert" and reports each dismissal to NativeAlert::hostDidDismiss on the next
// frame. Dialogs stack, the newest on top and the only one that takes input.
//
// Buttons run left to right negative (cancel), neutral (other), positive (return); the
// automation sees the labels in that order. Enter presses the positive button and the back
// key (Escape) the negative one, when the dialog has them; while a dialog is up every touch
// and key goes to it and none reaches the game.

#include "engine/engine.h"

#include <optional>
#include <string>
#include <vector>

namespace desktop {

class DesktopDialogs : public engine::AlertProvider {
  public:
    // The host's button constants, as NativeAlert::hostDidDismiss takes them.
    static constexpr int kPositive = -1;
    static constexpr int kNegative = -2;
    static constexpr int kNeutral = -3;
    // Input priority: ahead of every scene listener.
    static constexpr int kListenerPriority = -1000;

    // Draws dialogs under overlay (not owned) and listens on the director's dispatcher.
    explicit DesktopDialogs(engine::Node* overlay);
    ~DesktopDialogs() override;
    DesktopDialogs(const DesktopDialogs&) = delete;
    DesktopDialogs& operator=(const DesktopDialogs&) = delete;

    // Opens a dialog (the arguments in the host method's order; empty strings are not shown)
    // and returns its key, "dialog-<n>".
    std::string show(const std::string& title, const std::string& message, const std::string& otherLabel,
                     const std::string& returnLabel, const std::string& cancelLabel);
    // The "showNativeAlert" handler registered with the host bridge.
    void registerHostMethod();
    void unregisterHostMethod();

    std::optional<engine::AlertInfo> currentAlert() const override;
    bool answer(const std::string& label) override;
    // Closes the top dialog as if its button with this host constant was pressed; false when
    // no dialog is open or it has no such button.
    bool press(int hostButton);
    // Delivers the dismissals of the last frame and animates the cards (the frame hook).
    void update(float dt);
    size_t openCount() const { return stack_.size(); }

  private:
    struct Button {
        std::string label;
        int hostButton;
        engine::Node* node; // the button's box
        engine::Color3B colour;
    };
    struct Dialog {
        std::string key;
        std::string title, message;
        std::vector<Button> buttons;
        engine::Node* root; // backdrop and card, child of the overlay
        engine::Node* card;
        float age = 0;
    };

    void buildDialog(Dialog& dialog);
    void close(size_t index, int hostButton);
    // The top dialog's button under a design point, or null.
    const Button* buttonAt(engine::Vec2 point) const;
    void highlight(int hostButton);

    engine::Node* overlay_;
    std::vector<Dialog> stack_;
    std::vector<std::pair<std::string, int>> dismissed_; // delivered on the next update
    int nextKey_ = 1;
    engine::Ref<engine::EventListenerTouchOneByOne> touchListener_;
    engine::Ref<engine::EventListenerKeyboard> keyListener_;
    // The top dialog's button that the finger went down on (0: none).
    std::string pressedKey_;
    int pressedButton_ = 0;
};

} // namespace desktop
