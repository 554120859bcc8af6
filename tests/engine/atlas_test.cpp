// Atlas pages: the build's packer places every picture apart with its edge repeated around it,
// and a picture shown from its page looks, measures and goes exactly as its own file did.

#include "gfx_fixture.h"

#include "engine/progress_timer.h"
#include "engine/sprite.h"
#include "engine/texture_loader.h"
#include "tools/atlas_packer.h"

namespace {

using namespace gfxtest;
using engine::Sprite;
using engine::TextureCache;

// Paints every pixel of a picture differently, so a shifted or swapped copy shows: red is the
// shade, green the low byte of the pixel's index and blue its row. In a picture 30 wide, pixel (2,
// 1) has index 32 and becomes (shade, 32, 1, 255).
atlas::Picture solid(const std::string& name, int w, int h, unsigned char shade) {
    atlas::Picture p{name, w, h, std::vector<unsigned char>(size_t(w) * h * 4)};
    for (size_t i = 0; i < p.rgba.size(); i += 4)
        p.rgba[i] = shade, p.rgba[i + 1] = uint8_t(i / 4), p.rgba[i + 2] = uint8_t(i / 4 / w),
        p.rgba[i + 3] = 255;
    return p;
}

// The layout checks come before the pixel check, because that one indexes the rendered page with
// the placements' own coordinates.
TEST(AtlasPacker, CellsLieApartWithinTheirPagesAndRepeatTheEdges) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> sizes;
        int side;
        size_t pages;
        size_t leftOut;
    };
    // The counts follow from the page side and the margin round each cell. Two cells of 40 need
    // more than 64 across, so three such pictures take three pages. A width of 61 is below 64 but
    // stays out because its margins count too. Forty pictures on three pages mean that the fullest
    // page holds at least 14.
    const std::vector<Case> cases = {
        {"mixed sizes on one page", {{30, 10}, {5, 40}, {12, 12}, {1, 1}, {60, 3}, {7, 9}}, 128, 1, 0},
        {"one a page when only one fits", {{40, 40}, {40, 40}, {40, 40}}, 64, 3, 0},
        {"a picture larger than a page stays out", {{10, 10}, {61, 8}, {10, 10}}, 64, 1, 1},
        {"many small ones fill pages in turn", std::vector<std::pair<int, int>>(40, {10, 10}), 64, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<atlas::Picture> pictures;
        // Name and shade both come from the count before the push: "p0" with 40, "p1" with 41 and
        // so on. Different shades make a pixel taken from the wrong picture fail below.
        for (const auto& [w, h] : c.sizes)
            pictures.push_back(solid(std::string("p").append(std::to_string(pictures.size())), w, h,
                                     uint8_t(40 + pictures.size())));
        const atlas::Packing packing = atlas::pack(pictures, c.side);
        EXPECT_EQ(packing.pages.size(), c.pages);
        EXPECT_EQ(packing.leftOut.size(), c.leftOut);
        size_t placed = 0;
        for (const atlas::Page& page : packing.pages) {
            ASSERT_LE(page.width, c.side);
            ASSERT_LE(page.height, c.side);
            const std::vector<unsigned char> rgba = atlas::render(page, pictures);
            for (size_t i = 0; i < page.placements.size(); ++i) {
                const atlas::Placement& a = page.placements[i];
                const atlas::Picture& p = pictures[a.picture];
                const int e = atlas::kExtrude;
                // These four checks are fatal, since a cell reaching outside its page would make
                // the pixel loop read beyond the rendered bytes.
                ASSERT_GE(a.x - e, 0);
                ASSERT_GE(a.y - e, 0);
                ASSERT_LE(a.x + p.width + e, page.width);
                ASSERT_LE(a.y + p.height + e, page.height);
                for (size_t j = i + 1; j < page.placements.size(); ++j) {
                    const atlas::Placement& b = page.placements[j];
                    const atlas::Picture& q = pictures[b.picture];
                    // Cells include their margins, and two are apart when one ends at or before
                    // the other's start on either axis. With a margin of 2, a 10-wide picture at x
                    // 2 ends at 14 and one at x 16 starts at 14: they touch, which is allowed.
                    const bool apart = a.x + p.width + e <= b.x - e || b.x + q.width + e <= a.x - e ||
                                       a.y + p.height + e <= b.y - e || b.y + q.height + e <= a.y - e;
                    EXPECT_TRUE(apart) << p.name << " and " << q.name << " overlap";
                }
                // Every pixel of the cell is the picture's nearest one.
                for (int y = -e; y < p.height + e; ++y)
                    for (int x = -e; x < p.width + e; ++x) {
                        // In a picture 30 wide, x of -1 clamps to column 0 and x of 30 to column
                        // 29, so a margin pixel is compared with the edge pixel beside it.
                        const int sx = std::clamp(x, 0, p.width - 1), sy = std::clamp(y, 0, p.height - 1);
                        // x may be negative in this size_t sum; the wrap-around cancels out
                        // because a.x - e was found to be at least 0.
                        const unsigned char* got = &rgba[(size_t(a.y + y) * page.width + a.x + x) * 4];
                        const unsigned char* want = &p.rgba[(size_t(sy) * p.width + sx) * 4];
                        ASSERT_TRUE(std::equal(want, want + 4, got)) << p.name << " at " << x << "," << y;
                    }
                ++placed;
            }
        }
        EXPECT_EQ(placed + packing.leftOut.size(), pictures.size());
    }
}

