// The level framework: feedback, the home button, the back-key dialog, the photo and the
// hint overlay's sequences.

#include "levels/level_base.h"

#include "screens/level_complete_popup.h"

#include "app/globals.h"
#include "services/feedback.h"
#include "tests/game_fixture.h"

#include <filesystem>

namespace {

using namespace engine;
using gametest::GameTest;

// The framework alone, with level 1's panel, so its hooks can be driven directly.
class FrameworkLevel : public LevelBase {
  public:
    bool init() override {
        if (!openSetUp(20, "View1_MainPanel.png")) return false;
        setName("FrameworkLevel");
        toolPanel->setPosition(117, 259);
        piece = Sprite::create("Menu.png");
        piece->setName("piece");
        piece->setPosition(600, 300);
        addChild(piece, 1);
        closeSetUp();
        return true;
    }
    std::string className() const override { return "FrameworkLevel"; }
    using LevelBase::createPopup;
    using LevelBase::PhotoClick;
    using LevelBase::popupBuiltAhead;
    Sprite* piece = nullptr;
};

class FrameworkTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        level = createLayer<FrameworkLevel>();
        ASSERT_NE(level, nullptr);
        Scene* scene = Scene::create();
        scene->addChild(level);
        director->runWithScene(scene);
        frame();
    }
    FrameworkLevel* level = nullptr;
};

int praiseClipsStarted() {
    int n = 0;
    for (const auto& r : AudioEngine::getInstance()->records())
        n += r.file.rfind("appriciation_", 0) == 0 ? 1 : 0;
    return n;
}

TEST_F(GameTest, PraisePlaysAboutOneCallInFourAndCutsThePreviousClip) {
    constexpr int calls = 4000;
    unsigned previous = 0;
    for (int i = 0; i < calls; ++i) {
        appriciationVocal();
        if (AppriciationVocalID != previous && previous != 0) {
            EXPECT_FALSE(AudioEngine::getInstance()->isEffectPlaying(previous));
        }
        previous = AppriciationVocalID;
    }
    int played = praiseClipsStarted();
    EXPECT_GT(played, calls / 4 - 120);
    EXPECT_LT(played, calls / 4 + 120);
}

TEST_F(GameTest, PraiseDrawsAreSeeded) {
    auto sequence = [] {
        setRandomSeed(99);
        std::vector<int> played;
        for (int i = 0; i < 50; ++i) {
            int before = praiseClipsStarted();
            appriciationVocal();
            played.push_back(praiseClipsStarted() - before);
        }
        return played;
    };
    EXPECT_EQ(sequence(), sequence());
}

TEST_F(FrameworkTest, HomeButtonLeavesOnlyWhenVisibleAndOpaque) {
    struct Case {
        bool visible;
        uint8_t opacity;
        bool leaves;
    };
    for (Case c :
         {Case{false, 255, false}, Case{true, 0, false}, Case{true, 254, false}, Case{true, 255, true}}) {
        level->homeButton->setVisible(c.visible);
        level->homeButton->setOpacity(c.opacity);
        tap(level, level->homeButton->getPosition());
        EXPECT_EQ(director->isTransitioning(), c.leaves) << c.visible << " " << int(c.opacity);
    }
    runFor(0.6f);
    EXPECT_EQ(runningClass(), "LevelScreen");
}

TEST_F(FrameworkTest, BackKeyAsksAndOnlyYesGoesToTheLevelSelection) {
    gametest::FakeDialogs dialogs;
    dialogs.install();
    director->getOpenGLView()->handleKeyReleased(kKeyBack);
    frame();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0][1],
              "Are you sure you want to go to Home screen?\nYour progress will be lost.");
    EXPECT_EQ(dialogs.shown[0][3], "Yes"); // return button
    EXPECT_EQ(dialogs.shown[0][4], "No");  // cancel button

    NativeAlert::hostDidDismiss(dialogs.lastKey(), -2); // "No"
    runFor(1.0f);
    EXPECT_EQ(runningClass(), "FrameworkLevel");

    director->getOpenGLView()->handleKeyReleased(kKeyBack);
    frame();
    ASSERT_EQ(dialogs.shown.size(), 2u);
    unsigned effect = playEffect("Tap Button.mp3");
    NativeAlert::hostDidDismiss(dialogs.lastKey(), -1); // "Yes"
    EXPECT_FALSE(AudioEngine::getInstance()->isEffectPlaying(effect));
    runFor(0.6f);
    EXPECT_EQ(runningClass(), "LevelScreen");
}

