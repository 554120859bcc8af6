#pragma once
// GPU textures and the cache that loads each picture file once.
//
// Texture data is stored with premultiplied alpha (rgb multiplied by a at load), filtered
// linearly and clamped to the edge. A texture has a pixel size and a content scale: pictures
// from the asset folder are drawn at scale 2 (content size in points = pixels / 2); files in
// the writable directory and render textures are scale 1.

#include "engine/image.h"
#include "engine/math.h"
#include "engine/object.h"

#include <string>
#include <unordered_map>

namespace engine {

// Content scale of pictures in the asset folder (they are rasterised at twice the design size).
constexpr float kAssetContentScale = 2.f;

class Texture2D : public Object {
  public:
    Texture2D() = default;
    ~Texture2D() override;

    // Uploads an RGBA8 picture (straight alpha, rows top to bottom); premultiplies it.
    // False (and no GL object) when the picture is empty or too large for the GPU.
    bool initWithImage(const Image& image, float contentScale);
    // Premultiplied RGBA8 rows top to bottom.
    bool initWithPremultipliedData(int width, int height, const uint8_t* rgba, float contentScale);
    // An uninitialised texture whose rows run bottom to top (the target of a render texture).
    bool initAsRenderTarget(int width, int height);

    unsigned getName() const { return name_; }
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    float getContentScale() const { return contentScale_; }
    // Size in points: pixels / content scale.
    Size getContentSize() const { return {width_ / contentScale_, height_ / contentScale_}; }
    // True when row 0 of the data is the bottom of the picture (render textures): samplers
    // flip v so the picture shows the right way up.
    bool isOriginBottomLeft() const { return originBottomLeft_; }
    // True when every pixel is fully opaque (known for pictures loaded from data; never for
    // render targets, whose contents change).
    bool isOpaque() const { return opaque_; }

    // Largest texture side the GPU accepts (queried once; 0 before any GL context).
    static int maxTextureSize();

  private:
    bool create(int width, int height, const uint8_t* premultipliedRgba);

    unsigned name_ = 0;
    int width_ = 0, height_ = 0;
    float contentScale_ = 1;
    bool originBottomLeft_ = false;
    bool opaque_ = false;
};

// Loads pictures once by file name. Nodes keep their textures alive through Ref<Texture2D>,
// so purging the cache never takes a picture away from a node that shows it.
class TextureCache {
  public:
    static TextureCache* getInstance();

    // The texture of the asset called name (loaded through FileUtils at scale 2, or scale 1
    // for a file in the writable directory), or null and one log line when it is missing or
    // cannot be decoded.
    Texture2D* addImage(const std::string& name);
    // Loads a picture by full path. With bypassCache (default) the file is read again now,
    // so a picture rewritten on disk shows its current contents, and the cache keeps nothing.
    Ref<Texture2D> addImageFullPath(const std::string& path, bool bypassCache = true);
    // The cached texture of name, or null (no loading).
    Texture2D* getTextureForKey(const std::string& name) const;
    // Drops cached textures that no node holds any more.
    void removeUnusedTextures();
    // Drops every cached texture; nodes keep the ones they show.
    void removeAllTextures();
    void removeTextureForKey(const std::string& name);
    // Puts a texture made elsewhere (the TextureLoader's uploads) in the cache under name, as
    // addImage(name) would have; a texture already cached under name stays.
    void insert(const std::string& name, Ref<Texture2D> texture);
    // The content scale of a picture file: 1 in the writable directory, else the assets' 2.
    static float contentScaleForPath(const std::string& fullPath);
    size_t cachedTextureCount() const { return textures_.size(); }
    // What a sprite shows for a picture that is missing or broken: a 96 x 96 point card, dashed
    // and clearly not part of the craft, so the piece can still be seen and tapped.
    Texture2D* placeholder();

  private:
    TextureCache() = default;
    Ref<Texture2D> load(const std::string& fullPath, const std::string& nameForLog);

    std::unordered_map<std::string, Ref<Texture2D>> textures_;
    Ref<Texture2D> placeholder_;
};

} // namespace engine
