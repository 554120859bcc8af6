#pragma once
// Shared set-up of the game's in-process tests: one headless GL view per test binary, the
// built asset folder, a fresh writable folder and store per test, the game's globals reset,
// and helpers that run frames and deliver touches through the view like a finger.

#include "app/globals.h"
#include "engine/engine.h"
#include "services/ads_helper.h"
#include "services/native_alert.h"
#include "tests/headless_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace gametest {

using testsupport::sharedView;

// Records the dialogs the game asks the host for, and answers them by key.
struct FakeDialogs {
    std::vector<std::vector<std::string>> shown;
    int nextKey = 1;
    void install() {
        engine::HostBridge::getInstance()->registerMethod(
            "showNativeAlert", [this](const std::vector<std::string>& args) -> std::optional<std::string> {
                shown.push_back(args);
                return "dialog-" + std::to_string(nextKey++);
            });
    }
    std::string lastKey() const { return "dialog-" + std::to_string(nextKey - 1); }
};

class GameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::GLView* view = sharedView();
        ASSERT_NE(view, nullptr) << "no headless GL view";
        director = engine::Director::getInstance();
        if (director->getOpenGLView() != view) director->setOpenGLView(view);
        view->setDesignResolutionSize(kDesignWidth, kDesignHeight);
        director->setFixedStep(true);

        std::string pattern = (std::filesystem::temp_directory_path() / "papercraft-game-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dataDir = pattern;
        auto* files = engine::FileUtils::getInstance();
        files->setAssetRoot(PAPERCRAFT_ASSET_DIR);
        files->addSearchPath("fonts");
        files->addSearchPath("images");
        files->setWritablePath(dataDir.string());
        engine::UserDefault::getInstance()->resetForTests(dataDir.string());
        engine::setRandomSeed(1234);
        resetGlobals();
        applyScreenMetrics(computeScreenMetrics(view->getFrameSize()));
        SCREEN_SIZE = view->getFrameSize();
        AdverraAdsHelper::resetForTests();
        NativeAlert::reset();
        engine::HostBridge::getInstance()->clearRecords();
    }

    void TearDown() override {
        engine::HostBridge::getInstance()->unregisterMethod("showNativeAlert");
        engine::Director::destroyInstance();
        engine::TextureLoader::destroyInstance(); // pending writes finish, queued decodes go
        engine::TextureCache::getInstance()->removeAllTextures();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    // Whether a file the game wrote is on disk, once the photo writes still running in the
    // background are done.
    static bool writtenToDisk(const std::filesystem::path& path) {
        if (auto* loader = engine::TextureLoader::peekInstance()) loader->waitForWrites();
        return std::filesystem::exists(path);
    }

    // Runs frames of 1/60 s for the given game time.
    void runFor(float seconds) {
        int frames = static_cast<int>(std::lround(seconds * 60));
        for (int i = 0; i < frames; ++i)
            director->mainLoop(1.f / 60);
    }
    void frame() { director->mainLoop(1.f / 60); }

    // Touches at a point of the running scene's root layer, through the view like a finger.
    engine::Vec2 toView(engine::Node* root, engine::Vec2 p) const {
        return director->convertToUI(root->convertToWorldSpace(p));
    }
    void press(engine::Node* root, engine::Vec2 p) {
        director->getOpenGLView()->handleTouchBegin(toView(root, p));
        frame();
    }
    void move(engine::Node* root, engine::Vec2 p) {
        director->getOpenGLView()->handleTouchMove(toView(root, p));
        frame();
    }
    void release(engine::Node* root, engine::Vec2 p) {
        director->getOpenGLView()->handleTouchEnd(toView(root, p));
        frame();
    }
    void tap(engine::Node* root, engine::Vec2 p) {
        press(root, p);
        release(root, p);
    }
    // Drags along a straight line in steps of at most 4 points.
    void drag(engine::Node* root, engine::Vec2 from, engine::Vec2 to) {
        press(root, from);
        float length = from.distance(to);
        int steps = std::max(1, static_cast<int>(std::ceil(length / 4)));
        for (int i = 1; i <= steps; ++i)
            move(root, from + (to - from) * (static_cast<float>(i) / steps));
        release(root, to);
    }

    // The root layer of the running scene (the outgoing one while a fade runs).
    engine::Node* runningRoot() const { return engine::AutomationDriver::rootLayer(); }
    std::string runningClass() const {
        engine::Node* root = runningRoot();
        return root ? root->className() : "";
    }

    engine::Director* director = nullptr;
    std::filesystem::path dataDir;
};

} // namespace gametest
