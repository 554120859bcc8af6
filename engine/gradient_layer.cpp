/*
 * Paints a solid colour or a two-colour gradient as one quad covering the layer's content size.
 * Both draw methods prepare four corner colours and hand them to a shared helper, which transforms
 * the corners and applies the opacity. The gradient is evaluated at the corners only.
 */
#include "engine/gradient_layer.h"

#include "engine/renderer.h"

namespace engine {

namespace {
// Corners run (0,0), (w,0), (0,h), (w,h), and colors must come in that same order.
void drawColoredBox(Renderer& renderer, const Affine& transform, Size size, const Color4F (&colors)[4],
                    float opacity, BlendFunc blend) {
    const Vec2 corners[4] = {{0, 0}, {size.width, 0}, {0, size.height}, {size.width, size.height}};
    Vertex quad[4];
    for (int i = 0; i < 4; ++i) {
        const Color4F& c = colors[i];
        // Clamping comes first because a value outside 0 to 1 would not fit the byte; 0.5 becomes
        // 128.
        const Color3B rgb{uint8_t(std::lround(std::clamp(c.r, 0.f, 1.f) * 255)),
                          uint8_t(std::lround(std::clamp(c.g, 0.f, 1.f) * 255)),
                          uint8_t(std::lround(std::clamp(c.b, 0.f, 1.f) * 255))};
        quad[i] = makeVertex(transform.apply(corners[i]), {0.5f, 0.5f}, rgb, c.a * opacity);
    }
    renderer.drawQuad(nullptr, blend, quad);
}
} // namespace

// ---- LayerColor ----

LayerColor* LayerColor::create(Color4B color) {
    LayerColor* layer = createLayer<LayerColor>();
    if (layer) layer->setColor4B(color);
    return layer;
}

LayerColor* LayerColor::create(Color4B color, float width, float height) {
    LayerColor* layer = create(color);
    if (layer) layer->setContentSize(Size(width, height));
    return layer;
}

void LayerColor::setColor4B(Color4B color) {
    setColor(Color3B{color.r, color.g, color.b});
    setOpacity(color.a);
}

void LayerColor::draw(Renderer& renderer, const Affine& transform, float displayedOpacity) {
    if (displayedOpacity <= 0) return;
    // Alpha is 1 because setColor4B stored the colour's alpha as the opacity; using it here too
    // would apply it twice.
    const Color4F c(color_.r / 255.f, color_.g / 255.f, color_.b / 255.f, 1.f);
    const Color4F colors[4] = {c, c, c, c};
    drawColoredBox(renderer, transform, contentSize_, colors, displayedOpacity, blend_);
}

// ---- LayerGradient ----

LayerGradient* LayerGradient::create(Color4B start, Color4B end, Vec2 direction) {
    LayerGradient* layer = createLayer<LayerGradient>();
    if (!layer) return nullptr;
    layer->start_ = start;
    layer->end_ = end;
    layer->direction_ = direction;
    return layer;
}

Color4F LayerGradient::colorAt(Vec2 point) const {
    const float length = direction_.length();
    // This midpoint stays when the direction or extent is zero, giving an even mix.
    float t = 0.5f;
    if (length > 0) {
        // Project the point on the direction; the box's extreme corners map to 0 and 1.
        const Vec2 u = direction_ / length;
        const Vec2 half(contentSize_.width * 0.5f, contentSize_.height * 0.5f);
        const float extent = std::fabs(u.x) * half.x + std::fabs(u.y) * half.y;
        // For a 100 by 200 box and direction (0, -1) the extent is 100: the top edge gives 0.5 -
        // 0.5 = 0, the start colour, and the bottom edge gives 1, the end colour.
        if (extent > 0) t = 0.5f + 0.5f * (point - half).dot(u) / extent;
    }
    // Points beyond the extreme corners keep the colour of that end.
    t = std::clamp(t, 0.f, 1.f);
    const Color4F a(start_), b(end_);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

void LayerGradient::draw(Renderer& renderer, const Affine& transform, float displayedOpacity) {
    if (displayedOpacity <= 0) return;
    const float w = contentSize_.width, h = contentSize_.height;
    Color4F colors[4] = {colorAt({0, 0}), colorAt({w, 0}), colorAt({0, h}), colorAt({w, h})};
    // The layer's colour tints the gradient.
    for (Color4F& c : colors) {
        // Only rgb is tinted, and white leaves it unchanged.
        c.r *= color_.r / 255.f;
        c.g *= color_.g / 255.f;
        c.b *= color_.b / 255.f;
    }
    drawColoredBox(renderer, transform, contentSize_, colors, displayedOpacity, blend_);
}

} // namespace engine
