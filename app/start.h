#pragma once
// The game's start: called once by the host after the view and the design resolution are set.

#include "engine/math.h"

#include <optional>

namespace app {

// Creates the application delegate and runs its start-up (the first scene included).
void startGame();
// Before the view exists (asset root and writable directory set): starts decoding the first
// scene's pictures, so that they are ready about when the GL context is. With the screen's
// pixel size known ahead (the desktop's --size), the picture set for it is chosen first.
void prepareFirstScene(std::optional<engine::Size> screenPixels = std::nullopt);
// Finishes the files still being written and stops the texture loader's workers; the host
// calls it at exit while the GL context still exists.
void finishBackgroundWork();
// Destroys the delegate (ends the audio engine); the host calls it at exit.
void stopGame();

} // namespace app
