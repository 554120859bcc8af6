#pragma once
// Draws the node tree with OpenGL ES (the subset of 2.0 plus framebuffer objects).
//
// Every draw is a list of textured, coloured triangles whose positions are already in the
// current target's coordinates. Consecutive triangles with the same blend state go into one
// batch over up to textureUnits() textures (each vertex names its texture's unit), drawn with
// one glDrawElements when the blend changes, a further texture does not fit, the target or
// clip changes, or the frame ends. Colours are premultiplied by alpha, as the textures are,
// so a source factor of GL_SRC_ALPHA is applied as GL_ONE (the premultiplied equivalent); on
// the window, adding (ONE, ONE) and erasing (ZERO, ONE_MINUS_SRC_ALPHA) are drawn as the
// usual blend with vertex alpha, or vertex colour, of zero, which gives the same colours.
//
// Order: on the window every draw carries its drawing order as a depth. When a batch holds
// many opaque quads (an opaque picture at full opacity, blended over or replacing), they are
// drawn first, one draw per texture, latest first, writing their depth; the rest of the batch
// follows in order under the depth test, so every pixel comes out as drawing in order gives,
// while what lies under a later opaque quad is not shaded and each opaque pixel reads one
// texture, not one per unit of the batch.
//
// Fill: a quad is cut down to the part of its texture that is not transparent (and a render
// texture's to what was drawn into it) where that changes no pixel; an opaque picture over
// the whole window drops what was queued under it. The covered area counts what lies on the
// target and inside the clip.
//
// Targets: the default framebuffer maps the design area (1136 x 640 points) onto the whole
// drawable (exact fit); a render texture maps one point to one pixel, origin bottom-left.

#include "engine/math.h"
#include "engine/node.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Texture2D;

// One vertex as the GPU sees it: position in target coordinates, texture coordinates and a
// premultiplied colour.
struct Vertex {
    float x = 0, y = 0;
    float u = 0, v = 0;
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

// A premultiplied vertex colour from a tint and an opacity in 0..1.
Vertex makeVertex(Vec2 position, Vec2 texCoord, Color3B tint, float opacity);

// The six indices of the two triangles of a quad whose corners (bottom-left, bottom-right,
// top-left, top-right) start at base, written to out.
void quadIndices(uint16_t base, uint16_t* out);

class Renderer {
  public:
    // Needs the GL context current: compiles the shader and makes the buffers.
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // False when the shader could not be built (nothing is drawn then).
    bool isReady() const { return program_ != 0; }
    // Textures one batch can draw from: the hardware's units, at most kMaxTextureUnits.
    int textureUnits() const { return units_; }
    static constexpr int kMaxTextureUnits = 8;

    // Starts a frame on the default framebuffer: viewport = drawable pixels, projection maps
    // the design area onto it (exact fit), clears to black.
    void beginFrame(Size drawablePixels, Size designSize);
    // Flushes pending draws of the frame and records its draw-call count.
    void endFrame();
    // Flushes batched draws now.
    void flush();
    // A frame of the game went by without being drawn (headless runs): what it drew into render
    // textures is not counted with the next frame drawn.
    void frameNotDrawn() { drawCalls_ = 0; }
    // Fills a rectangle given in the current target's coordinates.
    void drawColorRect(const Affine& transform, Rect rect, Color4F color);
    // Until set back to 1, what is queued on the window is drawn with its colour times shade
    // (0: black): the picture a black rectangle of opacity 1 - shade drawn over it would give,
    // with every blend that adds to what is below in proportion to the source (the usual,
    // adding and erasing), and without filling the window once more. Render textures are
    // drawn as they are.
    void setWindowShade(float shade) { shade_ = std::clamp(shade, 0.f, 1.f); }
    float windowShade() const { return shade_; }

    // Queues a quad: corners bottom-left, bottom-right, top-left, top-right. A null texture
    // draws plain colour.
    void drawQuad(const Texture2D* texture, BlendFunc blend, const Vertex (&given)[4]);
    // Queues indexed triangles (indices into vertices).
    void drawTriangles(const Texture2D* texture, BlendFunc blend, const Vertex* vertices, size_t vertexCount,
                       const uint16_t* indices, size_t indexCount);

    // Clipping: only what lies inside the rectangle (current target's coordinates) is drawn
    // until the matching popClip. Nested clips intersect.
    void pushClip(Rect rect);
    void popClip();

