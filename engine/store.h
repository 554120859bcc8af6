#pragma once
// The persistent key-value store: typed bool / int / float values under string keys, kept in
// settings.json in the writable directory.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class UserDefault {
  public:
    static UserDefault* getInstance();

    // Reads of a missing key give the default. A key keeps the type it was last written
    // with; reading it as another type converts (a bool read as int gives 0 or 1).
    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0.f);
    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    bool hasKey(const std::string& key);
    // Every key, sorted.
    std::vector<std::string> keys();

    // Writes the store to disk now (atomically) if anything changed. False when the write
    // failed; the changes stay pending then.
    bool flush();
    // Writes pending changes; called by the director at the end of every frame. A failed
    // write is retried only after the next change, so a broken disk does not log every frame.
    void persistIfDirty();

    // Loads settings.json from the writable directory unless already loaded. A file that
    // cannot be read or parsed is renamed to settings.json.corrupt-<n> and the store starts
    // empty. Every other operation loads on first use.
    void load();
    // The whole store for the state dump: bools as JSON bools, ints and floats as numbers.
    nlohmann::json toJson();
    // Writes a JSON value as the automation `set` command does: bool as bool, integer as int,
    // other number as float, then flushes. False (logged) for other JSON types or an integer
    // out of int range.
    bool setJsonValue(const std::string& key, const nlohmann::json& value);

    // Drops the in-memory state without writing it (a simulated restart) and reopens the
    // store in writableDir, or in FileUtils' writable directory when writableDir is empty.
    void resetForTests(const std::string& writableDir = "");
    // The path of the store's file.
    std::string filePath() const;

    static constexpr const char* fileName = "settings.json";

  private:
    using Value = std::variant<bool, int, float>;
    UserDefault() = default;
    void ensureLoaded() {
        if (!loaded_) load();
    }
    void setValue(const std::string& key, Value value);
    void moveAside(const std::string& path, const char* reason);
    static void removeStaleTemporaries(const std::string& path);

    std::map<std::string, Value> values_;
    std::string directory_; // empty: FileUtils' writable directory
    bool loaded_ = false;
    bool dirty_ = false;
    bool readFailed_ = false; // the file exists but could not be read: it is never written
    // Change counter; persistIfDirty skips a retry until it moves past a failed attempt.
    uint64_t generation_ = 0;
    uint64_t failedGeneration_ = UINT64_MAX;
};

} // namespace engine
