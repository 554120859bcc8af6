/*
 * Keeps an offscreen framebuffer whose colour buffer is a texture, and shows that texture through
 * a child sprite. begin() pushes the framebuffer onto the renderer's target stack and end() pops
 * it, so pairs may nest and draws in between land in the texture. Along the way empty_, content_,
 * opaque_ and hole_ record what the texture holds, and visit() uses them to fill as few screen
 * pixels as it can. The read and save methods flush queued draws first, then copy the pixels back
 * from the GPU.
 */
#include "engine/render_texture.h"

#include "engine/director.h"
#include "engine/files.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/platform/gl.h"
#include "engine/renderer.h"
#include "engine/texture_loader.h"

namespace engine {

namespace {
// Smallest rectangle holding both: (0, 0, 10, 10) and (20, 5, 10, 10) give (0, 0, 30, 15).
Rect unite(const Rect& a, const Rect& b) {
    const float x0 = std::min(a.getMinX(), b.getMinX()), y0 = std::min(a.getMinY(), b.getMinY());
    return Rect(x0, y0, std::max(a.getMaxX(), b.getMaxX()) - x0, std::max(a.getMaxY(), b.getMaxY()) - y0);
}
} // namespace

namespace {
// Null while there is no director; callers then do nothing, or in init() fail.
Renderer* currentRenderer() {
    Director* director = Director::peekInstance();
    return director ? director->getRenderer() : nullptr;
}
} // namespace

RenderTexture* RenderTexture::create(int width, int height, bool withDepthStencil) {
    // A failed init still returns the node, with framebuffer_ left at 0, so callers test isValid()
    // and not the pointer.
    auto* rt = autoreleased<RenderTexture>();
    if (!rt->init(width, height, withDepthStencil))
        logError("RenderTexture: cannot make a %d x %d render texture", width, height);
    return rt;
}

// Works on local names and sets the members only once the framebuffer is complete, so a failure at
// any step leaves the node invalid.
bool RenderTexture::init(int width, int height, bool withDepthStencil) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    setContentSize(Size(float(std::max(width, 0)), float(std::max(height, 0))));
    // Negative sizes become 0 before the cast; -1 cast directly to uint64_t would be an enormous
    // size.
    if (!currentRenderer() ||
        !isImageSizeAccepted(uint64_t(std::max(width, 0)), uint64_t(std::max(height, 0))))
        return false;
    Ref<Texture2D> texture = makeRef<Texture2D>();
    if (!texture->initAsRenderTarget(width, height)) return false;

    // The framebuffer bound now may be one the renderer is drawing into, so it is put back before
    // returning.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);
    GLuint depthStencil = 0;
    if (withDepthStencil) {
        glGenRenderbuffers(1, &depthStencil);
        glBindRenderbuffer(GL_RENDERBUFFER, depthStencil);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        // One packed buffer serves both attachments; OpenGL ES 2.0 has no combined depth-stencil
        // attachment point.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // Nothing draws with depth or stencil; go on without them rather than fail.
            logWarning("RenderTexture: no depth-stencil buffer on this GPU, drawing without one");
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
            glDeleteRenderbuffers(1, &depthStencil);
            depthStencil = 0;
        }
    }
    // Checked again because the fallback above may have removed the depth-stencil buffer; this
    // result decides.
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | (depthStencil ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    if (!complete) {
        // The members are not set yet, so the destructor would not free these names.
        glDeleteFramebuffers(1, &framebuffer);
        if (depthStencil) glDeleteRenderbuffers(1, &depthStencil);
        return false;
    }
    framebuffer_ = framebuffer;
    depthStencil_ = depthStencil;
    texture_ = texture;
    width_ = width;
    height_ = height;
    sprite_ = Sprite::createWithTexture(texture.get());
    // The middle of the node's content: a 200 x 100 texture puts the sprite at (100, 50).
    sprite_->setPosition(width * 0.5f, height * 0.5f);
    addChild(sprite_);
    return true;
}

RenderTexture::~RenderTexture() {
    // A begin() without its end() left this framebuffer on the renderer's stack. Popping flushes
    // the draws queued for it, so this has to come before the framebuffer is deleted.
    if (drawing_ > 0) {
        if (Renderer* renderer = currentRenderer())
            while (drawing_-- > 0)
                renderer->popRenderTarget();
    }
    if (framebuffer_) {
        GLuint framebuffer = framebuffer_;
        glDeleteFramebuffers(1, &framebuffer);
    }
    if (depthStencil_) {
        GLuint buffer = depthStencil_;
        glDeleteRenderbuffers(1, &buffer);
    }
}

