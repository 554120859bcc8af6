#include "screens/router.h"

#include "levels/view1.h"
#include "levels/view10.h"
#include "levels/view2.h"
#include "levels/view3.h"
#include "levels/view4.h"
#include "levels/view5.h"
#include "levels/view6.h"
#include "levels/view7.h"
#include "levels/view8.h"
#include "levels/view9.h"
#include "screens/level_screen.h"
#include "screens/loading_screen.h"
#include "screens/main_screen.h"
#include "screens/scene_pictures.h"

using namespace engine;

namespace {
using SceneFactory = Scene* (*)();

// Level number -> scene factory. Crafts not built yet have none.
const SceneFactory kLevelScenes[10] = {
    &LevelBase::sceneOf<View1>,  &LevelBase::sceneOf<View2>, &LevelBase::sceneOf<View3>,
    &LevelBase::sceneOf<View4>,  &LevelBase::sceneOf<View5>, &LevelBase::sceneOf<View6>,
    &LevelBase::sceneOf<View7>,  &LevelBase::sceneOf<View8>, &LevelBase::sceneOf<View9>,
    &LevelBase::sceneOf<View10>,
};

bool replaceWith(Scene* scene, float fadeSeconds) {
    if (!scene) return false;
    Director::getInstance()->replaceScene(TransitionFade::create(fadeSeconds, scene));
    return true;
}
} // namespace

Scene* createLevelScene(int level) {
    if (level < 0 || level >= 10 || !kLevelScenes[level]) return nullptr;
    return kLevelScenes[level]();
}

bool openLevel(int level, float fadeSeconds) {
    const bool known = level >= 0 && level < 10 && kLevelScenes[level];
    if (known && fadeSeconds > 0) {
        // Made half way, once the old scene is dark and its pictures have gone: the two are
        // never held together. Its own pictures were named ahead and decode meanwhile.
        Director::getInstance()->replaceScene(TransitionFade::createMadeLater(
            fadeSeconds,
            [level] {
                if (Scene* scene = createLevelScene(level)) return scene;
                logWarning("router: craft %d cannot be opened; showing the level selection", level);
                return LevelScreen::createScene();
            },
            [] { return false; }));
        return true;
    }
    if (known && replaceWith(createLevelScene(level), fadeSeconds)) return true;
    // A craft that is not built yet (or a bad number) must not strand the child on a screen
    // that has already stopped taking touches: go back to the level selection instead.
    logWarning("router: craft %d cannot be opened; showing the level selection", level);
    openLevelSelection(fadeSeconds);
    return false;
}

bool openLevelSelection(float fadeSeconds) {
    // Its pictures decode while the old scene darkens; it is made once they are in (or half
    // way, when it is first seen), not in the frame of the tap that asked for it.
    TextureLoader::getInstance()->letGoAheadBut(scene_pictures::levelScreen());
    scene_pictures::preload(scene_pictures::levelScreen());
    Director::getInstance()->replaceScene(TransitionFade::createMadeLater(
        fadeSeconds, [] { return LevelScreen::createScene(); },
        [] { return TextureLoader::getInstance()->hasLoaded(scene_pictures::levelScreen()); }));
    return true;
}

bool openLoadingScreen(float fadeSeconds) {
    if (fadeSeconds <= 0) return replaceWith(LoadingScreen::createScene(), fadeSeconds);
    // Made half way, once the craft or the level selection it follows is dark and their pictures
    // have gone, as a craft is; its pictures decode meanwhile.
    scene_pictures::preload(scene_pictures::loadingScreen());
    Director::getInstance()->replaceScene(TransitionFade::createMadeLater(
        fadeSeconds, [] { return LoadingScreen::createScene(); }, [] { return false; }));
    return true;
}

bool openMainScreen(float fadeSeconds) {
    return replaceWith(MainScreen::createScene(), fadeSeconds);
}
