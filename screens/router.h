#pragma once
// Which scene a level number opens: 0 is View1 ... 9 is View10; anything else opens nothing.

#include "engine/engine.h"

// A new scene of level `level`, or null when the number is out of range or the level could
// not be made.
engine::Scene* createLevelScene(int level);
// Replaces the running scene with level `level` through a fade of `fadeSeconds`. When there is
// no such level (a craft not built yet) it opens the level selection instead and returns false.
bool openLevel(int level, float fadeSeconds);
// The level selection / loading screen / main screen through a fade; false when it cannot be made.
bool openLevelSelection(float fadeSeconds);
bool openLoadingScreen(float fadeSeconds);
bool openMainScreen(float fadeSeconds);