void RenderTexture::begin() {
    Renderer* renderer = currentRenderer();
    if (!isValid() || !renderer) return;
    // Pushing flushes what was queued for the former target. The opaque state and hole are handed
    // over so the renderer goes on tracking them from where the last end() left off.
    renderer->pushRenderTarget(framebuffer_, width_, height_, texture_->getName(), opaque_ && !empty_, hole_);
    // Nested calls keep the outermost count, which end() compares against.
    if (drawing_++ == 0) drawsAtBegin_ = renderer->drawsQueued();
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    if (drawing_ > 0) clear(r, g, b, a);
}

void RenderTexture::clear(float r, float g, float b, float a) {
    Renderer* renderer = currentRenderer();
    if (!isValid() || !renderer) return;
    const bool wrapped = drawing_ == 0;
    // Outside begin/end this framebuffer is not bound, so the clear makes a pair of its own.
    if (wrapped) begin();
    // Draws queued earlier must reach the texture before the clear, or they would appear on top of
    // it.
    renderer->flush();
    a = std::clamp(a, 0.f, 1.f);
    // glClear obeys the scissor box, so an active clip would leave the rest of the texture
    // uncleared.
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    // Stored premultiplied: (1, 0.5, 0) at alpha 0.5 clears to (0.5, 0.25, 0, 0.5).
    glClearColor(std::clamp(r, 0.f, 1.f) * a, std::clamp(g, 0.f, 1.f) * a, std::clamp(b, 0.f, 1.f) * a, a);
    glClear(GL_COLOR_BUFFER_BIT | (depthStencil_ ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0));
    if (scissor) glEnable(GL_SCISSOR_TEST);
    // Cleared to transparent it holds nothing, whatever was drawn before; draws counted from now.
    empty_ = a <= 0;
    opaque_ = a >= 1;
    hole_ = Rect();
    renderer->targetCleared(opaque_);
    content_ = Rect(0, 0, float(width_), float(height_));
    // Without this, draws made before a transparent clear would make end() mark the texture as not
    // empty.
    drawsAtBegin_ = renderer->drawsQueued();
    if (wrapped) end();
}

void RenderTexture::end() {
    Renderer* renderer = currentRenderer();
    if (drawing_ <= 0 || !renderer) return;
    // Anything queued since the outermost begin may have drawn here (draws into another render
    // texture nested inside count too: that errs on the side of drawing).
    if (renderer->drawsQueued() != drawsAtBegin_) {
        const Rect drawn = renderer->drawnArea();
        // While empty, content_ may still be the whole texture from a transparent clear, so it is
        // replaced, not extended.
        content_ = empty_ ? drawn : unite(content_, drawn);
        empty_ = false;
    }
    // The opaque state and the hole belong to the renderer's top target, so both are read before
    // the pop.
    opaque_ = !empty_ && renderer->isTargetOpaque();
    hole_ = renderer->targetHole();
    --drawing_;
    renderer->popRenderTarget();
}

void RenderTexture::visit(Renderer& renderer, const Affine& parentTransform, float parentOpacity) {
    // Transparent black changes nothing under the usual blends; any other blend draws as is.
    const BlendFunc blend = sprite_ ? sprite_->getBlendFunc() : BlendFunc::alphaPremultiplied();
    const bool blendKeepsWhatIsUnder = blend == BlendFunc::alphaPremultiplied() ||
                                       blend == BlendFunc::additive() || blend == BlendFunc{0x302, 0x303};
    if (!empty_ || !sprite_ || !blendKeepsWhatIsUnder) {
        // Only the part that was drawn into, with a margin for the texture's filtering: the
        // rest is transparent and would change nothing.
        const Rect shown(content_.origin.x - 2, content_.origin.y - 2, content_.size.width + 4,
                         content_.size.height + 4);
        // Content (10, 10, 20, 20) in a 100 x 100 texture gives shown (8, 8, 24, 24) and is cut;
        // content within 2 pixels of every edge is drawn whole.
        const bool cut = !empty_ && sprite_ && blendKeepsWhatIsUnder &&
                         (shown.getMinX() > 0 || shown.getMinY() > 0 || shown.getMaxX() < float(width_) ||
                          shown.getMaxY() < float(height_));
        // Known to be opaque, it hides what is below it on the screen.
        if (cut || opaque_)
            renderer.limitTexture(texture_.get(), cut ? shown : content_, opaque_ && !empty_, hole_);
        Node::visit(renderer, parentTransform, parentOpacity);
        // The limit stays in force until replaced, and would also apply to later sprites using
        // this texture.
        if (cut || opaque_) renderer.limitTexture(nullptr, {});
        return;
    }
    // Empty: the picture would fill its whole area with transparent pixels. Draw the rest.
    const bool shown = sprite_->isVisible();
    // Hidden only for this visit; the caller's own visibility setting is restored afterwards.
    sprite_->setVisible(false);
    Node::visit(renderer, parentTransform, parentOpacity);
    sprite_->setVisible(shown);
}

