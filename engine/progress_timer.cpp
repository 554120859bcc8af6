/*
 * Shows part of a sprite according to a percentage, either as a bar or as a radial sweep. The
 * setters only store clamped settings; the shown shape is worked out afresh as an outline of
 * points in the unit square whenever it is drawn or asked for. Drawing maps that outline onto the
 * sprite's texture coordinates and the node's content size, then sends it as a triangle fan, cut
 * first where the texture is trimmed or lies in an atlas page. The actions at the end animate the
 * percentage over time.
 */
#include "engine/progress_timer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

float clamp01(float v) {
    return std::clamp(v, 0.f, 1.f);
}

// Where a ray from an inside point leaves the unit square.
Vec2 exitPoint(Vec2 from, Vec2 direction) {
    // Each wall the ray heads for limits t, and the nearest one wins: from (0.5, 0.5) along (1,
    // 0), t is 0.5 and the exit is (1, 0.5). Components near zero are skipped because dividing by
    // them would blow up.
    float t = 1e9f;
    if (direction.x > 1e-6f) t = std::min(t, (1.f - from.x) / direction.x);
    if (direction.x < -1e-6f) t = std::min(t, -from.x / direction.x);
    if (direction.y > 1e-6f) t = std::min(t, (1.f - from.y) / direction.y);
    if (direction.y < -1e-6f) t = std::min(t, -from.y / direction.y);
    return {clamp01(from.x + direction.x * t), clamp01(from.y + direction.y * t)};
}

// Clockwise angle from 12 o'clock (0..2pi) of a direction.
float clockAngle(Vec2 d) {
    // The arguments are swapped on purpose, so the angle starts at +y and grows towards +x: (1, 0)
    // gives pi/2, and (-1, 0) gives -pi/2, which wraps to 3pi/2.
    float a = std::atan2(d.x, d.y);
    return a < 0 ? a + 2 * kPi : a;
}

} // namespace

ProgressTimer::ProgressTimer() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // The longest outline is the radial one with 7 points: the midpoint, two exit points and four
    // corners.
    outline_.reserve(8);
    vertices_.reserve(8);
    indices_.reserve(18);
}

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* timer = autoreleased<ProgressTimer>();
    timer->setSprite(sprite);
    return timer;
}

// The size is copied here, and draw scales by it, so a sprite that changes size later has to be
// set again. Null gives an empty size and draws nothing.
void ProgressTimer::setSprite(Sprite* sprite) {
    sprite_ = sprite;
    setContentSize(sprite ? sprite->getContentSize() : Size());
}

void ProgressTimer::setPercentage(float percentage) {
    percentage = std::clamp(percentage, 0.f, 100.f);
    percentage_ = percentage;
}

void ProgressTimer::setMidpoint(Vec2 midpoint) {
    midpoint_ = {clamp01(midpoint.x), clamp01(midpoint.y)};
}

void ProgressTimer::setBarChangeRate(Vec2 rate) {
    barChangeRate_ = {clamp01(rate.x), clamp01(rate.y)};
}

const std::vector<Vec2>& ProgressTimer::shownOutline() {
    rebuildOutline();
    return outline_;
}

