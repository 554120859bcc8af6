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

namespace engine {

namespace {

// Vertices reserved up front (a frame of this many quads allocates nothing).
constexpr size_t kReservedQuads = 4096;
// Indices are 16-bit: a batch holds at most this many vertices.
constexpr size_t kMaxBatchVertices = 65535;

const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform vec2 u_scale;
uniform vec2 u_offset;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_Position = vec4(a_position * u_scale + u_offset, 0.0, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";

const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

enum Attribute : GLuint { kPosition = 0, kTexCoord = 1, kColor = 2 };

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

GLuint linkProgram() {
    GLuint vertex = compileShader(GL_VERTEX_SHADER, kVertexShader);
    GLuint fragment = compileShader(GL_FRAGMENT_SHADER, kFragmentShader);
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

} // namespace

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
    program_ = linkProgram();
    if (program_) {
        uScale_ = glGetUniformLocation(program_, "u_scale");
        uOffset_ = glGetUniformLocation(program_, "u_offset");
        uTexture_ = glGetUniformLocation(program_, "u_texture");
    }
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
    vertices_.reserve(kReservedQuads * 4);
    indices_.reserve(kReservedQuads * 6);
    targets_.reserve(8);
    clips_.reserve(16);
    targets_.push_back({defaultFramebuffer_, int(drawable_.width), int(drawable_.height), design_.width,
                        design_.height, 0, 0});
}

Renderer::~Renderer() {
    if (program_) glDeleteProgram(program_);
    GLuint buffers[2] = {vertexBuffer_, indexBuffer_};
    glDeleteBuffers(2, buffers);
    GLuint texture = whiteTexture_;
    glDeleteTextures(1, &texture);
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
    peakDrawCalls_ = std::max(peakDrawCalls_, drawCallsLastFrame_);
    peakCovered_ = std::max(peakCovered_, coveredLastFrame_);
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
    if (indices_.empty()) return;
    if (!program_) {
        vertices_.clear();
        indices_.clear();
        pendingCovered_ = 0;
        pendingDraws_ = 0;
        return;
    }
    const Target& target = targets_.back();
    glUseProgram(program_);
    glUniform2f(uScale_, 2.f / target.unitsWide, 2.f / target.unitsHigh);
    glUniform2f(uOffset_, -1.f, -1.f);
    glUniform1i(uTexture_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, batch_.texture ? batch_.texture : whiteTexture_);
    glEnable(GL_BLEND);
    glBlendFunc(batch_.blend.src, batch_.blend.dst);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);

    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices_.size() * sizeof(uint16_t)), indices_.data(),
                 GL_STREAM_DRAW);
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kTexCoord);
    glEnableVertexAttribArray(kColor);
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, u)));
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, r)));
    glDrawElements(GL_TRIANGLES, GLsizei(indices_.size()), GL_UNSIGNED_SHORT, nullptr);
    ++drawCalls_;
    covered_ += pendingCovered_;
    pendingCovered_ = 0;
    pendingDraws_ = 0;
    vertices_.clear();
    indices_.clear();
}

bool Renderer::prepareBatch(const Texture2D* texture, BlendFunc blend, size_t vertexCount,
                            size_t indexCount) {
    if (vertexCount == 0 || indexCount == 0 || vertexCount > kMaxBatchVertices) return false;
    const unsigned name = texture ? texture->getName() : 0;
    if (texture && name == 0) return false; // a texture that failed to load draws nothing
    if (name != 0 && name == targets_.back().colorTexture) return false; // would read what it writes
    blend = premultipliedEquivalent(blend);
    if (!indices_.empty() && (name != batch_.texture || !(blend == batch_.blend) ||
                              vertices_.size() + vertexCount > kMaxBatchVertices))
        flush();
    batch_.texture = name;
    batch_.blend = blend;
    ++drawsQueued_;
    ++pendingDraws_;
    return true;
}

// Whether the quad replaces every pixel of the current target: an opaque picture (or plain
// colour) at full opacity, blended so the source wins, axis-aligned over the whole target
// (to within a quarter pixel, so every pixel centre is inside), with no clip.
bool Renderer::coversTargetOpaquely(const Texture2D* texture, BlendFunc blend,
                                    const Vertex (&corners)[4]) const {
    if (texture && (!texture->isOpaque() || texture->getName() == 0)) return false;
    blend = premultipliedEquivalent(blend);
    if (blend.src != GL_ONE || (blend.dst != GL_ONE_MINUS_SRC_ALPHA && blend.dst != GL_ZERO)) return false;
    const Target& target = targets_.back();
    if (clips_.size() > target.clipBase) return false;
    for (const Vertex& v : corners)
        if (v.a != 255) return false;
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

double Renderer::queuedArea(const Vertex* vertices, const uint16_t* indices, size_t indexCount) const {
    double area = 0;
    for (size_t i = 0; i + 2 < indexCount; i += 3) {
        const Vertex &a = vertices[indices[i]], &b = vertices[indices[i + 1]], &c = vertices[indices[i + 2]];
        area += std::fabs(double(b.x - a.x) * (c.y - a.y) - double(c.x - a.x) * (b.y - a.y)) * 0.5;
    }
    return area;
}

void Renderer::drawQuad(const Texture2D* texture, BlendFunc blend, const Vertex (&corners)[4]) {
    // What is still queued on the window under an opaque picture that covers all of it would
    // never be seen: drop it instead of filling it.
    if (targets_.size() == 1 && !indices_.empty() && coversTargetOpaquely(texture, blend, corners)) {
        hidden_ += pendingDraws_;
        pendingDraws_ = 0;
        pendingCovered_ = 0;
        vertices_.clear();
        indices_.clear();
    }
    if (!prepareBatch(texture, blend, 4, 6)) return;
    const auto base = uint16_t(vertices_.size());
    vertices_.insert(vertices_.end(), corners, corners + 4);
    const uint16_t quad[6] = {base,
                              uint16_t(base + 1),
                              uint16_t(base + 2),
                              uint16_t(base + 2),
                              uint16_t(base + 1),
                              uint16_t(base + 3)};
    indices_.insert(indices_.end(), quad, quad + 6);
    if (targets_.size() == 1) {
        const uint16_t local[6] = {0, 1, 2, 2, 1, 3};
        pendingCovered_ += queuedArea(corners, local, 6);
    }
}

void Renderer::drawTriangles(const Texture2D* texture, BlendFunc blend, const Vertex* vertices,
                             size_t vertexCount, const uint16_t* indices, size_t indexCount) {
    if (!vertices || !indices) return;
    if (!prepareBatch(texture, blend, vertexCount, indexCount)) return;
    const auto base = uint16_t(vertices_.size());
    const size_t firstIndex = indices_.size();
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    for (size_t i = 0; i < indexCount; ++i) {
        if (indices[i] >= vertexCount) continue;
        indices_.push_back(uint16_t(base + indices[i]));
    }
    // Keep whole triangles only (an out-of-range index dropped one vertex of a triangle).
    indices_.resize(indices_.size() - (indices_.size() % 3));
    if (targets_.size() == 1 && indices_.size() > firstIndex)
        pendingCovered_ +=
            queuedArea(vertices_.data(), indices_.data() + firstIndex, indices_.size() - firstIndex);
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

void Renderer::pushRenderTarget(unsigned framebuffer, int width, int height, unsigned colorTexture) {
    flush();
    targets_.push_back(
        {framebuffer, width, height, float(width), float(height), colorTexture, clips_.size()});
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
