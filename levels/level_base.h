#pragma once
// The framework every craft level shares: the set-up that opens and closes a level, the home
// button, the back key and its go-home dialog, the tap sound, the step reward, the scissors
// animation, the photo of the finished craft and the hand-off to the level-complete popup.
// Each level (View1 .. View10) derives from it and adds its own nodes and stages.

#include "engine/engine.h"
#include "levels/hint_helper.h"
#include "services/native_alert.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class LevelCompletePopup;

class LevelBase : public engine::Layer {
  public:
    ~LevelBase() override;

    // The scene factory of every level: a new scene holding a new T, or null when T's set-up
    // fails.
    template <class T> static engine::Scene* sceneOf() {
        T* layer = engine::createLayer<T>();
        if (!layer) return nullptr;
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(layer);
        return scene;
    }

    void onExit() override;
    // Plays "Tap Button.mp3" once.
    static void TapSound();
    // The go-home dialog's answer: 1 leaves for the level selection.
    void onNativeAlertDismissed(int tag, NativeAlert::ButtonType button);
    void disableKeyback();
    // The photo of the finished craft with the level's own marks left out; called by the finish.
    virtual void takePhoto() { PhotoClick({}); }
    // Repeat forever: scale to 0.9 in 0.2 s, back to 1.0 in 0.2 s.
    static void attentionPulse(engine::Node* node);
    static void tapPulse(engine::Node* node);

    engine::LayerGradient* bgGradient = nullptr;
    HintHelper* hintHelper = nullptr;
    engine::Sprite* bgSprite = nullptr;
    engine::Sprite* toolPanel = nullptr;
    engine::Sprite* homeButton = nullptr;
    engine::EventListenerTouchOneByOne* touchListener = nullptr;
    engine::EventListenerKeyboard* keyListener = nullptr;
    LevelCompletePopup* completePopup = nullptr;
    engine::Vec2 touchPoint;
    int currentTool = 0;

    // Where a point of the level layer lies in the last photo, in its pixels with y up: the
    // photo centres the craft and shrinks one too big for the popup's frame.
    engine::Vec2 photoPoint(engine::Vec2 designPoint) const;

  protected:
    // Opening of the set-up: gradient, top banner, hint overlay at hintZ, background and the
    // tool panel from panelPicture at z 3 (the level places it). False when the layer fails.
    bool openSetUp(int hintZ, const std::string& panelPicture);
    // Closing of the set-up: home button, listeners, the layer's scale, the gradient's cover.
    void closeSetUp();

    // The level's gestures. The framework has already updated touchPoint and, for a begin,
    // tested the home button (a hit never reaches the level).
    virtual bool touchBegan(engine::Touch* touch) { return true; }
    virtual void touchMoved(engine::Touch* touch) {}
    virtual void touchEnded(engine::Touch* touch) {}

    // touchPoint from a touch: view → GL → this layer's space.
    void updateTouchPoint(engine::Touch* touch);
    // The touch's previous location in this layer's space.
    engine::Vec2 previousTouchPoint(engine::Touch* touch) const;
    // True when point lies in node's bounding box, node is visible and has that opacity.
    static bool hits(engine::Node* node, engine::Vec2 point, int opacity);
    // The same test without the visibility condition (nodes tested while hidden or off screen).
    static bool hitsHidden(engine::Node* node, engine::Vec2 point, int opacity);

    // Every touch and key of the running scene off, and on again (a level pauses the child's
    // input while an animation must finish).
    void DisableTouch();
    void EnableTouch();

    // Particle burst at point, then the two praise draws and the particle sound.
    void stepReward(engine::Vec2 point);
    // The reverse order some levels use: particle sound (with its praise draw) first.
    void stepRewardSoundFirst(engine::Vec2 point);
    // Frame animation of the scissors pictures on sprite; repeat 0 = forever.
    static void runScissors(engine::Sprite* sprite, const std::vector<std::string>& frames, float delay,
                            unsigned repeat = 0);

    // The photo of the finished craft, written to ClipName: marks are moved out of sight,
    // the background, panel, gradient, home button and `hidden` are left out; the panel and
    // `staysHidden` stay hidden afterwards. The layer is drawn at its unscaled design size so
    // that the craft keeps its proportions on every screen shape, and framed so that the craft
    // sits in the middle of the picture.
    void PhotoClick(std::initializer_list<engine::Node*> marks,
                    std::initializer_list<engine::Node*> hidden = {},
                    std::initializer_list<engine::Node*> staysHidden = {});
    // Standard finish: ribbons after ribbonDelay, the popup at once, the photo after
    // photoDelay (0: at once), the popup opened popupDelay after the photo.
    void finishLevel(float ribbonDelay = 2.0f, float photoDelay = 0.0f, float popupDelay = 1.0f);
    // The celebration ribbons.
    void addRibbons();
    // Creates the popup (or takes the one built ahead), adds it at z 100 and returns it (null
    // when it cannot be made). From then on the photo is taken over three frames.
    LevelCompletePopup* createPopup();
    // Builds the popup ahead, outside the scene, so that the finish only adds it; the level's
    // set-up schedules it for a calm moment after the level has faded in.
    void preparePopup();
    // The photo's remaining frames at once (the popup is about to show it).
    void finishPhotoNow();
    // The popup built ahead and not yet added (tests).
    LevelCompletePopup* popupBuiltAhead() const { return preparedPopup_; }
    // Opens the popup if it exists and fades the home button out behind it.
    void openPopup(LevelCompletePopup* popup);

    // One touch-end log line per level: "<prefix>[%d]->setPosition(Vec2(%.0f,%.0f))<suffix>".
    void logTouchEnd(const char* prefix, const char* suffix = "");
    int logCounter = 1;
    engine::Affine photoTransform; // the level layer's transform in the last photo

  private:
    // The photo taken across frames: the first draw in the frame of the call, the read-back
    // that finds the craft and the framed draw in the next, the read-back of the picture (for
    // the background encoder) in the one after. The nodes left out are hidden only while
    // they are drawn; the frames between show the level as it is.
    struct PhotoInProgress {
        engine::Ref<engine::RenderTexture> texture;
        std::vector<engine::Ref<engine::Node>> leftOut;     // hidden while the photo is drawn
        std::vector<engine::Ref<engine::Node>> staysHidden; // hidden after the first draw
        int step = 0;                                       // 1: drawn once, 2: framed
        unsigned long frame = 0;                            // the frame of the last step
    };
    void startPhoto(std::initializer_list<engine::Node*> hidden,
                    std::initializer_list<engine::Node*> staysHidden, bool acrossFrames);
    void photoStep();
    void drawPhoto(engine::Vec2 designPoint, float scale, bool clear);
    static std::string photoPath();
    // Drops the pictures no node holds and queues again those the finish shows later.
    void releaseUnusedPictures();
    std::unique_ptr<PhotoInProgress> photo_;
    bool photoAcrossFrames_ = false;
    LevelCompletePopup* preparedPopup_ = nullptr; // retained while outside the scene

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onKeyReleased(int keyCode, engine::Event* event);
    bool handleHomeButton();
};