void ProgressTimer::rebuildOutline() {
    // Type, direction and the sprite's flips are cheap to compare; rebuild every call.
    outline_.clear();
    const float alpha = percentage_ / 100.f;
    if (alpha <= 0) return;
    if (type_ == Type::Bar) {
        float lo[2], hi[2];
        const float mid[2] = {midpoint_.x, midpoint_.y};
        const float rate[2] = {barChangeRate_.x, barChangeRate_.y};
        for (int axis = 0; axis < 2; ++axis) {
            // Rate 0 keeps the axis at full size and rate 1 makes it follow the percentage. At
            // 50%, a rate of 0.5 gives 0.5 + 0.25 = 0.75.
            const float extent = (1.f - rate[axis]) + alpha * rate[axis];
            lo[axis] = mid[axis] - extent * 0.5f;
            hi[axis] = mid[axis] + extent * 0.5f;
            // Keep the interval inside the picture by sliding it, so an edge midpoint grows
            // from that edge.
            if (lo[axis] < 0) {
                // lo is negative, so subtracting it moves hi up: midpoint 0 with extent 0.25 turns
                // -0.125..0.125 into 0..0.25.
                hi[axis] -= lo[axis];
                lo[axis] = 0;
            }
            if (hi[axis] > 1) {
                lo[axis] -= hi[axis] - 1;
                hi[axis] = 1;
            }
            lo[axis] = clamp01(lo[axis]);
            hi[axis] = clamp01(hi[axis]);
        }
        if (hi[0] <= lo[0] || hi[1] <= lo[1]) return;
        // The points go round the rectangle, so a fan from the first one covers it with two
        // triangles.
        outline_ = {{lo[0], lo[1]}, {hi[0], lo[1]}, {hi[0], hi[1]}, {lo[0], hi[1]}};
        return;
    }
    // Radial: a fan around the midpoint from 12 o'clock, clockwise over alpha of a turn.
    const Vec2 centre = midpoint_;
    const float sweep = alpha * 2 * kPi;
    auto directionAt = [&](float angle) {
        // Negating the angle mirrors the sweep left to right; 12 o'clock stays the start either
        // way.
        const float a = reverse_ ? -angle : angle;
        return Vec2(std::sin(a), std::cos(a));
    };
    outline_.push_back(centre);
    outline_.push_back(exitPoint(centre, directionAt(0)));
    // Corners in the order the sweep meets them.
    struct Corner {
        float angle;
        Vec2 point;
    } corners[4];
    int count = 0;
    for (Vec2 p : {Vec2(1, 1), Vec2(1, 0), Vec2(0, 0), Vec2(0, 1)}) {
        Vec2 d = p - centre;
        // A midpoint placed on a corner has no direction to it, and the fan already starts there.
        if (d.length() < 1e-6f) continue;
        // Mirroring x measures the angle along the reversed sweep, so the sort and the comparison
        // with sweep serve both directions. From the centre, corner (0, 1) is at 7pi/4 clockwise
        // but at pi/4 in reverse.
        if (reverse_) d.x = -d.x;
        corners[count++] = {clockAngle(d), p};
    }
    // At most four corners: an insertion sort (std::sort here trips a false array-bounds warning).
    for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && corners[j].angle < corners[j - 1].angle; --j)
            std::swap(corners[j], corners[j - 1]);
    // A corner at angle 0 is already the first exit point. At 50% from the centre the sweep is pi,
    // so (1, 1) and (1, 0) are added, before the final exit at (0.5, 0).
    for (int i = 0; i < count; ++i)
        if (corners[i].angle > 1e-6f && corners[i].angle < sweep) outline_.push_back(corners[i].point);
    outline_.push_back(exitPoint(centre, directionAt(sweep)));
}

