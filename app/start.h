#pragma once
// The game's start: called once by the host after the view and the design resolution are set.

namespace app {

// Creates the application delegate and runs its start-up (the first scene included).
void startGame();
// Destroys the delegate (ends the audio engine); the host calls it at exit.
void stopGame();

} // namespace app
