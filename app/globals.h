#pragma once
// The game's globals: screen metrics, the current level and the flags the screens share.
// All are touched on the main thread only; none is persisted.

#include "engine/engine.h"

#include <string>

class LevelCompletePopup;

// Screen metrics (see computeScreenMetrics).
extern float mrXscale;
extern float mrYscale;
extern float mrXMaxGap;
extern float mrYMaxGap;
extern float mrXGap;
extern float mrYGap;
// The surface size in pixels, read at start-up.
extern engine::Size SCREEN_SIZE;

// Current craft, 0..9 (0 is View1).
extern int WhichLevel;
extern bool isMainScreen;
extern bool isLevelScreen;
extern bool isVideoWatch;
extern bool shouldShowLevels;
// File name, in the writable directory, of the photo of the finished craft.
extern std::string ClipName;
// Audio id of the praise clip started last.
extern unsigned int AppriciationVocalID;
// The popup created at the end of level 1.
extern LevelCompletePopup* L1_CompObj;

// The design resolution every screen is laid out in.
constexpr float kDesignWidth = 1136;
constexpr float kDesignHeight = 640;

struct ScreenMetrics {
    float xScale = 1, yScale = 1;
    float xMaxGap = 0, yMaxGap = 0;
    float xGap = 0, yGap = 0;
};

// Scales and gaps that undo the exact-fit stretch on a screen of the given pixel size, so that
// pictures keep their proportions and right-edge controls sit 90 pixels in from the edge.
// A zero or negative size gives the identity metrics.
ScreenMetrics computeScreenMetrics(engine::Size screen);
// Stores computeScreenMetrics(SCREEN_SIZE) in the mr* globals.
void applyScreenMetrics(const ScreenMetrics& metrics);
// Registers every global with the automation driver's dump.
void registerGlobalsForAutomation();
// Resets every global to its initial value (a fresh process; tests).
void resetGlobals();
