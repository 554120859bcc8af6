#pragma once
// The scene graph node: tree, transform, visibility, opacity, colour, actions and timers.
//
// Coordinates: a node's position is where its anchor lies in the parent's space; the child
// space has its origin at the bottom-left of the parent's content box. Rotation is clockwise
// in degrees. turnX / turnY turn the node about its anchor like a sheet of paper turned over:
// a turn of a degrees about the X axis multiplies the height by cos(a), about Y the width.

#include "engine/math.h"
#include "engine/object.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Action;
class Renderer;
class Scene;
class EventDispatcher;

// Blend factors as GL enum values (premultiplied alpha by default).
struct BlendFunc {
    unsigned src = 1;     // GL_ONE
    unsigned dst = 0x303; // GL_ONE_MINUS_SRC_ALPHA
    constexpr bool operator==(const BlendFunc&) const = default;
    static constexpr BlendFunc alphaPremultiplied() { return {1, 0x303}; }
    static constexpr BlendFunc additive() { return {0x302, 1}; } // SRC_ALPHA, ONE
    static constexpr BlendFunc disable() { return {1, 0}; }
    // ZERO, ONE_MINUS_SRC_ALPHA: the source's alpha cuts a hole in what is drawn below.
    static constexpr BlendFunc erase() { return {0, 0x303}; }
};

class Node : public Object {
  public:
    // A new empty node, held by the autorelease pool until the end of the frame.
    static Node* create();
    Node();
    ~Node() override;

    // Class name shown by the automation dump ("Sprite", "View1" ...).
    virtual std::string className() const { return "Node"; }
    // Picture file this node shows, or empty.
    virtual std::string pictureName() const { return {}; }

    // ---- tree ----
    // The one- and two-argument forms forward to the virtual three-argument ones, so a
    // container (a scroll list) can put children where they belong.
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    void removeChild(Node* child, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    Node* getParent() const { return parent_; }
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Depth-first search of the whole subtree (this node excluded).
    Node* findDescendant(const std::string& name) const;
    void reorderChild(Node* child, int localZOrder);
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZ_; }
    // Children in drawing order (by z, then by order of insertion).
    void sortChildren();

    // ---- identity ----
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }

    // ---- geometry ----
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(x, position_.y); }
    void setPositionY(float y) { setPosition(position_.x, y); }
    void setAnchorPoint(Vec2 a);
    Vec2 getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const {
        return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    }
    virtual void setContentSize(Size s);
    Size getContentSize() const { return contentSize_; }
    void setScale(float s);
    void setScale(float sx, float sy);
    void setScaleX(float s);
    void setScaleY(float s);
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    // The paper turns about the X and Y axes through the anchor, in degrees.
    void setTurnX(float degrees);
    void setTurnY(float degrees);
    float getTurnX() const { return turnX_; }
    float getTurnY() const { return turnY_; }
    // Layers and scenes are placed by their bottom-left corner but scale about their anchor.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    Affine getNodeToParentTransform() const;
    Affine getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
    Affine getNodeToWorldTransform() const;
    Affine getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    // The content rectangle transformed into the parent's space (axis-aligned).
    Rect getBoundingBox() const;

    // ---- look ----
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    virtual void setColor(Color3B c) { color_ = c; }
    Color3B getColor() const { return color_; }
    void setFlippedX(bool f) { flippedX_ = f; }
    void setFlippedY(bool f) { flippedY_ = f; }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }
    void setBlendFunc(BlendFunc b) { blend_ = b; }
    BlendFunc getBlendFunc() const { return blend_; }

    // ---- actions (run in parallel, stepped by the director) ----
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    // Non-zero means the node is busy; levels use it as a throttle.
    size_t getNumberOfRunningActions() const;

    // ---- timers (keyed, stepped by the director) ----
    using TimerCallback = std::function<void(float)>;
    // Calls callback every interval seconds (0: every frame), repeat+1 times (repeat -1: forever),
    // starting after delay.
    void schedule(TimerCallback callback, float interval, int repeat, float delay, const std::string& key);
    void schedule(TimerCallback callback, const std::string& key) {
        schedule(std::move(callback), 0, -1, 0, key);
    }
    void schedule(TimerCallback callback, float interval, const std::string& key) {
        schedule(std::move(callback), interval, -1, 0, key);
    }
    void scheduleOnce(TimerCallback callback, float delay, const std::string& key) {
        schedule(std::move(callback), 0, 0, delay, key);
    }
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    // Calls update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) {}

    // ---- lifecycle ----
    // Called when the node joins / leaves a running scene.
    virtual void onEnter();
    virtual void onExit();
    bool isRunning() const { return running_; }
    // Stops actions and timers of this node and its subtree.
    virtual void cleanup();
    Scene* getScene() const;
    EventDispatcher* getEventDispatcher() const;

    // ---- drawing ----
    // Draws the subtree: children with negative z, this node, then the rest.
    virtual void visit(Renderer& renderer, const Affine& parentTransform, float parentOpacity);
    // Draws this node alone. displayedOpacity is 0..1 (the node's opacity, cascaded if asked).
    virtual void draw(Renderer& renderer, const Affine& transform, float displayedOpacity) {}
    // The subtree is not to be drawn for a long while (a scene that a fade no longer shows):
    // the asset pictures its sprites show are let go, each loaded again by its name if drawn.
    virtual void releasePictures();
    // Adds the names of the pictures the subtree has let go (to name them ahead for loading).
    virtual void letGoPictureNames(std::vector<std::string>& names) const;
    // A node this one draws that is not its child (a button's picture), or null: the two
    // calls above reach it too.
    virtual Node* drawnPart() const { return nullptr; }

  protected:
    std::vector<Node*> children_;
    Node* parent_ = nullptr;
    Size contentSize_;
    Vec2 anchor_;
    Color3B color_;
    uint8_t opacity_ = 255;
    BlendFunc blend_;

  private:
    void insertChild(Node* child, int z);

    std::string name_;
    int tag_ = -1;
    int localZ_ = 0;
    unsigned orderOfArrival_ = 0;
    bool childrenSorted_ = true;
    Vec2 position_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0, turnX_ = 0, turnY_ = 0;
    bool ignoreAnchor_ = false;
    bool visible_ = true;
    bool cascadeOpacity_ = false;
    bool flippedX_ = false, flippedY_ = false;
    bool running_ = false;
    // The node-to-parent transform, made again after a change of geometry.
    mutable Affine localTransform_;
    mutable bool transformDirty_ = true;
};

// Sets a node's scale for one scope and puts the old scale back when the scope ends, however
// it ends: a photo or a snapshot drawn at the design size leaves the node as it found it.
class ScopedScale {
  public:
    ScopedScale(Node* node, float scale) : node_(node) {
        if (!node_) return;
        saved_ = {node_->getScaleX(), node_->getScaleY()};
        node_->setScale(scale);
    }
    ~ScopedScale() {
        if (node_) node_->setScale(saved_.x, saved_.y);
    }
    ScopedScale(const ScopedScale&) = delete;
    ScopedScale& operator=(const ScopedScale&) = delete;

  private:
    Node* node_;
    Vec2 saved_{1, 1};
};

// Creates a new T held by the autorelease pool; the pool lets go at the end of the frame,
// so an object not added to the tree (or retained) by then is freed.
template <class T, class... Args> T* autoreleased(Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    object->retain();
    object->autorelease();
    return object;
}

} // namespace engine
