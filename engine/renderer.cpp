#include "engine/renderer.h"

#include "engine/director.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/platform/gl.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "engine/view.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

namespace engine {

namespace {

// Vertices reserved up front (a frame of this many quads allocates nothing).
constexpr size_t kReservedQuads = 4096;
// Draw orders on the window per frame: their depths (1 - order / 2^14 in clip space, two steps
// of a 16-bit depth buffer apart) stay distinct in the window's 16-bit depth buffer.
constexpr unsigned kMaxDrawOrder = (1u << 15) - 1;
// Opaque quads in a batch from which they are drawn first, grouped by texture under a depth
// test: each group is read from one texture (one sample per pixel, not one per unit) and
// what lies under later opaque quads is not shaded. Fewer are not worth the draw calls.
constexpr size_t kOpaquePassQuads = 256;
// Indices are 16-bit: a batch holds at most this many vertices.
constexpr size_t kMaxBatchVertices = 65535;

const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
attribute float a_unit; // the texture's unit + 8 x the draw's order on the window
uniform vec2 u_scale;
uniform vec2 u_offset;
varying vec2 v_texCoord;
varying vec4 v_color;
varying float v_unit;
void main() {
    // A later draw lies nearer: opaque draws may then be drawn out of order under a depth
    // test (order 0: the far plane, for draws that are not).
    float order = floor(a_unit / 8.0);
    gl_Position = vec4(a_position * u_scale + u_offset, 1.0 - order / 16384.0, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
    v_unit = a_unit - order * 8.0;
}
)";

// The fragment shader for a batch over `units` textures: each vertex names the unit its
// texture is bound to, and a chain of comparisons picks that sampler (GLSL ES 1.00 indexes
// sampler arrays only by constants). The unit is the same on every vertex of a triangle.
std::string fragmentShader(int units) {
    std::string source = "precision mediump float;\n"
                         "uniform sampler2D u_textures[" +
                         std::to_string(units) +
                         "];\n"
                         "varying vec2 v_texCoord;\n"
                         "varying vec4 v_color;\n"
                         "varying float v_unit;\n"
                         "vec4 texel() {\n";
    for (int i = 0; i + 1 < units; ++i)
        source += "    if (v_unit < " + std::to_string(i) + ".5) return texture2D(u_textures[" +
                  std::to_string(i) + "], v_texCoord);\n";
    source += "    return texture2D(u_textures[" + std::to_string(units - 1) +
              "], v_texCoord);\n"
              "}\n"
              "void main() {\n"
              "    gl_FragColor = texel() * v_color;\n"
              "}\n";
    return source;
}

enum Attribute : GLuint { kPosition = 0, kTexCoord = 1, kColor = 2, kUnit = 3 };

GLuint compileShader(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char message[512] = {};
        glGetShaderInfoLog(shader, sizeof message, nullptr, message);
        logError("Renderer: shader does not compile: %s", message);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint linkProgram(int units) {
    const std::string fragmentSource = fragmentShader(units);
    GLuint vertex = compileShader(GL_VERTEX_SHADER, kVertexShader);
    GLuint fragment = compileShader(GL_FRAGMENT_SHADER, fragmentSource.c_str());
    if (!vertex || !fragment) {
        if (vertex) glDeleteShader(vertex);
        if (fragment) glDeleteShader(fragment);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glBindAttribLocation(program, kPosition, "a_position");
    glBindAttribLocation(program, kTexCoord, "a_texCoord");
    glBindAttribLocation(program, kColor, "a_color");
    glBindAttribLocation(program, kUnit, "a_unit");
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char message[512] = {};
        glGetProgramInfoLog(program, sizeof message, nullptr, message);
        logError("Renderer: shader does not link: %s", message);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

uint8_t toByte(float v) {
    return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

// Every colour the renderer draws is premultiplied, so "multiply the source by its alpha"
// has already happened: apply it as ONE.
BlendFunc premultipliedEquivalent(BlendFunc blend) {
    if (blend.src == GL_SRC_ALPHA) blend.src = GL_ONE;
    return blend;
}

// Area of a triangle's part inside the rectangle [x0, x1] x [y0, y1] (what the GPU fills of it).
double clippedTriangleArea(const float (&corners)[3][2], float x0, float y0, float x1, float y1) {
    float polygon[2][9][2];
    int count = 3;
    for (int i = 0; i < 3; ++i)
        polygon[0][i][0] = corners[i][0], polygon[0][i][1] = corners[i][1];
    int from = 0;
    bool inside = true;
    for (const auto& c : corners)
        inside = inside && c[0] >= x0 && c[0] <= x1 && c[1] >= y0 && c[1] <= y1;
    // One edge of the rectangle at a time: axis (0: x, 1: y), limit, whether inside is above it.
    // A triangle wholly inside keeps its corners as they are.
    const struct {
        int axis;
        float limit;
        bool above;
    } edges[4] = {{0, x0, true}, {0, x1, false}, {1, y0, true}, {1, y1, false}};
    for (const auto& edge : edges) {
        if (inside) break;
        const float(*in)[2] = polygon[from];
        float(*out)[2] = polygon[1 - from];
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            const float* p = in[i];
            const float* q = in[(i + 1) % count];
            const float dp = (p[edge.axis] - edge.limit) * (edge.above ? 1.f : -1.f);
            const float dq = (q[edge.axis] - edge.limit) * (edge.above ? 1.f : -1.f);
            if (dp >= 0) out[kept][0] = p[0], out[kept][1] = p[1], ++kept;
            if ((dp >= 0) != (dq >= 0)) {
                const float t = dp / (dp - dq);
                out[kept][0] = p[0] + (q[0] - p[0]) * t;
                out[kept][1] = p[1] + (q[1] - p[1]) * t;
                ++kept;
            }
        }
        count = kept;
        from = 1 - from;
        if (count < 3) return 0;
    }
    double twice = 0;
    const float(*poly)[2] = polygon[from];
    for (int i = 0; i < count; ++i) {
        const float* p = poly[i];
        const float* q = poly[(i + 1) % count];
        twice += double(p[0]) * q[1] - double(q[0]) * p[1];
    }
    return std::fabs(twice) * 0.5;
}

// Area of the indexed triangles inside the visible rectangle, in the target's units squared.
template <typename V>
double queuedArea(const V* vertices, const uint16_t* indices, size_t indexCount, const Rect& visible) {
    double area = 0;
    const float x0 = visible.getMinX(), y0 = visible.getMinY(), x1 = visible.getMaxX(),
                y1 = visible.getMaxY();
    for (size_t i = 0; i + 2 < indexCount; i += 3) {
        const V &a = vertices[indices[i]], &b = vertices[indices[i + 1]], &c = vertices[indices[i + 2]];
        const float corners[3][2] = {{a.x, a.y}, {b.x, b.y}, {c.x, c.y}};
        area += clippedTriangleArea(corners, x0, y0, x1, y1);
    }
    return area;
}

constexpr BlendFunc kOver = BlendFunc::alphaPremultiplied();
constexpr BlendFunc kAdd{GL_ONE, GL_ONE};
constexpr BlendFunc kErase = BlendFunc::erase();

} // namespace

void quadIndices(uint16_t base, uint16_t* out) {
    const uint16_t quad[6] = {base,
                              uint16_t(base + 1),
                              uint16_t(base + 2),
                              uint16_t(base + 2),
                              uint16_t(base + 1),
                              uint16_t(base + 3)};
    std::copy_n(quad, 6, out);
}

Vertex makeVertex(Vec2 position, Vec2 texCoord, Color3B tint, float opacity) {
    const float a = std::clamp(opacity, 0.f, 1.f);
    Vertex v;
    v.x = position.x;
    v.y = position.y;
    v.u = texCoord.x;
    v.v = texCoord.y;
    v.r = toByte(tint.r / 255.f * a);
    v.g = toByte(tint.g / 255.f * a);
    v.b = toByte(tint.b / 255.f * a);
    v.a = toByte(a);
    return v;
}

Renderer::Renderer() {
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    defaultFramebuffer_ = unsigned(framebuffer);
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    windowDepth_ = depthBits >= 16;
    GLint hardwareUnits = 1;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &hardwareUnits);
    units_ = std::clamp(int(hardwareUnits), 1, kMaxTextureUnits);
    // The shader for one texture now; those for more when a batch first needs them (each one
    // linked costs time before the first frame).
    program_ = linkProgram(1);
    if (program_) variants_[0] = makeVariant(program_, 1);
    GLuint buffers[2] = {};
    glGenBuffers(2, buffers);
    vertexBuffer_ = buffers[0];
    indexBuffer_ = buffers[1];
    const uint8_t white[4] = {255, 255, 255, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glBindTexture(GL_TEXTURE_2D, 0);
    whiteTexture_ = texture;
    vertices_.reserve(kReservedQuads * 4 + kMaxOccluders * 4);
    occluders_.reserve(kMaxOccluders);
    occluderIndices_.reserve(kMaxOccluders * 6);
    indices_.reserve(kReservedQuads * 6);
    reordered_.reserve(kReservedQuads * 6);
    opaqueQuads_.reserve(kReservedQuads);
    targets_.reserve(8);
    clips_.reserve(16);
    targets_.push_back({defaultFramebuffer_, int(drawable_.width), int(drawable_.height), design_.width,
                        design_.height, 0, 0});
}

Renderer::~Renderer() {
    for (const Variant& variant : variants_)
        if (variant.program) glDeleteProgram(variant.program);
    GLuint buffers[2] = {vertexBuffer_, indexBuffer_};
    glDeleteBuffers(2, buffers);
    GLuint texture = whiteTexture_;
    glDeleteTextures(1, &texture);
}

Renderer::Variant Renderer::makeVariant(unsigned program, int units) {
    Variant variant;
    variant.program = program;
    variant.units = units;
    variant.uScale = glGetUniformLocation(program, "u_scale");
    variant.uOffset = glGetUniformLocation(program, "u_offset");
    variant.uTextures = glGetUniformLocation(program, "u_textures");
    // Sampler i reads texture unit i, for good.
    GLint samplers[kMaxTextureUnits];
    for (int i = 0; i < kMaxTextureUnits; ++i)
        samplers[i] = i;
    glUseProgram(program);
    glUniform1iv(variant.uTextures, units, samplers);
    return variant;
}

int Renderer::shaderUnits(int textures) const {
    int units = 1;
    while (units < textures && units < units_)
        units *= 2;
    return units;
}

const Renderer::Variant& Renderer::variantFor(int textures) {
    // The smallest shader that has units for the batch's textures (each unit it has costs a
    // texture read per pixel on some GPUs); made the first time it is needed.
    int k = 0;
    while ((1 << k) < textures && k + 1 < kVariants)
        ++k;
    for (; k < kVariants; ++k) {
        Variant& variant = variants_[k];
        if (!variant.program && !variant.failed && (1 << k) <= units_) {
            if (const unsigned program = linkProgram(1 << k)) {
                variant = makeVariant(program, 1 << k);
            } else {
                // Batches keep to the shaders that link from now on (this one may show its
                // pictures wrong for a frame).
                variant.failed = true;
                units_ = std::max(1, (1 << k) / 2);
                logWarning("Renderer: no shader for %d textures; batches take at most %d", 1 << k, units_);
            }
        }
        if (variant.program && variant.units >= textures) return variant;
    }
    for (const Variant& variant : variants_)
        if (variant.program == program_) return variant;
    return variants_[0];
}

void Renderer::beginFrame(Size drawablePixels, Size designSize) {
    flush();
    if (targets_.size() > 1) logWarning("Renderer: a frame began while a render texture was still drawing");
    drawable_ = drawablePixels;
    design_ = designSize.width > 0 && designSize.height > 0 ? designSize : Size(1136, 640);
    targets_.clear();
    clips_.clear();
    targets_.push_back({defaultFramebuffer_, int(drawable_.width), int(drawable_.height), design_.width,
                        design_.height, 0, 0});
    order_ = 0;
    shade_ = 1;
    applyTarget();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void Renderer::endFrame() {
    flush();
    drawCallsLastFrame_ = drawCalls_;
    drawCalls_ = 0;
    const double screen = double(design_.width) * design_.height;
    coveredLastFrame_ = screen > 0 ? covered_ / screen : 0;
    covered_ = 0;
    hiddenLastFrame_ = hidden_;
    hidden_ = 0;
    occludersLastFrame_ = occludersDrawn_;
    occludersDrawn_ = 0;
    peakDrawCalls_ = std::max(peakDrawCalls_, drawCallsLastFrame_);
    peakCovered_ = std::max(peakCovered_, coveredLastFrame_);
    ++framesEnded_;
}

Rect Renderer::visibleRect() const {
    const Target& target = targets_.back();
    if (clips_.size() <= target.clipBase) return Rect(0, 0, target.unitsWide, target.unitsHigh);
    // The clip is in pixels.
    const Rect& clip = clips_.back();
    const float sx = target.unitsWide / float(std::max(1, target.width));
    const float sy = target.unitsHigh / float(std::max(1, target.height));
    return Rect(clip.origin.x * sx, clip.origin.y * sy, clip.size.width * sx, clip.size.height * sy);
}

void Renderer::applyTarget() {
    const Target& target = targets_.back();
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, target.width, target.height);
    applyScissor();
}

void Renderer::applyScissor() {
    const Target& target = targets_.back();
    if (clips_.size() <= target.clipBase) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const Rect& clip = clips_.back();
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(clip.origin.x), GLint(clip.origin.y), GLsizei(clip.size.width),
              GLsizei(clip.size.height));
}

void Renderer::flush() {
    if (indices_.empty()) {
        clearBatch();
        return;
    }
    if (!program_) {
        clearBatch();
        pendingCovered_ = 0;
        pendingDraws_ = 0;
        return;
    }
    const Target& target = targets_.back();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    const size_t occluderBase = vertices_.size();
    const bool occluding = !occluders_.empty() && targets_.size() == 1 &&
                           occluderBase + 4 * occluders_.size() <= kMaxBatchVertices;
    if (occluding)
        for (const Occluder& occluder : occluders_)
            vertices_.insert(vertices_.end(), occluder.corners, occluder.corners + 4);

    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(BatchVertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kTexCoord);
    glEnableVertexAttribArray(kColor);
    glEnableVertexAttribArray(kUnit);
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(BatchVertex),
                          reinterpret_cast<const void*>(offsetof(BatchVertex, x)));
    glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(BatchVertex),
                          reinterpret_cast<const void*>(offsetof(BatchVertex, u)));
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(BatchVertex),
                          reinterpret_cast<const void*>(offsetof(BatchVertex, r)));
    glVertexAttribPointer(kUnit, 1, GL_FLOAT, GL_FALSE, sizeof(BatchVertex),
                          reinterpret_cast<const void*>(offsetof(BatchVertex, unit)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    auto useProgram = [&](const Variant& program) {
        glUseProgram(program.program);
        glUniform2f(program.uScale, 2.f / target.unitsWide, 2.f / target.unitsHigh);
        glUniform2f(program.uOffset, -1.f, -1.f);
    };
    if (occluding) drawOccluders(occluderBase, useProgram);
    const bool opaqueFirst =
        opaqueQuads_.size() >= kOpaquePassQuads && targets_.size() == 1 && order_ <= kMaxDrawOrder;
    // The closed batches and (unless its opaque quads go first) the one being filled.
    const size_t ordered = opaqueFirst ? batchStart_ : indices_.size();
    if (ordered > 0)
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(ordered * sizeof(uint16_t)), indices_.data(),
                     GL_STREAM_DRAW);
    for (int i = 0; i < closedCount_; ++i)
        drawBatch(closed_[i], useProgram);
    if (indices_.size() > batchStart_) {
        if (!opaqueFirst) {
            batch_.firstIndex = batchStart_;
            batch_.indexCount = indices_.size() - batchStart_;
            drawBatch(batch_, useProgram);
        } else {
            drawOpaqueFirst(useProgram);
        }
    }
    if (occluding) {
        glDepthMask(GL_TRUE);
        glDisable(GL_DEPTH_TEST);
    }
    covered_ += pendingCovered_;
    pendingCovered_ = 0;
    pendingDraws_ = 0;
    clearBatch();
}

// The opaque middles of large pictures go first, latest first, each writing its draw order's
// depth with its picture; everything of the flush then follows in order under the depth test
// (writing no depth), so nothing drawn before such a picture is filled where it would cover
// it, and the picture's own middle is not filled twice. Every pixel ends as drawing in order
// gives it: the middle is opaque, so it replaced what was under it.
template <typename UseProgram> void Renderer::drawOccluders(size_t firstVertex, UseProgram& useProgram) {
    occluderIndices_.clear();
    for (size_t k = occluders_.size(); k-- > 0;) {
        const auto base = uint16_t(firstVertex + 4 * k);
        uint16_t quad[6];
        quadIndices(base, quad);
        occluderIndices_.insert(occluderIndices_.end(), quad, quad + 6);
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(occluderIndices_.size() * sizeof(uint16_t)),
                 occluderIndices_.data(), GL_STREAM_DRAW);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    const Variant& single = variantFor(1);
    useProgram(single);
    glUniform1i(single.uTextures, 0);
    glActiveTexture(GL_TEXTURE0);
    for (size_t i = 0; i < occluders_.size(); ++i) {
        glBindTexture(GL_TEXTURE_2D, occluders_[occluders_.size() - 1 - i].texture);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(i * 6 * sizeof(uint16_t)));
        ++drawCalls_;
        ++occludersDrawn_;
    }
    glDepthMask(GL_FALSE);
}