// The saved photo, and the box of its pixels that are not clear (y up).
struct SavedPhoto {
    Image image;
    int alphaAt(Vec2 p) const {
        int x = static_cast<int>(p.x), row = image.height - 1 - static_cast<int>(p.y);
        if (x < 0 || row < 0 || x >= image.width || row >= image.height) return -1;
        return image.rgba[(static_cast<size_t>(row) * image.width + x) * 4 + 3];
    }
    Rect painted() const {
        int left = image.width, right = -1, low = image.height, high = -1;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (alphaAt(Vec2(float(x), float(y))) > 24) {
                    left = std::min(left, x), right = std::max(right, x);
                    low = std::min(low, y), high = std::max(high, y);
                }
        return right < 0 ? Rect{}
                         : Rect(float(left), float(low), float(right - left + 1), float(high - low + 1));
    }
};

SavedPhoto readPhoto(const std::filesystem::path& file) {
    auto bytes = FileUtils::getInstance()->readFileAtPath(file.string());
    if (!bytes) return {};
    return {decodeImage(bytes->data(), bytes->size())};
}

TEST_F(FrameworkTest, PhotoLeavesOutTheTableAndShowsItAgain) {
    level->PhotoClick({});
    ASSERT_TRUE(writtenToDisk(dataDir / ClipName));
    SavedPhoto photo = readPhoto(dataDir / ClipName);
    ASSERT_EQ(photo.image.width, 1024);
    ASSERT_EQ(photo.image.height, 768);
    EXPECT_EQ(photo.alphaAt({20, 20}), 0);                        // no background or gradient
    EXPECT_EQ(photo.alphaAt(level->photoPoint({117, 259})), 0);   // the panel's centre
    EXPECT_GT(photo.alphaAt(level->photoPoint({600, 300})), 200); // the piece is in the picture
    EXPECT_TRUE(level->bgSprite->isVisible());
    EXPECT_TRUE(level->bgGradient->isVisible());
    EXPECT_TRUE(level->homeButton->isVisible());
    EXPECT_FALSE(level->toolPanel->isVisible());
}

// The finish's frame only adds the popup: it is built (its title rasterised on a worker) once
// the level shows, outside the scene, where no script finds it before the finish.
TEST_F(FrameworkTest, PopupIsBuiltAheadAndAddedAtTheFinish) {
    const unsigned aheadBefore = Label::renderedAheadCount();
    EXPECT_EQ(level->popupBuiltAhead(), nullptr);
    runFor(2.1f);
    LevelCompletePopup* ahead = level->popupBuiltAhead();
    ASSERT_NE(ahead, nullptr);
    EXPECT_EQ(ahead->getParent(), nullptr);
    EXPECT_EQ(Label::renderedAheadCount(), aheadBefore + 1);
    EXPECT_EQ(level->getChildByName("LevelCompletePopup"), nullptr);

    EXPECT_EQ(level->createPopup(), ahead);
    EXPECT_EQ(ahead->getParent(), level);
    EXPECT_EQ(level->popupBuiltAhead(), nullptr);
    EXPECT_EQ(ahead->titleLabel->getString(), "Level Complete");
    EXPECT_NE(ahead->titleLabel->getTexture(), nullptr);
}

// From the finish on the photo takes three frames; it is the same picture as one taken at
// once, the frames between show the table, and a reader of the file gets it finished at once.
TEST_F(FrameworkTest, PhotoTakenAcrossFramesIsThePhotoTakenAtOnce) {
    level->piece->setPosition(900, 150);
    level->PhotoClick({});
    SavedPhoto atOnce = readPhoto(dataDir / ClipName);
    ASSERT_EQ(atOnce.image.width, 1024);
    std::filesystem::remove(dataDir / ClipName);

    level->completePopup = level->createPopup();
    level->PhotoClick({});
    EXPECT_FALSE(std::filesystem::exists(dataDir / ClipName)); // nothing read back yet
    frame();
    EXPECT_TRUE(level->bgSprite->isVisible());
    EXPECT_TRUE(level->bgGradient->isVisible());
    EXPECT_TRUE(level->homeButton->isVisible());
    EXPECT_FALSE(level->toolPanel->isVisible());
    frame(); // called between frames: the first step is in the second frame from here
    frame();
    ASSERT_TRUE(writtenToDisk(dataDir / ClipName));
    SavedPhoto acrossFrames = readPhoto(dataDir / ClipName);
    EXPECT_EQ(acrossFrames.image.rgba, atOnce.image.rgba);

    std::filesystem::remove(dataDir / ClipName);
    level->PhotoClick({});
    EXPECT_TRUE(FileUtils::getInstance()->isFileExist((dataDir / ClipName).string()));
    EXPECT_EQ(readPhoto(dataDir / ClipName).image.rgba, atOnce.image.rgba);
}

