/*
 * Holds the game's shared global state and works out how far a screen's shape departs from the
 * design size. computeScreenMetrics only calculates and returns a value, and applyScreenMetrics
 * copies such a value into the mr globals. registerGlobalsForAutomation gives the automation
 * driver a reader for each global, and resetGlobals overwrites them all with defaults. No lock
 * guards any of them.
 */
#include "app/globals.h"

float mrXscale = 1.0f;
float mrYscale = 1.0f;
float mrXMaxGap = 0;
float mrYMaxGap = 0;
float mrXGap = 0;
float mrYGap = 0;
engine::Size SCREEN_SIZE{0, 0};
int WhichLevel = 0;
bool isMainScreen = false;
bool isLevelScreen = false;
bool isVideoWatch = false;
bool shouldShowLevels = true;
std::string ClipName = "ClipName.png";
unsigned int AppriciationVocalID = 0;
LevelCompletePopup* L1_CompObj = nullptr;

namespace {
// Right-edge controls stay this many screen pixels inside the visible strip.
constexpr float kEdgeInsetPixels = 90;

// The gap for one axis: the max gap less the inset, or the whole max gap when that is out of range.
float edgeGap(float maxGap, float design, float pixels) {
    float gap = 0;
    // The inset is converted from pixels to design units by the visible length over the pixel
    // length. On a 2340 x 1080 screen the x axis has a max gap of 125.3, so 1386.7 * 90 / 2340 =
    // 53.3 comes off and 72 remains.
    if (maxGap != 0) gap = maxGap + (design + 2 * maxGap) * (-kEdgeInsetPixels) / pixels;
    // A max gap smaller than the inset would turn negative: at 1280 x 720 it is 0.9 against an
    // inset of 80, so 0.9 is kept.
    if (gap > maxGap || gap < 0) gap = maxGap;
    return gap;
}
} // namespace

ScreenMetrics computeScreenMetrics(engine::Size screen) {
    ScreenMetrics m;
    float w = screen.width, h = screen.height;
    // Written as negated tests so that NaN is refused too, before either side is used as a
    // divisor.
    if (!(w > 0) || !(h > 0)) return m;
    // The design's aspect ratio over the screen's: below 1 the screen is wider than the design and
    // the x axis gets the gap, above 1 it is taller and the y axis does. 1024 x 768 gives 1.33, so
    // yScale is 0.75 and yMaxGap 106.
    float r = (kDesignWidth * h) / (kDesignHeight * w);
    m.xScale = r;
    if (r > 1) {
        m.xScale = 1;
        m.yScale = 1 / r;
    }
    m.xMaxGap = kDesignWidth * (1 / m.xScale - 1) * 0.5f;
    m.yMaxGap = kDesignHeight * (1 / m.yScale - 1) * 0.5f;
    m.xGap = edgeGap(m.xMaxGap, kDesignWidth, w);
    m.yGap = edgeGap(m.yMaxGap, kDesignHeight, h);
    return m;
}

void applyScreenMetrics(const ScreenMetrics& m) {
    mrXscale = m.xScale;
    mrYscale = m.yScale;
    mrXMaxGap = m.xMaxGap;
    mrYMaxGap = m.yMaxGap;
    mrXGap = m.xGap;
    mrYGap = m.yGap;
}

void registerGlobalsForAutomation() {
    using engine::AutomationDriver;
    auto& d = *AutomationDriver::getInstance();
    d.registerGlobal("mrXscale", [] { return mrXscale; });
    d.registerGlobal("mrYscale", [] { return mrYscale; });
    d.registerGlobal("mrXMaxGap", [] { return mrXMaxGap; });
    d.registerGlobal("mrYMaxGap", [] { return mrYMaxGap; });
    d.registerGlobal("mrXGap", [] { return mrXGap; });
    d.registerGlobal("mrYGap", [] { return mrYGap; });
    d.registerGlobal("SCREEN_SIZE", [] {
        return nlohmann::json::array({SCREEN_SIZE.width, SCREEN_SIZE.height});
    });
    d.registerGlobal("WhichLevel", [] { return WhichLevel; });
    d.registerGlobal("isMainScreen", [] { return isMainScreen; });
    d.registerGlobal("isLevelScreen", [] { return isLevelScreen; });
    d.registerGlobal("isVideoWatch", [] { return isVideoWatch; });
    d.registerGlobal("shouldShowLevels", [] { return shouldShowLevels; });
    d.registerGlobal("ClipName", [] { return ClipName; });
    d.registerGlobal("AppriciationVocalID", [] { return AppriciationVocalID; });
    // Reports just whether the pointer is set, as the others report their values.
    d.registerGlobal("L1_CompObj", [] { return L1_CompObj != nullptr; });
}

// Several values repeat the initialisers at the top, so a default changed there must be changed
// here too.
void resetGlobals() {
    applyScreenMetrics(ScreenMetrics{});
    SCREEN_SIZE = {0, 0};
    WhichLevel = 0;
    isMainScreen = isLevelScreen = isVideoWatch = false;
    shouldShowLevels = true;
    ClipName = "ClipName.png";
    AppriciationVocalID = 0;
    L1_CompObj = nullptr;
}
