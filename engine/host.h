#pragma once
// The host bridge: the platform (Android's Java side, the desktop host, test fakes) registers
// handlers by method name; the game calls them by name with string arguments and gets a string
// back, or nothing when no handler is registered. Every call is recorded for the state dump.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct HostRecord {
    double time; // game time of the call
    std::string call;
    std::vector<std::string> args;
};

class HostBridge {
  public:
    using Handler = std::function<std::optional<std::string>(const std::vector<std::string>&)>;

    static HostBridge* getInstance();

    // Registers handler under name, replacing an earlier one.
    void registerMethod(const std::string& name, Handler handler);
    void unregisterMethod(const std::string& name);
    bool hasMethod(const std::string& name) const;
    // Calls the handler registered under name. Nullopt when there is none: a normal outcome
    // (the platform does not offer it), logged at debug level.
    std::optional<std::string> call(const std::string& name, const std::vector<std::string>& args = {});
    // Hands an http or https URL to the "openURL" handler. Any other scheme, or a URL with
    // spaces or control characters, is refused with a log line. True when a handler took it
    // and did not answer "false" or "0".
    bool openURL(const std::string& url);
    static bool isOpenableURL(const std::string& url);

    // Every call so far, in order (ads calls and events included).
    const std::vector<HostRecord>& records() const { return records_; }
    void clearRecords() { records_.clear(); }
    // Adds a record stamped with the current game time.
    void addRecord(const std::string& call, std::vector<std::string> args);

  private:
    HostBridge() = default;
    std::map<std::string, Handler> methods_;
    std::vector<HostRecord> records_;
};

} // namespace engine