template <typename UseProgram> void Renderer::drawBatch(const Batch& batch, UseProgram& useProgram) {
    // Units the batch does not use get the white texture: none of them may hold the texture
    // being drawn into. Unit 0 is left active, as the rest of the engine expects.
    for (int i = units_ - 1; i >= 0; --i) {
        glActiveTexture(GLenum(GL_TEXTURE0 + i));
        glBindTexture(GL_TEXTURE_2D, i < batch.textureCount ? batch.textures[i] : whiteTexture_);
    }
    useProgram(variantFor(batch.textureCount));
    glEnable(GL_BLEND);
    glBlendFunc(batch.blend.src, batch.blend.dst);
    glDrawElements(GL_TRIANGLES, GLsizei(batch.indexCount), GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(batch.firstIndex * sizeof(uint16_t)));
    ++drawCalls_;
}

void Renderer::closeBatch() {
    if (indices_.size() == batchStart_) return;
    // Opaque quads drawn ahead are ordered within one batch; the last batch slot flushes too.
    if (closedCount_ == kMaxClosedBatches || opaqueQuads_.size() >= kOpaquePassQuads) {
        flush();
        return;
    }
    Batch& closed = closed_[closedCount_++];
    closed = batch_;
    closed.firstIndex = batchStart_;
    closed.indexCount = indices_.size() - batchStart_;
    batchStart_ = indices_.size();
    batch_.textureCount = 0;
    opaqueQuads_.clear();
    batchCovered_ = 0;
}

