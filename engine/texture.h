#pragma once
// GPU textures and the cache that loads each picture file once.
//
// Texture data is stored with premultiplied alpha (rgb multiplied by a at load), filtered
// linearly and clamped to the edge. A texture has a pixel size and a content scale: the asset
// folder holds every picture twice, at scale 2 (images/) and at scale 1 (images-1x/), and the
// cache takes the scale-1 set on screens up to about 1.5 times the design size, so a sprite's
// size in points is the same either way; files in the writable directory and render textures
// are scale 1.
//
// Pictures of the asset folder lost their transparent margins at build time: the file keeps
// only the part with visible pixels, and the folder's trim.txt gives the whole picture's size
// and where the kept part lies in it. Such a texture reports the whole picture as its content
// size, so sprites, bars and touch tests see the picture as it was drawn.
//
// Most pictures are also packed into atlas pages at build time (tools/atlaspack.cpp; each set's
// atlas.txt says where each picture lies in which page of its atlas/ folder). A page is one texture; the
// cache hands out a frame for each picture on it: a texture that shares the page's GL texture and maps the
// picture's points to its part of the page, so everything above holds for it unchanged.

#include "engine/image.h"
#include "engine/math.h"
#include "engine/object.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// Content scale of the pictures in images/ (rasterised at twice the design size).
constexpr float kAssetContentScale = 2.f;
// Folder of the same pictures at design size (scale 1), beside images/.
constexpr const char* kOneXPictureFolder = "images-1x";
// The screen size the scale-1 pictures are made for, in pixels; screens larger than
// kHighScaleFactor times it on either side take the scale-2 pictures.
// Folder of a picture set's atlas pages, inside the set's folder (beside its atlas.txt).
constexpr const char* kAtlasFolder = "atlas";
constexpr float kOneXScreenWidth = 1136.f, kOneXScreenHeight = 640.f, kHighScaleFactor = 1.5f;

class Texture2D : public Object {
  public:
    Texture2D() = default;
    ~Texture2D() override;

    // Uploads an RGBA8 picture (straight alpha, rows top to bottom); premultiplies it in its
    // own buffer (move a picture in to spare a copy). False (and no GL object) when the
    // picture is empty or too large for the GPU.
    bool initWithImage(Image image, float contentScale);
    // Decodes the reader's picture strip by strip into the texture (premultiplied as it goes).
    // False, with the texture unusable, when the data turns out corrupt.
    bool initWithRows(ImageRowReader& reader, float contentScale);
    // Premultiplied RGBA8 rows top to bottom. opaqueByFormat: read from a file whose format has
    // no transparency (such a picture of kCompactPixels or more is kept compact).
    bool initWithPremultipliedData(int width, int height, const uint8_t* rgba, float contentScale,
                                   bool opaqueByFormat = false);
    // An uninitialised texture whose rows run bottom to top (the target of a render texture).
    bool initAsRenderTarget(int width, int height);
    // A picture lying in the page's pixels x, y, width, height (origin top-left): the frame
    // draws with the page's texture. opaque: every pixel of the picture is.
    // visible: the box of its pixels that are not clear, in the picture's pixels (empty: the
    // whole picture).
    bool initAsFrame(Ref<Texture2D> page, int x, int y, int width, int height, bool opaque,
                     Rect visible = {});

    // The atlas page a frame lies in, or null for a texture of its own.
    Texture2D* page() const { return page_.get(); }
    // The picture's own pixel size: the texture's, or the frame's part of its page.
    int pictureWide() const { return page_ ? frameWidth_ : width_; }
    int pictureHigh() const { return page_ ? frameHeight_ : height_; }

    // Pictures of at least this many pixels from files that hold no transparency (the
    // backgrounds: JPEG photographs of wood and paper) are kept at 16 bits a pixel, RGB 5:6:5
    // with an ordered dither: half the memory of RGBA8, with no loss a child would see.
    static constexpr int kCompactPixels = 1024 * 1024;
    // Whether the GL texture is kept at 16 bits a pixel.
    bool isCompact() const { return compact_; }
    // What the GL texture holds on the GPU (a frame's page's).
    size_t byteSize() const { return size_t(width_) * size_t(height_) * (compact_ ? 2 : 4); }

