/*
 * Drives the game's life from outside: an optional head start on the first scene's pictures, then
 * the delegate's creation and launch, and at exit the loader's shutdown and the delegate's end.
 * The delegate lives in one function-local static that startGame fills and stopGame empties.
 */
#include "app/start.h"

#include "app/app_delegate.h"
#include "engine/texture.h"
#include "engine/texture_loader.h"
#include "screens/loading_screen.h"
#include "screens/scene_pictures.h"

#include <memory>

namespace app {

namespace {
// The process-wide owner of the delegate; an earlier one is destroyed when a new one starts.
std::unique_ptr<AppDelegate>& delegateOwner() {
    static std::unique_ptr<AppDelegate> owner;
    return owner;
}
} // namespace

void startGame() {
    // The new delegate is constructed before the assignment destroys an earlier one, so for a
    // moment both exist.
    delegateOwner() = std::make_unique<AppDelegate>();
    delegateOwner()->initGLContextAttrs();
    delegateOwner()->applicationDidFinishLaunching();
}

void prepareFirstScene(std::optional<engine::Size> screenPixels) {
    addAssetSearchPaths();
    if (screenPixels) engine::TextureCache::getInstance()->choosePictureScale(*screenPixels);
    scene_pictures::preload(scene_pictures::loadingScreen());
}

void finishBackgroundWork() {
    if (engine::TextureLoader* loader = engine::TextureLoader::peekInstance()) loader->waitForWrites();
    engine::TextureLoader::destroyInstance();
}

void stopGame() {
    delegateOwner().reset();
}

} // namespace app

engine::Scene* createFirstScene() {
    return LoadingScreen::createScene();
}