void Renderer::clearBatch() {
    occluders_.clear();
    vertices_.clear();
    indices_.clear();
    opaqueQuads_.clear();
    batch_.textureCount = 0;
    closedCount_ = 0;
    batchStart_ = 0;
    batchCovered_ = 0;
}

// The opaque quads of the batch replace what is under them whatever the order, so they go
// first, one draw per texture, latest first, each writing its order's depth; then the rest
// in order, each drawn only where no later opaque quad lies. Every pixel ends as it would
// drawn in order: the latest opaque quad over it, then what was drawn over that, blended in
// order.
template <typename UseProgram> void Renderer::drawOpaqueFirst(UseProgram& useProgram) {
    for (int i = units_ - 1; i >= 0; --i) {
        glActiveTexture(GLenum(GL_TEXTURE0 + i));
        glBindTexture(GL_TEXTURE_2D, i < batch_.textureCount ? batch_.textures[i] : whiteTexture_);
    }
    reordered_.clear();
    size_t groupEnd[kMaxTextureUnits] = {};
    for (int unit = 0; unit < batch_.textureCount; ++unit) {
        for (size_t i = opaqueQuads_.size(); i-- > 0;) {
            if (opaqueQuads_[i].unit != unit) continue;
            const uint16_t* quad = indices_.data() + opaqueQuads_[i].firstIndex;
            reordered_.insert(reordered_.end(), quad, quad + 6);
        }
        groupEnd[unit] = reordered_.size();
    }
    const size_t opaqueEnd = reordered_.size();
    size_t from = batchStart_;
    for (const OpaqueQuad& quad : opaqueQuads_) {
        reordered_.insert(reordered_.end(), indices_.begin() + std::ptrdiff_t(from),
                          indices_.begin() + std::ptrdiff_t(quad.firstIndex));
        from = quad.firstIndex + 6;
    }
    reordered_.insert(reordered_.end(), indices_.begin() + std::ptrdiff_t(from), indices_.end());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(reordered_.size() * sizeof(uint16_t)), reordered_.data(),
                 GL_STREAM_DRAW);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    // The source is opaque: blending would give it back unchanged.
    glDisable(GL_BLEND);
    const Variant& single = variantFor(1);
    useProgram(single);
    size_t start = 0;
    for (int unit = 0; unit < batch_.textureCount; ++unit) {
        if (groupEnd[unit] == start) continue;
        glUniform1i(single.uTextures, unit);
        glDrawElements(GL_TRIANGLES, GLsizei(groupEnd[unit] - start), GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(start * sizeof(uint16_t)));
        ++drawCalls_;
        start = groupEnd[unit];
    }
    glUniform1i(single.uTextures, 0);
    if (reordered_.size() > opaqueEnd) {
        glDepthMask(GL_FALSE);
        useProgram(variantFor(batch_.textureCount));
        glEnable(GL_BLEND);
        glBlendFunc(batch_.blend.src, batch_.blend.dst);
        glDrawElements(GL_TRIANGLES, GLsizei(reordered_.size() - opaqueEnd), GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(opaqueEnd * sizeof(uint16_t)));
        ++drawCalls_;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
}

