/*
 * Sizes new layers and scenes to the director's window size in their constructors, and finds a
 * scene's root layer by its dynamic type.
 */
#include "engine/scene.h"

#include "engine/director.h"

namespace engine {

namespace {
void fillDesignArea(Node* node) {
    node->setIgnoreAnchorPointForPosition(true);
    node->setAnchorPoint({0.5f, 0.5f});
    // With no director yet the size falls back to 1136 x 640.
    Director* director = Director::peekInstance();
    node->setContentSize(director ? director->getWinSize() : Size(1136, 640));
}
} // namespace

Layer* Layer::create() {
    return createLayer<Layer>();
}

Layer::Layer() {
    fillDesignArea(this);
}

Scene* Scene::create() {
    return autoreleased<Scene>();
}

Scene::Scene() {
    fillDesignArea(this);
}

Node* Scene::getRootLayer() const {
    for (Node* child : children_)
        if (dynamic_cast<Layer*>(child)) return child;
    return nullptr;
}

} // namespace engine
