// The screens around the crafts: progress recording, the loading screen's routes, the main
// screen's sound switch and Play, the level selection's arrows, first run and reward.

#include "levels/level_base.h"
#include "screens/level_complete_popup.h"
#include "screens/level_screen.h"
#include "screens/loading_screen.h"
#include "screens/main_screen.h"
#include "screens/router.h"
#include "services/settings.h"
#include "tests/game_fixture.h"

namespace {

using namespace engine;
using gametest::GameTest;

// One row of the table below: the level just finished, the progress stored beforehand and the
// outcome to expect. The level serves twice, as the value of WhichLevel before the call and as the
// level whose complete key is read afterwards.
struct IncreaseCase {
    const char* what;
    int level;
    std::vector<int> unlocked;
    std::vector<int> completed;
    // Value of WhichLevel after the call, which is how increaseLevel hands over its choice.
    int expectedNext;
    std::vector<int> expectUnlocked; // newly written levelNum keys
    // False marks a repeat finish and turns on the count of open levels. The complete key is
    // expected to be 1 in either case, because a repeat row writes it before the call.
    bool expectCompleteWritten;
};

// GoogleTest finds this overload by argument type and prints the row's description instead of its
// raw bytes.
void PrintTo(const IncreaseCase& c, std::ostream* os) {
    *os << c.what;
}

// GameTest is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class IncreaseLevel : public GameTest, public ::testing::WithParamInterface<IncreaseCase> {};

TEST_P(IncreaseLevel, RecordsAndChoosesTheNextLevel) {
    const IncreaseCase& c = GetParam();
    // The stored flags have to be in place before increaseLevel runs, since the choice between a
    // first and a repeat finish depends on them.
    for (int i : c.unlocked)
        writeIntNoFlush(levelNumKey(i), 1);
    for (int i : c.completed)
        writeIntNoFlush(completeKey(i), 1);
    WhichLevel = c.level;
    LevelCompletePopup::increaseLevel();
    EXPECT_EQ(WhichLevel, c.expectedNext) << c.what;
    EXPECT_EQ(getUDint(completeKey(c.level)), 1) << c.what;
    for (int i : c.expectUnlocked)
        EXPECT_EQ(getUDint(levelNumKey(i)), 1) << c.what << " level " << i;
    // A repeat finish may move to another level but must not open one. In the row for level 4,
    // five levels are open before and five must be open after, although the next level is 5, which
    // is still closed.
    if (!c.expectCompleteWritten) {
        int unlockedNow = 0;
        for (int i = 0; i < 10; ++i)
            unlockedNow += getUDint(levelNumKey(i)) == 1 ? 1 : 0;
        EXPECT_EQ(unlockedNow, static_cast<int>(c.unlocked.size())) << c.what << ": nothing unlocked";
    }
}

std::vector<int> allLevels() {
    return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
}

// In the first-finish rows the next level is the lowest one still closed: 0, 1 and 5 open gives 2,
// and 0, 1 and 2 open gives 3 even though 1 follows the finished 0. With nothing left to open the
// choice is 0. A repeat finish adds one and wraps from 9 to 0.
INSTANTIATE_TEST_SUITE_P(
    Popup, IncreaseLevel,
    ::testing::Values(
        IncreaseCase{"first finish of 1 with 0,1,5 open unlocks 2", 1, {0, 1, 5}, {}, 2, {2}, true},
        IncreaseCase{"first finish of 0 with 0,1,2 open unlocks 3", 0, {0, 1, 2}, {}, 3, {3}, true},
        IncreaseCase{"repeat finish of 9 wraps to 0", 9, allLevels(), {9}, 0, {}, false},
        IncreaseCase{"repeat finish of 4 steps to 5", 4, {0, 1, 2, 3, 4}, {4}, 5, {}, false},
        IncreaseCase{"first finish with all open goes to 0", 6, allLevels(), {}, 0, {}, true}));

TEST_F(GameTest, ReplayRecordsNothingSoALaterNextStillCountsAsFirst) {
    writeIntNoFlush(levelNumKey(0), 1);
    WhichLevel = 0;
    // Replay never calls increaseLevel; a later Next is the first completion.
    EXPECT_EQ(getUDint(completeKey(0)), 0);
    // Level 0 is open but not complete, so this counts as a first finish: level 1, the lowest
    // closed one, is both opened and chosen.
    LevelCompletePopup::increaseLevel();
    EXPECT_EQ(WhichLevel, 1);
    EXPECT_EQ(getUDint(levelNumKey(1)), 1);
}

class ScreenTest : public GameTest {
  protected:
    // Starts the scene, runs one frame and returns its root layer as T. The cast gives null when
    // the root layer is of another class, so a wrong scene shows up as a null pointer.
    template <class T> T* run(Scene* scene) {
        director->runWithScene(scene);
        frame();
        return dynamic_cast<T*>(static_cast<Scene*>(scene)->getRootLayer());
    }
    // Seconds until the running root layer's class becomes name, or -1 within limit.
    float secondsUntil(const std::string& name, float limit) {
        // The check comes before the frame, so a screen that is already up gives 0. A limit of 3
        // means 180 checks, and the longest time that can be returned is 179/60 s.
        for (int i = 0; i < static_cast<int>(limit * 60); ++i) {
            // Waiting for the transition to end makes the fade part of the measured time.
            if (runningClass() == name && !director->isTransitioning()) return static_cast<float>(i) / 60;
            frame();
        }
        return -1;
    }
};

TEST_F(ScreenTest, LoadingScreenFirstStartOpensTheMainScreenAfterSixSeconds) {
    run<LoadingScreen>(LoadingScreen::createScene());
    // Stops 0.1 s short of the six-second delay. What remains is that 0.1 s plus the one-second
    // fade, hence the 1.1 s expected below.
    runFor(5.9f);
    EXPECT_FALSE(director->isTransitioning());
    float t = secondsUntil("MainScreen", 3);
    EXPECT_NEAR(t, 1.1f, 0.1f); // 6 s delay + 1 s fade
    // No host call with "show" in its name may be recorded on a first start, so nothing was
    // presented on the way to the main screen.
    EXPECT_TRUE(HostBridge::getInstance()->records().empty() ||
                std::none_of(HostBridge::getInstance()->records().begin(),
                             HostBridge::getInstance()->records().end(),
                             [](const HostRecord& r) { return r.call.find("show") != std::string::npos; }));
}

TEST_F(ScreenTest, LoadingScreenFromAPopupOpensTheLevelAfterFiveSeconds) {
    // This pair of flags selects the shorter five-second route: 4.9 s pass here, then 0.1 s of
    // delay and 1 s of fade remain.
    isMainScreen = true;
    isLevelScreen = false;
    WhichLevel = 0;
    run<LoadingScreen>(LoadingScreen::createScene());
    runFor(4.9f);
    EXPECT_FALSE(director->isTransitioning());
    float t = secondsUntil("View1", 3);
    EXPECT_NEAR(t, 1.1f, 0.1f);
}

TEST_F(ScreenTest, LoadingScreenWithALevelOutOfRangeGoesToTheLevelSelection) {
    isMainScreen = true;
    isLevelScreen = false;
    // Levels run from 0 to 9, so 12 has no scene to open and the level selection takes its place.
    WhichLevel = 12;
    run<LoadingScreen>(LoadingScreen::createScene());
    runFor(6.0f);
    // After six full seconds just the one-second fade is left, so this route uses the six-second
    // delay and not the five-second one.
    EXPECT_NEAR(secondsUntil("LevelScreen", 3), 1.0f, 0.1f);
}

TEST_F(ScreenTest, LoadingScreenOpensTheLevelNamedAtTheSixSecondMark) {
    isMainScreen = true;
    isLevelScreen = true;
    WhichLevel = 5;
    run<LoadingScreen>(LoadingScreen::createScene());
    runFor(3.0f);
    // The level changes while the loading screen is already waiting. Arriving at View1, the class
    // of level 0, proves that WhichLevel is read when the wait ends and not when the screen is
    // created.
    WhichLevel = 0;
    EXPECT_GT(secondsUntil("View1", 6), 0.f);
}

TEST_F(ScreenTest, SoundToggleTwiceReturnsToSoundOn) {
    MainScreen* screen = run<MainScreen>(MainScreen::createScene());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->soundItem->getSelectedIndex(), 0u);
    EXPECT_FLOAT_EQ(AudioEngine::getInstance()->getBackgroundMusicVolume(), 0.05f);
    // The handler is called directly, without a tap, so it must itself bring the item's index, the
    // stored key and both volumes into line.
    screen->soundToggled(screen->soundItem);
    EXPECT_TRUE(getUDbool(kSoundOffKey));
    EXPECT_EQ(screen->soundItem->getSelectedIndex(), 1u);
    EXPECT_FLOAT_EQ(AudioEngine::getInstance()->getBackgroundMusicVolume(), 0.f);
    // Effects go down to 0.0001 rather than to zero, unlike the music, so the two volumes need
    // separate expectations.
    EXPECT_FLOAT_EQ(AudioEngine::getInstance()->getEffectsVolume(), 0.0001f);
    screen->soundToggled(screen->soundItem);
    EXPECT_FALSE(getUDbool(kSoundOffKey));
    EXPECT_EQ(screen->soundItem->getSelectedIndex(), 0u);
    EXPECT_FLOAT_EQ(AudioEngine::getInstance()->getEffectsVolume(), 1.0f);
}

