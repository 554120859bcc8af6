// Start-up: the first-run unlock, settings defaults, the first scene and the lifecycle pause.

#include "app/app_delegate.h"
#include "services/settings.h"
#include "tests/game_fixture.h"

namespace {

using gametest::GameTest;

// Keys count levels from 0, so level one is index 0 and the loop over 1 to 9 covers the locked
// ones.
TEST_F(GameTest, FirstRunUnlocksLevelOneAndLeavesTheRestLocked) {
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_EQ(getUDint(levelNumKey(0)), 1);
    for (int i = 1; i < 10; ++i)
        EXPECT_EQ(getUDint(levelNumKey(i)), 0) << i;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(getUDint(completeKey(i)), 0) << i;
    EXPECT_FALSE(getUDbool(kSoundOffKey));
    frame();
    EXPECT_EQ(runningClass(), "LoadingScreen");
}

TEST_F(GameTest, LaterRunsKeepAStoredLevelOneValue) {
    // Stored before launch, and different from the 1 a first run writes, so an overwrite would
    // show.
    engine::UserDefault::getInstance()->setIntegerForKey(levelNumKey(0), 7);
    AppDelegate app;
    app.applicationDidFinishLaunching();
    EXPECT_EQ(getUDint(levelNumKey(0)), 7);
}

TEST_F(GameTest, UnlockSurvivesARestartWithoutAnExplicitFlush) {
    {
        AppDelegate app;
        app.applicationDidFinishLaunching();
        frame(); // the end of the frame persists unflushed writes
    }
    // Reopens the store from the same folder after the app is gone. No second launch follows, so
    // the 1 must come from what the frame saved, not from a repeated unlock.
    engine::UserDefault::getInstance()->resetForTests(dataDir.string());
    EXPECT_EQ(getUDint(levelNumKey(0)), 1);
}

TEST_F(GameTest, BackgroundPausesTheLoopAndForegroundResumesIt) {
    AppDelegate app;
    app.applicationDidFinishLaunching();
    app.applicationDidEnterBackground();
    // Checked before the return to the foreground, so the last expectation proves a real change
    // from paused to running.
    EXPECT_TRUE(director->isPaused());
    app.applicationWillEnterForeground();
    EXPECT_FALSE(director->isPaused());
}

} // namespace
