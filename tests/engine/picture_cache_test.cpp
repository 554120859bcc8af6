// The texture cache's rules: what a scene alone showed leaves when the scene goes, and a
// picture whose transparent margins were cut at build time shows exactly as the whole one.

#include "gfx_fixture.h"

#include "engine/animation.h"
#include "engine/progress_timer.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/texture_loader.h"
#include "engine/transition.h"
#include "engine/ui_button.h"
#include "engine/ui_page_view.h"

namespace {

using namespace gfxtest;
using engine::Director;
using engine::Scene;
using engine::Sprite;
using engine::TextureCache;

// Writes small pictures to files, shows them through sprites, buttons, scenes and fades, and asks
// the texture cache by file name which ones it still holds. The lifetime tests drive the director
// frame by frame, because pictures leave as scenes change, and compare the count of live textures
// before and after. The trimmed picture tests draw the same thing from a whole and a cut picture
// and compare the pixels read back. Director, cache and loader are singletons shared by the tests,
// so a test that counts on an empty cache clears it first, and the fixture destroys director and
// loader afterwards.
class PictureLifetimeTest : public GfxTest {
  protected:
    void SetUp() override {
        GfxTest::SetUp();
        writeSolidPicture("old.png", 8, 8, kRed);
        writeSolidPicture("shared.png", 8, 8, kGreen);
        writeSolidPicture("new.png", 8, 8, kBlue);
    }
    // Runs after a failed ASSERT too, so a test that returned early still leaves no running scene
    // or queued load to the next one. The base fixture goes down last, the reverse of SetUp.
    void TearDown() override {
        Director::destroyInstance();
        engine::TextureLoader::destroyInstance();
        GfxTest::TearDown();
    }
    // Nothing here keeps a reference to the sprites, so they live as long as the scene does. The
    // scene itself is not retained either: hand it to the director before the frame ends.
    static Scene* sceneShowing(std::initializer_list<const char*> pictures) {
        Scene* scene = Scene::create();
        for (const char* picture : pictures)
            scene->addChild(Sprite::create(picture));
        return scene;
    }
};

TEST_F(PictureLifetimeTest, PicturesOnlyTheOldSceneShowedLeaveWhenItGoes) {
    // AtOnce and Fade build the next scene before the change; MadeHalfWay leaves that to a
    // callback the fade runs, so that the old pictures can go before the new ones load.
    enum class Way { AtOnce, Fade, MadeHalfWay };
    struct Case {
        const char* name;
        Way way;
    };
    for (const Case& c : {Case{"replaced at once", Way::AtOnce}, Case{"through a fade", Way::Fade},
                          Case{"made half way through a fade", Way::MadeHalfWay}}) {
        SCOPED_TRACE(c.name);
        Director* director = Director::getInstance();
        // Each case ends by destroying the director, so the next case gets a new one that needs
        // the view again.
        if (director->getOpenGLView() != sharedView()) director->setOpenGLView(sharedView());
        TextureCache* cache = TextureCache::getInstance();
        // Whatever the case before left in the cache would upset the texture count taken below.
        cache->removeAllTextures();
        director->runWithScene(sceneShowing({"old.png", "shared.png"}));
        director->mainLoop(1 / 60.f);
        // Had old.png never been loaded, the later check that it is gone would prove nothing.
        ASSERT_NE(cache->getTextureForKey("old.png"), nullptr);
        // Taken while old.png and shared.png are loaded and before the next scene exists, since
        // building that scene loads new.png.
        const size_t before = engine::Texture2D::totals().count;

        // Stays null in the MadeHalfWay case until the callback runs, which is why the frame loop
        // tests it before comparing.
        Scene* next = nullptr;
        bool oldGoneWhenMade = false;
        if (c.way == Way::MadeHalfWay) {
            // The second callback never reports ready, so the fade makes the scene at the latest
            // moment, half way. The first captures locals by reference, which is sound because the
            // fade ends within this case.
            director->replaceScene(engine::TransitionFade::createMadeLater(
                0.25f,
                [&] {
                    // Looked up before the new scene is built: this is the moment at which both
                    // sets of pictures could be in memory together.
                    oldGoneWhenMade = cache->getTextureForKey("old.png") == nullptr;
                    return next = sceneShowing({"shared.png", "new.png"});
                },
                [] { return false; }));
        } else {
            next = sceneShowing({"shared.png", "new.png"});
            director->replaceScene(
                c.way == Way::Fade ? static_cast<Scene*>(engine::TransitionFade::create(0.25f, next)) : next);
        }
        // The old scene stays until the fade ends; its pictures go once it is no longer drawn.
        for (int frame = 0; frame < 60; ++frame) {
            // 60 frames are one second, four times the 0.25 s fade (about 15 frames). A change
            // that never finishes ends in the ASSERT after the loop instead of hanging.
            director->mainLoop(1 / 60.f);
            if (next && director->getRunningScene() == next) break;
            // During a fade the transition itself is the running scene. A change made at once has
            // to break out above on its first frame, or the cast gives null and the test fails.
            auto* fade = dynamic_cast<engine::TransitionScene*>(director->getRunningScene());
            ASSERT_NE(fade, nullptr);
            // The outgoing scene object is held for the whole fade, even in the second half, when
            // its own pictures have already left the cache.
            EXPECT_NE(fade->getOutScene(), nullptr);
            if (fade->progress() < 0.5f)
                EXPECT_NE(cache->getTextureForKey("old.png"), nullptr)
                    << "the fade still shows it, frame " << frame;
            else
                EXPECT_EQ(cache->getTextureForKey("old.png"), nullptr)
                    << "the fade shows the new one, frame " << frame;
        }
        ASSERT_EQ(director->getRunningScene(), next);
        if (c.way == Way::MadeHalfWay) {
            EXPECT_TRUE(oldGoneWhenMade) << "the two scenes were held together";
        }
        EXPECT_EQ(cache->getTextureForKey("old.png"), nullptr);
        EXPECT_NE(cache->getTextureForKey("shared.png"), nullptr);
        EXPECT_NE(cache->getTextureForKey("new.png"), nullptr);
        // Two pictures before (old, shared) and two after (shared, new), so a texture kept alive
        // outside the cache would show up here as a third.
        EXPECT_EQ(engine::Texture2D::totals().count, before) << "one picture left, one came";
        Director::destroyInstance();
    }
}

// Pictures loaded ahead wait for their scene (and its later steps) through a few scene
// changes, a fade counting once; when it has not come by then, they leave the GPU, unless
// named again.
TEST_F(PictureLifetimeTest, PicturesLoadedAheadForASceneThatDoesNotComeLeaveAfterAFewSceneChanges) {
    using engine::TextureLoader;
    writeSolidPicture("ahead.png", 8, 8, kRed);
    writeSolidPicture("named-again.png", 8, 8, kGreen);
    writeSolidPicture("queued.png", 8, 8, kBlue);
    Director* director = Director::getInstance();
    director->setOpenGLView(sharedView());
    TextureCache* cache = TextureCache::getInstance();
    cache->removeAllTextures();
    TextureLoader* loader = TextureLoader::getInstance();
    director->runWithScene(sceneShowing({"old.png"}));
    loader->preload({"ahead.png", "named-again.png"});
    // Frames are run until the workers have delivered both pictures; the limit of 2000 keeps a
    // stalled load from hanging the test.
    for (int i = 0; i < 2000 && loader->pendingCount() > 0; ++i)
        director->mainLoop(1 / 60.f);
    ASSERT_NE(cache->getTextureForKey("ahead.png"), nullptr);
    // One more that no worker gets to before the scenes change.
    loader->setAheadLimitBytes(0);
    // With a limit of 0 it is not started, so the pending count stays at 1 until the picture is
    // dropped.
    loader->preload({"queued.png"});

    // Makes one scene change and runs it to its end. The new scene shows shared.png alone, so no
    // picture loaded ahead is ever used by it.
    auto change = [&](bool fade) {
        Scene* next = sceneShowing({"shared.png"});
        director->replaceScene(fade ? static_cast<Scene*>(engine::TransitionFade::create(0.25f, next))
                                    : next);
        for (int frame = 0; frame < 60 && director->getRunningScene() != next; ++frame)
            director->mainLoop(1 / 60.f);
        director->mainLoop(1 / 60.f);
        // A failed ASSERT returns from the lambda only, so the test itself goes on.
        ASSERT_EQ(director->getRunningScene(), next);
    };
    // Runs one change fewer than kAheadScenes; were that 3, ahead.png would survive changes 1 and
    // 2 and leave at the third, made below.
    for (unsigned i = 1; i < TextureLoader::kAheadScenes; ++i) {
        // The first change is a fade, which switches scenes twice (to the fade, then to the next
        // scene). Counted as two, it would make ahead.png leave too early.
        change(i == 1);
        EXPECT_NE(cache->getTextureForKey("ahead.png"), nullptr) << "its scene may still come, change " << i;
        EXPECT_EQ(loader->pendingCount(), 1u);
    }
    // Already loaded, so this only starts its count of scene changes afresh. It must come before
    // the change that ends the count for the others.
    loader->preload({"named-again.png"});

    change(false);
    EXPECT_EQ(cache->getTextureForKey("ahead.png"), nullptr);
    EXPECT_EQ(loader->pendingCount(), 0u) << "the queued picture was dropped";
    EXPECT_NE(cache->getTextureForKey("named-again.png"), nullptr);
    // One 8 x 8 picture at 4 bytes a pixel, 256 bytes: named-again.png alone is still counted.
    EXPECT_EQ(loader->aheadBytes(), 8u * 8 * 4);

    // Together with the change above, these make kAheadScenes changes since the picture was named
    // again.
    for (unsigned i = 1; i < TextureLoader::kAheadScenes; ++i)
        change(false);
    EXPECT_EQ(cache->getTextureForKey("named-again.png"), nullptr);
    EXPECT_EQ(loader->aheadBytes(), 0u);
    // A scene that comes late after all loads them again.
    EXPECT_NE(cache->addImage("queued.png"), nullptr);
}

// Pictures a sprite showed and let go stay cached up to a budget, oldest dropped first; a
// picture loaded ahead and not shown yet stays, and so do an animation's frames while it lives.
TEST_F(PictureLifetimeTest, LetGoPicturesStayUpToTheBudgetAndAnimationsKeepTheirFrames) {
    constexpr int kFrames = 20; // 1 MiB each: more than the budget together
    // Keeps the budget below 18 MiB, so that the first kept frame worked out below is at least 1
    // and some frames really have to leave.
    static_assert(kFrames * (1u << 20) > TextureCache::kShownPictureBudget + (2u << 20));
    std::vector<std::string> frames;
    for (int i = 0; i < kFrames; ++i) {
        frames.push_back("frame" + std::to_string(i) + ".png");
        writeSolidPicture(frames.back(), 512, 512, Rgba{i * 12, 0, 0, 255});
    }
    TextureCache* cache = TextureCache::getInstance();
    ASSERT_NE(cache->addImage("new.png"), nullptr); // loaded ahead, never shown

    // No scene owns this sprite, so the Ref is what keeps it alive.
    engine::Ref<Sprite> sprite = Sprite::create(frames[0]);
    for (int i = 1; i < kFrames; ++i)
        sprite->setTexture(frames[size_t(i)]);
    // The newest let-go frames within the budget stay, with the one shown and the one before it.
    const int firstKept = kFrames - int(TextureCache::kShownPictureBudget >> 20) - 2;
    // Were the budget 8 MiB, firstKept would be 20 - 8 - 2 = 10: frames 0 to 9 gone, 10 to 17
    // within the budget, 18 the one before and 19 the one shown.
    ASSERT_GT(firstKept, 0);
    for (int i = 0; i < kFrames; ++i)
        EXPECT_EQ(cache->getTextureForKey(frames[size_t(i)]) != nullptr, i >= firstKept) << frames[size_t(i)];
    EXPECT_NE(cache->getTextureForKey("new.png"), nullptr);

    // Empties the cache so that the frames found at the end can only have come in through the
    // animation.
    cache->removeAllTextures();
    engine::Ref<engine::Animation> animation = engine::Animation::createWithFiles(frames, 0.1f);
    engine::Ref<engine::Animate> animate = engine::Animate::create(animation.get());
    animate->startWithTarget(sprite.get());
    // Drives the action by hand, without the director. The half puts each progress in the middle
    // of a frame's share (0.025 for frame 0, 0.975 for frame 19), away from rounding at the
    // borders. The second loop returns to frames the sprite let go in the first.
    for (int loop = 0; loop < 2; ++loop)
        for (int i = 0; i < kFrames; ++i)
            animate->update((i + 0.5f) / kFrames);
    for (const std::string& frame : frames)
        EXPECT_NE(cache->getTextureForKey(frame), nullptr) << frame << " is still in the animation";
}

TEST_F(PictureLifetimeTest, APutAwaySpriteLetsItsPictureGoAndShowsTheSamePartWhenDrawnAgain) {
    // Left half red, right half blue; the sprite shows the right half, turned into place.
    writePicture("halves.png", 32, 16, [](int x, int) { return x < 16 ? kRed : kBlue; });
    TextureCache* cache = TextureCache::getInstance();
    engine::Ref<Sprite> sprite = Sprite::create("halves.png");
    sprite->setTextureRect(engine::Rect(16, 0, 16, 16));
    sprite->setPosition({8, 8});
    // Taken while the picture is loaded, to show that the sprite keeps its size and place without
    // a texture to measure.
    const engine::Rect box = sprite->getBoundingBox();
    const size_t texturesBefore = engine::Texture2D::totals().count;

    sprite->putAway();
    EXPECT_FALSE(sprite->isVisible());
    EXPECT_TRUE(sprite->hasLetPictureGo());
    EXPECT_EQ(sprite->getTexture(), nullptr);
    EXPECT_EQ(sprite->pictureName(), "halves.png");
    EXPECT_EQ(sprite->getBoundingBox(), box);
    // A picture that was let go may stay cached within the budget, so it is dropped explicitly to
    // force a real reload below.
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey("halves.png"), nullptr);
    EXPECT_EQ(engine::Texture2D::totals().count, texturesBefore - 1);