TEST_F(ScreenTest, PlayDisablesTheMenuAndLeavesForTheLevelSelection) {
    MainScreen* screen = run<MainScreen>(MainScreen::createScene());
    screen->playClicked();
    // Touch and key input are both off as soon as Play is handled, so a second tap or the back key
    // cannot start another scene change during the nearly two seconds before the level selection
    // is up.
    EXPECT_FALSE(screen->touchListener->isEnabled());
    EXPECT_FALSE(screen->keyListener->isEnabled());
    EXPECT_GT(secondsUntil("LevelScreen", 3), 1.9f);
}

TEST_F(ScreenTest, LevelSelectionFirstOpeningRunsFromTheLastPageToTheFirst) {
    shouldShowLevels = true;
    LevelScreen* screen = run<LevelScreen>(LevelScreen::createScene());
    // Opening the screen uses up the request, so the run over the pages happens once and later
    // openings start on the first page.
    EXPECT_FALSE(shouldShowLevels);
    EXPECT_EQ(screen->pageView->getCurrentPageIndex(), 9);
    // run() has already spent one frame, so this reaches about 0.97 s, just before the jump at one
    // second; the next 0.1 s carries it past.
    runFor(0.95f);
    EXPECT_EQ(screen->pageView->getCurrentPageIndex(), 9) << "the last craft shows for a second";
    runFor(0.1f);
    EXPECT_EQ(screen->pageView->getCurrentPageIndex(), 0);
    // The jump is immediate: the first craft is on screen, where a finger can tap it at once.
    const Vec2 first =
        screen->levelButtons[0]->convertToWorldSpace({screen->levelButtons[0]->getContentSize().width / 2,
                                                      screen->levelButtons[0]->getContentSize().height / 2});
    // 568 is half the design width of 1136, so the first craft's button stands in the middle of
    // the screen.
    EXPECT_NEAR(first.x, 568, 40);
    runFor(2.0f);
    EXPECT_EQ(screen->pageView->getCurrentPageIndex(), 0);
    // The next arrow's tag holds the page the screen is tracking. An opacity of 100 marks an arrow
    // that has nowhere to go, 255 one that can be used.
    EXPECT_EQ(screen->nextArrow->getTag(), 0);
    EXPECT_EQ(screen->prevArrow->getOpacity(), 100);
    EXPECT_EQ(screen->nextArrow->getOpacity(), 255);
}

