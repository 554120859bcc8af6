// Pictures drawn as their pieces: the pieces hold every visible pixel of both picture sets, and
// a pieced sprite or radial bar draws the same pixels as the whole picture would.

#include "engine/image.h"
#include "levels/picture_pieces.h"
#include "tests/game_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using namespace engine;
namespace fs = std::filesystem;

// Where a trimmed picture file sits in its whole picture: the whole size and the offset of the
// file's first pixel, in pixels of the picture set it was read from.
struct Trim {
    int wholeW = 0, wholeH = 0, x = 0, y = 0;
};

// Reads one picture per line: a name and six integers. The last two are parsed only so that a line
// lacking them fails the test and is skipped. A repeated name keeps its last entry, and an index
// file that cannot be opened gives an empty map.
std::map<std::string, Trim> trimIndex(const fs::path& folder) {
    std::map<std::string, Trim> index;
    std::ifstream in(folder / "trim.txt");
    std::string name;
    Trim t;
    int w, h;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        if (fields >> name >> t.wholeW >> t.wholeH >> t.x >> t.y >> w >> h) index[name] = t;
    }
    return index;
}

// Edges count as inside on all four sides, so a point on the border shared by two pieces belongs
// to both and no gap appears between them.
bool inPieces(paper::Pieces pieces, float x, float y) {
    for (const Rect& r : pieces)
        if (x >= r.getMinX() && x <= r.getMaxX() && y >= r.getMinY() && y <= r.getMaxY()) return true;
    return false;
}

TEST(PicturePieces, HoldEveryVisiblePixelOfBothSets) {
    const fs::path assets = PAPERCRAFT_ASSET_DIR;
    // The scale is pixels per point. The pieces are in points, so the same rectangles are checked
    // against both sets.
    for (const auto& [folder, scale] : {std::pair{"images-1x", 1}, std::pair{"images", 2}}) {
        const auto index = trimIndex(assets / folder);
        for (const char* name : paper::piecedPictures()) {
            SCOPED_TRACE(std::string(folder) + "/" + name);
            const paper::Pieces pieces = paper::piecesOf(name);
            ASSERT_FALSE(pieces.empty());
            // Must come before the lookup below, since at() throws for a name the index does not
            // hold.
            ASSERT_EQ(index.count(name), 1u);
            const Trim& trim = index.at(name);
            std::ifstream file(assets / folder / name, std::ios::binary);
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
            const Image image = decodePNG(bytes.data(), bytes.size());
            ASSERT_FALSE(image.empty());
            // A pixel that shows, and the texel beside it that linear filtering reads, in points.
            int outside = 0;
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x) {
                    // Only fully transparent pixels are skipped; the faintest edge pixel still has
                    // to lie in a piece.
                    if (image.rgba[(size_t(y) * image.width + x) * 4 + 3] == 0) continue;
                    const float w = float(trim.wholeW) / scale, h = float(trim.wholeH) / scale;
                    // The box spans the pixel and one texel on each side, clamped to the whole
                    // picture. With trim.x 10, x 5 and scale 2 the pixel covers 7.5 to 8 points
                    // and the box 7 to 8.5.
                    const float x0 = std::max(0.f, float(trim.x + x - 1) / scale);
                    const float x1 = std::min(w, float(trim.x + x + 2) / scale);
                    const float y0 = std::max(0.f, float(trim.y + y - 1) / scale);
                    const float y1 = std::min(h, float(trim.y + y + 2) / scale);
                    // Each corner may lie in a different piece, so a box across a seam passes.
                    if (!inPieces(pieces, x0, y0) || !inPieces(pieces, x1, y0) || !inPieces(pieces, x0, y1) ||
                        !inPieces(pieces, x1, y1))
                        ++outside;
                }
            EXPECT_EQ(outside, 0) << "visible pixels outside the pieces";
            double area = 0;
            for (const Rect& r : pieces)
                area += double(r.size.width) * r.size.height;
            // The pieces are measured in square points, so the pixel area is divided by the scale
            // squared. A whole picture of 800 x 600 pixels at scale 2 is 120000 square points, and
            // its pieces must total less than 102000. Overlapping pieces would count twice.
            EXPECT_LT(area, 0.85 * trim.wholeW * trim.wholeH / (scale * scale))
                << "hardly smaller than the box";
        }
    }
}