// The pictures of TrimmedPictureTest (a trimmed one and one with nothing cut whose colours reach
// its edges) each twice: as files of their own under loose_*, and packed by the packer into one
// page beside a bright neighbour, under their own names (the files stay beside the page, as the
// build leaves them).
class AtlasPictureTest : public GfxTest {
  protected:
    // The uncut picture of 40 by 20: a block of 12 by 8 from (12, 6), split into four colours so
    // that a flip shows, and clear all around.
    static Rgba wholePixel(int x, int y) {
        if (x < 12 || x >= 24 || y < 6 || y >= 14) return kClear;
        if (y < 10) return x < 18 ? kRed : kGreen;
        return x < 18 ? kBlue : kWhite;
    }
    // Four blocks of 5 by 3 fill the picture of 10 by 6 right to its edges, so a sample taken past
    // an edge would show a foreign colour if the margin were wrong.
    static Rgba edgePixel(int x, int y) {
        return x < 5 ? (y < 3 ? kRed : kBlue) : (y < 3 ? kGreen : Rgba{90, 40, 200, 255});
    }

    // Fills the asset folder with the picture files, the page, the index of its cells and the
    // table of trims. The index does not list the loose_ copies, so they come from their own files
    // and give the result the packed ones are compared with.
    void SetUp() override {
        GfxTest::SetUp();
        std::vector<atlas::Picture> pictures;
        auto add = [&](const std::string& name, int w, int h, const std::function<Rgba(int, int)>& paint) {
            writePicture(name, w, h, paint);
            writePicture("loose_" + name, w, h, paint);
            atlas::Picture p{name, w, h, {}};
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const Rgba c = paint(x, y);
                    for (int v : {c.r, c.g, c.b, c.a})
                        p.rgba.push_back(uint8_t(v));
                }
            pictures.push_back(std::move(p));
        };
        add("bright.png", 6, 30, [](int, int) { return kWhite; });
        // The kept part starts at (10, 4) of the whole picture, so the colour block moves from
        // (12, 6) to (2, 2) and keeps a clear rim of 2 pixels.
        add("trimmed.png", 16, 12, [](int x, int y) { return wholePixel(x + 10, y + 4); });
        add("bright2.png", 30, 6, [](int, int) { return Rgba{255, 255, 0, 255}; });
        add("edge.png", 10, 6, edgePixel);
        const atlas::Packing packing = atlas::pack(pictures, 64);
        // The index below names a single page, so pictures on a second one would get wrong
        // entries. A fatal failure in SetUp also keeps the test body from running.
        ASSERT_EQ(packing.pages.size(), 1u);
        const atlas::Page& page = packing.pages[0];
        const std::vector<unsigned char> rgba = atlas::render(page, pictures);
        std::filesystem::create_directories(root / "assets" / "atlas");
        writePicture("atlas/atlas-test-0.png", page.width, page.height, [&](int x, int y) {
            const unsigned char* p = &rgba[(size_t(y) * page.width + x) * 4];
            return Rgba{p[0], p[1], p[2], p[3]};
        });
        std::string index;
        // Each line holds the name, the page file, x, y, width, height, 1 for opaque or 0, and the
        // visible box. The position is that of the picture itself, inside its margin.
        for (const atlas::Placement& at : page.placements) {
            const atlas::Picture& p = pictures[at.picture];
            index += p.name + " atlas-test-0.png " + std::to_string(at.x) + " " + std::to_string(at.y) + " " +
                     std::to_string(p.width) + " " + std::to_string(p.height) + " " +
                     (atlas::isOpaque(p) ? "1" : "0");
            for (int v : atlas::visibleBox(p)) {
                index += ' ';
                index += std::to_string(v);
            }
            index += "\n";
        }
        writeBytes("atlas.txt", std::vector<uint8_t>(index.begin(), index.end()));
        // Both names get the same trim, 16 by 12 kept at (10, 4) of 40 by 20, so the copies differ
        // just in where their pixels come from.
        const std::string trim = "trimmed.png 40 20 10 4 16 12\nloose_trimmed.png 40 20 10 4 16 12\n";
        writeBytes("trim.txt", std::vector<uint8_t>(trim.begin(), trim.end()));
    }

    // Counts the bytes that differ by more than 1: 200 against 201 passes as rounding, 200 against
    // 202 counts. Buffers of unequal length start from the sum of their lengths, so they cannot
    // pass as equal.
    static size_t differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        size_t count = a.size() == b.size() ? 0 : a.size() + b.size();
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            if (std::abs(int(a[i]) - int(b[i])) > 1) ++count;
        return count;
    }
};