void ProgressTimer::draw(Renderer& renderer, const Affine& transform, float displayedOpacity) {
    // An empty bar shows nothing: its picture may wait until the bar first grows.
    if (sprite_ && percentage_ > 0) sprite_->bringPictureBack();
    if (!sprite_ || !sprite_->getTexture() || displayedOpacity <= 0) return;
    rebuildOutline();
    if (outline_.size() < 3) return;
    Vec2 uv[4]; // bottom-left, bottom-right, top-left, top-right
    sprite_->textureCoordinates(uv);
    const float w = contentSize_.width, h = contentSize_.height;
    const float opacity = displayedOpacity * (sprite_->getOpacity() / 255.f);
    const Color3B spriteColor = sprite_->getColor();
    // Integer product of the two colours, with 255 as neutral: 200 and 128 give 100.
    const Color3B tint{uint8_t(color_.r * spriteColor.r / 255), uint8_t(color_.g * spriteColor.g / 255),
                       uint8_t(color_.b * spriteColor.b / 255)};
    vertices_.clear();
    indices_.clear();
    auto vertexAt = [&](Vec2 p) {
        // Bilinear mapping of the normalised point onto the sprite's texture rectangle.
        const Vec2 bottom = uv[0] + (uv[1] - uv[0]) * p.x;
        const Vec2 top = uv[2] + (uv[3] - uv[2]) * p.x;
        const Vec2 texCoord = bottom + (top - bottom) * p.y;
        return makeVertex(transform.apply({p.x * w, p.y * h}), texCoord, tint, opacity);
    };
    const Texture2D* texture = sprite_->getTexture();
    if (!texture->isTrimmed() && !texture->page()) {
        for (Vec2 p : outline_)
            vertices_.push_back(vertexAt(p));
        // Every triangle shares vertex 0, so n points give n - 2 triangles.
        for (size_t i = 1; i + 1 < vertices_.size(); ++i) {
            indices_.push_back(0);
            indices_.push_back(uint16_t(i));
            indices_.push_back(uint16_t(i + 1));
        }
    } else {
        // Only the picture's kept part has pixels, and in an atlas page what lies beyond it is
        // other pictures: each triangle of the fan is cut to that part's texture coordinates.
        const Rect kept = texture->keptRect();
        Vec2 a = texture->texCoordForPoint(kept.origin),
             b = texture->texCoordForPoint({kept.getMaxX(), kept.getMaxY()});
        // Mirroring v swaps which end is larger, hence the min and max below.
        if (texture->isOriginBottomLeft()) a.y = 1.f - a.y, b.y = 1.f - b.y;
        const float u0 = std::min(a.x, b.x), u1 = std::max(a.x, b.x), v0 = std::min(a.y, b.y),
                    v1 = std::max(a.y, b.y);
        for (size_t i = 1; i + 1 < outline_.size(); ++i) {
            // Each of the four cuts adds at most one vertex to a convex polygon, so a triangle
            // ends with at most 7 and fits in 8.
            Vertex polygon[8] = {vertexAt(outline_[0]), vertexAt(outline_[i]), vertexAt(outline_[i + 1])};
            int count = 3;
            // Sutherland-Hodgman against u >= u0, u <= u1, v >= v0, v <= v1.
            for (int edge = 0; edge < 4 && count > 0; ++edge) {
                auto inside = [&](const Vertex& v) {
                    switch (edge) {
                    case 0:
                        return v.u >= u0;
                    case 1:
                        return v.u <= u1;
                    case 2:
                        return v.v >= v0;
                    default:
                        return v.v <= v1;
                    }
                };
                auto cross = [&](const Vertex& p, const Vertex& q) {
                    // Called only when p and q lie on opposite sides of the edge, so the divisor
                    // is not zero. With u1 = 0.5, p.u = 0.2 and q.u = 0.6, t is 0.75.
                    const float t = edge < 2 ? ((edge == 0 ? u0 : u1) - p.u) / (q.u - p.u)
                                             : ((edge == 2 ? v0 : v1) - p.v) / (q.v - p.v);
                    // Colour is copied from p without blending, since all vertices here share one
                    // tint and opacity.
                    Vertex r = p;
                    r.x = p.x + (q.x - p.x) * t, r.y = p.y + (q.y - p.y) * t;
                    r.u = p.u + (q.u - p.u) * t, r.v = p.v + (q.v - p.v) * t;
                    return r;
                };
                Vertex out[8];
                int left = 0;
                for (int k = 0; k < count; ++k) {
                    const Vertex& p = polygon[k];
                    const Vertex& q = polygon[(k + 1) % count];
                    const bool pin = inside(p), qin = inside(q);
                    // Keeping p before adding the crossing preserves the order round the polygon,
                    // which the next cut and the fan rely on.
                    if (pin) out[left++] = p;
                    if (pin != qin && left < 8) out[left++] = cross(p, q);
                }
                count = left;
                std::copy(out, out + left, polygon);
            }
            if (count < 3) continue;
            // Each cut polygon is its own fan, so its indices are offset by the vertices already
            // stored.
            const uint16_t first = uint16_t(vertices_.size());
            for (int k = 0; k < count; ++k)
                vertices_.push_back(polygon[k]);
            for (int k = 1; k + 1 < count; ++k) {
                indices_.push_back(first);
                indices_.push_back(uint16_t(first + k));
                indices_.push_back(uint16_t(first + k + 1));
            }
        }
    }
    if (indices_.empty()) return;
    renderer.drawTriangles(sprite_->getTexture(), sprite_->getBlendFunc(), vertices_.data(), vertices_.size(),
                           indices_.data(), indices_.size());
}

// ---- actions ----

ProgressTo* ProgressTo::create(float duration, float percent) {
    auto* action = new ProgressTo(duration, percent);
    action->retain();
    action->autorelease();
    return action;
}

// The starting percentage is not copied, because the clone reads its own when it starts.
ProgressTo* ProgressTo::clone() const {
    return create(duration_, to_);
}

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at start rather than at creation, so the action continues from whatever is shown by
    // then.
    if (auto* timer = dynamic_cast<ProgressTimer*>(target)) from_ = timer->getPercentage();
}

void ProgressTo::update(float t) {
    // From 20 to 80, t = 0.5 sets 50. Values outside 0..100 are clamped by the timer, and a target
    // of another type is left alone.
    if (auto* timer = dynamic_cast<ProgressTimer*>(target_)) timer->setPercentage(from_ + (to_ - from_) * t);
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercent, float toPercent) {
    auto* action = new ProgressFromTo(duration, fromPercent, toPercent);
    action->retain();
    action->autorelease();
    return action;
}

ProgressFromTo* ProgressFromTo::clone() const {
    return create(duration_, from_, to_);
}

void ProgressFromTo::update(float t) {
    // The start is the one given at creation, so at t = 0 the timer jumps to it whatever it showed
    // before.
    if (auto* timer = dynamic_cast<ProgressTimer*>(target_)) timer->setPercentage(from_ + (to_ - from_) * t);
}

} // namespace engine