class PiecesDrawn : public gametest::GameTest {
  protected:
    // The node drawn alone (over an opaque grey) into a canvas, pixels top to bottom.
    std::vector<uint8_t> render(std::initializer_list<Node*> nodes) {
        Ref<RenderTexture> shot(RenderTexture::create(600, 600));
        shot->beginWithClear(0.5f, 0.5f, 0.5f, 1);
        for (Node* node : nodes)
            shot->drawNode(node);
        shot->end();
        shot->renderNow();
        return shot->readPixels();
    }
    // Pixels that differ by more than a rounding step.
    static int differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        // Two empty buffers give 0, the same as a perfect match, so a zero alone does not prove
        // that anything was drawn.
        int count = 0;
        for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
            for (size_t c = 0; c < 4; ++c)
                if (std::abs(int(a[i + c]) - int(b[i + c])) > 2) {
                    ++count;
                    break;
                }
        return count;
    }
};

TEST_F(PiecesDrawn, ARadialBarShowsWhatTheWholeBarShows) {
    struct Case {
        const char* picture;
        float percent;
        float rotation;
        bool reverse;
    };
    // The percentage is a share of the full circle: 45 sweeps 162 degrees, 50 ends exactly
    // opposite the start, and 100 leaves no edge.
    const Case cases[] = {
        {"View10_PaperLine.png", 10, 0, false},        {"View10_PaperLine.png", 45, 0, false},
        {"View10_PaperLine.png", 50, 0, false},        {"View10_PaperLineRed.png", 83, 0, false},
        {"View10_PaperLineRed.png", 100, 0, false},    {"View9_PaperCutRoundRed.png", 30, -90, false},
        {"View9_PaperCutRoundRed.png", 70, -90, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " at " + std::to_string(c.percent));
        Ref<ProgressTimer> whole(ProgressTimer::create(Sprite::create(c.picture)));
        Ref<ProgressTimer> pieced(paper::PiecedProgress::create(c.picture));
        // Both bars get identical settings through the base class, so the pictures' pieces are the
        // only difference left between the two renders.
        for (ProgressTimer* bar : {whole.get(), pieced.get()}) {
            bar->setType(ProgressTimer::Type::Radial);
            bar->setReverseDirection(c.reverse);
            bar->setPercentage(c.percent);
            bar->setRotation(c.rotation);
            bar->setPosition(300, 300);
        }
        const std::vector<uint8_t> expected = render({whole.get()});
        // Compared with the bare grey background: without this, two bars that both drew nothing
        // would pass the check below.
        EXPECT_GT(differing(expected, render({})), 200) << "the bar shows something";
        // The sweep's edges may round a pixel the other way where they cross the line.
        EXPECT_LE(differing(expected, render({pieced.get()})), 12);
    }
}

TEST_F(PiecesDrawn, ASpriteShowsWhatTheWholePictureShowsUnderItsCoverToo) {
    Ref<Node> parent(Node::create());
    Sprite* whole = Sprite::create("View9_PaperCut1_1.png");
    paper::PiecedSprite* pieced = paper::PiecedSprite::create("View9_PaperCut1_1.png");
    for (Sprite* sprite : {whole, static_cast<Sprite*>(pieced)}) {
        sprite->setPosition(300, 300);
        parent->addChild(sprite, 0);
    }
    // Both sprites share one parent and position, so exactly one may be visible per render. The
    // whole picture goes first, as the reference.
    pieced->setVisible(false);
    const std::vector<uint8_t> holed = render({parent.get()});
    whole->setVisible(false), pieced->setVisible(true);
    EXPECT_EQ(differing(holed, render({parent.get()})), 0);

    // A sheet under its cover, the cover sliding over it and then lying on it.
    pieced->setTexture("View10_Paper.png");
    whole->setTexture("View10_Paper.png");
    // Added after both sprites at the same z order, so it draws over whichever is visible.
    Sprite* cover = Sprite::create("View10_PaperUp.png");
    parent->addChild(cover, 0);
    // Only the pieced sprite is told about the cover; the whole one draws in full and stays the
    // reference.
    pieced->setCover(cover, {15, 15, 422, 534});
    // The sheet stays at 300, so the cover is 220, then 100, then 0 points off it.
    for (float x : {520.f, 400.f, 300.f}) {
        cover->setPosition(x, 300);
        whole->setVisible(true), pieced->setVisible(false);
        const std::vector<uint8_t> expected = render({parent.get()});
        whole->setVisible(false), pieced->setVisible(true);
        EXPECT_EQ(differing(expected, render({parent.get()})), 0) << "cover at " << x;
    }
}

} // namespace