TEST_F(AtlasPictureTest, AFrameMeasuresAndDrawsAsItsOwnFile) {
    TextureCache* cache = TextureCache::getInstance();
    const size_t texturesBefore = engine::Texture2D::totals().count;
    Sprite* trimmed = Sprite::create("trimmed.png");
    Sprite* edge = Sprite::create("edge.png");
    engine::Texture2D* frame = trimmed->getTexture();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->page(), nullptr) << "shown from the page";
    EXPECT_EQ(edge->getTexture()->page(), frame->page());
    EXPECT_EQ(frame->getName(), frame->page()->getName());
    EXPECT_EQ(cache->getTextureForKey("atlas-test-0.png"), frame->page());
    EXPECT_EQ(engine::Texture2D::totals().count, texturesBefore + 1) << "one texture: the page";
    EXPECT_EQ(frame->pictureWide(), 16);
    // Two pixels make one unit here. The whole picture of 40 by 20 measures 20 by 10, cut margins
    // included, while the kept 16 by 12 at (10, 4) becomes the rect (5, 2, 8, 6).
    EXPECT_EQ(trimmed->getContentSize(), engine::Size(20, 10));
    EXPECT_EQ(frame->keptRect(), engine::Rect(5, 2, 8, 6));
    EXPECT_TRUE(edge->getTexture()->isOpaque());
    EXPECT_EQ(frame->getVisibleRect().size, engine::Size(12, 8)) << "the renderer fills only what shows";
    // The file of the picture itself is still what findPicture names (its pixels can be read).
    EXPECT_EQ(cache->findPicture("trimmed.png").fullPath, (root / "assets" / "trimmed.png").string());
    std::string key;
    EXPECT_EQ(cache->findLoadUnit("trimmed.png", key).fullPath,
              (root / "assets" / "atlas" / "atlas-test-0.png").string());
    EXPECT_EQ(key, "atlas-test-0.png");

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
        {"scaled down", [](Sprite* s) { s->setScale(0.3f); }},
        {"a part (across the kept edge of the trimmed one)",
         [](Sprite* s) {
             // For trimmed.png this gives x 4 to 14 and y 2.5 to 7.5. Its kept part runs from x 5
             // to x 13, so the shown part reaches into the cut margin on both sides.
             const engine::Size size = s->getContentSize();
             s->setTextureRect(
                 {size.width * 0.2f, size.height * 0.25f, size.width * 0.5f, size.height * 0.5f});
         }},
        {"a part inside, flipped both ways",
         [](Sprite* s) {
             s->setTextureRect({1, 1, 3, 1.5f});
             s->setFlippedX(true);
             s->setFlippedY(true);
             s->setScale(3);
         }},
        {"anchored at a corner and stretched",
         [](Sprite* s) {
             s->setAnchorPoint({0, 1});
             s->setContentSize({30, 30});
         }},
    };
    for (const char* name : {"trimmed.png", "edge.png"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + ", " + c.name);
            std::vector<std::vector<uint8_t>> drawn;
            std::vector<engine::Rect> boxes;
            // The loose file goes first, so index 0 holds what is expected and index 1 what the
            // page gives.
            for (const std::string& picture : {std::string("loose_") + name, std::string(name)}) {
                Sprite* sprite = Sprite::create(picture);
                sprite->setPosition(32, 32);
                c.setUp(sprite);
                boxes.push_back(sprite->getBoundingBox());
                drawn.push_back(drawToTarget(sprite)->readPixels());
            }
            EXPECT_EQ(boxes[0], boxes[1]);
            EXPECT_EQ(differing(drawn[0], drawn[1]), 0u);
        }
}

