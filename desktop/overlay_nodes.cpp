/*
 * Draws soft-edged rounded boxes and builds scaled, wrapped text for what the host shows over the
 * game. Positions are in a fixed 1136 by 640 design area that is stretched to fill the window;
 * overlayAspectScale gives the factor that cancels the distortion, and containsPoint tests touches
 * in the same design coordinates. wrapText measures with a real label from makeOverlayLabel, so
 * both depend on the font file and have an answer for its absence.
 */
#include "desktop/overlay_nodes.h"

#include "engine/renderer.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

using namespace engine;

namespace desktop {

namespace {
constexpr float kDesignWidth = 1136;
constexpr float kDesignHeight = 640;
constexpr int kArcSegments = 8;   // per corner
constexpr float kEdgeFeather = 1; // points of soft edge outside the box
constexpr const char* kFontFile = "fonts/COPRGTB.TTF";
constexpr float kPi = 3.14159265358979f;
} // namespace

RoundedBox* RoundedBox::create(Size size, Color4B color, float radius) {
    RoundedBox* box = autoreleased<RoundedBox>();
    box->setContentSize(size);
    box->setColor(Color3B{color.r, color.g, color.b});
    box->setOpacity(color.a);
    box->setAnchorPoint({0.5f, 0.5f});
    box->radius_ = radius;
    return box;
}

// Fills a fan around the centre, then adds a strip that fades from displayedOpacity to 0 over the
// feather width. Four corners of nine points give 36 outline points, 73 vertices and 324 indices,
// whatever the size.
void RoundedBox::draw(Renderer& renderer, const Affine& transform, float displayedOpacity) {
    if (displayedOpacity <= 0 || contentSize_.width <= 0 || contentSize_.height <= 0) return;
    const float w = contentSize_.width, h = contentSize_.height;
    // A radius above half the shorter side would make the corners overlap; a 10 by 40 box asked
    // for 30 gets 5.
    const float r = std::clamp(radius_, 0.f, std::min(w, h) / 2);
    // The outline, counter-clockwise from the bottom-right corner's arc, each point with its
    // outward direction for the feathered edge.
    std::vector<Outline>& outline = outline_;
    outline.clear();
    const Vec2 centres[4] = {{w - r, r}, {w - r, h - r}, {r, h - r}, {r, r}};
    for (int corner = 0; corner < 4; ++corner) {
        const float start = -kPi / 2 + corner * kPi / 2;
        for (int i = 0; i <= kArcSegments; ++i) {
            const float angle = start + (kPi / 2) * i / kArcSegments;
            const Vec2 dir(std::cos(angle), std::sin(angle));
            outline.push_back({centres[corner] + dir * r, dir});
        }
    }
    const Color3B tint = color_;
    std::vector<Vertex>& vertices = vertices_;
    std::vector<uint16_t>& indices = indices_;
    vertices.clear();
    indices.clear();
    vertices.push_back(makeVertex(transform.apply({w / 2, h / 2}), {0.5f, 0.5f}, tint, displayedOpacity));
    for (const Outline& o : outline) {
        vertices.push_back(makeVertex(transform.apply(o.point), {0.5f, 0.5f}, tint, displayedOpacity));
        vertices.push_back(
            makeVertex(transform.apply(o.point + o.outward * kEdgeFeather), {0.5f, 0.5f}, tint, 0));
    }
    const auto n = static_cast<uint16_t>(outline.size());
    for (uint16_t i = 0; i < n; ++i) {
        // Vertex 0 is the centre, and point i has its inner vertex at 1 + 2i and its outer one
        // right after. The modulo closes the ring: for i = 35 the next pair is 1 and 2.
        const uint16_t inner = 1 + 2 * i, outer = inner + 1;
        const uint16_t nextInner = 1 + 2 * ((i + 1) % n), nextOuter = nextInner + 1;
        indices.insert(indices.end(), {0, inner, nextInner});
        indices.insert(indices.end(), {inner, outer, nextOuter, inner, nextOuter, nextInner});
    }
    renderer.drawTriangles(nullptr, blend_, vertices.data(), vertices.size(), indices.data(), indices.size());
}

Vec2 overlayAspectScale() {
    Size frame = Director::getInstance()->getFrameSize();
    if (frame.width <= 0 || frame.height <= 0) return {1, 1};
    // Compares the window's shape with the design's. A 2272 by 640 window stretches x by 2, so r =
    // 0.5 and x is halved; at 1136 by 1280, r = 2 and y is halved instead.
    const float r = (kDesignWidth * frame.height) / (kDesignHeight * frame.width);
    return r > 1 ? Vec2(1, 1 / r) : Vec2(r, 1);
}

Label* makeOverlayLabel(const std::string& text, float size, Color4B color) {
    std::string path = FileUtils::getInstance()->getAssetRoot() + kFontFile;
    Label* label = Label::createWithTTF(text, path, size);
    if (!label) return nullptr;
    label->setTextColor(color);
    return label;
}

std::string wrapText(const std::string& text, float size, float maxWidth) {
    // One label is reused for all measuring and is not added to the scene. Without the font the
    // text comes back unwrapped.
    Label* measure = makeOverlayLabel("", size, {0, 0, 0, 255});
    if (!measure) return text;
    auto widthOf = [measure](const std::string& line) {
        measure->setString(line);
        return measure->getContentSize().width;
    };
    std::string result;
    std::istringstream paragraphs(text);
    std::string paragraph;
    bool firstParagraph = true;
    while (std::getline(paragraphs, paragraph)) {
        if (!firstParagraph) result += '\n';
        firstParagraph = false;
        std::istringstream words(paragraph);
        std::string word, line;
        while (words >> word) {
            std::string candidate = line.empty() ? word : line + " " + word;
            // An empty line takes its word unmeasured, so a word that is too wide leaves no blank
            // line before it.
            if (!line.empty() && widthOf(candidate) > maxWidth) {
                result += line + '\n';
                line = word;
            } else {
                line = candidate;
            }
        }
        result += line;
    }
    return result;
}

bool containsPoint(const Node* node, Vec2 designPoint) {
    if (!node) return false;
    // Node space already accounts for the node's scale and position, so one box test serves scaled
    // content too. The edges count as inside.
    Vec2 p = node->convertToNodeSpace(designPoint);
    Size s = node->getContentSize();
    return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
}

} // namespace desktop
