#pragma once
// Desktop and headless window glue (SDL2). Only the desktop host includes this.

#include <functional>

namespace engine {

// Hooks called when the window is minimised (background) and restored (foreground); the host
// pauses and resumes the game through them.
void setLifecycleHandlers(std::function<void()> background, std::function<void()> foreground);

} // namespace engine
