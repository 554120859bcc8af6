/*
 * Holds settings in a map in memory and mirrors them in one JSON file. The map is filled on the
 * first access; setters then change only the map, mark it dirty and advance a change counter, and
 * flush() turns the whole map into text for an atomic write. persistIfDirty() compares that
 * counter with the one of the last failed write to decide whether another attempt is due. A file
 * with unusable content is renamed out of the way, while a file that cannot be read stays in place
 * and blocks writing for as long as this state is loaded.
 */
#include "engine/store.h"

#include "engine/files.h"
#include "engine/json_limits.h"
#include "engine/log.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace engine {

namespace {

// A float as the double with the shortest decimal form that reads back as the same float,
// so 0.05f is written as 0.05 and not 0.05000000074505806.
double floatToJsonNumber(float value) {
    // The shortest form of a float is far below 32 characters, so to_chars cannot run out of room.
    // One byte is held back for the terminator, which to_chars does not write and strtod needs.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
    *result.ptr = '\0';
    return std::strtod(buffer, nullptr);
}

// An integer JSON number that fits an int, else nullopt.
std::optional<int> jsonInt(const nlohmann::json& value) {
    // The parser stores non-negative integers as unsigned, and a huge one would wrap if read as
    // int64_t, so it is compared unsigned first: 3000000000 is refused here, while -5 takes the
    // signed path below.
    if (value.is_number_unsigned()) {
        auto u = value.get<uint64_t>();
        if (u > static_cast<uint64_t>(INT_MAX)) return std::nullopt;
        return static_cast<int>(u);
    }
    auto i = value.get<int64_t>();
    if (i < INT_MIN || i > INT_MAX) return std::nullopt;
    return static_cast<int>(i);
}

// The real file is a few hundred bytes; anything this large is not ours.
constexpr off_t kMaxStoreBytes = 1 << 20;

bool pathExists(const std::string& path) {
    // lstat looks at the entry itself, so even a dangling link counts as a taken name.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

UserDefault* UserDefault::getInstance() {
    static UserDefault instance;
    return &instance;
}

std::string UserDefault::filePath() const {
    std::string dir = directory_.empty() ? FileUtils::getInstance()->getWritablePath() : directory_;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir + fileName;
}

// Takes the first free suffix from 1 to 999. The check for a free name matters because rename
// replaces an existing target, which would destroy an earlier copy. Only one rename is tried.
void UserDefault::moveAside(const std::string& path, const char* reason) {
    for (int n = 1; n < 1000; ++n) {
        std::string aside = path + ".corrupt-" + std::to_string(n);
        if (pathExists(aside)) continue;
        if (std::rename(path.c_str(), aside.c_str()) == 0) {
            logError("store: %s is %s; kept as %s, starting with defaults", path.c_str(), reason,
                     aside.c_str());
        } else {
            logError("store: %s is %s and could not be moved aside; starting with defaults", path.c_str(),
                     reason);
        }
        return;
    }
    logError("store: %s is %s; too many corrupt copies to keep another", path.c_str(), reason);
}

void UserDefault::load() {
    if (loaded_) return;
    // Set before any work, so that each early return below also counts as loaded and
    // ensureLoaded() does not repeat a failed attempt on every access.
    loaded_ = true;
    values_.clear();
    dirty_ = false;
    readFailed_ = false;
    std::string path = filePath();
    removeStaleTemporaries(path);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return; // first run
    // Checked before reading, so an oversized file is never brought into memory. The size is the
    // content's length only for a regular file, hence the type test.
    if (S_ISREG(st.st_mode) && st.st_size > kMaxStoreBytes) {
        moveAside(path, "too large to be a settings file");
        return;
    }

    auto bytes = FileUtils::getInstance()->readFileAtPath(path);
    if (!bytes) {
        // Not corrupt, only unreadable now (permissions, an I/O error): keep it untouched and
        // play with the defaults, without writing over it.
        readFailed_ = true;
        std::fprintf(stderr,
                     "papercraft: cannot read %s; playing with default settings, which will not be saved\n",
                     path.c_str());
        return;
    }
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    std::optional<nlohmann::json> parsed = parseJsonBounded(text);
    if (!parsed || !parsed->is_object()) {
        moveAside(path, "not a JSON object");
        return;
    }
    const nlohmann::json& doc = *parsed;
    for (const auto& [key, value] : doc.items()) {
        if (value.is_boolean()) {
            values_[key] = value.get<bool>();
        } else if (value.is_number_integer()) {
            // An integer beyond int is kept as a float instead of being lost: 3000000000 becomes
            // 3e9f, which getIntegerForKey() later clamps to INT_MAX.
            if (auto i = jsonInt(value))
                values_[key] = *i;
            else
                values_[key] = static_cast<float>(value.get<double>());
        } else if (value.is_number_float()) {
            // Tested after narrowing, because 1e300 is finite as a double but not as a float.
            float f = static_cast<float>(value.get<double>());
            if (std::isfinite(f))
                values_[key] = f;
            else
                logWarning("store: ignoring key \"%s\": %g is out of range", key.c_str(),
                           value.get<double>());
        } else {
            logWarning("store: ignoring key \"%s\" of unsupported type %s", key.c_str(), value.type_name());
        }
    }
}

void UserDefault::removeStaleTemporaries(const std::string& path) {
    // Temporaries of our own naming (settings.json.tmp-XXXXXX) left by a write that was killed.
    std::filesystem::path file(path);
    std::string prefix = file.filename().string() + ".tmp-";
    std::error_code ec;
    // The error-code forms do not throw; a folder that cannot be opened gives the end iterator and
    // no rounds.
    for (std::filesystem::directory_iterator it(file.parent_path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string name = it->path().filename().string();
        // Exactly six characters must follow the prefix, and links are left alone; is_regular_file
        // alone would follow them.
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
            it->is_regular_file(ec) && !it->is_symlink(ec))
            std::filesystem::remove(it->path(), ec);
    }
}

void UserDefault::resetForTests(const std::string& writableDir) {
    values_.clear();
    directory_ = writableDir;
    loaded_ = false;
    dirty_ = false;
    readFailed_ = false;
    generation_ = 0;
    // No change counter has this value in practice, so it means that no write has failed yet.
    failedGeneration_ = UINT64_MAX;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    ensureLoaded();
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    // Any non-zero number is true, so a stored 0.5 reads as true here although getIntegerForKey()
    // truncates it to 0.
    return std::visit([](auto v) { return v != 0; }, it->second);
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    ensureLoaded();
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const Value& v = it->second;
    if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    if (auto* i = std::get_if<int>(&v)) return *i;
    float f = std::get<float>(v);
    if (std::isnan(f)) return defaultValue;
    // Casting an out-of-range float to int is undefined, so both ends are clamped first. The bound
    // is 2^31 because INT_MAX itself has no exact float form.
    if (f >= 2147483648.f) return INT_MAX;
    if (f <= -2147483648.f) return INT_MIN;
    return static_cast<int>(f);
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) {
    ensureLoaded();
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    return std::visit([](auto v) { return static_cast<float>(v); }, it->second);
}

// All setters end here. Loading has to come first: load() clears the map and the dirty flag, and
// would wipe a value stored before it.
void UserDefault::setValue(const std::string& key, Value value) {
    ensureLoaded();
    values_[key] = value;
    dirty_ = true;
    ++generation_;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    setValue(key, value);
}
void UserDefault::setIntegerForKey(const std::string& key, int value) {
    setValue(key, value);
}

void UserDefault::setFloatForKey(const std::string& key, float value) {
    // JSON has no NaN or infinity; such a value would not survive the file.
    if (!std::isfinite(value)) {
        logWarning("store: refused non-finite value for \"%s\"", key.c_str());
        return;
    }
    setValue(key, value);
}

bool UserDefault::hasKey(const std::string& key) {
    ensureLoaded();
    return values_.count(key) != 0;
}

std::vector<std::string> UserDefault::keys() {
    ensureLoaded();
    std::vector<std::string> result;
    for (const auto& entry : values_)
        result.push_back(entry.first);
    return result;
}

// A whole float such as 2.f goes in as a double and prints as 2.0, so load() sees a float again
// and the key keeps its type.
nlohmann::json UserDefault::toJson() {
    ensureLoaded();
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values_) {
        if (auto* b = std::get_if<bool>(&value))
            doc[key] = *b;
        else if (auto* i = std::get_if<int>(&value))
            doc[key] = *i;
        else
            doc[key] = floatToJsonNumber(std::get<float>(value));
    }
    return doc;
}

bool UserDefault::flush() {
    ensureLoaded();
    if (!dirty_) return true;
    if (readFailed_) return false; // never write over a file that could not be read
    std::string text = toJson().dump(2) + "\n";
    std::vector<uint8_t> bytes(text.begin(), text.end());
    uint64_t writing = generation_;
    if (!FileUtils::getInstance()->writeFileAtomically(filePath(), bytes)) {
        // dirty_ stays set. If change 5 fails, persistIfDirty() waits until a setter makes it 6,
        // but a direct flush() still tries again.
        failedGeneration_ = writing;
        return false;
    }
    dirty_ = false;
    return true;
}

void UserDefault::persistIfDirty() {
    if (!loaded_ || !dirty_ || generation_ == failedGeneration_) return;
    flush();
}

// False can also mean that the write failed; the new value is then in memory and still pending.
bool UserDefault::setJsonValue(const std::string& key, const nlohmann::json& value) {
    if (value.is_boolean()) {
        setBoolForKey(key, value.get<bool>());
    } else if (value.is_number_integer()) {
        auto i = jsonInt(value);
        if (!i) {
            logWarning("store: value for \"%s\" is out of int range", key.c_str());
            return false;
        }
        setIntegerForKey(key, *i);
    } else if (value.is_number_float()) {
        double d = value.get<double>();
        // Checked here because setFloatForKey() refuses such a value without telling its caller,
        // and the flush could then report success.
        if (!std::isfinite(static_cast<float>(d))) {
            logWarning("store: value for \"%s\" is out of float range", key.c_str());
            return false;
        }
        setFloatForKey(key, static_cast<float>(d));
    } else {
        logWarning("store: cannot store a JSON %s under \"%s\"", value.type_name(), key.c_str());
        return false;
    }
    return flush();
}

} // namespace engine
