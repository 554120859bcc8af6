/*
 * Checks the settings store against real files in a throwaway directory: which values and types
 * come back, and what happens when the file is missing, damaged, unreadable or interrupted during
 * a write. The tests share one UserDefault instance, which the fixture points at a new directory
 * for each test. A restart drops the values in memory, so what is read afterwards must come from
 * settings.json. Changes reach the disk through flush, persistIfDirty or setJsonValue, and a test
 * must call one of them before a restart to get its values back. The last test uses a forked
 * writer instead, killed while it works.
 */
#include "engine/store.h"

#include "engine/files.h"
#include "engine/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using engine::UserDefault;

// Owns a unique directory and deletes it with all its content on destruction. A copy would delete
// the same directory a second time, so it is kept as a plain member.
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer. It
        // returns a pointer into that buffer, which path copies before tmpl goes away.
        std::string tmpl = (fs::temp_directory_path() / "papercraft-store-XXXXXX").string();
        path = ::mkdtemp(tmpl.data());
    }
    ~TempDir() {
        // With an error code remove_all reports failure instead of throwing; an exception leaving
        // a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Gives an empty string for a file that cannot be opened as well as for an empty one, so callers
// check existence separately where the difference matters.
std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> listDir(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order; sorting lets the tests compare with fixed lists.
    std::sort(names.begin(), names.end());
    return names;
}

class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override { restart(); }
    // Log sinks set by the tests capture local counters by reference. Clearing the sink here, even
    // after a failed assertion, keeps a later log line from writing to a counter that no longer
    // exists.
    void TearDown() override {
        store->resetForTests();
        engine::setLogSink({});
    }
    // Drops everything in memory and reopens the store from disk, as a new process would.
    void restart() { store->resetForTests(dir.path.string()); }
    fs::path file() const { return dir.path / "settings.json"; }

    UserDefault* store = UserDefault::getInstance();
    // Created before SetUp and deleted after TearDown, so the directory exists the whole time a
    // test uses the store.
    TempDir dir;
};

TEST_F(StoreTest, ValuesAndTypesSurviveARestart) {
    EXPECT_FALSE(fs::exists(file())); // nothing written before the first flush
    store->setBoolForKey("issoundoff", true);
    store->setIntegerForKey("levelNum0", 1);
    store->setIntegerForKey("Complete3", -7);
    store->setFloatForKey("volume", 0.05f);
    EXPECT_TRUE(store->flush());
    restart();

    EXPECT_TRUE(store->getBoolForKey("issoundoff"));
    EXPECT_EQ(store->getIntegerForKey("levelNum0"), 1);
    EXPECT_EQ(store->getIntegerForKey("Complete3"), -7);
    EXPECT_FLOAT_EQ(store->getFloatForKey("volume"), 0.05f);
    // Keys come back sorted, not in the order of writing, and upper case sorts first: "Complete3"
    // precedes "issoundoff".
    EXPECT_EQ(store->keys(), (std::vector<std::string>{"Complete3", "issoundoff", "levelNum0", "volume"}));

    nlohmann::json dump = store->toJson();
    EXPECT_TRUE(dump["issoundoff"].is_boolean());
    EXPECT_TRUE(dump["levelNum0"].is_number_integer());
    EXPECT_TRUE(dump["volume"].is_number_float());
    EXPECT_EQ(dump["volume"].get<double>(), 0.05); // the float's short form, not 0.0500000007
    // The atomic write leaves only the store itself.
    EXPECT_EQ(listDir(dir.path), std::vector<std::string>{"settings.json"});
}