Renderer::Queued Renderer::prepareBatch(const Texture2D* texture, BlendFunc blend, size_t vertexCount,
                                        size_t indexCount, double area) {
    Queued queued;
    if (vertexCount == 0 || indexCount == 0 || vertexCount > kMaxBatchVertices) return queued;
    const unsigned name = texture ? texture->getName() : whiteTexture_;
    if (name == 0) return queued;                            // a texture that failed to load draws nothing
    if (name == targets_.back().colorTexture) return queued; // would read what it writes
    blend = premultipliedEquivalent(blend);
    // On the window only colour counts (the screen is opaque), so adding and erasing are the
    // usual blend with premultiplied vertices: an alpha of 0 adds the colour, a colour of 0
    // keeps alpha's share of what is below. In a render texture alpha is kept, so they stay.
    if (targets_.size() == 1 && blend == kAdd) {
        blend = kOver;
        queued.keepRGB = true;
    } else if (targets_.size() == 1 && blend == kErase) {
        blend = kOver;
        queued.keepAlpha = true;
    }
    // Over and adding keep an opaque target opaque; any other blend may lower its alpha.
    queued.lowersAlpha = targets_.size() > 1 && !(blend == kOver || blend == kAdd);
    int unit = 0;
    while (unit < batch_.textureCount && batch_.textures[unit] != name)
        ++unit;
    if (vertices_.size() + vertexCount > kMaxBatchVertices) {
        flush();
        unit = 0;
    }
    // On the window a draw starts a batch of its own instead of joining one whose shader
    // reads more units (or would, with its texture) when that costs more than the threshold
    // in extra reads: the new draw's pixels at every unit but one, and the batch's at the
    // units it gains.
    const int count = batch_.textureCount;
    const double extraReads =
        targets_.size() == 1 && count > 0
            ? batchCovered_ * (shaderUnits(count + (unit == count)) - shaderUnits(count)) +
                  area * (shaderUnits(count + (unit == count)) - 1)
            : 0;
    const double screen = double(design_.width) * design_.height;
    if (indices_.size() > batchStart_ && (!(blend == batch_.blend) || unit == units_ ||
                                          (screen > 0 && extraReads / screen > kWideBatchScreens))) {
        closeBatch();
        unit = 0;
    }
    if (unit == batch_.textureCount) batch_.textures[batch_.textureCount++] = name;
    batch_.blend = blend;
    ++drawsQueued_;
    ++pendingDraws_;
    queued.ok = true;
    queued.unit = float(unit);
    // Draws on the window are numbered while the depth buffer can tell their orders apart.
    if (targets_.size() == 1 && windowDepth_ && order_ <= kMaxDrawOrder && ++order_ <= kMaxDrawOrder)
        queued.unit += 8.f * float(order_);
    return queued;
}