    sprite->setVisible(true);
    // Drawing needs the picture, so by now the sprite has loaded it again by the name it kept. Red
    // in any column checked below would mean that it came back with the wrong part.
    engine::RenderTexture* shown = drawToTarget(sprite.get(), 16, 16);
    EXPECT_FALSE(sprite->hasLetPictureGo());
    ASSERT_NE(sprite->getTexture(), nullptr);
    EXPECT_EQ(sprite->getTextureRect(), engine::Rect(16, 0, 16, 16));
    EXPECT_EQ(sprite->getBoundingBox(), box);
    for (int x : {1, 8, 14})
        EXPECT_EQ(pixel(shown, x, 8), kBlue) << x;

    // Put away beyond the budget, the oldest pictures leave at once, before anything else loads.
    std::vector<engine::Ref<Sprite>> sheets;
    for (int i = 0; i < 12; ++i) {
        const std::string name = "sheet" + std::to_string(i) + ".png";
        writeSolidPicture(name, 512, 512, kGreen); // 1 MiB
        sheets.emplace_back(Sprite::create(name));
    }
    // Put away in order, so sheet0 is the oldest and sheet11 the newest.
    for (auto& sheet : sheets)
        sheet->putAway();
    int kept = 0;
    for (int i = 0; i < 12; ++i)
        kept += cache->getTextureForKey("sheet" + std::to_string(i) + ".png") != nullptr;
    // No allowance of two as in the test above: every sheet is let go and the budget is applied at
    // once. With 8 MiB, sheets 4 to 11 would stay.
    EXPECT_EQ(kept, int(TextureCache::kShownPictureBudget >> 20));
    EXPECT_NE(cache->getTextureForKey("sheet11.png"), nullptr) << "the newest stay";

