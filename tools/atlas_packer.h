#pragma once
// Packing pictures into atlas pages (tools/atlaspack.cpp; its tests include it too).
//
// Each picture takes a cell of its size grown by kExtrude pixels on every side; the cell's
// border repeats the picture's edge pixels (render()). Cells go on a page's skyline at the
// lowest place they fit, pages are tried first to last and a new one opens when none has room;
// a page is then cut to the cells it holds (any width and height up to the maximum). pack()
// tries several page widths and two orders and keeps the packing with the fewest pages, then
// pixels.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace atlas {

constexpr int kMaxSide = 2048;
constexpr int kExtrude = 2;

struct Picture {
    std::string name;
    int width = 0, height = 0;
    std::vector<unsigned char> rgba; // straight alpha, rows top to bottom
};

struct Placement {
    size_t picture = 0; // index in the pictures given
    int x = 0, y = 0;   // the picture's top-left pixel in the page (inside its cell)
};

struct Page {
    int width = 0, height = 0;
    std::vector<Placement> placements;
};

struct Packing {
    std::vector<Page> pages;
    std::vector<size_t> leftOut; // pictures too large
};

namespace detail {
struct Segment {
    int x, y, width;
};

struct Skyline {
    std::vector<Segment> segments;
    explicit Skyline(int width) : segments{{0, 0, width}} {}

    // The lowest top-left corner (then the leftmost) where a w x h cell fits in a page width
    // wide and side high.
    bool find(int w, int h, int width, int side, int& bestX, int& bestY) const {
        bestY = side + 1;
        bool found = false;
        for (size_t i = 0; i < segments.size(); ++i) {
            const int x = segments[i].x;
            if (x + w > width) break;
            int y = 0;
            for (size_t j = i; j < segments.size() && segments[j].x < x + w; ++j)
                y = std::max(y, segments[j].y);
            if (y + h > side) continue;
            if (!found || y < bestY || (y == bestY && x < bestX)) bestX = x, bestY = y, found = true;
        }
        return found;
    }

    void place(int x, int y, int w, int h) {
        std::vector<Segment> next;
        next.reserve(segments.size() + 2);
        for (const Segment& s : segments)
            if (s.x < x) next.push_back({s.x, s.y, std::min(s.width, x - s.x)});
        next.push_back({x, y + h, w});
        for (const Segment& s : segments) {
            const int end = s.x + s.width;
            if (end > x + w) next.push_back({std::max(s.x, x + w), s.y, end - std::max(s.x, x + w)});
        }
        // Merge neighbours at the same height.
        segments.clear();
        for (const Segment& s : next) {
            if (!segments.empty() && segments.back().y == s.y &&
                segments.back().x + segments.back().width == s.x)
                segments.back().width += s.width;
            else
                segments.push_back(s);
        }
    }
};
} // namespace detail

namespace detail {
// Packs the pictures in the order given on pages width wide and up to side high.
inline Packing packInOrder(const std::vector<Picture>& pictures, const std::vector<size_t>& order, int width,
                           int side) {
    Packing packing;
    std::vector<Skyline> skylines;
    for (size_t i : order) {
        const int w = pictures[i].width + 2 * kExtrude, h = pictures[i].height + 2 * kExtrude;
        size_t page = 0;
        int x = 0, y = 0;
        while (page < skylines.size() && !skylines[page].find(w, h, width, side, x, y))
            ++page;
        if (page == skylines.size()) {
            skylines.emplace_back(width);
            packing.pages.emplace_back();
            skylines.back().find(w, h, width, side, x, y);
        }
        skylines[page].place(x, y, w, h);
        Page& p = packing.pages[page];
        p.placements.push_back({i, x + kExtrude, y + kExtrude});
        p.width = std::max(p.width, x + w);
        p.height = std::max(p.height, y + h);
    }
    return packing;
}

inline size_t area(const Packing& packing) {
    size_t total = 0;
    for (const Page& page : packing.pages)
        total += size_t(page.width) * size_t(page.height);
    return total;
}
} // namespace detail

// Pictures wider or taller than largest (or than a page) are left out. Of the packings in the
// order given and tallest first, on pages of every width from the widest cell to side in steps
// of 32 pixels, the one with the fewest pages wins, and of those the one with the fewest pixels
// (the first such: in the order given, the narrowest), so pages are not left half empty.
inline Packing pack(const std::vector<Picture>& pictures, int side, int largest = kMaxSide) {
    std::vector<size_t> order, leftOut;
    int widest = 0;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const int w = pictures[i].width + 2 * kExtrude, h = pictures[i].height + 2 * kExtrude;
        if (pictures[i].width <= 0 || pictures[i].height <= 0 || w > side || h > side ||
            pictures[i].width > largest || pictures[i].height > largest)
            leftOut.push_back(i);
        else
            order.push_back(i), widest = std::max(widest, w);
    }
    std::vector<size_t> tallestFirst = order;
    std::stable_sort(tallestFirst.begin(), tallestFirst.end(),
                     [&](size_t a, size_t b) { return pictures[a].height > pictures[b].height; });
    Packing best;
    size_t bestArea = 0;
    bool found = false;
    for (const std::vector<size_t>* sequence : {&order, &tallestFirst})
        for (int width = widest; width <= side;
             width = width == side ? side + 1 : std::min(side, width + 32)) {
            Packing packing = detail::packInOrder(pictures, *sequence, width, side);
            const size_t pixels = detail::area(packing);
            if (!found || packing.pages.size() < best.pages.size() ||
                (packing.pages.size() == best.pages.size() && pixels < bestArea))
                best = std::move(packing), bestArea = pixels, found = true;
        }
    best.leftOut = std::move(leftOut);
    return best;
}

// The page's pixels: every picture in its cell, its edge pixels repeated over the cell's border,
// the rest transparent.
inline std::vector<unsigned char> render(const Page& page, const std::vector<Picture>& pictures) {
    std::vector<unsigned char> rgba(size_t(page.width) * size_t(page.height) * 4, 0);
    for (const Placement& at : page.placements) {
        const Picture& picture = pictures[at.picture];
        for (int cy = -kExtrude; cy < picture.height + kExtrude; ++cy) {
            const int sy = std::clamp(cy, 0, picture.height - 1);
            for (int cx = -kExtrude; cx < picture.width + kExtrude; ++cx) {
                const int sx = std::clamp(cx, 0, picture.width - 1);
                const unsigned char* from = &picture.rgba[(size_t(sy) * picture.width + sx) * 4];
                unsigned char* to = &rgba[(size_t(at.y + cy) * page.width + (at.x + cx)) * 4];
                std::copy(from, from + 4, to);
            }
        }
    }
    return rgba;
}

// The smallest box of the picture outside which every pixel is clear (x, y, w, h; all 0 when
// nothing shows).
inline std::array<int, 4> visibleBox(const Picture& picture) {
    int x0 = picture.width, y0 = picture.height, x1 = -1, y1 = -1;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.rgba[(size_t(y) * picture.width + x) * 4 + 3] != 0)
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    if (x1 < 0) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

inline bool isOpaque(const Picture& picture) {
    for (size_t i = 3; i < picture.rgba.size(); i += 4)
        if (picture.rgba[i] != 255) return false;
    return true;
}

} // namespace atlas