    unsigned getName() const { return name_; }
    // The GL texture's size (a frame's page's): texture coordinates are fractions of it.
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    float getContentScale() const { return contentScale_; }
    // Size in points of the whole picture: pixels / content scale, or for a trimmed picture the
    // size it had before its margins were cut.
    Size getContentSize() const;
    // Marks the texture as the kept part of a larger picture: whole is that picture's size and
    // offset the kept part's top-left corner in it, both in points.
    void setTrim(Size whole, Vec2 offset);
    bool isTrimmed() const { return trimmed_; }
    // Counts the texture among the pictures of Totals (the cache calls it for what it loads).
    void countAsPicture();
    // Set once a node has shown the texture (the cache may then let it go when no node does).
    void markShown() {
        shown_ = true, awaited_ = false;
        if (page_) page_->markShown();
    }
    bool wasShown() const { return shown_; }
    // Loaded ahead (or named again) for a scene to come: the cache keeps it until a node shows it.
    void markAwaited() {
        shown_ = false, awaited_ = true;
        if (page_) page_->markAwaited();
    }
    bool isAwaited() const { return awaited_; }
    // Its scene did not come: the cache's usual rules apply to it again.
    void stopAwaiting() { awaited_ = false; }
    // The part of the whole picture the texture holds, in points (origin top-left).
    Rect keptRect() const;
    // Texture coordinates of a point of the whole picture (points, origin top-left), before
    // the flip of a bottom-left texture. Points outside the kept part map outside 0..1, where
    // clamping gives the transparent edge the trimming kept.
    Vec2 texCoordForPoint(Vec2 point) const;
    // True when row 0 of the data is the bottom of the picture (render textures): samplers
    // flip v so the picture shows the right way up.
    bool isOriginBottomLeft() const { return originBottomLeft_; }
    // True when every pixel is fully opaque (known for pictures loaded from data; never for
    // render targets, whose contents change).
    bool isOpaque() const { return opaque_; }
    // The smallest rectangle of pixels (x right, y along the data's rows) outside which every
    // pixel is fully transparent: the whole texture for render targets, a frame's part of its
    // page for a frame. The renderer draws only this part.
    Rect getVisibleRect() const { return visible_; }
    // A large rectangle of pixels (as getVisibleRect) every one of which is fully opaque, with
    // a margin of two pixels against filtering, for pictures of at least kInteriorPixels
    // whose interior is opaque (a panel with rounded corners); empty otherwise. The renderer
    // need not fill what such a picture hides.
    Rect getOpaqueInterior() const { return interior_; }
    static constexpr int kInteriorPixels = 256 * 256;

    // Largest texture side the GPU accepts (queried once; 0 before any GL context).
    static int maxTextureSize();

    // What the live textures hold on the GPU (4 bytes a pixel, 2 for compact ones), for the
    // dump and the tests.
    struct Totals {
        size_t count = 0;
        size_t bytes = 0;
        size_t peakBytes = 0;
        // Live pictures loaded from files at a content scale above 1 (2x pictures; labels,
        // which are always rasterised at twice their point size, do not count).
        size_t highScalePictures = 0;
        // 2x pictures loaded since start-up, released or not.
        size_t highScalePicturesLoaded = 0;
    };
    static const Totals& totals();

  private:
    // compact: store at 16 bits a pixel (an opaque picture of at least kCompactPixels).
    bool create(int width, int height, const uint8_t* premultipliedRgba, bool compact = false);
    // Uploads rows y..y+count of premultiplied RGBA8 into the texture (bound), as it stores them.
    void uploadRows(int y, int count, const uint8_t* rgba);
    // Feeds rows from..from+count of the premultiplied picture to the interior search, which
    // ends with the last row.
    void findInterior(const uint8_t* rows, int from, int count);

    unsigned name_ = 0;
    int width_ = 0, height_ = 0;
    Ref<Texture2D> page_;
    int frameX_ = 0, frameY_ = 0, frameWidth_ = 0, frameHeight_ = 0;
    float contentScale_ = 1;
    bool trimmed_ = false;
    bool countedAsHighScalePicture_ = false;
    bool shown_ = false;
    bool awaited_ = false;
    Size whole_;
    Vec2 trimOffset_;
    bool originBottomLeft_ = false;
    bool opaque_ = false;
    bool compact_ = false;
    std::vector<uint16_t> compactRows_; // conversion buffer of a compact texture's upload
    Rect visible_;
    Rect interior_;
    std::vector<int> interiorFirst_, interiorLast_; // per row, while rows come in
};

// Loads pictures once by file name. Nodes keep their textures alive through Ref<Texture2D>,
// so purging the cache never takes a picture away from a node that shows it.
class TextureCache {
  public:
    static TextureCache* getInstance();