void Renderer::queueVertices(const Queued& queued, const Vertex* vertices, size_t count) {
    Target& target = targets_.back();
    const bool offscreen = targets_.size() > 1;
    for (size_t i = 0; i < count; ++i) {
        const Vertex& v = vertices[i];
        if (offscreen) {
            target.drawnMinX = std::min(target.drawnMinX, v.x),
            target.drawnMaxX = std::max(target.drawnMaxX, v.x);
            target.drawnMinY = std::min(target.drawnMinY, v.y),
            target.drawnMaxY = std::max(target.drawnMaxY, v.y);
            if (queued.lowersAlpha) {
                target.holeMinX = std::min(target.holeMinX, v.x);
                target.holeMaxX = std::max(target.holeMaxX, v.x);
                target.holeMinY = std::min(target.holeMinY, v.y);
                target.holeMaxY = std::max(target.holeMaxY, v.y);
            }
        }
        BatchVertex out{v.x, v.y, v.u, v.v, v.r, v.g, v.b, v.a, queued.unit};
        if (!offscreen && shade_ < 1) {
            out.r = uint8_t(float(out.r) * shade_ + 0.5f);
            out.g = uint8_t(float(out.g) * shade_ + 0.5f);
            out.b = uint8_t(float(out.b) * shade_ + 0.5f);
        }
        if (queued.keepRGB) out.a = 0;
        if (queued.keepAlpha) out.r = out.g = out.b = 0;
        vertices_.push_back(out);
    }
}

// Whether the quad replaces every pixel of the current target: an opaque picture (or plain
// colour) at full opacity, blended so the source wins, axis-aligned over the whole target
// (to within a quarter pixel, so every pixel centre is inside), with no clip.
bool Renderer::coversTargetOpaquely(const Texture2D* texture, bool opaqueTexture, BlendFunc blend,
                                    const Vertex (&corners)[4]) const {
    if (texture && (!opaqueTexture || texture->getName() == 0)) return false;
    blend = premultipliedEquivalent(blend);
    if (blend.src != GL_ONE || (blend.dst != GL_ONE_MINUS_SRC_ALPHA && blend.dst != GL_ZERO)) return false;
    for (const Vertex& v : corners)
        if (v.a != 255) return false;
    return coversTarget(corners);
}

bool Renderer::coversTarget(const Vertex (&corners)[4]) const {
    const Target& target = targets_.back();
    if (clips_.size() > target.clipBase) return false;
    // Corners: bottom-left, bottom-right, top-left, top-right; either diagonal pairing of an
    // axis-aligned rectangle.
    const float ex = 0.25f * target.unitsWide / float(std::max(1, target.width));
    const float ey = 0.25f * target.unitsHigh / float(std::max(1, target.height));
    auto same = [](float a, float b, float e) { return std::fabs(a - b) <= e * 0.01f; };
    const Vertex &bl = corners[0], &br = corners[1], &tl = corners[2], &tr = corners[3];
    const bool upright =
        same(bl.y, br.y, ey) && same(tl.y, tr.y, ey) && same(bl.x, tl.x, ex) && same(br.x, tr.x, ex);
    const bool turned =
        same(bl.x, br.x, ex) && same(tl.x, tr.x, ex) && same(bl.y, tl.y, ey) && same(br.y, tr.y, ey);
    if (!upright && !turned) return false;
    const float minX = std::min({bl.x, br.x, tl.x, tr.x}), maxX = std::max({bl.x, br.x, tl.x, tr.x});
    const float minY = std::min({bl.y, br.y, tl.y, tr.y}), maxY = std::max({bl.y, br.y, tl.y, tr.y});
    return minX <= ex && minY <= ey && maxX >= target.unitsWide - ex && maxY >= target.unitsHigh - ey;
}