TEST_F(ScreenTest, LevelSelectionArrowsStopAtBothEnds) {
    shouldShowLevels = false;
    LevelScreen* screen = run<LevelScreen>(LevelScreen::createScene());
    EXPECT_EQ(screen->pageView->getCurrentPageIndex(), 0);
    // Set-up leaves the tracked page at 9 until the first content move.
    screen->pageView->scrollToPage(0, 0);
    frame();
    EXPECT_EQ(screen->nextArrow->getTag(), 0);
    screen->stepBack(); // dimmed at page 0
    EXPECT_EQ(screen->nextArrow->getTag(), 0);
    // Nine steps lead from page 0 to page 9; the other three must leave the page where it is. The
    // 0.6 s after a step gives the scroll time to finish.
    for (int i = 0; i < 12; ++i) {
        screen->stepOn();
        runFor(0.6f);
    }
    EXPECT_EQ(screen->nextArrow->getTag(), 9);
    EXPECT_EQ(screen->pageView->getCurrentPageIndex(), 9);
    EXPECT_EQ(screen->nextArrow->getOpacity(), 100);
    EXPECT_EQ(screen->prevArrow->getOpacity(), 255);
}

TEST_F(ScreenTest, ARewardUnlocksExactlyTheChosenLevel) {
    shouldShowLevels = false;
    LevelScreen* screen = run<LevelScreen>(LevelScreen::createScene());
    EXPECT_TRUE(screen->videoIcons[3]->isVisible());
    EXPECT_FALSE(screen->videoIcons[0]->isVisible());
    WhichLevel = 3;
    // The poll is scheduled under the name checked at the end, so that rewardCalback can take
    // itself off the schedule once it has handled the reward.
    screen->schedule([screen](float dt) { screen->rewardCalback(dt); }, "rewardCalback");
    runFor(0.5f);
    EXPECT_TRUE(screen->videoIcons[3]->isVisible());
    // Stands in for a finished video. Within one frame the poll must clear the flag and open the
    // level in WhichLevel; the half second before shows that it changes nothing while the flag is
    // false.
    isVideoWatch = true;
    frame();
    EXPECT_FALSE(isVideoWatch);
    EXPECT_FALSE(screen->videoIcons[3]->isVisible());
    EXPECT_EQ(screen->levelButtons[3]->getOpacity(), 255);
    EXPECT_EQ(getUDint(levelNumKey(3)), 1);
    for (int i : {1, 2, 4, 9})
        EXPECT_EQ(getUDint(levelNumKey(i)), 0) << i;
    EXPECT_FALSE(screen->isScheduled("rewardCalback"));
}

