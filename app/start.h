#pragma once
// The game's start: called once by the host after the view and the design resolution are set.

namespace app {

// Creates the application delegate and runs its start-up (the first scene included).
void startGame();
// Before the view exists (asset root and writable directory set): starts decoding the first
// scene's pictures, so that they are ready about when the GL context is.
void prepareFirstScene();
// Finishes the files still being written and stops the texture loader's workers; the host
// calls it at exit while the GL context still exists.
void finishBackgroundWork();
// Destroys the delegate (ends the audio engine); the host calls it at exit.
void stopGame();

} // namespace app