Rect Renderer::targetHole() const {
    const Target& target = targets_.back();
    const float x0 = std::max(0.f, std::floor(target.holeMinX)),
                y0 = std::max(0.f, std::floor(target.holeMinY));
    const float x1 = std::min(target.unitsWide, std::ceil(target.holeMaxX));
    const float y1 = std::min(target.unitsHigh, std::ceil(target.holeMaxY));
    if (x1 <= x0 || y1 <= y0) return Rect();
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Renderer::drawnArea() const {
    const Target& target = targets_.back();
    const float x0 = std::max(0.f, std::floor(target.drawnMinX)),
                y0 = std::max(0.f, std::floor(target.drawnMinY));
    const float x1 = std::min(target.unitsWide, std::ceil(target.drawnMaxX));
    const float y1 = std::min(target.unitsHigh, std::ceil(target.drawnMaxY));
    if (x1 <= x0 || y1 <= y0) return Rect();
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

void Renderer::limitTexture(const Texture2D* texture, Rect pixels, bool opaque, Rect hole) {
    limitedTexture_ = texture;
    limit_ = pixels;
    limitOpaque_ = texture && opaque;
    limitHole_ = hole;
}

bool Renderer::holeOnWindow(const Vertex (&corners)[4], const Texture2D& texture, Rect& pixels) const {
    const Vertex &bl = corners[0], &br = corners[1], &tl = corners[2];
    // Upright on the screen: u along x, v along y.
    if (bl.y != br.y || bl.x != tl.x || bl.u == br.u || bl.v == tl.v) return false;
    const float w = float(texture.getPixelsWide()), h = float(texture.getPixelsHigh());
    // Two texels more on each side: the filter reads them at the hole's edge.
    const float u0 = (limitHole_.getMinX() - 2) / w, u1 = (limitHole_.getMaxX() + 2) / w;
    const float v0 = (limitHole_.getMinY() - 2) / h, v1 = (limitHole_.getMaxY() + 2) / h;
    auto x = [&](float u) { return bl.x + (u - bl.u) / (br.u - bl.u) * (br.x - bl.x); };
    auto y = [&](float v) { return bl.y + (v - bl.v) / (tl.v - bl.v) * (tl.y - bl.y); };
    const Target& target = targets_.back();
    const float sx = target.width / target.unitsWide, sy = target.height / target.unitsHigh;
    const float x0 = std::floor(std::min(x(u0), x(u1)) * sx) - 1,
                x1 = std::ceil(std::max(x(u0), x(u1)) * sx) + 1;
    const float y0 = std::floor(std::min(y(v0), y(v1)) * sy) - 1,
                y1 = std::ceil(std::max(y(v0), y(v1)) * sy) + 1;
    pixels = Rect(x0, y0, x1 - x0, y1 - y0);
    return true;
}

void Renderer::targetCleared(bool opaque) {
    Target& target = targets_.back();
    target.opaque = targets_.size() > 1 && opaque;
    target.holeMinX = target.holeMinY = 1e30f;
    target.holeMaxX = target.holeMaxY = -1e30f;
    target.drawnMinX = target.drawnMinY = 1e30f;
    target.drawnMaxX = target.drawnMaxY = -1e30f;
}

// Whether a transparent source pixel leaves what is below as it is (so need not be drawn).
static bool keepsWhatIsUnderTransparent(BlendFunc blend) {
    blend = premultipliedEquivalent(blend);
    return blend == kOver || blend == kAdd || blend == kErase;
}

static Rect intersection(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.getMinX(), b.getMinX()), y0 = std::max(a.getMinY(), b.getMinY());
    const float x1 = std::min(a.getMaxX(), b.getMaxX()), y1 = std::min(a.getMaxY(), b.getMaxY());
    return x1 > x0 && y1 > y0 ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect();
}

// A quad can be cut down when its texture coordinates run along its edges (u along the bottom,
// v along the left), it is a parallelogram (an affine picture of a rectangle) and its corners
// share one colour, so every part of it keeps what it had.
static bool cuttable(const Vertex (&q)[4]) {
    const Vertex &bl = q[0], &br = q[1], &tl = q[2], &tr = q[3];
    auto sameColour = [](const Vertex& a, const Vertex& b) {
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    };
    const bool upright = bl.u == tl.u && br.u == tr.u && bl.v == br.v && tl.v == tr.v;
    const bool parallelogram =
        std::fabs((br.x - bl.x) - (tr.x - tl.x)) < 1e-3f && std::fabs((br.y - bl.y) - (tr.y - tl.y)) < 1e-3f;
    return upright && parallelogram && sameColour(bl, br) && sameColour(bl, tl) && sameColour(bl, tr);
}

// Cuts the quad down to the part of its texture inside region (texture pixels); false when
// nothing of the quad is left. Corners: bottom-left, bottom-right, top-left, top-right.
static bool cutQuad(Vertex (&quad)[4], const Texture2D& texture, const Rect& region) {
    Vertex &bl = quad[0], &br = quad[1], &tl = quad[2], &tr = quad[3];
    const float w = float(texture.getPixelsWide()), h = float(texture.getPixelsHigh());
    if (w <= 0 || h <= 0 || bl.u == br.u || bl.v == tl.v) return true;
    // The quad's u runs along its bottom edge, v along its left edge.
    auto range = [](float a, float b, float from, float to, float& s0, float& s1) {
        const float p = (from - a) / (b - a), q = (to - a) / (b - a);
        s0 = std::max(0.f, std::min(p, q));
        s1 = std::min(1.f, std::max(p, q));
    };
    float s0, s1, t0, t1;
    range(bl.u, br.u, region.getMinX() / w, region.getMaxX() / w, s0, s1);
    range(bl.v, tl.v, region.getMinY() / h, region.getMaxY() / h, t0, t1);
    if (s1 <= s0 || t1 <= t0) return false;
    const Vertex o = bl;
    const float ex = br.x - o.x, ey = br.y - o.y, fx = tl.x - o.x, fy = tl.y - o.y;
    const float du = br.u - o.u, dv = tl.v - o.v;
    auto at = [&](Vertex& v, float s, float t) {
        v.x = o.x + s * ex + t * fx;
        v.y = o.y + s * ey + t * fy;
        v.u = o.u + s * du;
        v.v = o.v + t * dv;
    };
    at(bl, s0, t0), at(br, s1, t0), at(tl, s0, t1), at(tr, s1, t1);
    return true;
}

void Renderer::addOccluder(const Texture2D& texture, const Vertex (&corners)[4], const BatchVertex& queued,
                           float unit) {
    const Rect interior = texture.getOpaqueInterior();
    const double screen = double(design_.width) * design_.height;
    if (interior.size.width <= 0 || occluders_.size() == kMaxOccluders || screen <= 0 ||
        pendingCovered_ < kOccludedScreens * screen || queued.a != 255 || !cuttable(corners))
        return;
    Vertex inner[4] = {corners[0], corners[1], corners[2], corners[3]};
    if (!cutQuad(inner, texture, interior)) return;
    const uint16_t local[6] = {0, 1, 2, 2, 1, 3};
    if (queuedArea(inner, local, 6, visibleRect()) < kOccluderScreens * screen) return;
    Occluder& occluder = occluders_.emplace_back();
    occluder.texture = texture.getName();
    const float order = std::floor(unit / 8.f) * 8.f;
    for (int i = 0; i < 4; ++i)
        occluder.corners[i] = {inner[i].x, inner[i].y, inner[i].u, inner[i].v, queued.r,
                               queued.g,   queued.b,   queued.a,   order};
}

bool Renderer::offWindow(const Vertex (&corners)[4]) const {
    const Rect shown = visibleRect();
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const Vertex& v : corners) {
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
    }
    return maxX <= shown.getMinX() || minX >= shown.getMaxX() || maxY <= shown.getMinY() ||
           minY >= shown.getMaxY();
}

