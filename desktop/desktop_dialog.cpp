/*
 * Shows the host's alerts as modal cards over the game and reports which button was chosen. A
 * request arrives through the host bridge, show builds the card and puts it on a stack, and the
 * caller gets back a key. Only the top dialog hears touches and keys, and each answer goes through
 * press and close, which take the dialog down at once but merely queue its key and button. The
 * next update delivers the queue to NativeAlert, so no game callback runs inside an input handler.
 */
#include "desktop/desktop_dialog.h"

#include "desktop/overlay_nodes.h"
#include "services/native_alert.h"

#include <SDL_keycode.h>

#include <algorithm>

using namespace engine;

namespace desktop {

namespace {
// Sizes are in points of the 1136 x 640 design resolution.
constexpr float kCardWidth = 660;
constexpr float kPadding = 40;
constexpr float kCardRadius = 28;
constexpr float kTitleSize = 38;
constexpr float kMessageSize = 28;
constexpr float kTitleGap = 18;   // between title and message
constexpr float kButtonsGap = 36; // between the text and the buttons
constexpr float kButtonHeight = 84;
constexpr float kButtonSpacing = 20; // between buttons
constexpr float kButtonTextSize = 32;
constexpr float kShadowDrop = 6;
constexpr float kAppearSeconds = 0.15f;
constexpr float kAppearFromScale = 0.92f;
constexpr uint8_t kBackdropAlpha = 150;
constexpr float kHighlight = 0.82f; // colour factor of a pressed button
// Over the test banners (100) and toasts (200), under a full-screen test ad (300).
constexpr int kDialogZ = 250;

constexpr Color4B kCardColour{255, 255, 255, 255};
constexpr Color4B kShadowColour{0, 0, 0, 60};
constexpr Color4B kTitleColour{44, 62, 80, 255};
constexpr Color4B kMessageColour{84, 98, 112, 255};
constexpr Color4B kDarkText{44, 62, 80, 255};
constexpr Color4B kLightText{255, 255, 255, 255};

struct ButtonStyle {
    // The code reported as the answer. It must not be 0, which the touch handling uses for no
    // button.
    int hostButton;
    Color3B fill;
    Color4B text;
};
// Left to right: negative, neutral, positive. The game's positive answers are the ones that
// leave ("Exit", "Yes" to leaving a craft), so the negative, safe answer is the prominent green
// one and the positive one is quiet.
constexpr ButtonStyle kStyles[] = {
    {DesktopDialogs::kNegative, {76, 175, 80}, kLightText},
    {DesktopDialogs::kNeutral, {66, 165, 245}, kLightText},
    {DesktopDialogs::kPositive, {232, 236, 240}, kDarkText},
};

// Meant for factors from 0 to 1, since a larger one could leave the range of a byte. Fractions are
// cut off: 232 * 0.82 = 190.24 gives 190.
Color3B scaled(Color3B c, float f) {
    return {uint8_t(c.r * f), uint8_t(c.g * f), uint8_t(c.b * f)};
}
} // namespace

DesktopDialogs::DesktopDialogs(Node* overlay) : overlay_(overlay) {
    EventDispatcher& dispatcher = Director::getInstance()->getEventDispatcher();

    touchListener_ = EventListenerTouchOneByOne::create();
    touchListener_->setSwallowTouches(true);
    touchListener_->onTouchBegan = [this](Touch* touch, Event*) {
        // Refusing the touch leaves it to the listeners after this one, so the game plays on as
        // usual when no dialog is up.
        if (stack_.empty()) return false;
        const Button* button = buttonAt(touch->getLocation());
        // The dialog is remembered by key because the stack can change while the finger is down.
        pressedKey_ = stack_.back().key;
        pressedButton_ = button ? button->hostButton : 0;
        highlight(pressedButton_);
        return true; // modal: the game hears no touch while a dialog is up
    };
    touchListener_->onTouchMoved = [this](Touch* touch, Event*) {
        const Button* button = buttonAt(touch->getLocation());
        // Sliding off the pressed button drops its highlight and sliding back restores it. Sliding
        // onto another button does not choose that one.
        highlight(button && button->hostButton == pressedButton_ ? pressedButton_ : 0);
    };
    touchListener_->onTouchEnded = [this](Touch* touch, Event*) {
        const Button* button = buttonAt(touch->getLocation());
        const int chosen = pressedButton_;
        // A dialog opened during the touch may have a button with the same code under the finger.
        // Comparing keys keeps this release from answering it.
        const bool sameDialog = !stack_.empty() && stack_.back().key == pressedKey_;
        // The highlight and the pressed button are cleared before press, which may remove the
        // dialog and with it the button pointed to.
        highlight(0);
        pressedButton_ = 0;
        if (sameDialog && chosen != 0 && button && button->hostButton == chosen) press(chosen);
    };
    touchListener_->onTouchCancelled = [this](Touch*, Event*) {
        highlight(0);
        pressedButton_ = 0;
    };
    dispatcher.addEventListenerWithFixedPriority(touchListener_.get(), kListenerPriority);

    keyListener_ = EventListenerKeyboard::create();
    keyListener_->onKeyPressed = [this](int, Event* event) {
        // The press is only kept from the listeners behind; the release does the work.
        if (!stack_.empty()) event->stopPropagation();
    };
    keyListener_->onKeyReleased = [this](int code, Event* event) {
        if (stack_.empty()) return;
        event->stopPropagation(); // the scene's back-key handler must not also act
        const std::vector<Button>& buttons = stack_.back().buttons;
        // Copied out first, because a successful press erases the dialog and the vector that
        // buttons refers to.
        const int sole = buttons.size() == 1 ? buttons.front().hostButton : 0;
        if (code == SDLK_RETURN || code == SDLK_KP_ENTER) {
            // press returns false when the dialog has no such button, and only then is a sole
            // button tried. A lone neutral button thus answers to both Enter and Back, while a
            // dialog with negative and neutral buttons ignores Enter.
            if (!press(kPositive) && sole) press(sole);
        } else if (code == KeyCode::BACK) {
            if (!press(kNegative) && sole) press(sole);
        }
    };
    dispatcher.addEventListenerWithFixedPriority(keyListener_.get(), kListenerPriority);
}

DesktopDialogs::~DesktopDialogs() {
    // The host method and both listeners hold this object's address in their lambdas, so all must
    // be gone before it is. Answers still queued are dropped undelivered.
    unregisterHostMethod();
    // At exit the director may already have been destroyed, and its dispatcher with it.
    if (Director* director = Director::peekInstance()) {
        director->getEventDispatcher().removeEventListener(touchListener_.get());
        director->getEventDispatcher().removeEventListener(keyListener_.get());
    }
    for (Dialog& dialog : stack_)
        dialog.root->removeFromParent();
}

void DesktopDialogs::registerHostMethod() {
    HostBridge::getInstance()->registerMethod(
        "showNativeAlert", [this](const std::vector<std::string>& args) -> std::optional<std::string> {
            // A missing argument reads as an empty string, which for a label means no button.
            auto arg = [&args](size_t i) { return i < args.size() ? args[i] : std::string(); };
            return show(arg(0), arg(1), arg(2), arg(3), arg(4));
        });
}

void DesktopDialogs::unregisterHostMethod() {
    HostBridge::getInstance()->unregisterMethod("showNativeAlert");
}

std::string DesktopDialogs::show(const std::string& title, const std::string& message,
                                 const std::string& otherLabel, const std::string& returnLabel,
                                 const std::string& cancelLabel) {
    Dialog dialog;
    dialog.key = "dialog-" + std::to_string(nextKey_++);
    dialog.title = title;
    dialog.message = message;
    // The order of kStyles fixes the order on the card, whatever the order of the label
    // parameters.
    for (const ButtonStyle& style : kStyles) {
        const std::string& label = style.hostButton == kNegative  ? cancelLabel
                                   : style.hostButton == kNeutral ? otherLabel
                                                                  : returnLabel;
        if (!label.empty()) dialog.buttons.push_back({label, style.hostButton, nullptr, style.fill});
    }
    // Must run before the push, as it takes the z from the current stack size: the first dialog
    // gets 250, one opened over it 251.
    buildDialog(dialog);
    stack_.push_back(std::move(dialog));
    return stack_.back().key;
}

// Measures the texts first, since positions count up from the card's bottom edge and so need its
// full height. With a title 40 high, a message 30 high and buttons, that is 40 + 40 + 18 + 30 + 36
// + 84 + 40 = 288. A gap counts only when there is something on both sides of it.
void DesktopDialogs::buildDialog(Dialog& dialog) {
    const float textWidth = kCardWidth - 2 * kPadding;
    Label* title = dialog.title.empty() ? nullptr
                                        : makeOverlayLabel(wrapText(dialog.title, kTitleSize, textWidth),
                                                           kTitleSize, kTitleColour);
    Label* message = dialog.message.empty()
                         ? nullptr
                         : makeOverlayLabel(wrapText(dialog.message, kMessageSize, textWidth), kMessageSize,
                                            kMessageColour);
    const float titleHeight = title ? title->getContentSize().height : 0;
    const float messageHeight = message ? message->getContentSize().height : 0;
    const float textHeight = titleHeight + (title && message ? kTitleGap : 0) + messageHeight;
    const float buttonsHeight = dialog.buttons.empty() ? 0 : kButtonHeight;
    const float height = kPadding + textHeight + (textHeight > 0 && buttonsHeight > 0 ? kButtonsGap : 0) +
                         buttonsHeight + kPadding;

    dialog.root = Node::create();
    dialog.root->setName("hostDialog");
    overlay_->addChild(dialog.root, kDialogZ + static_cast<int>(stack_.size()));
    LayerColor* backdrop = LayerColor::create({0, 0, 0, kBackdropAlpha}, 1136, 640);
    backdrop->setName("backdrop");
    dialog.root->addChild(backdrop);

    dialog.card = Node::create();
    dialog.card->setContentSize({kCardWidth, height});
    // Anchored at its middle, the card grows from the centre of the screen as update scales it.
    dialog.card->setAnchorPoint({0.5f, 0.5f});
    dialog.card->setPosition(568, 320);
    // Lets the fade set on the card reach the texts and boxes inside it.
    dialog.card->setCascadeOpacityEnabled(true);
    dialog.root->addChild(dialog.card);

    // Added before the face so that it lies beneath, with only the lowest 6 points showing.
    RoundedBox* shadow = RoundedBox::create({kCardWidth, height}, kShadowColour, kCardRadius);
    shadow->setPosition(kCardWidth / 2, height / 2 - kShadowDrop);
    dialog.card->addChild(shadow);
    RoundedBox* face = RoundedBox::create({kCardWidth, height}, kCardColour, kCardRadius);
    face->setPosition(kCardWidth / 2, height / 2);
    dialog.card->addChild(face);

    // The top edge of the next text, moved down as each is placed.
    float y = height - kPadding;
    if (title) {
        title->setPosition(kCardWidth / 2, y - titleHeight / 2);
        dialog.card->addChild(title);
        y -= titleHeight + (message ? kTitleGap : 0);
    }
    if (message) {
        message->setPosition(kCardWidth / 2, y - messageHeight / 2);
        dialog.card->addChild(message);
    }

    const size_t count = dialog.buttons.size();
    if (count > 0) {
        // Buttons share the 580 points between the paddings: one takes 580, two take 280 each and
        // three take 180 each.
        const float buttonWidth =
            (textWidth - kButtonSpacing * static_cast<float>(count - 1)) / static_cast<float>(count);
        for (size_t i = 0; i < count; ++i) {
            Button& button = dialog.buttons[i];
            // A sole button ("OK") is the safe choice by itself, so it is drawn prominent.
            const int styleOf = count == 1 ? kNegative : button.hostButton;
            // The search result is used without a check for the end, so each button code needs a
            // row in kStyles. show keeps to this by making its buttons from those rows.
            const ButtonStyle& style =
                *std::find_if(std::begin(kStyles), std::end(kStyles),
                              [&](const ButtonStyle& s) { return s.hostButton == styleOf; });
            // Kept so that highlight can darken from it and return to it.
            button.colour = style.fill;
            RoundedBox* box =
                RoundedBox::create({buttonWidth, kButtonHeight},
                                   {style.fill.r, style.fill.g, style.fill.b, 255}, kButtonHeight / 2);
            box->setName("hostDialogButton");
            box->setCascadeOpacityEnabled(true);
            // Centres run from the left padding: two buttons of 280 sit at 180 and 480, and the
            // second ends at 620, which leaves 40 on the right.
            box->setPosition(kPadding + buttonWidth / 2 +
                                 static_cast<float>(i) * (buttonWidth + kButtonSpacing),
                             kPadding + kButtonHeight / 2);
            if (Label* text = makeOverlayLabel(button.label, kButtonTextSize, style.text)) {
                text->setPosition(buttonWidth / 2, kButtonHeight / 2);
                box->addChild(text);
            }
            dialog.card->addChild(box);
            button.node = box;
        }
    }
    dialog.age = 0;
    // Starts small and fully transparent, as update would set it at age 0, so that a frame drawn
    // before the first update does not flash the finished card.
    const Vec2 aspect = overlayAspectScale();
    dialog.card->setScale(aspect.x * kAppearFromScale, aspect.y * kAppearFromScale);
    dialog.card->setOpacity(0);
}

std::optional<AlertInfo> DesktopDialogs::currentAlert() const {
    if (stack_.empty()) return std::nullopt;
    const Dialog& top = stack_.back();
    // Describes the top dialog only; those below stay unseen until it is answered.
    AlertInfo info{top.title, top.message, {}};
    for (const Button& b : top.buttons)
        info.buttons.push_back(b.label);
    return info;
}

bool DesktopDialogs::answer(const std::string& label) {
    if (stack_.empty()) return false;
    for (const Button& b : stack_.back().buttons)
        if (b.label == label) return press(b.hostButton);
    return false;
}

bool DesktopDialogs::press(int hostButton) {
    if (stack_.empty()) return false;
    const std::vector<Button>& buttons = stack_.back().buttons;
    bool has = std::any_of(buttons.begin(), buttons.end(),
                           [&](const Button& b) { return b.hostButton == hostButton; });
    if (!has) return false;
    // Callers must not use pointers or references into the top dialog after a true result.
    close(stack_.size() - 1, hostButton);
    return true;
}

void DesktopDialogs::close(size_t index, int hostButton) {
    Dialog& dialog = stack_[index];
    dialog.root->removeFromParent();
    // The key is queued before the erase, which ends the life of the dialog it is read from.
    dismissed_.emplace_back(dialog.key, hostButton);
    stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(index));
    pressedButton_ = 0;
}