    // Render targets (used by RenderTexture): draws go to the framebuffer until the matching
    // popRenderTarget. colorTexture is the texture the framebuffer writes; it is not drawn
    // while it is the target (a texture cannot be sampled while it is written).
    // opaque: every pixel of the target outside hole (its pixels) is opaque now (kept track
    // of while drawing).
    void pushRenderTarget(unsigned framebuffer, int width, int height, unsigned colorTexture,
                          bool opaque = false, Rect hole = {});
    void popRenderTarget();
    bool isDrawingToTexture() const { return targets_.size() > 1; }
    // The bounding box of what was queued on the current render target since it was pushed, in
    // its pixels, within the target (empty when nothing was).
    Rect drawnArea() const;
    // Whether every pixel of the current render target outside targetHole() is opaque: it was
    // so when pushed, or an opaque picture has covered it since; draws whose blend may lower
    // alpha make the hole (their bounding box) larger.
    bool isTargetOpaque() const { return targets_.back().opaque; }
    Rect targetHole() const;
    // The current render target was cleared (to an opaque colour or not): what was drawn
    // before no longer counts.
    void targetCleared(bool opaque);
    // Until called again, quads of texture show only this part of it (in its pixels, origin
    // bottom-left), cut out of their corners; the caller knows the rest is transparent. Quads
    // whose texture coordinates are not axis-aligned or whose corners differ in colour are
    // drawn whole. opaque: that part is opaque outside hole (a render texture known to be).
    // Null: no limit.
    void limitTexture(const Texture2D* texture, Rect pixels, bool opaque = false, Rect hole = {});

    // Draw calls of the last finished frame, and of the frame so far.
    unsigned drawCallsLastFrame() const { return drawCallsLastFrame_; }
    unsigned drawCallsThisFrame() const { return drawCalls_; }
    // Area the last finished frame drew on the window, in screens (1.0: every pixel once):
    // what of each draw lies on the window and inside the clip; draws into render textures do
    // not count.
    double coveredAreaLastFrame() const { return coveredLastFrame_; }
    // The largest draw-call count and covered area of a frame since resetPeaks().
    unsigned peakDrawCalls() const { return peakDrawCalls_; }
    double peakCoveredArea() const { return peakCovered_; }
    void resetPeaks() { peakDrawCalls_ = 0, peakCovered_ = 0; }
    // Frames finished so far (window frames and screenshots alike).
    unsigned long long framesEnded() const { return framesEnded_; }
    // Counts every draw queued so far (render textures tell from it whether they were drawn into).
    unsigned long long drawsQueued() const { return drawsQueued_; }
    // Draws queued on the window and then dropped because an opaque picture covered the whole
    // window over them, in the last finished frame.
    unsigned hiddenDrawsLastFrame() const { return hiddenLastFrame_; }
    // Opaque middles of large pictures drawn ahead of the last frame's draws (see flush).
    unsigned occludersLastFrame() const { return occludersLastFrame_; }
    // Size of the default framebuffer in pixels, as given to the last beginFrame.
    Size getDrawableSize() const { return drawable_; }
    Size getDesignSize() const { return design_; }
    // The framebuffer name that means "the window" on this platform.
    unsigned defaultFramebuffer() const { return defaultFramebuffer_; }

    // Whether a box of size (local points from the origin) under transform lies wholly outside
    // what the current target shows: a sprite there needs no picture to draw nothing.
    bool showsNoneOf(const Affine& transform, Size size) const;

  private:
    struct Target {
        unsigned framebuffer;
        int width, height;          // pixels
        float unitsWide, unitsHigh; // extent of the projection
        unsigned colorTexture;
        size_t clipBase;
        float drawnMinX = 1e30f, drawnMinY = 1e30f, drawnMaxX = -1e30f, drawnMaxY = -1e30f;
        bool opaque = false;
        float holeMinX = 1e30f, holeMinY = 1e30f, holeMaxX = -1e30f, holeMaxY = -1e30f;
    };
    // A vertex in the batch: as given, with the unit its texture is bound to plus 8 x the
    // draw's order on the window (0 when not numbered).
    struct BatchVertex {
        float x, y;
        float u, v;
        uint8_t r, g, b, a;
        float unit;
    };
    // An opaque quad of the batch: where its six indices start, its texture's unit.
    struct OpaqueQuad {
        uint32_t firstIndex;
        uint8_t unit;
    };
    struct Batch {
        unsigned textures[kMaxTextureUnits] = {};
        int textureCount = 0;
        BlendFunc blend;
        size_t firstIndex = 0, indexCount = 0; // of a closed batch, in indices_
    };
    // How a draw's vertices go into the batch.
    struct Queued {
        bool ok = false;
        float unit = 0;           // with the order, as the vertices carry it
        bool keepRGB = false;     // alpha 0: adds its colour
        bool keepAlpha = false;   // colour 0: erases
        bool lowersAlpha = false; // may lower a render target's alpha
    };
    void clearBatch();
    // Ends the batch being filled without drawing it: it waits, with the batches closed
    // before it, for the next flush (so an opaque picture covering the window can still drop
    // it). Flushes when no room is left for another closed batch.
    void closeBatch();
    // Binds a batch's textures and draws its indices (already in the index buffer).
    template <typename UseProgram> void drawBatch(const Batch& batch, UseProgram& useProgram);
    template <typename UseProgram> void drawOpaqueFirst(UseProgram& useProgram);
    template <typename UseProgram> void drawOccluders(size_t firstVertex, UseProgram& useProgram);
    // Notes the opaque middle of a large picture just queued (its corners, its first queued
    // vertex, its unit with the draw order) when much lies queued under it.
    void addOccluder(const Texture2D& texture, const Vertex (&corners)[4], const BatchVertex& queued,
                     float unit);
    void applyTarget();
    void applyScissor();
    // Where on the window (pixels) the hole of an opaque quad lies; false when it cannot be told.
    bool holeOnWindow(const Vertex (&corners)[4], const Texture2D& texture, Rect& pixels) const;
    // What of the current target can be drawn on (its area and the clip), in its units.
    Rect visibleRect() const;
    // Whether a quad on the window lies wholly outside what is shown (the window and the clip).
    bool offWindow(const Vertex (&corners)[4]) const;

