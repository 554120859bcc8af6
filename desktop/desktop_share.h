#pragma once
// The desktop's "shareGame": the share picture is copied out of the writable directory into
// the user's pictures folder under a dated name, and a short toast says where it went.

#include "engine/engine.h"

#include <ctime>
#include <string>
#include <vector>

namespace desktop {

// A bare file name: safe for the writable directory and without any folder part.
bool isPlainFileName(const std::string& name);

// The user's pictures folder: what `xdg-user-dir PICTURES` prints, else ~/Pictures when it
// exists, else $HOME; empty when none of them is a folder.
std::string findPicturesFolder();

// "Papercraft-YYYYMMDD-HHMMSS.png" for a local time.
std::string sharedPictureName(const std::tm& when);

struct ShareOutcome {
    bool ok = false;
    std::string path;    // the copy, when ok
    std::string message; // for the toast
};

// Copies the writable file name into folder as sharedPictureName(now); an existing file of
// that name is kept and the copy gets "-2", "-3" ... before the extension.
ShareOutcome copySharePicture(const std::string& name, const std::string& folder, std::time_t now);

// Short messages along the bottom of the screen, each shown for kSeconds, newest at the bottom.
class Toasts {
  public:
    static constexpr float kSeconds = 3.0f;
    static constexpr float kFadeSeconds = 0.4f;

    explicit Toasts(engine::Node* overlay) : overlay_(overlay) {}
    ~Toasts();
    Toasts(const Toasts&) = delete;
    Toasts& operator=(const Toasts&) = delete;

    void show(const std::string& text);
    void update(float dt);
    // The texts on screen, oldest first.
    std::vector<std::string> texts() const;

  private:
    struct Toast {
        std::string text;
        engine::Node* node;
        float age = 0;
    };
    engine::Node* overlay_;
    std::vector<Toast> toasts_;
};

} // namespace desktop