bool Renderer::showsNoneOf(const Affine& transform, Size size) const {
    Vertex corners[4];
    const Vec2 local[4] = {{0, 0}, {size.width, 0}, {0, size.height}, {size.width, size.height}};
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = transform.apply(local[i]);
        corners[i].x = p.x, corners[i].y = p.y;
    }
    return offWindow(corners);
}

void Renderer::drawQuad(const Texture2D* texture, BlendFunc blend, const Vertex (&given)[4]) {
    Vertex corners[4] = {given[0], given[1], given[2], given[3]};
    if (texture && keepsWhatIsUnderTransparent(blend)) {
        // Only the part of the texture that is not transparent is filled (with a margin of a
        // pixel for linear filtering), and of a limited texture only its limit.
        const float w = float(texture->getPixelsWide()), h = float(texture->getPixelsHigh());
        const Rect visible = texture->getVisibleRect();
        Rect region = (visible.size.width >= w && visible.size.height >= h) || visible.size.width <= 0
                          ? visible
                          : Rect(visible.origin.x - 1, visible.origin.y - 1, visible.size.width + 2,
                                 visible.size.height + 2);
        if (texture == limitedTexture_) region = intersection(region, limit_);
        const bool whole =
            region.getMinX() <= 0 && region.getMinY() <= 0 && region.getMaxX() >= w && region.getMaxY() >= h;
        if (!whole && cuttable(given) && !cutQuad(corners, *texture, region)) return;
    }
    // A quad wholly off the window changes no pixel: it does not take a texture unit either.
    if (targets_.size() == 1 && offWindow(corners)) return;
    const bool limitedOpaque = texture && texture == limitedTexture_ && limitOpaque_;
    const bool opaqueTexture = texture && (texture->isOpaque() || limitedOpaque);
    const bool holed = limitedOpaque && limitHole_.size.width > 0 && limitHole_.size.height > 0;
    // What is still queued on the window under an opaque picture that covers all of it would
    // never be seen: drop it instead of filling it.
    const bool covers = coversTargetOpaquely(texture, opaqueTexture, blend, corners);
    Rect hole;
    if (targets_.size() == 1 && !indices_.empty() && covers && !holed) {
        hidden_ += pendingDraws_;
        pendingDraws_ = 0;
        pendingCovered_ = 0;
        clearBatch();
    } else if (targets_.size() == 1 && !indices_.empty() && covers && holeOnWindow(corners, *texture, hole)) {
        // Opaque but for a hole: what is queued below shows only through the hole, so it is
        // drawn there alone (the scissor keeps the rest of the window as it is; the picture
        // then covers it).
        const Rect& drawable = clips_.empty() ? Rect(0, 0, drawable_.width, drawable_.height) : clips_.back();
        const Rect inside = intersection(hole, drawable);
        const Target& target = targets_.back();
        const float ux = target.unitsWide / float(std::max(1, target.width));
        const float uy = target.unitsHigh / float(std::max(1, target.height));
        const Rect units(inside.origin.x * ux, inside.origin.y * uy, inside.size.width * ux,
                         inside.size.height * uy);
        pendingCovered_ = queuedArea(vertices_.data(), indices_.data(), indices_.size(), units);
        glEnable(GL_SCISSOR_TEST);
        glScissor(GLint(inside.origin.x), GLint(inside.origin.y), GLsizei(inside.size.width),
                  GLsizei(inside.size.height));
        flush();
        applyScissor();
    }
    const uint16_t local[6] = {0, 1, 2, 2, 1, 3};
    const double area = targets_.size() == 1 ? queuedArea(corners, local, 6, visibleRect()) : 0;
    const Queued queued = prepareBatch(texture, blend, 4, 6, area);
    if (!queued.ok) return;
    if (covers && targets_.size() > 1) {
        Target& target = targets_.back();
        target.opaque = true;
        target.holeMinX = target.holeMinY = 1e30f;
        target.holeMaxX = target.holeMaxY = -1e30f;
    }
    const auto base = uint16_t(vertices_.size());
    queueVertices(queued, corners, 4);
    // Numbered, opaque on every pixel and replacing what is below: may be drawn out of order.
    const BlendFunc applied = batch_.blend;
    if (queued.unit >= 8.f && (!texture || texture->isOpaque()) &&
        (applied == kOver || applied == BlendFunc::disable()) && vertices_[base].a == 255 &&
        vertices_[base + 1].a == 255 && vertices_[base + 2].a == 255 && vertices_[base + 3].a == 255)
        opaqueQuads_.push_back({uint32_t(indices_.size()), uint8_t(unsigned(queued.unit) % 8)});
    else if (queued.unit >= 8.f && texture && (applied == kOver || applied == BlendFunc::disable()))
        addOccluder(*texture, corners, vertices_[base], queued.unit);
    uint16_t quad[6];
    quadIndices(base, quad);
    indices_.insert(indices_.end(), quad, quad + 6);
    if (targets_.size() == 1) {
        pendingCovered_ += area;
        batchCovered_ += area;
    }
}

