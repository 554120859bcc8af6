// Level 1's gestures at their edges: fold swipes, dots out of order, the glue pass ending
// mid-stroke, the top piece released early, the two layers' shades, and how far the red cut
// line shows at each dot.

#include "levels/view1.h"
#include "tests/game_fixture.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <string>
#include <vector>

namespace {

using namespace engine;
using gametest::GameTest;

class View1Test : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        Scene* scene = View1::createScene();
        ASSERT_NE(scene, nullptr);
        director->runWithScene(scene);
        frame();
        level = dynamic_cast<View1*>(scene->getRootLayer());
        ASSERT_NE(level, nullptr);
    }
    Vec2 centre(Node* node) const {
        Rect box = node->getBoundingBox();
        return node->getParent()->convertToWorldSpace(box.center());
    }
    // A point of the level layer for a node anywhere under it.
    Vec2 inLevel(Node* node) const { return level->convertToNodeSpace(centre(node)); }

    void pickSheet() { tap(level, inLevel(level->panelTools[1])); }
    void foldFirstSheet() {
        pickSheet();
        Vec2 flap = inLevel(level->flaps[1]);
        drag(level, flap, flap + Vec2(-60, 0));
        runFor(3.2f);
    }

    View1* level = nullptr;
};

TEST_F(View1Test, FoldNeedsALeftSwipeOfMoreThanFivePoints) {
    pickSheet();
    Vec2 flap = inLevel(level->flaps[1]);
    struct Swipe {
        float dx;
        bool folds;
    };
    for (Swipe s : {Swipe{40, false}, Swipe{-5, false}, Swipe{-4, false}, Swipe{-6, true}}) {
        drag(level, flap, flap + Vec2(s.dx, 0));
        EXPECT_EQ(level->flaps[1]->getOpacity() == 254, s.folds) << "swipe " << s.dx;
    }
}

TEST_F(View1Test, DotsOutOfOrderCountNothingAndEachCountsOnce) {
    foldFirstSheet();
    ASSERT_EQ(level->panelTools[2]->getOpacity(), 255);
    Vec2 tool = inLevel(level->panelTools[2]);
    auto dot = [&](int i) { return level->cutDots[i]->getPosition(); };
    // Dot 3 straight away: dot 1 has not been passed.
    press(level, tool);
    move(level, dot(3));
    move(level, dot(2));
    EXPECT_EQ(level->dotsCut, 0);
    EXPECT_EQ(level->cutDots[3]->getTag(), -1);
    // Dot 1, then back and forth over dot 2: it counts once.
    move(level, dot(1));
    move(level, dot(2));
    move(level, dot(1));
    move(level, dot(2));
    EXPECT_EQ(level->dotsCut, 1);
    EXPECT_FLOAT_EQ(level->cutProgress->getPercentage(), 25);
    // Skipping dot 3 for dot 4 counts nothing.
    move(level, dot(4));
    EXPECT_EQ(level->dotsCut, 1);
    release(level, dot(4));
    EXPECT_EQ(level->currentTool, 0);
    EXPECT_EQ(level->cutDots[2]->getTag(), 1) << "a lifted finger keeps the dots passed";
}

TEST_F(View1Test, GluePassEndsAtTheTwentyEighthSpotInMidStroke) {
    // Straight to the glue stage on the second piece, as the earlier stages leave it.
    level->sheetIndex = 2;
    level->cutPapers[2]->setVisible(true);
    level->cutPapers[2]->setOpacity(254);
    level->cutPapers[2]->setPosition(601, 285);
    level->Visite();
    level->panelTools[3]->setOpacity(255);
    const Vec2 probeOffset{-150, 60};
    press(level, inLevel(level->panelTools[3]));
    int before = 0;
    int endingSpot = 0;
    for (int i = 1; i <= 30; ++i) {
        before = level->glueCount;
        move(level, level->glueSpots[i]->getPosition() - probeOffset);
        if (level->currentTool != 3) {
            endingSpot = i;
            break;
        }
    }
    // The probe covers a neighbour or two, so the 28th spot comes a little before the 28th move.
    ASSERT_GT(endingSpot, 0) << "the pass never ended";
    EXPECT_LT(endingSpot, 30) << "the pass ends in mid-stroke";
    EXPECT_LT(before, 28);
    EXPECT_GE(before, 25);
    EXPECT_EQ(level->currentTool, 0);
    EXPECT_EQ(level->glueCount, 0);
    EXPECT_EQ(level->glueSpots[1]->getOpacity(), 255) << "spots reset for the next pass";
    EXPECT_EQ(level->panelTools[3]->getOpacity(), 150);
    // The rest of the stroke does nothing more.
    move(level, level->glueSpots[29]->getPosition() - probeOffset);
    EXPECT_EQ(level->glueSpots[29]->getOpacity(), 255);
    release(level, level->glueSpots[29]->getPosition() - probeOffset);
}