// The result points into the top dialog's buttons and holds only until the stack changes.
const DesktopDialogs::Button* DesktopDialogs::buttonAt(Vec2 point) const {
    if (stack_.empty()) return nullptr;
    for (const Button& b : stack_.back().buttons)
        if (containsPoint(b.node, point)) return &b;
    return nullptr;
}

void DesktopDialogs::highlight(int hostButton) {
    if (stack_.empty()) return;
    // No button has code 0, so highlight(0) gives each its own colour back.
    for (Button& b : stack_.back().buttons)
        b.node->setColor(b.hostButton == hostButton ? scaled(b.colour, kHighlight) : b.colour);
}

void DesktopDialogs::update(float dt) {
    // Read anew on each update, so open cards follow a change of the screen's shape.
    const Vec2 aspect = overlayAspectScale();
    for (Dialog& dialog : stack_) {
        dialog.age += dt;
        const float t = std::min(dialog.age / kAppearSeconds, 1.f);
        // Fast at first, then slowing. Halfway, at 0.075 s, t is 0.5 and eased 0.75, which gives a
        // scale of 0.92 + 0.08 * 0.75 = 0.98 and an opacity of 191.
        const float eased = 1 - (1 - t) * (1 - t);
        const float scale = kAppearFromScale + (1 - kAppearFromScale) * eased;
        dialog.card->setScale(aspect.x * scale, aspect.y * scale);
        dialog.card->setOpacity(static_cast<uint8_t>(255 * eased));
    }
    // Deliver after the loop: a callback may open a new dialog.
    std::vector<std::pair<std::string, int>> due;
    // Swapped out so that an answer given inside a callback goes into the emptied queue and waits
    // for the next update, leaving the vector being walked untouched.
    due.swap(dismissed_);
    for (const auto& [key, button] : due)
        NativeAlert::hostDidDismiss(key, button);
}

} // namespace desktop