    // The texture of the asset called name (from images-1x/ at scale 1 when the cache uses
    // the scale-1 pictures and the file is there, else through FileUtils at scale 2, or scale 1
    // for a file in the writable directory), or null and one log line when it is missing or
    // cannot be decoded.
    Texture2D* addImage(const std::string& name);
    // 1 when a screen of this many pixels takes the scale-1 pictures, else 2.
    static float pictureScaleForScreen(Size pixels);
    // Takes the picture set for a screen of this many pixels (the director calls it when it
    // gets its view). A change of set empties the cache; nodes keep what they show.
    void choosePictureScale(Size screenPixels);
    float pictureScale() const { return pictureScale_; }
    // Loads a picture by full path. With bypassCache (default) the file is read again now,
    // so a picture rewritten on disk shows its current contents, and the cache keeps nothing.
    Ref<Texture2D> addImageFullPath(const std::string& path, bool bypassCache = true);
    // The cached texture of name, or null (no loading).
    Texture2D* getTextureForKey(const std::string& name) const;
    // Drops cached textures that no node holds any more, but for pictures loaded ahead that
    // no node has shown yet: the scenes to come use them.
    void removeUnusedTextures();
    // Pictures that were shown and that no node holds any more are kept, newest first, up to
    // this many bytes (a sprite going back a frame or two finds them); older ones are dropped
    // when the next picture is loaded. Pictures loaded ahead and not shown yet are kept.
    static constexpr size_t kShownPictureBudget = 8u << 20;
    // Drops the oldest shown-and-let-go pictures beyond kShownPictureBudget: called before a
    // picture is made (so the two are not held at once) and when sprites let pictures go.
    void dropOldShownPictures();
    // Drops every cached texture; nodes keep the ones they show.
    void removeAllTextures();
    void removeTextureForKey(const std::string& name);
    // Puts a texture made elsewhere (the TextureLoader's uploads) in the cache under name, as
    // addImage(name) would have; a texture already cached under name stays.
    void insert(const std::string& name, Ref<Texture2D> texture);
    // The content scale of a picture file: 1 in the writable directory, else the assets' 2.
    static float contentScaleForPath(const std::string& fullPath);
    // The file addImage(name) would load, with its content scale (empty path when missing).
    // For a picture packed in an atlas it is the picture's own file, which the asset folder
    // keeps beside the pages (to read its pixels); addImage shows it from its page.
    struct PictureFile {
        std::string fullPath;
        float contentScale = 0;
    };
    PictureFile findPicture(const std::string& name);
    // The content size addImage(name) gives, in points, without decoding the picture: from the
    // cache, the set's trim or atlas index, or the file's header. Empty when it is missing.
    std::optional<Size> pictureSize(const std::string& name);
    // What loading the picture called name reads: its atlas page, with key set to the page's
    // name in the cache (the page's file name, without its folder), or else the picture's own file (key =
    // name).
    PictureFile findLoadUnit(const std::string& name, std::string& key);
    // What every picture texture made from a file gets: counted, and its trimmed margins
    // restored from the picture set's trim index (main thread).
    void finishPicture(Texture2D& texture, const std::string& fullPath, const std::string& nameForLog);
    size_t cachedTextureCount() const { return textures_.size(); }
    // What a sprite shows for a picture that is missing or broken: a 96 x 96 point card, dashed
    // and clearly not part of the craft, so the piece can still be seen and tapped.
    Texture2D* placeholder();

  private:
    // One line of a trim.txt, in the picture set's pixels.
    struct TrimEntry {
        int wholeWidth, wholeHeight, x, y, width, height;
        float scale; // the picture's own content scale, or 0 for the set's
    };
    using TrimIndex = std::unordered_map<std::string, TrimEntry>;
    // One line of an atlas.txt: where a picture lies in which page, in the set's pixels.
    struct AtlasEntry {
        std::string page;
        int x, y, width, height;
        bool opaque;
        Rect visible; // in the picture's pixels; empty when the line does not say
    };
    using AtlasIndex = std::unordered_map<std::string, AtlasEntry>;

    TextureCache();
    Ref<Texture2D> load(const std::string& fullPath, const std::string& nameForLog, float contentScale);
    // The trim index of the folder of fullPath (read once; empty when the folder has none).
    const TrimIndex& trimIndexFor(const std::string& fullPath);
    // The trim line of a picture file, or null (none, or a file in the writable directory).
    const TrimEntry* trimFor(const std::string& fullPath);
    // The atlas line of a picture file (by its folder and file name), or null.
    const AtlasEntry* atlasFor(const std::string& fullPath);
    // The page of an atlas line, from the cache, the loader or its file; null when it cannot
    // be read.
    Ref<Texture2D> pageFor(const AtlasEntry& entry, const std::string& pictureFullPath, float contentScale,
                           const std::string& pictureName);

    std::unordered_map<std::string, Ref<Texture2D>> textures_;
    std::unordered_map<std::string, TrimIndex> trimIndexes_;
    std::unordered_map<std::string, AtlasIndex> atlasIndexes_;
    // When each cached picture was last asked for (a counter of addImage calls).
    std::unordered_map<std::string, uint64_t> lastAsked_;
    uint64_t askCount_ = 0;
    float pictureScale_ = kAssetContentScale;
    Ref<Texture2D> placeholder_;
};

} // namespace engine