TEST_F(StoreTest, MissingKeysGiveDefaultsAndTypesConvertLeniently) {
    EXPECT_FALSE(store->getBoolForKey("levelNum5"));
    EXPECT_EQ(store->getIntegerForKey("levelNum5"), 0);
    EXPECT_EQ(store->getFloatForKey("levelNum5"), 0.f);
    EXPECT_EQ(store->getIntegerForKey("levelNum5", 4), 4);
    // Asking with a default, as the line above does, must not create the key.
    EXPECT_FALSE(store->hasKey("levelNum5"));

    store->setBoolForKey("b", true);
    store->setIntegerForKey("i", 5);
    store->setFloatForKey("f", -2.75f);
    store->setFloatForKey("huge", 1e20f);
    EXPECT_EQ(store->getIntegerForKey("b"), 1);
    EXPECT_EQ(store->getFloatForKey("b"), 1.f);
    EXPECT_TRUE(store->getBoolForKey("i"));
    EXPECT_EQ(store->getFloatForKey("i"), 5.f);
    // Conversion cuts towards zero: -2.75 gives -2, not -3.
    EXPECT_EQ(store->getIntegerForKey("f"), -2);
    EXPECT_TRUE(store->getBoolForKey("f"));
    // 1e20 does not fit an int, and a plain cast would be undefined, so the result is held at the
    // upper limit.
    EXPECT_EQ(store->getIntegerForKey("huge"), INT_MAX);

    // A key takes the type of its latest write.
    store->setIntegerForKey("b", 0);
    EXPECT_TRUE(store->toJson()["b"].is_number_integer());
    EXPECT_FALSE(store->getBoolForKey("b"));
}

TEST_F(StoreTest, UnflushedWritesArePersistedAtTheEndOfAFrame) {
    store->setIntegerForKey("levelNum1", 1);
    restart(); // a crash before the frame ended
    EXPECT_EQ(store->getIntegerForKey("levelNum1"), 0);

    store->setIntegerForKey("levelNum1", 1);
    store->persistIfDirty();
    restart();
    EXPECT_EQ(store->getIntegerForKey("levelNum1"), 1);
}

TEST_F(StoreTest, AFailedWriteIsReportedAndRetriedOnlyAfterTheNextChange) {
    // This directory does not exist yet, which makes the first write fail.
    store->resetForTests((dir.path / "missing").string());
    int logged = 0;
    engine::setLogSink([&](engine::LogLevel, const std::string&) { ++logged; });
    store->setIntegerForKey("levelNum2", 1);
    EXPECT_FALSE(store->flush());
    int afterFlush = logged;
    EXPECT_GE(afterFlush, 1);
    for (int frame = 0; frame < 10; ++frame)
        store->persistIfDirty();
    EXPECT_EQ(logged, afterFlush); // no log line per frame

    fs::create_directories(dir.path / "missing");
    // The new change makes the store try again, and that write carries levelNum2 along with
    // levelNum3.
    store->setIntegerForKey("levelNum3", 1);
    store->persistIfDirty();
    store->resetForTests((dir.path / "missing").string());
    EXPECT_EQ(store->getIntegerForKey("levelNum2"), 1); // the earlier change was kept pending
    EXPECT_EQ(store->getIntegerForKey("levelNum3"), 1);
}

TEST_F(StoreTest, ACorruptFileIsKeptAsideAndTheStoreStartsEmpty) {
    // In order: a cut-off object, valid JSON that is an array, an empty file, a bare string, and
    // two raw bytes. The last needs its explicit length, since a C string would end at the leading
    // zero byte.
    const std::string corrupt[] = {"{\"levelNum0\": 1,", "[1, 2]", "", "\"text\"", std::string("\0\xff", 2)};
    // Files set aside in earlier passes stay in the directory, so the number in the name grows
    // with each pass: the empty content, third in the list, ends up in settings.json.corrupt-3.
    int n = 0;
    for (const std::string& content : corrupt) {
        SCOPED_TRACE("content: " + content);
        ++n;
        std::ofstream(file(), std::ios::binary) << content;
        restart();
        int logged = 0;
        // Installed after the restart and still in time, because the file is loaded by the first
        // read below, not by the reset.
        engine::setLogSink([&](engine::LogLevel, const std::string&) { ++logged; });
        EXPECT_EQ(store->getIntegerForKey("levelNum0"), 0);
        EXPECT_TRUE(store->keys().empty());
        EXPECT_GE(logged, 1);
        engine::setLogSink({});
        fs::path aside = dir.path / ("settings.json.corrupt-" + std::to_string(n));
        ASSERT_TRUE(fs::exists(aside));
        EXPECT_EQ(readText(aside), content);
        // The damaged file is moved, not copied, and loading does not write a new one in its
        // place.
        EXPECT_FALSE(fs::exists(file()));
    }
    // The next write makes a good store again.
    store->setBoolForKey("issoundoff", true);
    ASSERT_TRUE(store->flush());
    restart();
    EXPECT_TRUE(store->getBoolForKey("issoundoff"));
}

