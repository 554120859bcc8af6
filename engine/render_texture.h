#pragma once
// A node that owns an offscreen picture (RGBA 8888) which nodes can be drawn into.
//
// Between begin() and end() draws go to the texture, one pixel per point with the origin at
// its bottom-left. The node shows the texture through a child sprite, the right way up; its
// opacity cascades to that sprite. The texture starts fully transparent. Content is stored
// with premultiplied alpha, like every texture of the engine.

#include "engine/node.h"
#include "engine/sprite.h"
#include "engine/texture.h"

#include <string>
#include <vector>

namespace engine {

class RenderTexture : public Node {
  public:
    // A render texture of width x height pixels; with withDepthStencil also a 24-bit depth /
    // 8-bit stencil buffer. A size the GPU refuses gives an invalid render texture that draws
    // nothing and ignores every call (logged).
    static RenderTexture* create(int width, int height, bool withDepthStencil = false);
    RenderTexture() = default;
    ~RenderTexture() override;
    std::string className() const override { return "RenderTexture"; }

    bool isValid() const { return framebuffer_ != 0; }

    // Starts drawing into the texture, keeping what it holds.
    void begin();
    // Starts drawing after clearing to the colour (straight alpha, 0..1).
    void beginWithClear(float r, float g, float b, float a);
    // Clears to the colour, inside or outside begin/end.
    void clear(float r, float g, float b, float a);
    // Ends drawing into the texture; later draws go where they went before begin().
    void end();
    // Draws node and its subtree into the texture (between begin and end) with its own
    // node-to-parent transform, as if its parent's origin were the texture's bottom-left. An
    // invisible node is not drawn. The node may be in a tree or not.
    void drawNode(Node* node);
    // Sends queued draws to the GPU now.
    void renderNow();

    // Writes the texture as a PNG with alpha to name in the writable directory; the file is
    // complete when the call returns. Names that would leave the directory are refused.
    bool saveToFile(const std::string& name);
    // The same file, encoded and written by the TextureLoader's workers: only the pixels are
    // read back now. Until the file is complete its readers (through FileUtils) wait, and
    // TextureCache::addImageFullPath shows this texture for it. False when the name is refused.
    bool saveToFileInBackground(const std::string& name);
    // The texture's pixels, rows top to bottom, straight (not premultiplied) alpha.
    std::vector<uint8_t> readPixels();
    // One pixel as stored (premultiplied); (0, 0) is the bottom-left. Tests use it.
    Color4B readPixelPremultiplied(int x, int y);

    Sprite* getSprite() const { return sprite_; }
    Texture2D* getTexture() const { return texture_.get(); }
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // True while the texture holds nothing (made, or cleared to transparent, and nothing drawn
    // into it since). An empty render texture draws nothing; its other children still draw.
    bool isEmpty() const { return empty_; }
    // The part of the texture that can hold something other than transparent pixels, in its
    // pixels (origin bottom-left): what was drawn into it since it was last cleared to
    // transparent. Only this part is drawn (the rest would fill the screen with nothing).
    Rect getContentRect() const { return empty_ ? Rect() : content_; }

    void visit(Renderer& renderer, const Affine& parentTransform, float parentOpacity) override;

  private:
    bool init(int width, int height, bool withDepthStencil);
    std::vector<uint8_t> readRawPixels();

    Ref<Texture2D> texture_;
    Sprite* sprite_ = nullptr;
    unsigned framebuffer_ = 0;
    unsigned depthStencil_ = 0;
    int width_ = 0, height_ = 0;
    int drawing_ = 0;
    bool empty_ = true;
    Rect content_;        // while not empty
    bool opaque_ = false; // every pixel outside hole_ is opaque
    Rect hole_;
    unsigned long long drawsAtBegin_ = 0; // the renderer's draw count at the outermost begin()
};

} // namespace engine
