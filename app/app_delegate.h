#pragma once
// The application delegate: the game's start-up sequence and its background/foreground pause.

#include "engine/engine.h"

class AppDelegate : public engine::Application {
  public:
    AppDelegate() = default;
    // Ends the audio engine (releases every sound).
    ~AppDelegate() override;
    bool applicationDidFinishLaunching() override;
    // Pauses the main loop, the music and every effect.
    void applicationDidEnterBackground() override;
    // Resumes the main loop, the music and every effect.
    void applicationWillEnterForeground() override;
    // RGBA 8888, depth 24, stencil 8, no multisampling.
    void initGLContextAttrs() override;
};

// The search paths of the built assets ("fonts", "images"); adding them again changes nothing.
void addAssetSearchPaths();

// The scene the game opens first (the loading screen).
engine::Scene* createFirstScene();
