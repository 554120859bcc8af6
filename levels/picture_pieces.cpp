/*
 * Draws a few large, mostly blank pictures as lists of small rectangles, so that the blank cells
 * between them cost no drawing. The tables hold the rectangles in picture points, y down, and are
 * found by file name; localPiece turns each one into a sprite's local points, y up. The sprite
 * draws its pieces as quads and also leaves out what an opaque cover in front of it hides. The
 * radial bar cuts its pieces to the swept angle and sends them all in one triangle list. A picture
 * without a table is still drawn, by the base class or as one whole piece.
 */
#include "levels/picture_pieces.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <tuple>
#include <utility>

using namespace engine;

namespace paper {

namespace {

// Made by tools/picture_pieces.py (12-point cells) from the built pictures.
// View10_PaperLine.png: 67 pieces, 22% of its 440 x 540 box.
constexpr engine::Rect kView10PaperLine[] = {
    {24, 24, 36, 12},    {372, 24, 48, 12},  {12, 36, 60, 12},    {360, 36, 60, 12},  {12, 48, 72, 12},
    {348, 48, 72, 12},   {12, 60, 84, 12},   {336, 60, 48, 12},   {396, 60, 24, 96},  {12, 72, 36, 12},
    {72, 72, 36, 12},    {324, 72, 36, 12},  {12, 84, 24, 24},    {84, 84, 36, 12},   {312, 84, 36, 12},
    {96, 96, 36, 12},    {300, 96, 36, 24},  {12, 108, 36, 36},   {108, 108, 36, 24}, {300, 120, 24, 12},
    {120, 132, 36, 24},  {288, 132, 36, 24}, {24, 144, 24, 12},   {24, 156, 36, 24},  {132, 156, 24, 12},
    {288, 156, 24, 12},  {384, 156, 36, 24}, {132, 168, 36, 24},  {276, 168, 36, 24}, {36, 180, 36, 24},
    {204, 180, 36, 12},  {372, 180, 36, 12}, {144, 192, 156, 12}, {360, 192, 36, 24}, {48, 204, 36, 12},
    {156, 204, 132, 12}, {60, 216, 36, 24},  {348, 216, 36, 12},  {336, 228, 36, 24}, {72, 240, 24, 36},
    {336, 252, 24, 24},  {60, 276, 36, 24},  {336, 276, 36, 24},  {48, 300, 36, 24},  {348, 300, 24, 12},
    {348, 312, 36, 24},  {36, 324, 36, 24},  {360, 336, 24, 12},  {36, 348, 24, 72},  {360, 348, 36, 12},
    {372, 360, 24, 24},  {372, 384, 36, 48}, {36, 420, 36, 12},   {48, 432, 24, 12},  {372, 432, 24, 12},
    {48, 444, 36, 12},   {360, 444, 36, 12}, {60, 456, 36, 12},   {348, 456, 48, 12}, {60, 468, 60, 12},
    {336, 468, 48, 12},  {72, 480, 72, 12},  {300, 480, 72, 12},  {96, 492, 96, 12},  {240, 492, 120, 12},
    {120, 504, 204, 12}, {156, 516, 96, 12},
};
// View10_PaperLineRed.png: 66 pieces, 22% of its 440 x 540 box.
constexpr engine::Rect kView10PaperLineRed[] = {
    {24, 24, 36, 12},   {372, 24, 48, 12},   {24, 36, 48, 12},   {360, 36, 60, 12},   {12, 48, 72, 12},
    {348, 48, 72, 12},  {12, 60, 84, 12},    {336, 60, 48, 12},  {396, 60, 24, 96},   {12, 72, 24, 48},
    {72, 72, 36, 12},   {324, 72, 36, 12},   {84, 84, 36, 12},   {312, 84, 36, 12},   {96, 96, 36, 12},
    {300, 96, 36, 24},  {108, 108, 36, 24},  {12, 120, 36, 24},  {300, 120, 24, 12},  {120, 132, 36, 24},
    {288, 132, 36, 24}, {24, 144, 24, 12},   {24, 156, 36, 24},  {132, 156, 24, 12},  {288, 156, 24, 12},
    {384, 156, 36, 24}, {132, 168, 36, 24},  {276, 168, 36, 24}, {36, 180, 36, 24},   {204, 180, 36, 12},
    {372, 180, 36, 12}, {144, 192, 156, 12}, {360, 192, 36, 24}, {48, 204, 36, 12},   {156, 204, 132, 12},
    {60, 216, 36, 24},  {348, 216, 36, 12},  {336, 228, 36, 24}, {72, 240, 24, 36},   {336, 252, 24, 24},
    {60, 276, 36, 24},  {336, 276, 36, 24},  {48, 300, 36, 24},  {348, 300, 24, 12},  {348, 312, 36, 12},
    {36, 324, 36, 24},  {360, 324, 24, 24},  {36, 348, 24, 72},  {360, 348, 36, 12},  {372, 360, 24, 36},
    {372, 396, 36, 36}, {36, 420, 36, 12},   {48, 432, 24, 12},  {372, 432, 24, 12},  {48, 444, 36, 12},
    {360, 444, 36, 12}, {48, 456, 48, 12},   {348, 456, 48, 12}, {60, 468, 60, 12},   {336, 468, 48, 12},
    {72, 480, 72, 12},  {300, 480, 72, 12},  {96, 492, 84, 12},  {228, 492, 132, 12}, {120, 504, 204, 12},
    {156, 516, 96, 12},
};
// View10_CutPaper1.png: 42 pieces, 63% of its 452 x 564 box.
constexpr engine::Rect kView10CutPaper1[] = {
    {0, 0, 452, 72},     {0, 72, 48, 84},     {60, 72, 336, 12},   {408, 72, 44, 96},   {72, 84, 312, 12},
    {84, 96, 288, 12},   {96, 108, 264, 12},  {108, 120, 240, 12}, {120, 132, 216, 12}, {132, 144, 204, 12},
    {0, 156, 60, 24},    {132, 156, 192, 12}, {144, 168, 180, 24}, {396, 168, 56, 24},  {0, 180, 72, 24},
    {144, 192, 168, 12}, {384, 192, 68, 24},  {0, 204, 84, 24},    {156, 204, 156, 24}, {372, 216, 80, 12},
    {0, 228, 96, 12},    {180, 228, 24, 12},  {264, 228, 24, 12},  {360, 228, 92, 24},  {0, 240, 108, 72},
    {348, 252, 104, 60}, {0, 312, 96, 24},    {360, 312, 92, 36},  {0, 336, 84, 24},    {372, 348, 80, 36},
    {0, 360, 72, 84},    {384, 384, 68, 84},  {0, 444, 84, 24},    {0, 468, 96, 12},    {372, 468, 80, 12},
    {0, 480, 108, 12},   {360, 480, 92, 12},  {0, 492, 132, 12},   {336, 492, 116, 12}, {0, 504, 156, 12},
    {288, 504, 164, 12}, {0, 516, 452, 48},
};
// View10_CutPaper2.png: 38 pieces, 75% of its 408 x 528 box.
constexpr engine::Rect kView10CutPaper2[] = {
    {0, 12, 48, 12},     {348, 12, 60, 12},  {0, 24, 60, 12},     {336, 24, 72, 12},  {0, 36, 72, 12},
    {324, 36, 84, 12},   {0, 48, 96, 12},    {312, 48, 96, 12},   {0, 60, 108, 24},   {300, 60, 108, 12},
    {288, 72, 120, 24},  {0, 84, 120, 12},   {0, 96, 132, 12},    {276, 96, 132, 24}, {0, 108, 144, 36},
    {264, 120, 144, 36}, {0, 144, 156, 24},  {252, 156, 156, 24}, {0, 168, 168, 12},  {192, 168, 36, 12},
    {12, 180, 396, 12},  {12, 192, 384, 12}, {24, 204, 360, 24},  {36, 228, 336, 12}, {48, 240, 312, 24},
    {36, 264, 324, 24},  {24, 288, 348, 24}, {12, 312, 360, 12},  {12, 324, 372, 36}, {0, 360, 396, 24},
    {12, 384, 384, 60},  {24, 444, 372, 12}, {24, 456, 360, 12},  {36, 468, 348, 12}, {48, 480, 324, 12},
    {60, 492, 300, 12},  {84, 504, 252, 12}, {108, 516, 180, 12},
};
// View9_PaperCutRound.png: 56 pieces, 17% of its 500 x 500 box.
constexpr engine::Rect kView9PaperCutRound[] = {
    {168, 0, 168, 12},  {132, 12, 228, 12}, {120, 24, 72, 12},  {312, 24, 72, 12},  {96, 36, 60, 12},
    {348, 36, 60, 12},  {84, 48, 48, 12},   {372, 48, 48, 12},  {72, 60, 48, 12},   {384, 60, 48, 12},
    {60, 72, 36, 12},   {396, 72, 48, 12},  {48, 84, 36, 12},   {408, 84, 48, 12},  {36, 96, 36, 24},
    {420, 96, 36, 12},  {432, 108, 36, 12}, {24, 120, 36, 12},  {444, 120, 36, 24}, {12, 132, 36, 24},
    {456, 144, 36, 24}, {12, 156, 24, 12},  {0, 168, 36, 24},   {468, 168, 24, 12}, {468, 180, 32, 24},
    {0, 192, 24, 120},  {480, 204, 20, 96}, {468, 300, 32, 12}, {0, 312, 36, 24},   {468, 312, 24, 24},
    {12, 336, 24, 12},  {456, 336, 36, 12}, {12, 348, 36, 12},  {456, 348, 24, 12}, {24, 360, 24, 12},
    {444, 360, 36, 12}, {24, 372, 36, 12},  {444, 372, 24, 12}, {36, 384, 36, 12},  {432, 384, 36, 12},
    {36, 396, 48, 12},  {420, 396, 36, 12}, {48, 408, 48, 12},  {408, 408, 36, 12}, {60, 420, 48, 12},
    {396, 420, 48, 12}, {72, 432, 48, 12},  {384, 432, 48, 12}, {84, 444, 60, 12},  {360, 444, 48, 12},
    {108, 456, 60, 12}, {336, 456, 60, 12}, {120, 468, 84, 12}, {300, 468, 72, 12}, {144, 480, 204, 12},
    {180, 492, 132, 8},
};
// View9_PaperCutRoundRed.png: 54 pieces, 18% of its 500 x 500 box.
constexpr engine::Rect kView9PaperCutRoundRed[] = {
    {168, 0, 168, 12},  {132, 12, 228, 12}, {120, 24, 72, 12},   {312, 24, 72, 12},  {96, 36, 60, 12},
    {348, 36, 60, 12},  {84, 48, 48, 12},   {360, 48, 60, 12},   {72, 60, 48, 12},   {384, 60, 48, 12},
    {60, 72, 36, 12},   {396, 72, 48, 12},  {48, 84, 36, 12},    {408, 84, 48, 12},  {36, 96, 36, 24},
    {420, 96, 48, 12},  {432, 108, 36, 12}, {24, 120, 36, 12},   {444, 120, 36, 24}, {12, 132, 36, 24},
    {456, 144, 36, 24}, {12, 156, 24, 12},  {0, 168, 36, 24},    {468, 168, 24, 12}, {468, 180, 32, 24},
    {0, 192, 24, 120},  {480, 204, 20, 96}, {468, 300, 32, 24},  {0, 312, 36, 24},   {468, 324, 24, 12},
    {12, 336, 24, 12},  {456, 336, 36, 24}, {12, 348, 36, 12},   {24, 360, 36, 24},  {444, 360, 36, 12},
    {432, 372, 48, 12}, {36, 384, 36, 12},  {432, 384, 36, 12},  {36, 396, 48, 12},  {420, 396, 36, 12},
    {48, 408, 48, 12},  {408, 408, 48, 12}, {60, 420, 48, 12},   {396, 420, 48, 12}, {72, 432, 48, 12},
    {372, 432, 60, 12}, {84, 444, 60, 12},  {360, 444, 60, 12},  {96, 456, 72, 12},  {336, 456, 60, 12},
    {120, 468, 84, 12}, {300, 468, 84, 12}, {144, 480, 216, 12}, {180, 492, 144, 8},
};
// View9_PaperCut1.png: 27 pieces, 82% of its 500 x 500 box.
constexpr engine::Rect kView9PaperCut1[] = {
    {180, 0, 156, 12},   {156, 12, 216, 12}, {132, 24, 264, 12}, {108, 36, 300, 12},  {96, 48, 324, 12},
    {84, 60, 348, 12},   {72, 72, 372, 12},  {60, 84, 396, 12},  {48, 96, 420, 12},   {48, 108, 432, 12},
    {36, 120, 444, 12},  {36, 132, 456, 12}, {24, 144, 468, 24}, {24, 168, 476, 12},  {12, 180, 488, 156},
    {24, 336, 476, 12},  {24, 348, 468, 24}, {36, 372, 444, 24}, {48, 396, 420, 12},  {60, 408, 408, 12},
    {72, 420, 384, 12},  {72, 432, 372, 12}, {84, 444, 348, 12}, {108, 456, 312, 12}, {120, 468, 276, 12},
    {144, 480, 240, 12}, {168, 492, 192, 8},
};
// View9_PaperCut2.png: 27 pieces, 82% of its 500 x 500 box.
constexpr engine::Rect kView9PaperCut2[] = {
    {180, 0, 156, 12},   {156, 12, 216, 12}, {132, 24, 264, 12}, {108, 36, 300, 12},  {96, 48, 324, 12},
    {84, 60, 348, 12},   {72, 72, 372, 12},  {60, 84, 396, 12},  {48, 96, 420, 12},   {48, 108, 432, 12},
    {36, 120, 444, 12},  {36, 132, 456, 12}, {24, 144, 468, 24}, {24, 168, 476, 12},  {12, 180, 488, 156},
    {24, 336, 476, 12},  {24, 348, 468, 24}, {36, 372, 444, 24}, {48, 396, 420, 12},  {60, 408, 408, 12},
    {72, 420, 384, 12},  {72, 432, 372, 12}, {84, 444, 348, 12}, {108, 456, 312, 12}, {120, 468, 276, 12},
    {144, 480, 240, 12}, {168, 492, 192, 8},
};
// View9_PaperCut1_1.png: 48 pieces, 50% of its 580 x 540 box.
constexpr engine::Rect kView9PaperCut11[] = {
    {0, 0, 580, 48},     {0, 48, 240, 12},    {336, 48, 244, 12},  {0, 60, 204, 12},    {372, 60, 208, 12},
    {0, 72, 180, 12},    {396, 72, 184, 12},  {0, 84, 168, 12},    {420, 84, 160, 12},  {0, 96, 144, 12},
    {432, 96, 148, 12},  {0, 108, 132, 12},   {444, 108, 136, 12}, {0, 120, 120, 24},   {456, 120, 124, 12},
    {468, 132, 112, 12}, {0, 144, 108, 12},   {480, 144, 100, 24}, {0, 156, 96, 24},    {492, 168, 88, 24},
    {0, 180, 84, 24},    {504, 192, 76, 36},  {0, 204, 72, 60},    {516, 228, 64, 84},  {0, 264, 60, 24},
    {0, 288, 72, 60},    {504, 312, 76, 36},  {0, 348, 84, 24},    {492, 348, 88, 24},  {0, 372, 96, 24},
    {480, 372, 100, 24}, {0, 396, 108, 12},   {468, 396, 112, 12}, {0, 408, 120, 12},   {456, 408, 124, 12},
    {0, 420, 132, 12},   {444, 420, 136, 12}, {0, 432, 144, 12},   {432, 432, 148, 12}, {0, 444, 156, 12},
    {420, 444, 160, 12}, {0, 456, 180, 12},   {408, 456, 172, 12}, {0, 468, 192, 12},   {384, 468, 196, 12},
    {0, 480, 228, 12},   {348, 480, 232, 12}, {0, 492, 580, 48},
};
// View9_PaperCut2_1.png: 48 pieces, 50% of its 580 x 540 box.
constexpr engine::Rect kView9PaperCut21[] = {
    {0, 0, 580, 48},     {0, 48, 240, 12},    {336, 48, 244, 12},  {0, 60, 204, 12},    {372, 60, 208, 12},
    {0, 72, 180, 12},    {396, 72, 184, 12},  {0, 84, 168, 12},    {420, 84, 160, 12},  {0, 96, 144, 12},
    {432, 96, 148, 12},  {0, 108, 132, 12},   {444, 108, 136, 12}, {0, 120, 120, 24},   {456, 120, 124, 12},
    {468, 132, 112, 12}, {0, 144, 108, 12},   {480, 144, 100, 24}, {0, 156, 96, 24},    {492, 168, 88, 24},
    {0, 180, 84, 24},    {504, 192, 76, 36},  {0, 204, 72, 60},    {516, 228, 64, 84},  {0, 264, 60, 24},
    {0, 288, 72, 60},    {504, 312, 76, 36},  {0, 348, 84, 24},    {492, 348, 88, 24},  {0, 372, 96, 24},
    {480, 372, 100, 24}, {0, 396, 108, 12},   {468, 396, 112, 12}, {0, 408, 120, 12},   {456, 408, 124, 12},
    {0, 420, 132, 12},   {444, 420, 136, 12}, {0, 432, 144, 12},   {432, 432, 148, 12}, {0, 444, 156, 12},
    {420, 444, 160, 12}, {0, 456, 180, 12},   {408, 456, 172, 12}, {0, 468, 192, 12},   {384, 468, 196, 12},
    {0, 480, 228, 12},   {348, 480, 232, 12}, {0, 492, 580, 48},
};

// Ties a picture's file name to its rectangles. What lies outside the rectangles is not drawn when
// the pieces are used, so a picture that is redrawn or resized needs its table made again, or
// parts of it go missing.
struct Entry {
    const char* picture;
    Pieces pieces;
};
// Searched from the top by exact name. A new picture needs a row here and its name in kNames.
constexpr Entry kTable[] = {
    {"View10_PaperLine.png", kView10PaperLine},       {"View10_PaperLineRed.png", kView10PaperLineRed},
    {"View10_CutPaper1.png", kView10CutPaper1},       {"View10_CutPaper2.png", kView10CutPaper2},
    {"View9_PaperCutRound.png", kView9PaperCutRound}, {"View9_PaperCutRoundRed.png", kView9PaperCutRoundRed},
    {"View9_PaperCut1.png", kView9PaperCut1},         {"View9_PaperCut2.png", kView9PaperCut2},
    {"View9_PaperCut1_1.png", kView9PaperCut11},      {"View9_PaperCut2_1.png", kView9PaperCut21},
};
// The names alone, in one contiguous array, because piecedPictures hands out a span of C strings
// and the rows of kTable also carry the pieces.
constexpr const char* kNames[] = {
    "View10_PaperLine.png",    "View10_PaperLineRed.png",    "View10_CutPaper1.png", "View10_CutPaper2.png",
    "View9_PaperCutRound.png", "View9_PaperCutRoundRed.png", "View9_PaperCut1.png",  "View9_PaperCut2.png",
    "View9_PaperCut1_1.png",   "View9_PaperCut2_1.png",
};
// This catches a row added to one list and not to the other. It compares the counts only, so a
// misspelt name still compiles.
static_assert(std::size(kNames) == std::size(kTable));

// Rectangles that merely share an edge count as apart, because both extents must be above 0: (0,
// 0, 12, 12) and (12, 0, 12, 12) give the default Rect. Callers test the result with isEmpty.
Rect intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.getMinX(), b.getMinX()), y0 = std::max(a.getMinY(), b.getMinY());
    const float x1 = std::min(a.getMaxX(), b.getMaxX()), y1 = std::min(a.getMaxY(), b.getMaxY());
    return x1 > x0 && y1 > y0 ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect();
}

