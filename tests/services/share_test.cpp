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

// On a wide phone and a 4:3 tablet the artwork is drawn with one scale that fits the design
// area, its bleed filling the rest: the whole picture is opaque up to its corners, and the
// scale-2 artwork is never magnified on these screens.
TEST_F(GameTest, SharePictureFillsEveryShapeWithOneScale) {
    Scene* scene = Scene::create();
    Layer* root = Layer::create();
    scene->addChild(root);
    director->runWithScene(scene);
    frame();
    for (Size screen : {Size(2340, 1080), Size(2048, 1536), Size(2400, 1080)}) {
        SCOPED_TRACE(screen.width);
        SCREEN_SIZE = screen;
        captureScene(root, {}, "Snapleaf.png");
        frame();
        Image picture = readPicture("Snapleaf.png");
        ASSERT_EQ(picture.width, static_cast<int>(screen.width));
        ASSERT_EQ(picture.height, static_cast<int>(screen.height));
        auto alphaAt = [&](int x, int y) {
            return picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4 + 3];
        };
        const int w = picture.width - 1, h = picture.height - 1;
        for (auto [x, y] : {std::pair{0, 0}, {w, 0}, {0, h}, {w, h}, {w / 2, h / 2}})
            EXPECT_EQ(alphaAt(x, y), 255) << x << ", " << y;
        Sprite* banner = nullptr;
        for (Node* child : root->getChildren())
            if (auto* sprite = dynamic_cast<Sprite*>(child)) banner = sprite;
        ASSERT_NE(banner, nullptr);
        EXPECT_FLOAT_EQ(banner->getScaleX(), banner->getScaleY()) << "never stretched";
        EXPECT_LE(banner->getScaleX(), 2.0f) << "the scale-2 artwork is not magnified";
        EXPECT_NEAR(banner->getScaleX(), std::min(screen.width / 1136, screen.height / 640), 1e-4)
            << "the design area fits the screen whole";
    }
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