    // A sprite made from a texture, not a named picture, keeps it: nothing could bring it back.
    engine::Ref<Sprite> made = Sprite::createWithTexture(sprite->getTexture());
    made->putAway();
    EXPECT_FALSE(made->isVisible());
    EXPECT_NE(made->getTexture(), nullptr);
}

TEST_F(PictureLifetimeTest, APageViewHoldsThePicturesOfThePageShownAndItsNeighboursOnly) {
    // The level selection's layout: one picture per page of 1494 x 334, 100 apart.
    Director* director = Director::getInstance();
    if (director->getOpenGLView() != sharedView()) director->setOpenGLView(sharedView());
    TextureCache* cache = TextureCache::getInstance();
    cache->removeAllTextures();
    constexpr int kPages = 6;
    auto picture = [](int i) { return "page" + std::to_string(i) + ".png"; };
    for (int i = 0; i < kPages; ++i)
        writeSolidPicture(picture(i), 64, 32, Rgba{40 * i, 0, 255 - 40 * i, 255});
    engine::PageView* view = engine::PageView::create();
    view->setContentSize({1494, 334});
    view->setPosition({-178, 118});
    // Pages then start 1494 + 100 = 1594 apart, more than the view's width, so at rest one page
    // fills the view and its neighbours lie outside.
    view->setItemsMargin(100);
    for (int i = 0; i < kPages; ++i)
        view->addPage(engine::Button::create(picture(i)));
    Scene* scene = Scene::create();
    scene->addChild(view);
    director->runWithScene(scene);

    // Lists the held pages in ascending order, so the result compares directly with a sorted list.
    auto held = [&] {
        std::vector<int> pages;
        for (int i = 0; i < kPages; ++i)
            if (cache->getTextureForKey(picture(i))) pages.push_back(i);
        return pages;
    };
    director->mainLoop(1 / 60.f);
    // The first page has a neighbour on one side only.
    EXPECT_EQ(held(), (std::vector<int>{0, 1}));
    for (int i = 0; i < kPages; ++i)
        EXPECT_TRUE(view->getPage(i)->isVisible()) << "pages not drawn are not hidden: " << i;

    // Scrolled to page 4: its neighbours are named ahead and load on the workers.
    view->scrollToPage(4, 0);
    director->mainLoop(1 / 60.f);
    // Waits for the workers; otherwise the pages found would depend on how far they had got.
    engine::TextureLoader::getInstance()->finishAll();
    EXPECT_EQ(held(), (std::vector<int>{3, 4, 5}));
    view->scrollToPage(0, 0);
    director->mainLoop(1 / 60.f);
    engine::TextureLoader::getInstance()->finishAll();
    EXPECT_EQ(held(), (std::vector<int>{0, 1}));
    Director::destroyInstance();
}

