#pragma once
// The parts of the Android start-up that do not need a device: the size the game uses for
// the screen, and SDL's hints that must be set before SDL starts. The desktop tests run them.

#include "engine/math.h"

namespace android_host {

// The frame size from the created window's drawable size in pixels: landscape (the longer
// side across, as the activity is landscape-only but its first surface may still be upright),
// or the design size 1136 x 640 when SDL reports no usable size.
engine::Size screenSizeFromDrawable(int drawableWidth, int drawableHeight);

// Keeps the device's back key in the game (SDL would otherwise let the activity finish): SDL
// then reports it as the AC Back key, which the view maps to the engine's back key code.
void setStartHints();

} // namespace android_host
