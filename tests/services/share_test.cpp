// The share picture: written at the screen's pixel size, hidden nodes shown again, a second
// share overwriting the same file; and shareGame's hand-off of the bare file name.

#include "services/share.h"
#include "tests/game_fixture.h"

#include <fstream>
#include <sstream>

namespace {

using namespace engine;
using gametest::GameTest;

Image readPicture(const std::string& name) {
    std::optional<std::vector<uint8_t>> bytes = FileUtils::getInstance()->readWritableFile(name);
    if (!bytes) return {};
    return decodePNG(bytes->data(), bytes->size());
}

TEST_F(GameTest, SharePictureFollowsTheScreenSizeAndRestoresHiddenNodes) {
    Scene* scene = Scene::create();
    Layer* root = Layer::create();
    scene->addChild(root);
    Sprite* popup = Sprite::create("ShareBanner.png");
    root->addChild(popup);
    director->runWithScene(scene);
    frame();

    SCREEN_SIZE = Size(1920, 1080);
    captureScene(root, {popup}, "Snapleaf.png");
    EXPECT_TRUE(popup->isVisible());
    frame();
    EXPECT_TRUE(popup->isVisible()) << "hidden for the capture only";
    Image first = readPicture("Snapleaf.png");
    EXPECT_EQ(first.width, 1920);
    EXPECT_EQ(first.height, 1080);
    // The artwork covers the picture: its centre is not transparent.
    ASSERT_FALSE(first.rgba.empty());
    size_t centre = (static_cast<size_t>(540) * 1920 + 960) * 4;
    EXPECT_GT(first.rgba[centre + 3], 0);

    SCREEN_SIZE = Size(1136, 640);
    captureScene(root, {}, "Snapleaf.png");
    frame();
    Image second = readPicture("Snapleaf.png");
    EXPECT_EQ(second.width, 1136) << "the second share overwrites the file";
    EXPECT_EQ(second.height, 640);
    auto files = FileUtils::getInstance()->listWritableFiles();
    EXPECT_EQ(std::count(files.begin(), files.end(), "Snapleaf.png"), 1);
}

TEST_F(GameTest, ShareGameHandsTheBareNameToTheHost) {
    std::vector<std::string> got;
    HostBridge::getInstance()->registerMethod("shareGame", [&](const std::vector<std::string>& args) {
        got = args;
        return std::optional<std::string>("");
    });
    shareGame("Snapleaf.png");
    HostBridge::getInstance()->unregisterMethod("shareGame");
    EXPECT_EQ(got, (std::vector<std::string>{"Snapleaf.png"}));
    shareGame("Snapleaf.png"); // no host method: nothing happens
}

} // namespace