TEST_F(ScreenTest, ALevelTapWhileTheRewardPollRunsLeavesOnce) {
    shouldShowLevels = false;
    LevelScreen* screen = run<LevelScreen>(LevelScreen::createScene());
    screen->schedule([screen](float dt) { screen->rewardCalback(dt); }, "rewardCalback");
    frame();
    screen->touchEvent(screen->levelButtons[0], Widget::TouchEventType::ENDED);
    frame();
    // The poll must not switch input back on under the scene change.
    EXPECT_FALSE(director->getEventDispatcher().isEnabled());
    EXPECT_FALSE(screen->isScheduled("rewardCalback"));
    EXPECT_GT(secondsUntil("View1", 3), 0.f);
}

TEST_F(ScreenTest, PopupHoldsReplayAndNextForAQuarterSecond) {
    LevelCompletePopup* popup = LevelCompletePopup::create();
    ASSERT_NE(popup, nullptr);
    Scene* scene = Scene::create();
    scene->addChild(popup);
    director->runWithScene(scene);
    frame();
    popup->openPopup();
    // Replay and Next are held back for a quarter of a second, while the backdrop, Menu and Share
    // work from the moment the popup opens.
    EXPECT_FALSE(popup->replayButton->isTouchEnabled());
    EXPECT_FALSE(popup->nextButton->isTouchEnabled());
    EXPECT_TRUE(popup->backdrop->isTouchEnabled());
    EXPECT_TRUE(popup->menuButton->isTouchEnabled());
    EXPECT_TRUE(popup->shareButton->isTouchEnabled());
    runFor(0.25f);
    EXPECT_TRUE(popup->replayButton->isTouchEnabled());
    EXPECT_TRUE(popup->nextButton->isTouchEnabled());
}

// The popup's backdrop shields the level behind it on every screen shape: a tap in any corner
// of the visible area, or on the level's home button (its middle and its outer edge, which
// stands past the design area on a wide screen), changes nothing. The
// view stays 1136 x 640 pixels; the shape is the metrics', as the root layer sees it.
class PopupShield : public ScreenTest, public ::testing::WithParamInterface<Size> {};

TEST_P(PopupShield, SwallowsEveryTouchOutsideItsButtons) {
    // The metrics must be set before the level is built, because the position of its home button
    // depends on them.
    applyScreenMetrics(computeScreenMetrics(GetParam()));
    SCREEN_SIZE = GetParam();
    Scene* scene = createLevelScene(0);
    ASSERT_NE(scene, nullptr);
    auto* level = run<LevelBase>(scene);
    ASSERT_NE(level, nullptr);
    LevelCompletePopup* popup = LevelCompletePopup::create();
    ASSERT_NE(popup, nullptr);
    level->addChild(popup, 100);
    popup->openPopup();
    // Long enough for the quarter-second hold on Replay and Next to be over, so the popup is fully
    // active when the taps arrive.
    runFor(1.6f);

    const Size view = director->getOpenGLView()->getDesignResolutionSize();
    const Vec2 corners[] = {
        {2, 2}, {view.width - 2, 2}, {2, view.height - 2}, {view.width - 2, view.height - 2}};
    for (Vec2 corner : corners) {
        director->getOpenGLView()->handleTouchBegin(corner);
        frame();
        director->getOpenGLView()->handleTouchEnd(corner);
        frame();
    }
    const Rect home = level->homeButton->getBoundingBox();
    // The second point lies 3 units inside the button's right edge, the part that can stand
    // outside the design area.
    for (Vec2 p : {home.origin + Vec2(home.size.width / 2, home.size.height / 2),
                   home.origin + Vec2(home.size.width - 3, home.size.height / 2)})
        tap(level, p);
    // A scene change may start with a delay, so time passes before the checks that nothing has
    // happened.
    runFor(1.5f);
    EXPECT_EQ(runningClass(), "View1");
    EXPECT_FALSE(director->isTransitioning());
    EXPECT_EQ(WhichLevel, 0);
    EXPECT_NE(getUDint(completeKey(0)), 1) << "nothing recorded";
    EXPECT_EQ(getUDint(levelNumKey(1)), 0) << "nothing unlocked";
}

// The design shape, two wide phones with ratios of about 2.17 and 2.22, and a 4:3 tablet.
INSTANTIATE_TEST_SUITE_P(Shapes, PopupShield,
                         ::testing::Values(Size(1136, 640), Size(2340, 1080), Size(2048, 1536),
                                           Size(2400, 1080)));

} // namespace
