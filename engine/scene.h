#pragma once
// Layers and scenes: nodes that fill the design area, are placed by their bottom-left corner
// at (0, 0) and scale and rotate about their centre.

#include "engine/node.h"

namespace engine {

class Layer : public Node {
  public:
    static Layer* create();
    Layer();
    std::string className() const override { return "Layer"; }
    // Set-up hook of subclasses; false means the layer could not be made.
    virtual bool init() { return true; }
};

class Scene : public Node {
  public:
    static Scene* create();
    Scene();
    std::string className() const override { return "Scene"; }
    // The root layer whose class names the scene: the first child that is a Layer, else null.
    Node* getRootLayer() const;
};

// Makes a T (a Layer subclass), runs its init() and returns it autoreleased, or null when
// init() fails.
template <class T> T* createLayer() {
    T* layer = new T();
    layer->retain();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

} // namespace engine
