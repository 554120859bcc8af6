/*
 * Copies the game's share picture out of the writable directory and tells the player the result in
 * a fading toast. copySharePicture checks the name, the source and the target folder in that
 * order, then tries dated names until one is free; success and failure alike fill outcome.message
 * for the caller to show. Toasts keeps its messages oldest first, with nodes hung on an overlay it
 * does not own and which must outlive it. Its update needs a call per frame to age, drop, stack
 * and fade them.
 */
#include "desktop/desktop_share.h"

#include "desktop/overlay_nodes.h"
#include "desktop/spawn.h"

#include <cstdlib>
#include <filesystem>
#include <sys/statvfs.h>
#include <system_error>
#include <unistd.h>

using namespace engine;
namespace fs = std::filesystem;

namespace desktop {

namespace {
constexpr float kToastTextSize = 24;
constexpr float kToastPaddingX = 28;
constexpr float kToastPaddingY = 16;
constexpr float kToastBottom = 60;  // centre of the newest toast above the bottom edge
constexpr float kToastSpacing = 70; // between stacked toasts
constexpr float kToastMaxWidth = 1000;
constexpr int kToastZ = 200;
constexpr int kMaxCopySuffix = 100;
constexpr Color4B kToastColour{33, 33, 33, 225};
constexpr Color4B kToastText{255, 255, 255, 255};

// The error_code overload does not throw, so a missing or unreadable path simply counts as no
// folder.
bool isFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

// The path with the home folder written as "~", for the toast.
std::string friendlyPath(const std::string& path) {
    const char* home = std::getenv("HOME");
    if (home && *home) {
        std::string h = home;
        // The next character must be a slash so that only whole folder names match: with
        // HOME=/home/me, /home/me/a.png becomes ~/a.png, while /home/meg/a.png stays as it is.
        if (path.size() > h.size() && path.compare(0, h.size(), h) == 0 && path[h.size()] == '/')
            return std::string("~").append(path, h.size());
    }
    return path;
}
} // namespace

bool isPlainFileName(const std::string& name) {
    return FileUtils::isSafeRelativeName(name) && name.find('/') == std::string::npos && name != ".";
}

std::string findPicturesFolder() {
    // Blocks until the helper exits. Its output ends in a line break, which must go or the folder
    // test would fail.
    if (std::optional<std::string> out = runForOutput({"xdg-user-dir", "PICTURES"})) {
        std::string dir = *out;
        while (!dir.empty() && (dir.back() == '\n' || dir.back() == '\r'))
            dir.pop_back();
        if (isFolder(dir)) return dir;
    }
    const char* home = std::getenv("HOME");
    if (!home || !*home) return {};
    std::string pictures = std::string(home) + "/Pictures";
    if (isFolder(pictures)) return pictures;
    return isFolder(home) ? std::string(home) : std::string();
}

std::string sharedPictureName(const std::tm& when) {
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "Papercraft-%Y%m%d-%H%M%S.png", &when);
    return buffer;
}

// Why the share picture is missing: the game could not write it, or it was never made.
std::string missingPictureMessage() {
    const std::string dir = FileUtils::getInstance()->getWritablePath();
    if (dir.empty() || ::access(dir.c_str(), W_OK) != 0)
        return "The picture could not be saved: the folder " + friendlyPath(dir) + " cannot be written.";
    // f_bavail counts the blocks open to ordinary users, so space reserved for root does not hide
    // a full disk. If statvfs itself fails, the general message below is used.
    struct statvfs disk {};
    if (::statvfs(dir.c_str(), &disk) == 0 && disk.f_bavail == 0)
        return "The picture could not be saved: the disk is full.";
    return "There is no picture to share yet.";
}

