// The texture cache's lifetime rules: what a scene alone showed leaves when the scene goes.

#include "gfx_fixture.h"

#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/transition.h"

namespace {

using namespace gfxtest;
using engine::Director;
using engine::Scene;
using engine::Sprite;
using engine::TextureCache;

// Replaces a scene showing two pictures with one that shares one of them, at once and through a
// fade, and checks by file name what the texture cache still holds. Frames are run by hand until
// the new scene is the running one. The director is destroyed after each case and the cache
// emptied before it, so the cases do not affect each other.
class PictureLifetimeTest : public GfxTest {
  protected:
    void SetUp() override {
        GfxTest::SetUp();
        writeSolidPicture("old.png", 8, 8, kRed);
        writeSolidPicture("shared.png", 8, 8, kGreen);
        writeSolidPicture("new.png", 8, 8, kBlue);
    }
    void TearDown() override {
        Director::destroyInstance();
        GfxTest::TearDown();
    }
    static Scene* sceneShowing(std::initializer_list<const char*> pictures) {
        Scene* scene = Scene::create();
        for (const char* picture : pictures)
            scene->addChild(Sprite::create(picture));
        return scene;
    }
};

TEST_F(PictureLifetimeTest, PicturesOnlyTheOldSceneShowedLeaveWhenItGoes) {
    struct Case {
        const char* name;
        bool fade;
    };
    for (const Case& c : {Case{"replaced at once", false}, Case{"through a fade", true}}) {
        SCOPED_TRACE(c.name);
        Director* director = Director::getInstance();
        if (director->getOpenGLView() != sharedView()) director->setOpenGLView(sharedView());
        TextureCache* cache = TextureCache::getInstance();
        cache->removeAllTextures();
        director->runWithScene(sceneShowing({"old.png", "shared.png"}));
        director->mainLoop(1 / 60.f);
        ASSERT_NE(cache->getTextureForKey("old.png"), nullptr);
        // Counts old.png and shared.png; it has to be read before the next scene is built, which
        // loads new.png.
        const size_t before = engine::Texture2D::totals().count;

        Scene* next = sceneShowing({"shared.png", "new.png"});
        director->replaceScene(c.fade ? static_cast<Scene*>(engine::TransitionFade::create(0.25f, next)) : next);
        // One second of frames for a 0.25 s fade, so a change that never ends fails below instead
        // of hanging.
        for (int frame = 0; frame < 60; ++frame) {
            director->mainLoop(1 / 60.f);
            // Leaves before the check below, which holds only while the fade is still the running
            // scene.
            if (director->getRunningScene() == next) break;
            EXPECT_NE(cache->getTextureForKey("old.png"), nullptr) << "the fade still shows it, frame " << frame;
        }
        ASSERT_EQ(director->getRunningScene(), next);
        EXPECT_EQ(cache->getTextureForKey("old.png"), nullptr);
        EXPECT_NE(cache->getTextureForKey("shared.png"), nullptr);
        EXPECT_NE(cache->getTextureForKey("new.png"), nullptr);
        EXPECT_EQ(engine::Texture2D::totals().count, before) << "one picture left, one came";
        Director::destroyInstance();
    }
}

} // namespace
