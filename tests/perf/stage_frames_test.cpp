// The frames a player sees at every stage of every screen and craft, counted in figures that do
// not depend on the machine: GL draw calls (draws into render textures included) in every
// frame, the area a craft's frame fills on the screen, and heap allocations while a stage's
// frame is drawn. The game runs in this
// process from a playthrough script, headless; frames are drawn only for a few frames after
// each of the script's screenshots (the stages), so a whole craft takes seconds, not minutes.

#include "desktop/desktop_host.h"
#include "engine/automation.h"
#include "engine/director.h"
#include "engine/renderer.h"
#include "tests/perf/allocations.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr unsigned kMaxDrawCalls = 8;
constexpr double kMaxCoveredScreens = 2.0;
// Frames drawn after each screenshot: the stage itself and what follows it at once.
constexpr int kFramesPerStage = 4;

struct StageFrame {
    size_t stage = 0; // index of the screenshot before it
    unsigned drawCalls = 0;
    double covered = 0;
    bool craft = false;          // a craft's frame (a level, before its popup)
    long allocations = 0;        // from the frame's hooks to its end (its drawing, and what follows)
    long redrawAllocations = -1; // the same frame drawn once more (nothing else happens)
    double anyCovered = 0;       // of any frame, a craft's or not
};

// Screenshot names of a script, in order.
std::vector<std::string> screenshotsOf(const fs::path& script) {
    std::vector<std::string> names;
    std::ifstream in(script);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const auto command = nlohmann::json::parse(line, nullptr, false);
        if (command.is_object() && command.contains("screenshot")) names.push_back(command["screenshot"]);
    }
    return names;
}

// Runs the script headless at 1136 x 640 and returns every frame drawn at its stages.
std::vector<StageFrame> framesAtStages(const fs::path& script, int& status) {
    std::vector<StageFrame> frames;
    // Lives until the game has ended (the director keeps its frame-end hooks to the end).
    unsigned long long seen = 0;
    size_t stage = 0;
    int left = 0;
    bool drawing = false;
    long allocationsBefore = 0;
    desktop::setScriptRunner([&](const desktop::DesktopOptions& options, engine::GLView&) {
        engine::Director* director = engine::Director::getInstance();
        engine::Renderer* renderer = director->getRenderer();
        seen = renderer->framesEnded();
        // A frame finished outside the game's frames is a screenshot: draw the next few frames.
        const int hook = director->addFrameHook([&](float) {
            if (renderer->framesEnded() != seen) left = kFramesPerStage, ++stage;
            drawing = left > 0;
            if (drawing) --left;
            director->setScreenDrawing(drawing);
            allocationsBefore = perftest::allocations.load();
        });
        director->addFrameEndHook([&] {
            if (drawing) {
                StageFrame frame;
                frame.allocations = perftest::allocations.load() - allocationsBefore;
                frame.stage = stage - 1;
                frame.drawCalls = renderer->drawCallsLastFrame();
                frame.covered = renderer->coveredAreaLastFrame();
                static const std::string popup = "LevelCompletePopup";
                const engine::Node* root = engine::AutomationDriver::rootLayer();
                frame.craft = root && root->className().starts_with("View") && !root->getChildByName(popup);
                if (left == 0) {
                    // The stage's last frame: drawing it again must not allocate.
                    const long before = perftest::allocations.load();
                    director->drawScene();
                    frame.redrawAllocations = perftest::allocations.load() - before;
                }
                frames.push_back(frame);
            }
            drawing = false;
            seen = renderer->framesEnded();
        });
        const engine::ScriptResult result =
            engine::AutomationDriver::getInstance()->runScriptFile(options.scriptFile, options.outDir);
        if (!result.message.empty()) ADD_FAILURE() << result.message;
        director->removeFrameHook(hook);
        left = 0;
        return result.status;
    });
    std::string pattern = (fs::temp_directory_path() / "papercraft-stages-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        status = -1;
        return frames;
    }
    desktop::DesktopOptions options;
    options.headless = true;
    options.seed = 7;
    options.assetDir = PAPERCRAFT_ASSET_DIR;
    options.scriptFile = script.string();
    options.outDir = (fs::path(pattern) / "out").string();
    options.dataDir = (fs::path(pattern) / "data").string();
    status = desktop::runDesktop(options);
    fs::remove_all(pattern);
    return frames;
}

class StageFrames : public ::testing::TestWithParam<const char*> {};

TEST_P(StageFrames, FewDrawCallsLittleFillNoAllocation) {
    const fs::path script = fs::path(PAPERCRAFT_SOURCE_DIR) / "tests" / "scripts" / GetParam();
    const std::vector<std::string> stages = screenshotsOf(script);
    ASSERT_FALSE(stages.empty());
    int status = -1;
    const std::vector<StageFrame> frames = framesAtStages(script, status);
    ASSERT_EQ(status, 0);
    // Frames were drawn at the stages (two screenshots in a row share the frames after them).
    ASSERT_GE(frames.size(), stages.size() / 2 * kFramesPerStage);

    // The largest figures of each stage's frames.
    std::vector<StageFrame> worst(stages.size());
    for (const StageFrame& f : frames) {
        StageFrame& w = worst.at(std::min(f.stage, stages.size() - 1));
        w.drawCalls = std::max(w.drawCalls, f.drawCalls);
        if (f.craft) w.craft = true, w.covered = std::max(w.covered, f.covered);
        w.anyCovered = std::max(w.anyCovered, f.covered);
        w.allocations = std::max(w.allocations, f.allocations);
        w.redrawAllocations = std::max(w.redrawAllocations, f.redrawAllocations);
    }
    size_t busiest = 0, widest = 0;
    for (size_t i = 0; i < stages.size(); ++i) {
        const StageFrame& w = worst[i];
        EXPECT_LE(w.drawCalls, kMaxDrawCalls) << "after " << stages[i];
        if (w.craft) {
            EXPECT_LE(w.covered, kMaxCoveredScreens) << "after " << stages[i];
        }
        EXPECT_LE(w.redrawAllocations, 0) << "drawing the frame after " << stages[i];
        std::printf(
            "  %-30s %2u draw calls %5.2f screens (%5.2f any frame) %6ld allocations, %ld drawing it again\n",
            stages[i].c_str(), w.drawCalls, w.covered, w.anyCovered, w.allocations, w.redrawAllocations);
        if (w.drawCalls > worst[busiest].drawCalls) busiest = i;
        if (w.covered > worst[widest].covered) widest = i;
    }
    std::printf("%s: busiest frame %u draw calls (after %s), widest craft frame %.2f screens (after %s)\n",
                GetParam(), worst[busiest].drawCalls, stages[busiest].c_str(), worst[widest].covered,
                stages[widest].c_str());
}

// The tour: loading, main screen, level selection, a locked craft's offer, the quit dialog;
// each craft from its first tap to the popup.
INSTANTIATE_TEST_SUITE_P(Game, StageFrames,
                         ::testing::Values("screens_tour.jsonl", "level1_playthrough.jsonl",
                                           "level2_playthrough.jsonl", "level3_playthrough.jsonl",
                                           "level4_playthrough.jsonl", "level5_playthrough.jsonl",
                                           "level6_playthrough.jsonl", "level7_playthrough.jsonl",
                                           "level8_playthrough.jsonl", "level9_playthrough.jsonl",
                                           "level10_playthrough.jsonl"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             std::string name = param.param;
                             name = name.substr(0, name.find('.'));
                             return name;
                         });

} // namespace
