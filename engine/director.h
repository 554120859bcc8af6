#pragma once
// The director runs the main loop: it advances game time, steps actions and timers, swaps
// scenes (through fade transitions), draws the running scene and ends frames.

#include "engine/action.h"
#include "engine/math.h"
#include "engine/scheduler.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class EventDispatcher;
class GLView;
class Node;
class Renderer;
class Scene;

class Director {
  public:
    static Director* getInstance();
    // The director if it exists, else null (destructors running at exit use this).
    static Director* peekInstance();
    // Tears the director down (tests and exit): scenes released, managers emptied.
    static void destroyInstance();

    // ---- view and metrics ----
    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return view_; }
    // The design area (1136 x 640) in points.
    Size getWinSize() const;
    Size getVisibleSize() const { return getWinSize(); }
    // The surface in pixels, or the design size when there is no view.
    Size getFrameSize() const;
    Vec2 convertToGL(Vec2 viewPoint) const;
    Vec2 convertToUI(Vec2 glPoint) const;
    void setDisplayStats(bool on) { displayStats_ = on; }
    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }
    // Fixed step: every frame advances game time by exactly the animation interval.
    void setFixedStep(bool on) { fixedStep_ = on; }
    bool isFixedStep() const { return fixedStep_; }

    // ---- scenes ----
    void runWithScene(Scene* scene);
    // Replaces the running scene at the start of the next frame. Pass a transition scene
    // (TransitionFade) to fade.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return runningScene_; }
    Scene* getNextScene() const { return nextScene_; }
    bool isTransitioning() const;

    // A node drawn over every scene (host dialogs, test ads, toasts). It runs (actions,
    // timers, listeners) independently of the scenes; null removes it.
    void setNotificationNode(Node* node);
    Node* getNotificationNode() const { return notificationNode_; }

    // ---- main loop ----
    // Pausing stops actions and timers; drawing and input go on.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    // Ends the main loop; the host exits after the current frame.
    void end() { ended_ = true; }
    bool hasEnded() const { return ended_; }
    // Runs one frame of dt seconds: input already delivered, then actions, timers, frame
    // hooks, drawing, the end-of-frame work (autorelease pool, store persistence).
    void mainLoop(float dt);
    // Runs one frame with the animation interval as dt.
    void mainLoop() { mainLoop(static_cast<float>(animationInterval_)); }
    // Draws the running scene to the view now (no time passes).
    void drawScene();
    // Whether mainLoop draws each frame to the screen. Headless scripted runs switch it off:
    // nobody sees those frames, and screenshots draw the scene themselves. Render textures,
    // photos and every other effect of a frame are unchanged.
    void setScreenDrawing(bool on) { screenDrawing_ = on; }
    bool isScreenDrawing() const { return screenDrawing_; }
    // Game time in seconds since the first frame, and the frame count.
    double getTotalTime() const { return totalTime_; }
    unsigned long getTotalFrames() const { return totalFrames_; }
    float getDeltaTime() const { return deltaTime_; }
    // Wall time the last frame took on this thread: its mainLoop (updates, scene changes,
    // uploads, drawing and the swap) and the touches and keys handled since the frame before
    // (a tap may build the next scene), and the longest since resetFramePeak().
    double getLastFrameSeconds() const { return lastFrameSeconds_; }
    // Time spent handling input for the coming frame (the view adds it).
    void addInputSeconds(double seconds) { inputSeconds_ += seconds; }
    double getPeakFrameSeconds() const { return peakFrameSeconds_; }
    void resetFramePeak() { peakFrameSeconds_ = 0; }

    // Called every frame, also while paused (test ads, the automation driver). Returns an id.
    int addFrameHook(std::function<void(float)> hook);
    void removeFrameHook(int id);
    // Called at the end of every frame (the store persists unflushed writes here).
    int addFrameEndHook(std::function<void()> hook);

    Scheduler& getScheduler() { return scheduler_; }
    ActionManager& getActionManager() { return actionManager_; }
    EventDispatcher& getEventDispatcher() { return *eventDispatcher_; }
    // The renderer, made once the view's GL context exists; null without a view.
    Renderer* getRenderer() const { return renderer_.get(); }

  private:
    Director();
    ~Director();
    void setNextScene();

    GLView* view_ = nullptr;
    Scene* runningScene_ = nullptr;
    Scene* nextScene_ = nullptr;
    // Set when a scene went this frame; the texture cache is purged once the frame is over.
    bool releasePicturesAfterFrame_ = false;
    Node* notificationNode_ = nullptr;
    bool paused_ = false;
    bool ended_ = false;
    bool displayStats_ = false;
    bool fixedStep_ = false;
    bool screenDrawing_ = true;
    double animationInterval_ = 1.0 / 60;
    double totalTime_ = 0;
    unsigned long totalFrames_ = 0;
    float deltaTime_ = 0;
    double lastFrameSeconds_ = 0, peakFrameSeconds_ = 0, inputSeconds_ = 0;
    Scheduler scheduler_;
    ActionManager actionManager_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    std::unique_ptr<Renderer> renderer_;
    struct Hook {
        int id;
        std::function<void(float)> fn;
        bool removed = false;
    };
    // Hooks are shared so a frame can run a snapshot of them (hooks may add or remove hooks)
    // by copying pointers into a buffer kept from frame to frame: no allocation per frame.
    std::vector<std::shared_ptr<Hook>> frameHooks_;
    std::vector<std::shared_ptr<Hook>> hookSnapshot_;
    int hookDepth_ = 0;
    std::vector<std::function<void()>> frameEndHooks_;
    int nextHookId_ = 1;
};

} // namespace engine