// A partly filled timer draws a piece of its picture, so the piece has to be found inside the
// picture's cell and not across the whole page.
TEST_F(AtlasPictureTest, BarsAndSweepsShowTheSamePartAsTheirOwnFiles) {
    using engine::ProgressTimer;
    for (const char* name : {"trimmed.png", "edge.png"})
        for (ProgressTimer::Type type : {ProgressTimer::Type::Bar, ProgressTimer::Type::Radial})
            for (float percent : {35.f, 80.f}) {
                SCOPED_TRACE(::testing::Message()
                             << name << (type == ProgressTimer::Type::Bar ? " bar " : " radial ") << percent);
                std::vector<std::vector<uint8_t>> drawn;
                for (const std::string& picture : {std::string("loose_") + name, std::string(name)}) {
                    ProgressTimer* timer = ProgressTimer::create(Sprite::create(picture));
                    timer->setType(type);
                    timer->setMidpoint({0.3f, 0.5f});
                    timer->setBarChangeRate({1, 0});
                    timer->setPercentage(percent);
                    timer->setPosition(32, 32);
                    timer->setScale(2.5f);
                    drawn.push_back(drawToTarget(timer)->readPixels());
                }
                EXPECT_EQ(differing(drawn[0], drawn[1]), 0u);
            }
}

// A page is loaded once for all its pictures, ahead by the loader, and goes when no node
// shows any of them.
TEST_F(AtlasPictureTest, APageIsLoadedAheadOnceAndGoesWithItsLastPicture) {
    TextureCache* cache = TextureCache::getInstance();
    engine::TextureLoader* loader = engine::TextureLoader::getInstance();
    const unsigned queuedBefore = loader->counts().queued;
    const size_t missedBefore = loader->missedNames().size();
    loader->preload({"trimmed.png", "edge.png", "bright.png"});
    loader->finishAll();
    EXPECT_EQ(loader->counts().queued, queuedBefore + 1) << "one page for three pictures";
    engine::Texture2D* page = cache->getTextureForKey("atlas-test-0.png");
    ASSERT_NE(page, nullptr);
    // An awaited texture outlives removeUnusedTextures although no node shows it; otherwise a page
    // loaded ahead would be dropped before its first use.
    EXPECT_TRUE(page->isAwaited());
    cache->removeUnusedTextures();
    ASSERT_EQ(cache->getTextureForKey("atlas-test-0.png"), page) << "awaited: kept";

    const size_t textures = engine::Texture2D::totals().count;
    engine::Ref<Sprite> a = Sprite::create("trimmed.png");
    engine::Ref<Sprite> b = Sprite::create("edge.png");
    EXPECT_EQ(a->getTexture()->page(), page);
    EXPECT_EQ(engine::Texture2D::totals().count, textures) << "no texture of their own";
    EXPECT_EQ(loader->missedNames().size(), missedBefore);

    // Clearing the Ref is not enough for a, since the autorelease pool still holds the new sprite
    // until it is drained. The same drain ends the pool's hold on b, so b needs no second one
    // below.
    a = nullptr;
    engine::AutoreleasePool::drain();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey("atlas-test-0.png"), page) << "edge.png still shows";
    EXPECT_EQ(cache->getTextureForKey("trimmed.png"), nullptr);
    b = nullptr;
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey("atlas-test-0.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("edge.png"), nullptr);
    // The page was the one texture behind all these pictures, so the total falls by exactly 1.
    EXPECT_EQ(engine::Texture2D::totals().count, textures - 1);
    engine::TextureLoader::destroyInstance();
}

} // namespace