ShareOutcome copySharePicture(const std::string& name, const std::string& folder, std::time_t now) {
    ShareOutcome outcome;
    if (!isPlainFileName(name)) {
        logWarning("share: refused the file name \"%s\" (not a plain file name)", name.c_str());
        outcome.message = "The picture could not be shared.";
        return outcome;
    }
    const std::string source = FileUtils::getInstance()->fullPathForWritableFile(name);
    std::error_code ec;
    if (source.empty() || !fs::is_regular_file(source, ec)) {
        logWarning("share: %s is not in the writable directory", name.c_str());
        outcome.message = missingPictureMessage();
        return outcome;
    }
    if (!isFolder(folder)) {
        logWarning("share: no pictures folder to copy into");
        outcome.message = "No pictures folder was found.";
        return outcome;
    }
    std::tm local{};
    localtime_r(&now, &local);
    const std::string base = sharedPictureName(local);
    // Drops the four characters of ".png" so that the number goes before the extension: the second
    // try ends in -2.png, the last in -100.png.
    const std::string stem = base.substr(0, base.size() - 4);
    for (int n = 1; n <= kMaxCopySuffix; ++n) {
        fs::path target = fs::path(folder) / (n == 1 ? base : stem + "-" + std::to_string(n) + ".png");
        ec.clear();
        // copy_file without overwrite fails when the target exists: try the next name.
        if (fs::copy_file(source, target, fs::copy_options::none, ec)) {
            outcome.ok = true;
            outcome.path = target.string();
            outcome.message = "Picture saved to " + friendlyPath(outcome.path);
            logInfo("share: copied %s to %s", name.c_str(), outcome.path.c_str());
            return outcome;
        }
        // Only a taken name is worth another try; other errors, such as a full disk, would not go
        // away with a new name.
        if (ec != std::errc::file_exists) break;
    }
    logWarning("share: cannot copy %s into %s: %s", name.c_str(), folder.c_str(), ec.message().c_str());
    outcome.message = "The picture could not be saved.";
    return outcome;
}

Toasts::~Toasts() {
    for (Toast& t : toasts_)
        t.node->removeFromParent();
}

void Toasts::show(const std::string& text) {
    Node* node = Node::create();
    node->setName("hostToast");
    node->setAnchorPoint({0.5f, 0.5f});
    node->setCascadeOpacityEnabled(true);
    Label* label =
        makeOverlayLabel(wrapText(text, kToastTextSize, kToastMaxWidth), kToastTextSize, kToastText);
    // Without the font there is no label, and a blank box of a default size still appears.
    Size textSize = label ? label->getContentSize() : Size(200, kToastTextSize);
    Size size(textSize.width + 2 * kToastPaddingX, textSize.height + 2 * kToastPaddingY);
    node->setContentSize(size);
    // A box 56 high gets radius 28 and so fully round ends; above a height of 60 the radius stays
    // at 30.
    RoundedBox* box = RoundedBox::create(size, kToastColour, std::min(size.height / 2, 30.f));
    box->setPosition(size.width / 2, size.height / 2);
    node->addChild(box);
    if (label) {
        label->setPosition(size.width / 2, size.height / 2);
        node->addChild(label);
    }
    const Vec2 aspect = overlayAspectScale();
    node->setScale(aspect.x, aspect.y);
    overlay_->addChild(node, kToastZ);
    toasts_.push_back({text, node, 0});
    // Places the new toast and moves the older ones up at once, without ageing them.
    update(0);
}

void Toasts::update(float dt) {
    for (Toast& t : toasts_)
        t.age += dt;
    std::erase_if(toasts_, [](const Toast& t) {
        if (t.age < kSeconds) return false;
        t.node->removeFromParent();
        return true;
    });
    // Walks from newest to oldest, giving heights 60, 130, 200 and so on; expired toasts went
    // first, so no gaps remain. With 0.2 s left the opacity is 255 * 0.2 / 0.4, cut to 127, and
    // before the last 0.4 s the clamp holds it at 255.
    float y = kToastBottom;
    for (auto it = toasts_.rbegin(); it != toasts_.rend(); ++it) {
        it->node->setPosition(568, y);
        const float left = kSeconds - it->age;
        it->node->setOpacity(static_cast<uint8_t>(255 * std::clamp(left / kFadeSeconds, 0.f, 1.f)));
        y += kToastSpacing;
    }
}

std::vector<std::string> Toasts::texts() const {
    std::vector<std::string> out;
    for (const Toast& t : toasts_)
        out.push_back(t.text);
    return out;
}

} // namespace desktop