TEST_F(View1Test, TopPieceReleasedEarlyGoesBackAndShowsItsHint) {
    level->cutPapers[2]->setVisible(true);
    level->cutPapers[2]->setPosition(601, 285);
    level->sheetIndex = 2;
    level->topPaper->setPosition(953, 295);
    press(level, {953, 295});
    EXPECT_TRUE(level->topPaperDragging);
    move(level, {900, 420});
    release(level, {900, 420});
    frame();
    EXPECT_FALSE(level->topPaperDragging);
    EXPECT_EQ(level->topPaper->getPosition(), Vec2(953, 295));
    EXPECT_EQ(level->topPaper->getOpacity(), 255);
    runFor(0.3f);
    EXPECT_GT(level->hintHelper->handSprite->getNumberOfRunningActions(), 0u);
}

// The second sheet is a deeper shade, so the top piece shows when it lands on the bottom one.
TEST_F(View1Test, StackedLayersDifferInShadeUntilTheTopPieceCoversTheBottom) {
    EXPECT_NE(level->cutPapers[2]->getColor(), level->topPaper->getColor());
    EXPECT_EQ(level->sheets[2]->getColor(), level->cutPapers[2]->getColor());
    EXPECT_EQ(level->gluePictures[1]->getColor(), level->cutPapers[2]->getColor());
    EXPECT_EQ(level->cutPapers[1]->getColor(), level->topPaper->getColor());
    level->cutPapers[2]->setVisible(true);
    level->cutPapers[2]->setPosition(601, 285);
    level->sheetIndex = 2;
    level->topPaper->setPosition(953, 295);
    press(level, {953, 295});
    move(level, Vec2(601, 285) - Vec2(0, 50));
    EXPECT_EQ(level->topPaper->getOpacity(), 0);
    EXPECT_EQ(level->cutPapers[2]->getColor(), level->topPaper->getColor());
}

TEST_F(View1Test, PhotoLeavesOutTheGlueSpotsAndTheProbe) {
    level->finalPaper->setOpacity(255);
    level->cutProbe->setVisible(true);
    level->stickParts[1]->setVisible(true);
    // The finish: photo after 1 s.
    level->glueSpots[1]->setPosition(20, 20);
    level->cutProbe->setPosition(40, 40);
    frame();
    static_cast<LevelBase*>(level)->takePhoto();
    auto bytes = FileUtils::getInstance()->readFileAtPath((dataDir / ClipName).string());
    ASSERT_TRUE(bytes);
    Image image = decodeImage(bytes->data(), bytes->size());
    ASSERT_EQ(image.width, 1024);
    // Points of the level layer as the photo frames them (the craft centred).
    auto alphaAt = [&](Vec2 design) {
        Vec2 p = level->photoPoint(design);
        int x = static_cast<int>(p.x), row = image.height - 1 - static_cast<int>(p.y);
        if (x < 0 || row < 0 || x >= image.width || row >= image.height) return 0;
        return int(image.rgba[(static_cast<size_t>(row) * image.width + x) * 4 + 3]);
    };
    EXPECT_EQ(alphaAt({20, 20}), 0) << "a glue spot";
    EXPECT_EQ(alphaAt({40, 40}), 0) << "the probe";
    EXPECT_GT(alphaAt({671, 317}), 0) << "the craft";
}