// The craft stands in the middle of the photo wherever it lies on the table; one too big for
// the popup's frame is shrunk, and pieces waiting off the screen stay out of the picture.
TEST_F(FrameworkTest, PhotoCentresTheCraftAndFitsItToThePopupsFrame) {
    Sprite* waiting = Sprite::create("Menu.png");
    level->addChild(waiting, 1);
    waiting->setPosition(568, -200); // below the screen, as a level's next sheet waits
    struct Case {
        const char* what;
        Vec2 at;
        float scale;
    };
    const Case cases[] = {
        {"small, low right", {900, 150}, 1.0f},
        {"small, high left", {250, 560}, 1.0f},
        {"tall, as a string of hearts", {600, 320}, 6.0f},
    };
    for (const Case& c : cases) {
        level->piece->setPosition(c.at);
        level->piece->setScale(c.scale);
        level->PhotoClick({});
        SavedPhoto photo = readPhoto(dataDir / ClipName);
        ASSERT_EQ(photo.image.width, 1024) << c.what;
        Rect box = photo.painted();
        EXPECT_NEAR(box.getMidX(), 512, 2) << c.what;
        EXPECT_NEAR(box.getMidY(), 384, 2) << c.what;
        EXPECT_LE(box.size.width, 431) << c.what;
        EXPECT_LE(box.size.height, 291) << c.what;
        EXPECT_GT(box.size.height, 80) << c.what;
        EXPECT_FLOAT_EQ(level->getScaleX(), mrXscale) << c.what << ": the layer is left as it was";
        EXPECT_EQ(level->getPosition(), Vec2(0, 0)) << c.what;
        EXPECT_TRUE(waiting->isVisible()) << c.what;
    }
}

TEST_F(FrameworkTest, HandHintSlidesAtThreeHundredPointsPerSecondUntilHidden) {
    HintHelper* hint = level->hintHelper;
    float total = hint->showHandHint({100, 100}, {400, 100}, HintHelper::DOWN, -1, 0.5f);
    EXPECT_FLOAT_EQ(total, 1.5f);
    EXPECT_FLOAT_EQ(hint->handSprite->getRotation(), 45);
    runFor(0.5f);
    frame();
    EXPECT_NEAR(hint->handSprite->getPositionX(), 101, 5); // the slide has begun at `from`
    runFor(1.0f);
    EXPECT_EQ(hint->handSprite->getPosition(), Vec2(10000, 10000)); // parked between slides
    runFor(10.0f);
    EXPECT_GT(hint->handSprite->getNumberOfRunningActions(), 0u); // repeat -1: still going
    hint->hideHint();
    EXPECT_EQ(hint->handSprite->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(hint->handSprite->getPosition(), Vec2(10000, 10000));
}

TEST_F(FrameworkTest, HintHiddenBeforeItsDelayIsNeverShown) {
    HintHelper* hint = level->hintHelper;
    hint->showHandTapHint({300, 300}, HintHelper::DOWN, 3, 1.0f);
    hint->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([] {})));
    runFor(0.5f);
    hint->hideHint();
    EXPECT_EQ(hint->getNumberOfRunningActions(), 0u); // hideHint also stops the overlay's own actions
    runFor(2.0f);
    EXPECT_EQ(hint->handSprite->getPosition(), Vec2(10000, 10000));
}

TEST_F(FrameworkTest, ArrowDirectionsOutsideTheTableStandStill) {
    HintHelper* hint = level->hintHelper;
    EXPECT_EQ(HintHelper::positionOffset(8), Vec2(0, 0));
    EXPECT_EQ(HintHelper::positionOffset(7), Vec2(10, -10));
    hint->showArrowHint({500, 300}, 8, 2, 0);
    frame();
    EXPECT_FLOAT_EQ(hint->arrowSprite->getRotation(), 360);
    EXPECT_EQ(hint->arrowSprite->getPosition(), Vec2(500, 300));
    runFor(1.0f);
    EXPECT_EQ(hint->arrowSprite->getPosition(), Vec2(10000, 10000)); // two nods, then parked
}

} // namespace