TEST_F(StoreTest, UnsupportedValuesInTheFileAreSkipped) {
    // The string, the list and the null are dropped one by one without costing the other keys.
    // "big" keeps its key although it exceeds an int, while setJsonValue refuses the same number.
    std::ofstream(file()) << R"({"levelNum0": 1, "name": "x", "list": [1], "none": null, "big": 99999999999,
                                "half": 0.5, "issoundoff": false})";
    restart();
    EXPECT_EQ(store->keys(), (std::vector<std::string>{"big", "half", "issoundoff", "levelNum0"}));
    EXPECT_EQ(store->getIntegerForKey("levelNum0"), 1);
    EXPECT_EQ(store->getFloatForKey("half"), 0.5f);
    EXPECT_TRUE(fs::exists(file())); // not moved aside
}

TEST_F(StoreTest, SetJsonValueStoresByJsonTypeAndFlushes) {
    EXPECT_TRUE(store->setJsonValue("levelNum4", 1));
    EXPECT_TRUE(store->setJsonValue("issoundoff", true));
    EXPECT_TRUE(store->setJsonValue("volume", 0.25));
    // Refused are a string, an array, an integer beyond int and a double beyond the range of
    // float.
    EXPECT_FALSE(store->setJsonValue("bad", "text"));
    EXPECT_FALSE(store->setJsonValue("bad", nlohmann::json::array()));
    EXPECT_FALSE(store->setJsonValue("bad", 99999999999LL));
    EXPECT_FALSE(store->setJsonValue("bad", 1e300));
    restart(); // no persistIfDirty: set flushed by itself
    nlohmann::json dump = store->toJson();
    // Comparing the whole object also proves that the refused calls left no "bad" key behind.
    EXPECT_EQ(dump, nlohmann::json::parse(R"({"levelNum4": 1, "issoundoff": true, "volume": 0.25})"));
    // The JSON library treats 1 and 1.0 as equal, so the comparison above does not settle the
    // stored type.
    EXPECT_TRUE(dump["levelNum4"].is_number_integer());
}

} // namespace

