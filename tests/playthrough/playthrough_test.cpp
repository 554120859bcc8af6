// Scripted playthroughs: the game binary runs each script headless at three screen shapes,
// from a fresh data directory, the same way a player's finger would drive it.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Playthrough {
    const char* script;
    const char* size;
    const char* args = ""; // further flags of the run
};

void PrintTo(const Playthrough& p, std::ostream* os) {
    *os << p.script << " at " << p.size;
}

// Every script runs at the design shape, a wide phone and a 4:3 tablet.
std::vector<Playthrough> everyScriptAtEveryShape() {
    // The tour and every "*_playthrough.jsonl" (one per craft) run at all three shapes.
    static std::vector<std::string> full = [] {
        std::vector<std::string> names{"screens_tour.jsonl"};
        std::vector<std::string> crafts;
        for (const auto& entry :
             fs::directory_iterator(fs::path(PAPERCRAFT_SOURCE_DIR) / "tests" / "scripts")) {
            std::string name = entry.path().filename().string();
            if (name.ends_with("_playthrough.jsonl")) crafts.push_back(name);
        }
        std::sort(crafts.begin(), crafts.end());
        names.insert(names.end(), crafts.begin(), crafts.end());
        return names;
    }();
    std::vector<Playthrough> all;
    for (const std::string& script : full)
        for (const char* size : {"1136x640", "2340x1080", "2048x1536"})
            all.push_back({script.c_str(), size});
    // The whole game, craft to craft through Next, goes straight on without full-screen ads.
    for (const char* size : {"1136x640", "2340x1080", "2048x1536"})
        all.push_back({"whole_game.jsonl", size, " --ads never"});
    // The shorter sample scripts (the README's and AUTOMATION.md's examples) run at the design
    // shape so that they keep working.
    for (const char* script : {"smoke.jsonl", "open_level1.jsonl", "drag_in_level1.jsonl",
                               "unlock_with_set.jsonl", "quit_dialog.jsonl"})
        all.push_back({script, "1136x640"});
    return all;
}

class ScriptedPlaythrough : public ::testing::TestWithParam<Playthrough> {};

std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

TEST_P(ScriptedPlaythrough, RunsToItsEnd) {
    const Playthrough& p = GetParam();
    std::string pattern = (fs::temp_directory_path() / "papercraft-play-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    fs::path dir = pattern;
    fs::path script = fs::path(PAPERCRAFT_SOURCE_DIR) / "tests" / "scripts" / p.script;
    std::string command = quoted(PAPERCRAFT_BINARY) + " --headless --seed 7" + p.args + " --size " + p.size +
                          " --assets " + quoted(PAPERCRAFT_ASSET_DIR) + " --script " +
                          quoted(script.string()) + " --out " + quoted((dir / "out").string()) +
                          " --data-dir " + quoted((dir / "data").string()) + " > " +
                          quoted((dir / "log.txt").string()) + " 2>&1";
    fs::create_directories(dir / "out");
    int raw = std::system(command.c_str());
    int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream log(dir / "log.txt");
    std::stringstream text;
    text << log.rdbuf();
    std::string tail = text.str();
    if (tail.size() > 3000) tail = tail.substr(tail.size() - 3000);
    EXPECT_EQ(status, 0) << "output (end):\n" << tail;
    if (status == 0)
        fs::remove_all(dir);
    else
        std::cerr << "kept " << dir << " for inspection\n";
}

// The picture set follows the screen: a design-sized phone never loads a 2x picture (from the
// first screen to a craft's popup), a large screen takes them. The dump says what was loaded.
TEST(PictureSets, OnlyScreensWellAboveTheDesignSizeLoad2xPictures) {
    struct Case {
        const char* size;
        bool highScale;
    };
    for (const Case& c : {Case{"1136x640", false}, Case{"1600x900", false}, Case{"2340x1080", true},
                          Case{"2048x1536", true}}) {
        SCOPED_TRACE(c.size);
        std::string pattern = (fs::temp_directory_path() / "papercraft-sets-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        const fs::path dir = pattern;
        {
            std::ifstream in(fs::path(PAPERCRAFT_SOURCE_DIR) / "tests" / "scripts" /
                             "level1_playthrough.jsonl");
            std::ofstream out(dir / "script.jsonl");
            out << in.rdbuf() << "\n{\"dump\": \"end.json\"}\n";
        }
        const std::string command = quoted(PAPERCRAFT_BINARY) + " --headless --seed 7 --size " + c.size +
                                    " --assets " + quoted(PAPERCRAFT_ASSET_DIR) + " --script " +
                                    quoted((dir / "script.jsonl").string()) + " --out " +
                                    quoted((dir / "out").string()) + " --data-dir " +
                                    quoted((dir / "data").string()) + " > /dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::ifstream dump(dir / "out" / "end.json");
        std::stringstream text;
        text << dump.rdbuf();
        const std::string json = text.str();
        const size_t at = json.find("\"highScalePicturesLoaded\"");
        ASSERT_NE(at, std::string::npos) << "the dump has no texture figures";
        const size_t colon = json.find(':', at);
        ASSERT_NE(colon, std::string::npos);
        const long loaded = std::strtol(json.c_str() + colon + 1, nullptr, 10);
        if (c.highScale)
            EXPECT_GT(loaded, 20);
        else
            EXPECT_EQ(loaded, 0);
        fs::remove_all(dir);
    }
}

// Every craft's playthrough, from the loading screen to the popup: each picture a scene showed
// had been named ahead and decoded in the background (none decoded on the main thread as its
// scene needed it, a stutter). A picture added to a craft without adding it to
// screens/scene_pictures.cpp shows up here by name.
class CraftPictures : public ::testing::TestWithParam<int> {};

TEST_P(CraftPictures, AreAllNamedBeforeTheyAreShown) {
    const int craft = GetParam();
    std::string pattern = (fs::temp_directory_path() / "papercraft-pictures-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    fs::path dir = pattern;
    fs::path source = fs::path(PAPERCRAFT_SOURCE_DIR) / "tests" / "scripts" /
                      ("level" + std::to_string(craft) + "_playthrough.jsonl");
    {
        std::ifstream in(source);
        std::ofstream out(dir / "script.jsonl");
        out << in.rdbuf() << "\n{\"dump\": \"end.json\"}\n";
    }
    std::string command = quoted(PAPERCRAFT_BINARY) + " --headless --seed 7 --size 1136x640 --assets " +
                          quoted(PAPERCRAFT_ASSET_DIR) + " --script " +
                          quoted((dir / "script.jsonl").string()) + " --out " +
                          quoted((dir / "out").string()) + " --data-dir " + quoted((dir / "data").string()) +
                          " > /dev/null 2>&1";
    int raw = std::system(command.c_str());
    ASSERT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 0);
    std::ifstream dump(dir / "out" / "end.json");
    nlohmann::json doc = nlohmann::json::parse(dump, nullptr, false);
    ASSERT_TRUE(doc.is_object());
    EXPECT_GT(doc["pictures"]["preloaded"].get<int>(), 0);
    EXPECT_EQ(doc["pictures"]["unannounced"], nlohmann::json::array());
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Game, CraftPictures, ::testing::Range(1, 11));

INSTANTIATE_TEST_SUITE_P(Game, ScriptedPlaythrough, ::testing::ValuesIn(everyScriptAtEveryShape()),
                         [](const ::testing::TestParamInfo<Playthrough>& param) {
                             std::string name = std::string(param.param.script) + "_" + param.param.size;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

} // namespace