// One side of zero or less is enough, so a strip with length but no thickness is empty too and is
// skipped before it becomes a quad.
bool isEmpty(const Rect& r) {
    return r.size.width <= 0 || r.size.height <= 0;
}

// The texture coordinates of a local point: the content box's corners mapped linearly.
Vec2 uvAt(const Vec2 (&uv)[4], Vec2 normalised) {
    // The order of uv is bottom left, bottom right, top left, top right. The point is mixed along
    // x on both edges first and then along y between them, so a part of the picture gets the same
    // texels as it would in the whole quad.
    const Vec2 bottom = uv[0] + (uv[1] - uv[0]) * normalised.x;
    const Vec2 top = uv[2] + (uv[3] - uv[2]) * normalised.x;
    return bottom + (top - bottom) * normalised.y;
}

// With y up, the sign tells the side: positive when b lies counter-clockwise of a, negative when
// clockwise. For a = (0, 1) and b = (1, 0) it is -1.
float cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// Keeps the part of a convex polygon where side * cross(direction, p - centre) >= 0.
int clipHalfPlane(const Vec2* in, int count, Vec2* out, Vec2 centre, Vec2 direction, float side) {
    // Walks the edges in order, so the corners must go round the polygon, and `out` must be
    // another array than `in`, which is still being read. A convex polygon gains at most one
    // corner per cut: a rectangle has up to 5 after one cut and 6 after two. A count of 0 gives 0.
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const Vec2 a = in[i], b = in[(i + 1) % count];
        // Signed measures of how far both ends of the edge lie from the line, scaled by the length
        // of `direction`. The scale cancels out in the division below.
        const float da = side * cross(direction, a - centre), db = side * cross(direction, b - centre);
        if (da >= 0) out[n++] = a;
        // The edge crosses the line, so the crossing point becomes a corner. With da = 3 and db =
        // -1 it lies 3 / 4 of the way from a to b. The divisor can't be 0 here, as one end is at
        // or above 0 and the other below it.
        if ((da >= 0) != (db >= 0)) out[n++] = a + (b - a) * (da / (da - db));
    }
    return n;
}

} // namespace

