// The host's dialogs and test ads in scripted runs of the papercraft binary: each
// tests/scripts/host_*.jsonl runs headless with the flags of its "# args:" line and must run
// to its end; the dumps it writes are then checked for the dialog's texts and the ads calls.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Each table entry pairs a script with a check. RunToTheirEnd turns the entry into one shell
// command, runs the binary with its output in a fresh temporary directory, and passes that
// directory to the check only after an exit status of 0. The checks then read JSON dumps through
// alertOf and endDump and count recorded host calls with countCalls. A file that cannot be opened
// reads as an empty string, so its absence surfaces later, as JSON that does not parse.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Quotes a string for the POSIX shell that std::system starts. Nothing is special inside single
// quotes except the quote itself, so each one closes the string, adds an escaped quote and reopens
// it: it's becomes 'it'\''s'.
std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The flags of the script's "# args:" line: only --ads MODE is taken.
std::string scriptArgs(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // rfind with position 0 can match only at the start of the line, which makes it a prefix
        // test.
        if (line.rfind("# args:", 0) != 0) continue;
        // 7 is the length of "# args:". For "# args: --ads flaky" the rest is " --ads flaky", and
        // >> skips the leading space.
        std::istringstream words(line.substr(7));
        std::string flag, mode;
        words >> flag >> mode;
        // The mode goes into the shell command unquoted, so only these four fixed words pass. A
        // line with any other flag or mode is skipped and the search goes on; if none fits, the
        // script runs without --ads.
        if (flag == "--ads" && (mode == "always" || mode == "never" || mode == "flaky" || mode == "off"))
            return " --ads " + mode;
    }
    return "";
}

// Host calls "call arg0" of a dump, e.g. "ads.show next_level".
int countCalls(const json& dump, const std::string& call, const std::string& arg) {
    // A dump without "host" counts as 0, but the dump itself must be a JSON object, because
    // value() throws on other types. Only the first argument is compared; further ones are
    // ignored.
    int n = 0;
    for (const json& h : dump.value("host", json::array()))
        if (h.value("call", "") == call && !h["args"].empty() && h["args"][0] == arg) ++n;
    return n;
}

json alertOf(const fs::path& out, const char* file) {
    // The last argument turns parse exceptions off, so missing or malformed text gives a discarded
    // value. That becomes null here, and the checks fail on their comparisons.
    json dump = json::parse(readText(out / file), nullptr, false);
    return dump.is_discarded() ? json() : dump["alert"];
}

// An empty check is allowed: the exit status is then the whole test.
struct HostScript {
    const char* script;
    std::function<void(const fs::path& out)> check;
};

// GoogleTest finds this by argument-dependent lookup and prints the script name as the parameter
// instead of the object's bytes.
void PrintTo(const HostScript& s, std::ostream* os) {
    *os << s.script;
}

class HostScripts : public ::testing::TestWithParam<HostScript> {};

