#pragma once
// The automation driver: runs a JSON Lines script of touches, keys, waits and checks against
// the running game with a fixed step of 1/60 s, and writes state dumps and screenshots. The
// contract (commands, targets, conditions, the dump, exit statuses) is AUTOMATION.md.
//
// The driver knows nothing of the game: the game registers its globals by name, the host
// registers the native alert it shows, and the settings are the engine's UserDefault.

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Node;

// Exit statuses of a script run (and of the binary running it).
namespace ScriptStatus {
constexpr int kOk = 0;          // ran to its end
constexpr int kFailure = 1;     // any other failure (no view, a file could not be written)
constexpr int kUnreadable = 2;  // the script could not be read or parsed
constexpr int kCheckFailed = 3; // a check failed or a target was not found
} // namespace ScriptStatus

struct ScriptResult {
    int status = ScriptStatus::kOk;
    // Empty on success, else "NAME:LINE: COMMAND: what was expected and found".
    std::string message;
};

// The native alert as the automation sees it.
struct AlertInfo {
    std::string title;
    std::string message;
    std::vector<std::string> buttons; // labels of the buttons in use
};

// Implemented by the host that shows native alerts (the desktop host, test fakes).
class AlertProvider {
  public:
    virtual ~AlertProvider() = default;
    // The alert that is open now, or nullopt.
    virtual std::optional<AlertInfo> currentAlert() const = 0;
    // Dismisses the open alert by the button with this label; false when there is no alert
    // or no such button.
    virtual bool answer(const std::string& label) = 0;
};

class AutomationDriver {
  public:
    // Design points per frame step of a drag, at most.
    static constexpr float kMaxDragStep = 4.f;
    // Default time limit of `until`, in seconds.
    static constexpr double kDefaultUntilTimeout = 10.0;
    // Game time of one scripted frame, in seconds.
    static constexpr double kFrameTime = 1.0 / 60.0;

    static AutomationDriver* getInstance();

    // Makes a game global visible to the dump and to `global` conditions under name.
    void registerGlobal(const std::string& name, std::function<nlohmann::json()> getter);
    void unregisterGlobal(const std::string& name);
    // The alert provider (not owned); null: no alert is ever open.
    void setAlertProvider(AlertProvider* provider) { alertProvider_ = provider; }
    AlertProvider* getAlertProvider() const { return alertProvider_; }
    // Headless scripted runs draw no frames (only screenshots draw the scene); on, every frame
    // is drawn and presented as in a windowed run, so its draw calls and fill can be measured.
    void setDrawEveryFrame(bool on) { drawEveryFrame_ = on; }
    bool isDrawingEveryFrame() const { return drawEveryFrame_; }

    // Parses the whole script, then runs it on the director's running game. outDir is where
    // dump and screenshot files go (created if missing); sourceName prefixes messages.
    ScriptResult runScript(const std::string& text, const std::string& outDir,
                           const std::string& sourceName = "script");
    // Parses a script without running it: status 0, or 2 with the first bad line's message.
    static ScriptResult checkScript(const std::string& text, const std::string& sourceName = "script");
    // Reads the script file at path (status 2 when it cannot be read) and runs it.
    ScriptResult runScriptFile(const std::string& path, const std::string& outDir);

    // The monkey: `events` random taps, drags, presses and back keys (and waits between them)
    // through the same touch path as a script, seeded by `seed`. An open alert is answered by
    // a random button other than any in `neverAnswer`. At the end the game is given time to
    // settle (alerts answered); it must then stand on a scene that takes touches, with no
    // transition running. Status 0 with a summary in the message, or 3 with what was wrong.
    ScriptResult runMonkey(long events, uint32_t seed, const std::vector<std::string>& neverAnswer);

    // The registered globals' current values, by name.
    nlohmann::json globalValues() const;
    // The state dump as AUTOMATION.md describes it.
    nlohmann::json dumpState() const;

    // The scene the automation looks at: the running scene, or during a fade the outgoing
    // scene; the incoming one once the director has put it in place. Null before any scene
    // runs and in the frame between a fade's end and that swap.
    static Node* automationScene();
    // The root layer of automationScene(), or null.
    static Node* rootLayer();
    // A node's name as scripts see it: its name, or the class name for an unnamed root layer.
    static std::string nodeName(const Node* node);

  private:
    AutomationDriver() = default;

    std::map<std::string, std::function<nlohmann::json()>> globals_;
    AlertProvider* alertProvider_ = nullptr;
    bool drawEveryFrame_ = false;
};

} // namespace engine