void Renderer::drawTriangles(const Texture2D* texture, BlendFunc blend, const Vertex* vertices,
                             size_t vertexCount, const uint16_t* indices, size_t indexCount) {
    if (!vertices || !indices) return;
    // What the triangles will cover, for the batch's choice (triangles with a bad index left out).
    double estimate = 0;
    if (targets_.size() == 1) {
        const Rect visible = visibleRect();
        for (size_t i = 0; i + 2 < indexCount; i += 3)
            if (indices[i] < vertexCount && indices[i + 1] < vertexCount && indices[i + 2] < vertexCount)
                estimate += queuedArea(vertices, indices + i, 3, visible);
    }
    const Queued queued = prepareBatch(texture, blend, vertexCount, indexCount, estimate);
    if (!queued.ok) return;
    const auto base = uint16_t(vertices_.size());
    const size_t firstIndex = indices_.size();
    queueVertices(queued, vertices, vertexCount);
    for (size_t i = 0; i < indexCount; ++i) {
        if (indices[i] >= vertexCount) continue;
        indices_.push_back(uint16_t(base + indices[i]));
    }
    // Keep whole triangles only (an out-of-range index dropped one vertex of a triangle).
    indices_.resize(indices_.size() - (indices_.size() % 3));
    if (targets_.size() == 1 && indices_.size() > firstIndex) {
        const double area = queuedArea(vertices_.data(), indices_.data() + firstIndex,
                                       indices_.size() - firstIndex, visibleRect());
        pendingCovered_ += area;
        batchCovered_ += area;
    }
}

void Renderer::drawColorRect(const Affine& transform, Rect rect, Color4F color) {
    const float a = std::clamp(color.a, 0.f, 1.f);
    Vertex v;
    v.r = toByte(color.r * a);
    v.g = toByte(color.g * a);
    v.b = toByte(color.b * a);
    v.a = toByte(a);
    Vertex corners[4] = {v, v, v, v};
    const Vec2 points[4] = {
        transform.apply({rect.getMinX(), rect.getMinY()}), transform.apply({rect.getMaxX(), rect.getMinY()}),
        transform.apply({rect.getMinX(), rect.getMaxY()}), transform.apply({rect.getMaxX(), rect.getMaxY()})};
    for (int i = 0; i < 4; ++i) {
        corners[i].x = points[i].x;
        corners[i].y = points[i].y;
    }
    drawQuad(nullptr, BlendFunc::alphaPremultiplied(), corners);
}

void Renderer::pushClip(Rect rect) {
    flush();
    const Target& target = targets_.back();
    const float sx = target.width / target.unitsWide, sy = target.height / target.unitsHigh;
    float x0 = std::floor(rect.getMinX() * sx), y0 = std::floor(rect.getMinY() * sy);
    float x1 = std::ceil(rect.getMaxX() * sx), y1 = std::ceil(rect.getMaxY() * sy);
    if (clips_.size() > target.clipBase) {
        const Rect& parent = clips_.back();
        x0 = std::max(x0, parent.getMinX());
        y0 = std::max(y0, parent.getMinY());
        x1 = std::min(x1, parent.getMaxX());
        y1 = std::min(y1, parent.getMaxY());
    }
    clips_.push_back(Rect(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)));
    applyScissor();
}

void Renderer::popClip() {
    if (clips_.size() <= targets_.back().clipBase) {
        logWarning("Renderer: popClip without a matching pushClip");
        return;
    }
    flush();
    clips_.pop_back();
    applyScissor();
}

void Renderer::pushRenderTarget(unsigned framebuffer, int width, int height, unsigned colorTexture,
                                bool opaque, Rect hole) {
    flush();
    Target target{framebuffer, width, height, float(width), float(height), colorTexture, clips_.size()};
    target.opaque = opaque;
    if (hole.size.width > 0 && hole.size.height > 0) {
        target.holeMinX = hole.getMinX(), target.holeMinY = hole.getMinY();
        target.holeMaxX = hole.getMaxX(), target.holeMaxY = hole.getMaxY();
    }
    targets_.push_back(target);
    applyTarget();
}

void Renderer::popRenderTarget() {
    if (targets_.size() <= 1) {
        logWarning("Renderer: popRenderTarget without a matching pushRenderTarget");
        return;
    }
    flush();
    clips_.resize(targets_.back().clipBase);
    targets_.pop_back();
    applyTarget();
}

bool captureScreen(const std::string& path) {
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    Renderer* renderer = director->getRenderer();
    if (!view || !renderer) {
        logError("captureScreen: no view to read");
        return false;
    }
    const Size drawable = view->getDrawableSize();
    // Draw the running scene again (no time passes, no swap): after a swap the window's
    // buffer holds nothing defined, so reading it would depend on when this is called.
    renderer->beginFrame(drawable, director->getWinSize());
    if (Scene* scene = director->getRunningScene()) scene->visit(*renderer, Affine::identity(), 1.f);
    if (Node* overlay = director->getNotificationNode()) overlay->visit(*renderer, Affine::identity(), 1.f);
    renderer->endFrame();
    const Size frame = view->getFrameSize();
    const int dw = int(drawable.width), dh = int(drawable.height);
    const int fw = int(frame.width), fh = int(frame.height);
    if (dw <= 0 || dh <= 0 || fw <= 0 || fh <= 0) {
        logError("captureScreen: the view has no pixels");
        return false;
    }
    std::vector<uint8_t> pixels(size_t(dw) * dh * 4);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_FRAMEBUFFER, renderer->defaultFramebuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, dw, dh, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
    // The window is opaque: whatever alpha the blending left, the screen shows full colour.
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    if (dw != fw || dh != fh) {
        // A high-density drawable: sample it down (or up) to the frame size.
        std::vector<uint8_t> scaled(size_t(fw) * fh * 4);
        for (int y = 0; y < fh; ++y) {
            const int sy = std::min(dh - 1, int((y + 0.5f) * dh / fh));
            for (int x = 0; x < fw; ++x) {
                const int sx = std::min(dw - 1, int((x + 0.5f) * dw / fw));
                std::copy_n(&pixels[(size_t(sy) * dw + sx) * 4], 4, &scaled[(size_t(y) * fw + x) * 4]);
            }
        }
        pixels.swap(scaled);
    }
    const bool saved = savePNG(path, fw, fh, pixels.data(), true, PngCompression::Fast);
    if (saved)
        logInfo("captureScreen: wrote %s (%d x %d)", path.c_str(), fw, fh);
    else
        logError("captureScreen: cannot write %s", path.c_str());
    return saved;
}

} // namespace engine