// whole.png is a 40 x 20 pixel picture with four coloured quarters in x 12..23, y 6..13 and
// nothing around them; trimmed.png is what the build keeps of it (x 10..25, y 4..15: the
// visible part and a transparent margin of two pixels), with its line in the folder's trim.txt.
class TrimmedPictureTest : public GfxTest {
  protected:
    // The coloured part lies off centre in x, so a flip has to mirror the offset of the cut as
    // well: columns 12..23 of 40 land at 16..27. Four colours make a wrong turn or shift visible.
    static Rgba wholePixel(int x, int y) {
        if (x < 12 || x >= 24 || y < 6 || y >= 14) return kClear;
        if (y < 10) return x < 18 ? kRed : kGreen;
        return x < 18 ? kBlue : kWhite;
    }
    void SetUp() override {
        GfxTest::SetUp();
        writePicture("whole.png", 40, 20, wholePixel);
        // Shifts by the cut's origin: pixel (2, 2) here is (12, 6) of the whole picture, the first
        // red one.
        writePicture("trimmed.png", 16, 12, [](int x, int y) { return wholePixel(x + 10, y + 4); });
        // Name, whole size 40 x 20, origin of the kept part 10, 4 and its size 16 x 12.
        const std::string line = "trimmed.png 40 20 10 4 16 12\n";
        writeBytes("trim.txt", std::vector<uint8_t>(line.begin(), line.end()));
    }
};