// The red cut line is revealed by an upward bar over its own picture. At each dot the scissors
// reach, the shown red must run along the line up to that dot and no further: nothing of the
// line past the dot may show (a stub near dot 5 while the scissors are at dot 4, for example),
// and nothing before it may be missing. Positions along the line are measured through the
// picture's own pixels (dashes bridged), so the test follows the drawing, not a copy of it.
TEST_F(View1Test, RedCutLineIsRevealedUpToTheDotTheScissorsReached) {
    // The file the bar shows (of the screen's picture set), which may hold only the kept part
    // of the whole picture.
    TextureCache* cache = TextureCache::getInstance();
    const TextureCache::PictureFile file = cache->findPicture("View1_SissorIndicateRed.png");
    auto bytes = FileUtils::getInstance()->readFileAtPath(file.fullPath);
    ASSERT_TRUE(bytes);
    const Image image = decodeImage(bytes->data(), bytes->size());
    ASSERT_FALSE(image.empty());
    const Texture2D* texture = cache->addImage("View1_SissorIndicateRed.png");
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->pictureWide(), image.width);
    const Rect kept = texture->keptRect();
    const int w = image.width, h = image.height;
    const Rect box = level->cutProgress->getBoundingBox();
    const float scale = file.contentScale; // pixels per point
    // A pixel of the file in the whole picture, in points from its top-left corner.
    auto inPicture = [&](int x, int y) {
        return Vec2(kept.origin.x + (x + 0.5f) / scale, kept.origin.y + (y + 0.5f) / scale);
    };
    auto pointOf = [&](int x, int y) {
        const Vec2 p = inPicture(x, y);
        return Vec2(box.origin.x + p.x, box.origin.y + box.size.height - p.y);
    };
    std::vector<int> line; // opaque pixels, as y * w + x
    std::vector<int> slot(static_cast<size_t>(w) * h, -1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (image.rgba[(static_cast<size_t>(y) * w + x) * 4 + 3] >= 96) {
                slot[static_cast<size_t>(y) * w + x] = static_cast<int>(line.size());
                line.push_back(y * w + x);
            }
    ASSERT_GT(line.size(), 100u);
    // Distance along the line from a pixel, over neighbours up to 3 pixels apart (a dash gap).
    auto along = [&](int from) {
        std::vector<float> dist(line.size(), 1e9f);
        using Item = std::pair<float, int>;
        std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
        dist[from] = 0;
        queue.push({0, from});
        while (!queue.empty()) {
            auto [d, i] = queue.top();
            queue.pop();
            if (d > dist[i]) continue;
            const int x = line[i] % w, y = line[i] / w;
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    const int j = slot[static_cast<size_t>(ny) * w + nx];
                    if (j < 0) continue;
                    const float nd = d + std::hypot(float(dx), float(dy)) / scale;
                    if (nd < dist[j]) {
                        dist[j] = nd;
                        queue.push({nd, j});
                    }
                }
        }
        return dist;
    };
    auto nearest = [&](Vec2 p) {
        int best = 0;
        for (size_t i = 0; i < line.size(); ++i)
            if (pointOf(line[i] % w, line[i] / w).distance(p) <
                pointOf(line[best] % w, line[best] / w).distance(p))
                best = static_cast<int>(i);
        return best;
    };
    auto dotAt = [&](int k) { return level->cutDots[k]->getPosition(); };
    // The line starts at its end farthest from dot 5.
    const auto fromDot5 = along(nearest(dotAt(5)));
    const int start = static_cast<int>(std::max_element(fromDot5.begin(), fromDot5.end()) - fromDot5.begin());
    const auto position = along(start);
    for (float d : position)
        ASSERT_LT(d, 1e8f) << "the line is one piece";
    // What the dots cover does not show.
    constexpr float kDotRadius = 12;
    auto underDot = [&](Vec2 p) {
        for (int k = 1; k <= 5; ++k)
            if (p.distance(dotAt(k)) < kDotRadius) return true;
        return false;
    };
    constexpr float kTolerance = 12; // points along the line beyond the edge of the dot reached

    foldFirstSheet();
    press(level, inLevel(level->panelTools[2]));
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE("dot " + std::to_string(k));
        if (k < 5) move(level, dotAt(k));
        if (k == 1) continue;
        // At dot 5 the cut ends in the same event and the bar empties: measure it full.
        if (k == 5) level->cutProgress->setPercentage(100);
        const auto& shown = level->cutProgress->shownOutline();
        ASSERT_EQ(shown.size(), 4u) << "a bar";
        const float lo[2] = {shown[0].x, shown[0].y}, hi[2] = {shown[2].x, shown[2].y};
        const float dot = position[nearest(dotAt(k))];
        float end = 0, firstHidden = 1e9f;
        for (size_t i = 0; i < line.size(); ++i) {
            const int x = line[i] % w, y = line[i] / w;
            if (underDot(pointOf(x, y))) continue;
            const Vec2 p = inPicture(x, y);
            const float u = p.x / box.size.width, v = 1 - p.y / box.size.height;
            const bool revealed = u >= lo[0] && u <= hi[0] && v >= lo[1] && v <= hi[1];
            if (revealed)
                end = std::max(end, position[i]);
            else
                firstHidden = std::min(firstHidden, position[i]);
        }
        EXPECT_LE(end, dot + kDotRadius + kTolerance)
            << "at " << level->cutProgress->getPercentage() << " % the red shows " << end - dot
            << " points along the line past dot " << k;
        if (k < 5) {
            EXPECT_GE(firstHidden, dot - kDotRadius - kTolerance)
                << "at " << level->cutProgress->getPercentage() << " % the red stops " << dot - firstHidden
                << " points along the line before dot " << k;
        }
    }
}

} // namespace