namespace {

// Files that are too big, too deep or out of range are corrupt: kept aside, a fresh start, and
// every later write is valid JSON.
TEST_F(StoreTest, HostileFilesAreKeptAsideOrCleanedAndTheStoreStaysValid) {
    struct Case {
        const char* what;
        std::string content;
        bool keptAside;
        std::vector<std::string> keys;
    };
    // The first content is 2 << 20 = 2097152 brackets. The second is well-formed but 100 levels
    // deep. In the third, 500 brackets inside a string do not count as nesting, so only the
    // unsupported "note" is skipped. In the fourth, just levelNum2 has a usable value.
    const Case cases[] = {
        {"over the size cap", std::string(2 << 20, '['), true, {}},
        {"nested past the depth cap", std::string(100, '[') + std::string(100, ']'), true, {}},
        {"deep but in a string",
         R"({"levelNum0": 1, "note": ")" + std::string(500, '[') + "\"}",
         false,
         {"levelNum0"}},
        {"out-of-range numbers",
         R"({"levelNum1": 1e300, "Complete0": [1], "levelNum0": "yes", "levelNum2": 1})",
         false,
         {"levelNum2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptying the directory restarts the numbering, so every case looks for the suffix 1.
        for (const auto& entry : fs::directory_iterator(dir.path))
            fs::remove(entry.path());
        std::ofstream(file(), std::ios::binary) << c.content;
        restart();
        EXPECT_EQ(store->keys(), c.keys);
        EXPECT_EQ(fs::exists(dir.path / "settings.json.corrupt-1"), c.keptAside);
        store->setIntegerForKey("levelNum3", 1);
        ASSERT_TRUE(store->flush());
        // With exceptions off, a parse failure gives a discarded value, which the is_object check
        // below catches.
        nlohmann::json written = nlohmann::json::parse(readText(file()), nullptr, false);
        ASSERT_TRUE(written.is_object()) << readText(file());
        // The JSON library writes infinities and NaN as null, so a null here would mean that such
        // a number got into the store.
        for (const auto& [key, value] : written.items())
            EXPECT_FALSE(value.is_null()) << key;
    }
}

TEST_F(StoreTest, AnUnreadableFileIsLeftAloneAndNeverOverwritten) {
    // Something that exists but cannot be read as a file (as an EACCES or EIO would): not
    // corrupt, so not moved aside, and never written over.
    fs::create_directory(file());
    // A file inside the directory shows afterwards whether anything replaced or emptied it.
    std::ofstream(file() / "inside") << "kept";
    restart();
    EXPECT_TRUE(store->keys().empty());
    store->setIntegerForKey("levelNum0", 1);
    EXPECT_FALSE(store->flush()) << "not written over";
    EXPECT_EQ(readText(file() / "inside"), "kept");
    EXPECT_EQ(listDir(dir.path), std::vector<std::string>{"settings.json"}) << "nothing moved aside";
}

TEST_F(StoreTest, StaleTemporariesOfOurOwnNamingAreRemovedAtStart) {
    // The first two have the store's prefix and six letters or digits, and are removed. "keep-me"
    // has seven characters with a hyphen, and "other" lacks the prefix, so both stay.
    for (const char* name : {"settings.json.tmp-Ab12Cd", "settings.json.tmp-zzzzzz",
                             "settings.json.tmp-keep-me", "other.tmp-Ab12Cd"})
        std::ofstream(dir.path / name) << "x";
    restart();
    store->hasKey("x"); // loads
    EXPECT_EQ(listDir(dir.path), (std::vector<std::string>{"other.tmp-Ab12Cd", "settings.json.tmp-keep-me"}));
}

} // namespace

#include <csignal>
#include <random>
#include <sys/wait.h>

namespace {

// A writer killed with SIGKILL at random moments of its settings writes never leaves a torn
// file, and every value it had flushed is there after the kill.
TEST_F(StoreTest, AKillDuringWritesNeverTearsTheFileNorLosesAFlushedValue) {
    // The fixed seed repeats the same delays of 2 to 30 ms, though where in a write the kill lands
    // still varies.
    std::mt19937 random(20261223);
    // All rounds share one directory, so each writer goes on from the counter its predecessor
    // left.
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The child reports each number through this pipe only after its flush succeeded, so the
        // parent knows what must be on disk.
        int acknowledged[2];
        ASSERT_EQ(::pipe(acknowledged), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child never leaves this branch: it loops until killed or calls _exit, which skips
        // destructors that would delete the directory shared with the parent.
        if (child == 0) {
            ::close(acknowledged[0]);
            UserDefault* writer = UserDefault::getInstance();
            writer->resetForTests(dir.path.string());
            int start = writer->getIntegerForKey("counter", 0);
            for (int i = start + 1;; ++i) {
                writer->setIntegerForKey("counter", i);
                // For example, i = 23 writes levelNum3 = 23.
                writer->setIntegerForKey("levelNum" + std::to_string(i % 10), i);
                if (!writer->flush()) ::_exit(2);
                if (::write(acknowledged[1], &i, sizeof i) != sizeof i) ::_exit(3);
            }
        }
        ::close(acknowledged[1]);
        ::usleep(std::uniform_int_distribution<int>(2000, 30000)(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with " << status;
        int last = 0, value = 0;
        // Reading ends when no write end is open: the parent closed its own, and the child's went
        // with the child.
        while (::read(acknowledged[0], &value, sizeof value) == sizeof value)
            last = value;
        ::close(acknowledged[0]);

        // A kill before the first completed flush may leave no file, but then no number may have
        // been reported either.
        if (!fs::exists(file())) {
            EXPECT_EQ(last, 0) << "a flushed file is gone";
            continue;
        }
        nlohmann::json written = nlohmann::json::parse(readText(file()), nullptr, false);
        ASSERT_TRUE(written.is_object()) << "torn: " << readText(file());
        // The file may be ahead of the report: a kill between flush and the pipe write leaves,
        // say, 42 on disk with 41 as the last number received.
        EXPECT_GE(written.value("counter", 0), last) << "a flushed value was lost";
        restart();
        EXPECT_GE(store->getIntegerForKey("counter"), last);
    }
    // rfind from position 0 tests for a prefix. No kill may have left a file that a later start
    // set aside as corrupt.
    for (const auto& name : listDir(dir.path))
        EXPECT_EQ(name.rfind("settings.json.corrupt", 0), std::string::npos);
}

} // namespace