TEST_P(HostScripts, RunToTheirEnd) {
    const HostScript& s = GetParam();
    // mkdtemp replaces the six X in place, so the pattern must be a writable string, and dir is
    // taken from it only afterwards.
    std::string pattern = (fs::temp_directory_path() / "papercraft-host-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    fs::path dir = pattern;
    fs::path script = fs::path(PAPERCRAFT_SOURCE_DIR) / "tests" / "scripts" / s.script;
    std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + quoted(PAPERCRAFT_BINARY) +
                          " --headless --seed 7" + scriptArgs(readText(script)) + " --assets " +
                          quoted(PAPERCRAFT_ASSET_DIR) + " --script " + quoted(script.string()) + " --out " +
                          quoted((dir / "out").string()) + " --data-dir " + quoted((dir / "data").string()) +
                          " > " + quoted((dir / "log.txt").string()) + " 2>&1";
    int raw = std::system(command.c_str());
    // std::system returns a wait status, not an exit code. Anything but a normal exit becomes -1,
    // which can never pass for success.
    int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::string log = readText(dir / "log.txt");
    // Keeps the tail, where a failing run reports last: a log of 5000 characters loses its first
    // 2000.
    if (log.size() > 3000) log = log.substr(log.size() - 3000);
    EXPECT_EQ(status, 0) << "output (end):\n" << log;
    if (status == 0 && s.check) s.check(dir / "out");
    // Failures inside the check count too, so the dumps and log stay on disk whenever an
    // expectation failed.
    if (!HasFailure())
        fs::remove_all(dir);
    else
        std::cerr << "kept " << dir << " for inspection\n";
}

// Unlike alertOf, this hands a discarded value on as it is, and countCalls then throws on it, so a
// missing end dump cannot pass as zero calls.
json endDump(const fs::path& out) {
    return json::parse(readText(out / "end.json"), nullptr, false);
}

INSTANTIATE_TEST_SUITE_P(
    Host, HostScripts,
    ::testing::Values(
        HostScript{"host_main_back.jsonl",
                   [](const fs::path& out) {
                       // Compares the whole object, so an extra field or swapped buttons fail as
                       // well.
                       EXPECT_EQ(alertOf(out, "quit_dialog.json"),
                                 json({{"title", "Exit"},
                                       {"message", "Are you sure you want to quit the game?"},
                                       {"buttons", {"Keep Playing", "Exit"}}}));
                   }},
        HostScript{"host_unlock_video.jsonl",
                   [](const fs::path& out) {
                       json alert = alertOf(out, "unlock_dialog.json");
                       EXPECT_EQ(alert["title"], "Get for free");
                       EXPECT_EQ(alert["buttons"], json({"No", "Yes"}));
                       json end = endDump(out);
                       EXPECT_EQ(countCalls(end, "ads.onRewarded", "rewarded"), 1);
                       EXPECT_EQ(countCalls(end, "ads.onAdDidDismiss", "rewarded"), 1);
                   }},
        HostScript{"host_video_unavailable.jsonl",
                   [](const fs::path& out) {
                       json alert = alertOf(out, "unavailable.json");
                       EXPECT_EQ(alert["title"], "Video Ad Unavailable");
                       EXPECT_EQ(alert["buttons"], json({"Ok"}));
                       json end = endDump(out);
                       EXPECT_EQ(countCalls(end, "ads.show", "rewarded"), 0);
                       // The number of failed loads is left open; what matters is that at least
                       // one was reported and no show followed.
                       EXPECT_GE(countCalls(end, "ads.onAdFailedToReceive", "rewarded"), 1);
                   }},
        HostScript{"host_level_back.jsonl",
                   [](const fs::path& out) {
                       json alert = alertOf(out, "level_back_dialog.json");
                       // A missing alert would give null here, which differs from an empty string,
                       // so the untitled dialog is still told apart from no dialog.
                       EXPECT_EQ(alert["title"], "");
                       EXPECT_EQ(alert["message"],
                                 "Are you sure you want to go to Home screen?\nYour progress will be lost.");
                       EXPECT_EQ(alert["buttons"], json({"No", "Yes"}));
                   }},
        HostScript{"host_next_with_ad.jsonl",
                   [](const fs::path& out) {
                       json end = endDump(out);
                       EXPECT_EQ(countCalls(end, "ads.show", "next_level"), 2)
                           << "into the craft, and after Next";
                       EXPECT_EQ(countCalls(end, "ads.onAdDidDismiss", "next_level"), 2);
                   }},
        HostScript{"host_next_without_ad.jsonl", [](const fs::path& out) {
                       json end = endDump(out);
                       EXPECT_EQ(countCalls(end, "ads.show", "next_level"), 0);
                       // Zero shows would also result from a run that never got that far; the
                       // final scene rules this out.
                       EXPECT_EQ(end["scene"], "View1");
                   }}));

} // namespace
