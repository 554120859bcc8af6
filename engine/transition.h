#pragma once
// Scene transitions. A transition is a scene that holds the outgoing and the incoming scene;
// the director runs it in place of the incoming scene until it finishes. Input is off while
// it runs and on again at its end.

#include "engine/scene.h"

#include <functional>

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
    // A transition whose incoming scene is made later (see TransitionFade::createMadeLater)
    // makes it now if it has not yet.
    void makeInSceneNow();
    // Progress 0..1 of the transition.
    float progress() const;
    ~TransitionScene() override;

  protected:
    TransitionScene(float duration, Scene* inScene);
    void update(float dt) override;
    // Whether the outgoing scene is still drawn. Once it is not, its pictures are let go (it
    // stays, for input and scripts, until the end), so they and the incoming scene's later
    // pictures are not held together.
    virtual bool showsOutScene() const { return true; }

    Scene* inScene_ = nullptr;
    Scene* outScene_ = nullptr;
    std::function<Scene*()> make_;  // the incoming scene, while it is still to be made
    std::function<bool()> isReady_; // whether it can be made without waiting (its pictures are in)
    float duration_ = 0;
    double elapsed_ = 0;
    bool finished_ = false;
    bool outPicturesLetGo_ = false;
};

// The old scene fades to black over the first half, the new one fades in over the second.
class TransitionFade : public TransitionScene {
  public:
    static TransitionFade* create(float duration, Scene* scene);
    // A fade to a scene that is made during the first half, while the old scene darkens: in
    // the first frame isReady answers true (its pictures have loaded meanwhile), and at the
    // latest half way, before it is seen. A scene made by a tap is then not made in the tap's
    // frame, with its pictures still to be decoded. make must not return null (an empty
    // scene stands in, logged).
    static TransitionFade* createMadeLater(float duration, std::function<Scene*()> make,
                                           std::function<bool()> isReady);
    std::string className() const override { return "TransitionFade"; }
    void visit(Renderer& renderer, const Affine& parentTransform, float parentOpacity) override;

  protected:
    bool showsOutScene() const override { return progress() < 0.5f; }

  private:
    TransitionFade(float duration, Scene* scene) : TransitionScene(duration, scene) {}
};

} // namespace engine