TEST_F(TrimmedPictureTest, SpriteHasTheWholeSizeAndDrawsTheSamePixels) {
    Sprite* whole = Sprite::create("whole.png");
    Sprite* trimmed = Sprite::create("trimmed.png");
    ASSERT_NE(trimmed->getTexture(), nullptr);
    ASSERT_TRUE(trimmed->getTexture()->isTrimmed());
    EXPECT_EQ(trimmed->getTexture()->getPixelsWide(), 16);
    // The whole 40 x 20 pixels at two pixels a unit, although the texture is just 16 pixels wide.
    EXPECT_EQ(trimmed->getContentSize(), engine::Size(20, 10));
    EXPECT_EQ(trimmed->getContentSize(), whole->getContentSize());

    struct Case {
        const char* name;
        std::function<void(Sprite*)> setUp;
    };
    const std::vector<Case> cases = {
        {"plain", [](Sprite*) {}},
        {"flipped x", [](Sprite* s) { s->setFlippedX(true); }},
        {"flipped y, turned and scaled",
         [](Sprite* s) {
             s->setFlippedY(true);
             s->setRotation(30);
             s->setScale(2.5f);
         }},
        {"a part overlapping the kept edge",
         [](Sprite* s) {
             // Columns 4..15 of the whole picture, while the kept part starts at 10: the rest has
             // no pixels in the texture and must come out empty.
             s->setTextureRect({2, 1, 6, 6});
         }},
        {"a part outside the kept part",
         [](Sprite* s) {
             // Columns 0..7, all left of the kept part, so nothing may be drawn.
             s->setTextureRect({0, 0, 4, 10});
         }},
        {"anchored at a corner and stretched",
         [](Sprite* s) {
             s->setAnchorPoint({0, 1});
             // Stretches 20 x 10 by 1.5 across and 3 up, so the cut margins must grow by the same
             // two factors.
             s->setContentSize({30, 30});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<uint8_t>> drawn;
        std::vector<engine::Rect> boxes;
        for (const char* picture : {"whole.png", "trimmed.png"}) {
            Sprite* sprite = Sprite::create(picture);
            sprite->setPosition(32, 32);
            c.setUp(sprite);
            boxes.push_back(sprite->getBoundingBox());
            drawn.push_back(drawToTarget(sprite)->readPixels());
        }
        EXPECT_EQ(boxes[0], boxes[1]);
        ASSERT_EQ(drawn[0].size(), drawn[1].size());
        size_t differing = 0;
        // Allows a difference of 1 per channel for rounding. The casts to int keep the subtraction
        // from being done on bytes as they are stored.
        for (size_t i = 0; i < drawn[0].size(); ++i)
            if (std::abs(int(drawn[0][i]) - int(drawn[1][i])) > 1) ++differing;
        EXPECT_EQ(differing, 0u);
        size_t lit = 0;
        // Starts at 3 and steps by 4 to read each pixel's alpha: two blank images would also be
        // equal, so something must have been drawn.
        for (size_t i = 3; i < drawn[0].size(); i += 4)
            lit += drawn[0][i] != 0;
        if (std::string(c.name) != "a part outside the kept part") {
            EXPECT_GT(lit, 0u) << "something shows";
        }
    }
}

TEST_F(TrimmedPictureTest, APictureKeptAtAnotherScaleThanItsSetSaysSoInItsLine) {
    writeSolidPicture("smooth.png", 10, 6, kGreen);
    writeSolidPicture("plain.png", 10, 6, kGreen);
    const std::string lines =
        "trimmed.png 40 20 10 4 16 12\nsmooth.png 10 6 0 0 10 6 1\nplain.png 10 6 0 0 10 6\n";
    // Replaces the file SetUp wrote, hence trimmed.png's line again. The extra 1 that ends
    // smooth.png's line is its own scale; plain.png has none and takes the set's 2, so its 10 x 6
    // pixels measure 5 x 3.
    writeBytes("trim.txt", std::vector<uint8_t>(lines.begin(), lines.end()));
    EXPECT_EQ(Sprite::create("smooth.png")->getContentSize(), engine::Size(10, 6)) << "scale 1 in a 2x set";
    EXPECT_EQ(Sprite::create("plain.png")->getContentSize(), engine::Size(5, 3));
    EXPECT_TRUE(Sprite::create("plain.png")->getTexture()->isOpaque())
        << "a picture with nothing cut stays opaque";
}

TEST_F(TrimmedPictureTest, BarsAndSweepsShowTheSamePartAsOfTheWholePicture) {
    using engine::ProgressTimer;
    for (ProgressTimer::Type type : {ProgressTimer::Type::Bar, ProgressTimer::Type::Radial}) {
        for (float percent : {35.f, 80.f}) {
            SCOPED_TRACE(::testing::Message()
                         << (type == ProgressTimer::Type::Bar ? "bar " : "radial ") << percent);
            std::vector<std::vector<uint8_t>> drawn;
            for (const char* picture : {"whole.png", "trimmed.png"}) {
                ProgressTimer* timer = ProgressTimer::create(Sprite::create(picture));
                EXPECT_EQ(timer->getContentSize(), engine::Size(20, 10));
                timer->setType(type);
                // The bar grows from the left edge along x only. At 35 percent it ends at column
                // 14 of 40, inside the red quarter; measured on the 16 kept columns it would end
                // at 10 + 5.6 = 15.6 and the images would differ. At 80 percent it ends at 32,
                // beyond the kept part.
                timer->setMidpoint({0, 0.5f});
                timer->setBarChangeRate({1, 0});
                timer->setPercentage(percent);
                timer->setPosition(32, 32);
                timer->setScale(2);
                drawn.push_back(drawToTarget(timer)->readPixels());
            }
            size_t differing = 0;
            for (size_t i = 0; i < drawn[0].size(); ++i)
                if (std::abs(int(drawn[0][i]) - int(drawn[1][i])) > 1) ++differing;
            EXPECT_EQ(differing, 0u);
        }
    }
}

} // namespace