void RenderTexture::drawNode(Node* node) {
    Renderer* renderer = currentRenderer();
    if (!node || !renderer || drawing_ <= 0) return;
    // Identity and full opacity keep this node's own position and opacity out of the stored
    // picture; they apply when the texture is shown.
    node->visit(*renderer, Affine::identity(), 1.f);
}

void RenderTexture::renderNow() {
    if (Renderer* renderer = currentRenderer()) renderer->flush();
}

// Pixels as stored: premultiplied, rows bottom to top. Empty when the render texture is invalid.
std::vector<uint8_t> RenderTexture::readRawPixels() {
    std::vector<uint8_t> pixels;
    if (!isValid()) return pixels;
    renderNow();
    pixels.resize(size_t(width_) * height_ * 4);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // Rows are packed without padding to match the buffer's size; an alignment of 8 would stretch
    // a 3-pixel row from 12 to 16 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // The renderer binds a framebuffer only when its target changes, so later draws rely on this
    // being restored.
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    return pixels;
}

// Outside the picture the result is transparent black, the same as a transparent pixel.
Color4B RenderTexture::readPixelPremultiplied(int x, int y) {
    if (!isValid() || x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    renderNow();
    uint8_t p[4] = {};
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    return {p[0], p[1], p[2], p[3]};
}

std::vector<uint8_t> RenderTexture::readPixels() {
    std::vector<uint8_t> raw = readRawPixels();
    if (raw.empty()) return raw;
    // Undo premultiplication so the picture is ordinary straight-alpha RGBA.
    for (size_t i = 0; i + 3 < raw.size(); i += 4) {
        // Alpha 0 cannot be divided by and 255 changes nothing. Otherwise the division rounds to
        // nearest: 64 at alpha 128 gives (16320 + 64) / 128 = 128. The cap catches colours larger
        // than their alpha, such as 200 at alpha 100.
        const unsigned a = raw[i + 3];
        if (a == 0 || a == 255) continue;
        for (int c = 0; c < 3; ++c)
            raw[i + c] = uint8_t(std::min(255u, (raw[i + c] * 255u + a / 2) / a));
    }
    // Rows top to bottom.
    const size_t stride = size_t(width_) * 4;
    std::vector<uint8_t> row(stride);
    // Swaps rows from the outside in; with 5 rows, 0 and 4, then 1 and 3, and row 2 stays.
    for (int y = 0; y < height_ / 2; ++y) {
        uint8_t* top = raw.data() + stride * y;
        uint8_t* bottom = raw.data() + stride * (height_ - 1 - y);
        std::copy_n(top, stride, row.data());
        std::copy_n(bottom, stride, top);
        std::copy_n(row.data(), stride, bottom);
    }
    return raw;
}

bool RenderTexture::saveToFile(const std::string& name) {
    if (!isValid()) {
        logError("RenderTexture: cannot save %s: the render texture has no picture", name.c_str());
        return false;
    }
    const std::string path = FileUtils::getInstance()->fullPathForWritableFile(name);
    if (path.empty()) {
        logError("RenderTexture: refusing to save under the name \"%s\"", name.c_str());
        return false;
    }
    std::vector<uint8_t> pixels = readPixels();
    const bool saved = savePNG(path, width_, height_, pixels.data(), false);
    if (saved)
        logInfo("RenderTexture: saved %s", path.c_str());
    else
        logError("RenderTexture: cannot save %s", path.c_str());
    return saved;
}

// Skips the conversion in readPixels() and hands over the raw rows. True means the save was
// queued; a later write failure is not reported here.
bool RenderTexture::saveToFileInBackground(const std::string& name) {
    if (!isValid()) {
        logError("RenderTexture: cannot save %s: the render texture has no picture", name.c_str());
        return false;
    }
    const std::string path = FileUtils::getInstance()->fullPathForWritableFile(name);
    if (path.empty()) {
        logError("RenderTexture: refusing to save under the name \"%s\"", name.c_str());
        return false;
    }
    std::vector<uint8_t> raw = readRawPixels();
    if (raw.empty()) return false;
    TextureLoader::getInstance()->savePNGInBackground(path, width_, height_, std::move(raw), true, texture_);
    logInfo("RenderTexture: saving %s", path.c_str());
    return true;
}

} // namespace engine
