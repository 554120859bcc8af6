#pragma once
// The first scene, and the scene between the menus and a craft when a full-screen ad is
// shown: an animated loading bar for a few seconds, then the next scene.

#include "engine/engine.h"

class LoadingScreen : public engine::Layer {
  public:
    static engine::Scene* createScene();
    static LoadingScreen* create();
    bool init() override;
    std::string className() const override { return "LoadingScreen"; }
    // Opens the level of WhichLevel through a fade of 1 s (nothing when out of range).
    void ReplaceScene(float dt);
};