    // How many units the shader drawing a batch of that many textures has.
    int shaderUnits(int textures) const;
    // area: what the draw will cover on the window (design units squared), 0 offscreen.
    Queued prepareBatch(const Texture2D* texture, BlendFunc blend, size_t vertexCount, size_t indexCount,
                        double area);
    void queueVertices(const Queued& queued, const Vertex* vertices, size_t count);
    // Whether the quad covers the whole current target (an axis-aligned rectangle, no clip).
    bool coversTarget(const Vertex (&corners)[4]) const;
    bool coversTargetOpaquely(const Texture2D* texture, bool opaqueTexture, BlendFunc blend,
                              const Vertex (&corners)[4]) const;

    // The shader for up to units_ textures, and smaller ones for batches of fewer textures
    // (1, 2, 4, ... units).
    struct Variant {
        unsigned program = 0;
        int units = 0;
        int uScale = -1, uOffset = -1, uTextures = -1;
        bool failed = false;
    };
    static constexpr int kVariants = 4;
    static Variant makeVariant(unsigned program, int units);
    const Variant& variantFor(int textures);
    unsigned program_ = 0;
    int units_ = 1;
    Variant variants_[kVariants];
    unsigned vertexBuffer_ = 0, indexBuffer_ = 0;
    unsigned whiteTexture_ = 0;
    unsigned defaultFramebuffer_ = 0;
    Size drawable_{1136, 640};
    Size design_{1136, 640};
    std::vector<BatchVertex> vertices_;
    std::vector<uint16_t> indices_;
    std::vector<OpaqueQuad> opaqueQuads_;
    // The opaque middle of a large picture (Texture2D::getOpaqueInterior) queued on the window
    // over at least kOccludedScreens of queued draws; drawn first in the flush.
    struct Occluder {
        BatchVertex corners[4];
        unsigned texture = 0;
    };
    std::vector<Occluder> occluders_;
    std::vector<uint16_t> occluderIndices_;
    unsigned occludersDrawn_ = 0, occludersLastFrame_ = 0;
    static constexpr size_t kMaxOccluders = 4;
    static constexpr double kOccludedScreens = 0.25; // queued under it, in screens
    static constexpr double kOccluderScreens = 0.1;  // its middle on the window, in screens
    std::vector<uint16_t> reordered_;                // indices as drawn when opaque quads go first
    Batch batch_;
    float shade_ = 1;
    // Batches closed on the current target and clip and not drawn yet, in drawing order; the
    // batch being filled starts at batchStart_ in indices_.
    static constexpr int kMaxClosedBatches = 8;
    Batch closed_[kMaxClosedBatches];
    int closedCount_ = 0;
    size_t batchStart_ = 0;
    // Area of the batch being filled on the window, in design units squared. A shader for
    // more texture units may read every one of them at each pixel (a software rasteriser
    // does), so a draw that would cost more than the threshold in extra reads (screens of
    // pixels times units) by joining the batch starts one of its own instead.
    double batchCovered_ = 0;
    static constexpr double kWideBatchScreens = 0.5;
    bool windowDepth_ = false; // the window has a depth buffer fine enough for draw orders
    unsigned order_ = 0;       // draws numbered on the window this frame
    std::vector<Target> targets_;
    std::vector<Rect> clips_; // pixel rectangles, already intersected with their parents
    const Texture2D* limitedTexture_ = nullptr;
    Rect limit_;
    bool limitOpaque_ = false;
    Rect limitHole_;
    unsigned drawCalls_ = 0;
    unsigned drawCallsLastFrame_ = 0;
    // Covered area on the window in design units squared: drawn this frame, and queued in the
    // pending batch (counted once it is flushed).
    double covered_ = 0, pendingCovered_ = 0;
    double coveredLastFrame_ = 0, peakCovered_ = 0;
    unsigned peakDrawCalls_ = 0;
    unsigned long long drawsQueued_ = 0;
    unsigned long long framesEnded_ = 0;
    unsigned hidden_ = 0, pendingDraws_ = 0, hiddenLastFrame_ = 0;
};

// Draws the running scene to the window's framebuffer, reads it back and writes it as a PNG
// at the view's frame size (no time passes, nothing is swapped). False (logged) on failure.
bool captureScreen(const std::string& path);

} // namespace engine
