#pragma once
// Scene transitions. A transition is a scene that holds the outgoing and the incoming scene;
// the director runs it in place of the incoming scene until it finishes. Input is off while
// it runs and on again at its end.

#include "engine/scene.h"

namespace engine {

class TransitionScene : public Scene {
  public:
    std::string className() const override { return "TransitionScene"; }
    Scene* getInScene() const { return inScene_; }
    Scene* getOutScene() const { return outScene_; }
    float getDuration() const { return duration_; }
    bool isFinished() const { return finished_; }

    // Called by the director when the transition replaces `outgoing` (may be null).
    void start(Scene* outgoing);
    // Ends the transition at once: the outgoing scene is exited and released.
    void finishNow();
    // Progress 0..1 of the transition.
    float progress() const;
    ~TransitionScene() override;

  protected:
    TransitionScene(float duration, Scene* inScene);
    void update(float dt) override;

    Scene* inScene_ = nullptr;
    Scene* outScene_ = nullptr;
    float duration_ = 0;
    double elapsed_ = 0;
    bool finished_ = false;
};

// The old scene fades to black over the first half, the new one fades in over the second.
class TransitionFade : public TransitionScene {
  public:
    static TransitionFade* create(float duration, Scene* scene);
    std::string className() const override { return "TransitionFade"; }
    void visit(Renderer& renderer, const Affine& parentTransform, float parentOpacity) override;

  private:
    TransitionFade(float duration, Scene* scene) : TransitionScene(duration, scene) {}
};

} // namespace engine