// The result is a view of the constant tables, so it stays valid for the whole run and nothing is
// copied.
Pieces piecesOf(const std::string& picture) {
    for (const Entry& entry : kTable)
        if (picture == entry.picture) return entry.pieces;
    // An empty list means "no table", not "nothing to draw": both draw methods take it as a sign
    // to draw the picture whole.
    return {};
}

std::span<const char* const> piecedPictures() {
    return kNames;
}

// For example, {24, 24, 36, 12} in a picture of 440 x 540, shown whole at its own size, becomes x
// 24 to 60 and y 504 to 516; flipped in x it becomes x 380 to 416. The result is empty when no
// part of the piece is shown.
Rect localPiece(const Sprite& sprite, Rect piece) {
    const Rect shown = sprite.getTextureRect();
    piece = intersect(piece, shown);
    // A trimmed texture holds only its kept rectangle, so the piece must not reach outside it.
    // keptRect is used in the same picture points as the piece.
    if (const Texture2D* texture = sprite.getTexture(); texture && texture->isTrimmed())
        piece = intersect(piece, texture->keptRect());
    if (isEmpty(piece)) return {};
    const Size size = sprite.getContentSize();
    // Local points per picture point, which differ from 1 when the content size is not that of the
    // shown part.
    const float sx = shown.size.width > 0 ? size.width / shown.size.width : 0;
    const float sy = shown.size.height > 0 ? size.height / shown.size.height : 0;
    // Picture y runs down, local y up; a flip mirrors the shown rectangle.
    float x0 = (piece.getMinX() - shown.getMinX()) * sx, x1 = (piece.getMaxX() - shown.getMinX()) * sx;
    // Turning y over swaps the ends: the piece's lower edge in the picture (its max y) gives the
    // smaller local y.
    float y0 = (shown.getMaxY() - piece.getMaxY()) * sy, y1 = (shown.getMaxY() - piece.getMinY()) * sy;
    // The mirrored ends swap roles as well, so that x0 stays below x1. The pair is built from the
    // old values before either is assigned; two plain assignments would use an x0 that had already
    // changed.
    if (sprite.isFlippedX()) std::tie(x0, x1) = std::pair(size.width - x1, size.width - x0);
    if (sprite.isFlippedY()) std::tie(y0, y1) = std::pair(size.height - y1, size.height - y0);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// ---- the sprite ----

PiecedSprite* PiecedSprite::create(const std::string& picture) {
    auto* sprite = autoreleased<PiecedSprite>();
    sprite->setTexture(picture);
    return sprite;
}

// `opaque` is in the cover's own picture points, y down, as localPiece takes them. Nothing is
// worked out here: coverHole tests the cover again at each draw, so it may move, fade or hide in
// between.
void PiecedSprite::setCover(Sprite* cover, Rect opaque) {
    cover_ = cover;
    coverOpaque_ = opaque;
}

Rect PiecedSprite::coverHole() const {
    // The cover hides something only while it is shown at full opacity and does not stand at a
    // lower z. It must share this sprite's parent, because the transform below goes from one to
    // the other through that single parent. If a test fails there is no hole, and this sprite is
    // drawn in full.
    if (!cover_ || !cover_->isVisible() || cover_->getOpacity() != 255 ||
        cover_->getParent() != getParent() || cover_->getLocalZOrder() < getLocalZOrder() ||
        !cover_->getTexture())
        return {};
    const BlendFunc blend = cover_->getBlendFunc();
    // Other blend functions could let what lies below show through the cover, or even erase, so a
    // hole left under them would be visible.
    if (!(blend == BlendFunc::alphaPremultiplied()) && !(blend == BlendFunc{0x302, 0x303})) return {};
    const Rect local = localPiece(*cover_, coverOpaque_);
    if (isEmpty(local)) return {};
    // Into this sprite's local points; only an unturned cover keeps its rectangle a rectangle.
    const Affine toHere = getParentToNodeTransform() * cover_->getNodeToParentTransform();
    // The off-diagonal terms must be near 0, which rules out a turn or skew relative to this
    // sprite; at 1e-4 the edge of a 500-point cover strays by 0.05 points. The scales must be
    // positive, or lo and hi below would change places.
    if (std::fabs(toHere.b) > 1e-4f || std::fabs(toHere.c) > 1e-4f || toHere.a <= 0 || toHere.d <= 0)
        return {};
    const Vec2 lo = toHere.apply({local.getMinX(), local.getMinY()});
    const Vec2 hi = toHere.apply({local.getMaxX(), local.getMaxY()});
    // The hole may reach beyond this sprite's box, since draw cuts it to each piece.
    return Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
}

void PiecedSprite::drawPart(Renderer& renderer, const Affine& transform, float opacity, const Vec2 (&uv)[4],
                            Rect local) {
    // The caller makes sure that neither side is 0, because the corners are divided by them below.
    const Size size = getContentSize();
    // The same corner order as uv in uvAt, not an order that goes round the rectangle.
    const Vec2 corners[4] = {{local.getMinX(), local.getMinY()},
                             {local.getMaxX(), local.getMinY()},
                             {local.getMinX(), local.getMaxY()},
                             {local.getMaxX(), local.getMaxY()}};
    Vertex quad[4];
    for (int i = 0; i < 4; ++i)
        quad[i] = makeVertex(transform.apply(corners[i]),
                             uvAt(uv, {corners[i].x / size.width, corners[i].y / size.height}), getColor(),
                             opacity);
    renderer.drawQuad(getTexture(), getBlendFunc(), quad);
}

void PiecedSprite::draw(Renderer& renderer, const Affine& transform, float displayedOpacity) {
    if (!readyToDraw(renderer, transform, displayedOpacity)) return;
    Texture2D* texture = getTexture();
    // Pictures packed together share a texture: a picture is told by its part of it too.
    const Rect shownPart = getTextureRect();
    // The name search compares strings, so it runs again only when the texture or the shown part
    // has changed, not at every frame.
    if (texture != lookedUp_ || !(shownPart == lookedUpPart_)) {
        lookedUp_ = texture;
        lookedUpPart_ = shownPart;
        pieces_ = piecesOf(pictureName());
    }
    const Size size = getContentSize();
    if (size.width <= 0 || size.height <= 0) return;
    // Worked out afresh for each draw, as the cover may have changed since the last one.
    const Rect hole = coverHole();
    if (pieces_.empty() && isEmpty(hole)) {
        Sprite::draw(renderer, transform, displayedOpacity);
        return;
    }
    Vec2 uv[4];
    textureCoordinates(uv);
    // Larger than any picture here: localPiece cuts it to the shown part, so a picture without a
    // table passes through the same loop as one piece.
    static constexpr Rect kWhole(0, 0, 1e9f, 1e9f);
    const Pieces pieces = pieces_.empty() ? Pieces(&kWhole, 1) : pieces_;
    for (const Rect& piece : pieces) {
        const Rect local = localPiece(*this, piece);
        if (isEmpty(local)) continue;
        // For example, a piece of 100 x 100 at (0, 0) with a hidden part (20, 30, 40, 50) leaves
        // the bands (0, 0, 100, 30) and (0, 80, 100, 20) and the sides (0, 30, 20, 50) and (60,
        // 30, 40, 50).
        const Rect under = intersect(local, hole);
        if (isEmpty(under)) {
            drawPart(renderer, transform, displayedOpacity, uv, local);
            continue;
        }
        // What lies round the hidden part: the bands below and above it, and beside it.
        const Rect parts[4] = {
            intersect(local, Rect(local.getMinX(), local.getMinY(), local.size.width,
                                  under.getMinY() - local.getMinY())),
            intersect(local, Rect(local.getMinX(), under.getMaxY(), local.size.width,
                                  local.getMaxY() - under.getMaxY())),
            intersect(local, Rect(local.getMinX(), under.getMinY(), under.getMinX() - local.getMinX(),
                                  under.size.height)),
            intersect(local, Rect(under.getMaxX(), under.getMinY(), local.getMaxX() - under.getMaxX(),
                                  under.size.height)),
        };
        // The four parts do not overlap, so translucent pixels are not blended twice. A piece that
        // is wholly hidden leaves four empty parts and draws nothing.
        for (const Rect& part : parts)
            if (!isEmpty(part)) drawPart(renderer, transform, displayedOpacity, uv, part);
    }
}

// ---- the radial bar ----

PiecedProgress* PiecedProgress::create(const std::string& picture) {
    auto* bar = autoreleased<PiecedProgress>();
    bar->setSprite(Sprite::create(picture));
    // Looked up once, by the name given here; draw does not search again, so the pieces belong to
    // this picture.
    bar->pieces_ = piecesOf(picture);
    // Each piece, cut by at most two wedges, is a polygon of at most eight corners.
    bar->vertices_.reserve(bar->pieces_.size() * 2 * 8);
    // A fan over eight corners has six triangles of three indices. The longest table, with 67
    // pieces, reserves 1072 vertices and 2412 indices, so draw fills both lists without
    // allocating.
    bar->indices_.reserve(bar->pieces_.size() * 2 * 6 * 3);
    return bar;
}

void PiecedProgress::draw(Renderer& renderer, const Affine& transform, float displayedOpacity) {
    Sprite* sprite = getSprite();
    if (sprite) sprite->bringPictureBack();
    // Only the radial sweep is cut piece by piece. A bar of the other type, or a picture without a
    // table, is left to the base class.
    if (getType() != Type::Radial || pieces_.empty() || !sprite || !sprite->getTexture()) {
        ProgressTimer::draw(renderer, transform, displayedOpacity);
        return;
    }
    const float alpha = getPercentage() / 100.f;
    if (displayedOpacity <= 0 || alpha <= 0) return;
    const Size size = getContentSize();
    const Size pictureSize = sprite->getContentSize();
    if (size.width <= 0 || size.height <= 0 || pictureSize.width <= 0 || pictureSize.height <= 0) return;
    Vec2 uv[4];
    sprite->textureCoordinates(uv);
    // The bar's own opacity and that of its sprite multiply: a sprite at 51 lets a fifth through.
    // The colours combine likewise, channel by channel and rounded down, so 200 and 100 give 78.
    const float opacity = displayedOpacity * (sprite->getOpacity() / 255.f);
    const Color3B spriteColor = sprite->getColor();
    const Color3B tint{uint8_t(getColor().r * spriteColor.r / 255),
                       uint8_t(getColor().g * spriteColor.g / 255),
                       uint8_t(getColor().b * spriteColor.b / 255)};

    // The sweep, in the picture's normalised square as the whole bar draws it: clockwise from
    // 12 o'clock about the midpoint (or the other way), split into wedges of at most half a turn.
    constexpr float kPi = 3.14159265358979f;
    // Angles are measured in the unit square, not on the screen. With the midpoint at the centre,
    // 12.5% points at the upper right corner of the box, even when the box is not square.
    const float sweep = std::min(alpha, 1.f) * 2 * kPi;
    const bool reverse = isReverseDirection();
    const float side = reverse ? -1.f : 1.f;
    auto directionAt = [&](float angle) {
        return Vec2(reverse ? -std::sin(angle) : std::sin(angle), std::cos(angle));
    };
    // Two half-planes meet in the wanted slice only up to half a turn, hence the split: 75% gives
    // 0 to pi and pi to 1.5 pi, while 25% uses the first wedge alone, 0 to pi / 2.
    struct Wedge {
        float from, to;
    } wedges[2] = {{0, std::min(sweep, kPi)}, {kPi, sweep}};
    // A full bar has no wedges, so its pieces go out uncut.
    const int wedgeCount = alpha >= 1 ? 0 : sweep > kPi ? 2 : 1;
    const Vec2 centre = getMidpoint();

    // Clearing keeps the memory reserved in create.
    vertices_.clear();
    indices_.clear();
    for (const Rect& piece : pieces_) {
        const Rect local = localPiece(*sprite, piece);
        if (isEmpty(local)) continue;
        // These corners go round the rectangle, unlike those in drawPart, because the clipper and
        // the fan below need neighbours next to each other.
        const Vec2 square[4] = {{local.getMinX() / pictureSize.width, local.getMinY() / pictureSize.height},
                                {local.getMaxX() / pictureSize.width, local.getMinY() / pictureSize.height},
                                {local.getMaxX() / pictureSize.width, local.getMaxY() / pictureSize.height},
                                {local.getMinX() / pictureSize.width, local.getMaxY() / pictureSize.height}};
        // At least one turn, so that a full bar still emits each piece once. A piece that lies in
        // both wedges gives two polygons, which meet along the line at pi.
        for (int w = 0; w < std::max(1, wedgeCount); ++w) {
            Vec2 a[8], b[8];
            int n = 4;
            std::copy(std::begin(square), std::end(square), a);
            if (wedgeCount > 0) {
                // Inside: clockwise of the wedge's first edge, and not yet past its last.
                n = clipHalfPlane(a, n, b, centre, directionAt(wedges[w].from), -side);
                // The second cut reads b and writes back to a, so the result is in a whether or
                // not there was a cut. At 25% clockwise the first cut keeps the right half and
                // this one the upper half.
                n = clipHalfPlane(b, n, a, centre, directionAt(wedges[w].to), side);
            }
            // Fewer than three corners means that the wedge misses the piece.
            if (n < 3) continue;
            // Indices have 16 bits, so one draw can address 65536 vertices; the tables here stay
            // far below that.
            const auto base = uint16_t(vertices_.size());
            for (int i = 0; i < n; ++i)
                vertices_.push_back(makeVertex(transform.apply({a[i].x * size.width, a[i].y * size.height}),
                                               uvAt(uv, a[i]), tint, opacity));
            // A fan from the first corner, which fits because the polygon is convex: five corners
            // give (0, 1, 2), (0, 2, 3) and (0, 3, 4), each counted from base.
            for (int i = 1; i + 1 < n; ++i) {
                indices_.push_back(base);
                indices_.push_back(uint16_t(base + i));
                indices_.push_back(uint16_t(base + i + 1));
            }
        }
    }
    // A small sweep may not have reached any piece yet.
    if (indices_.empty()) return;
    renderer.drawTriangles(sprite->getTexture(), sprite->getBlendFunc(), vertices_.data(), vertices_.size(),
                           indices_.data(), indices_.size());
}

} // namespace paper
