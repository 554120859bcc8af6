#pragma once
// A node that shows a picture (or a part of one).
//
// Anchor (0.5, 0.5); the content size is the picture's size in points. A picture that is
// missing or cannot be decoded leaves the sprite empty: no texture, content size 0, nothing
// drawn, one log line. Colour tints the picture multiplicatively.

#include "engine/node.h"
#include "engine/texture.h"

#include <string>

namespace engine {

class Sprite : public Node {
  public:
    // An empty sprite (no picture).
    static Sprite* create();
    // The asset picture called fileName, through the texture cache.
    static Sprite* create(const std::string& fileName);
    // The same picture, named now and loaded when the sprite is first drawn: its size, box and
    // touch tests are the picture's at once. For a piece hidden until a later step, so that a
    // scene does not hold every step's pictures from its start. A picture that is missing loads
    // (and shows its placeholder) at once, as create does.
    static Sprite* createUnloaded(const std::string& fileName);
    static Sprite* createWithTexture(Texture2D* texture);
    // A part of a texture (rect in the texture's points, origin at the picture's top-left).
    static Sprite* createWithTexture(Texture2D* texture, Rect rect);
    // The picture file at a full path, read from disk now (bypasses the cache): a file that
    // was rewritten shows its new contents.
    static Sprite* createWithFullPath(const std::string& path);

    Sprite();
    std::string className() const override { return "Sprite"; }
    // The picture file this sprite shows (the name it was made from, or empty).
    std::string pictureName() const override { return fileName_; }

    // Shows another asset picture; the content size follows the new picture.
    void setTexture(const std::string& fileName);
    // Shows a texture whole; the content size follows it. Null empties the sprite.
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_.get(); }
    // Shows a part of the texture (points, origin top-left) and takes its size.
    void setTextureRect(Rect rect);
    Rect getTextureRect() const { return rect_; }
    // Hides the sprite and lets its pictures go (releasePictures): for a piece that is done
    // with, so a craft does not hold every step's pictures at once.
    void putAway();
    // A sprite that shows an asset picture lets it go (the cache drops it once nothing else
    // holds it). Name, size, rectangle and box stay as they are; getTexture() is null until
    // it is drawn again or bringPictureBack() loads the picture by its name.
    void releasePictures() override;
    void letGoPictureNames(std::vector<std::string>& names) const override;
    bool hasLetPictureGo() const { return pictureLetGo_; }
    void bringPictureBack();

    void draw(Renderer& renderer, const Affine& transform, float displayedOpacity) override;

    // Texture coordinates of the content box's corners (bottom-left, bottom-right, top-left,
    // top-right) for the current rectangle, flips and texture orientation. For a trimmed
    // picture they reach beyond 0..1 where the box is larger than the kept part (clamping
    // shows the kept part's transparent edge there).
    void textureCoordinates(Vec2 (&uv)[4]) const;

  protected:
    void setPictureName(const std::string& name) { fileName_ = name; }
    // Whether the sprite draws anything now, its picture brought back if it let it go (for
    // draw and the draws of subclasses): not when clear, nor for a let-go picture whose sprite
    // lies wholly outside the window.
    bool readyToDraw(const Renderer& renderer, const Affine& transform, float displayedOpacity);

  private:
    // The point of the whole picture (points, origin top-left) under a local point.
    Vec2 picturePointAt(Vec2 local) const;
    Vec2 texCoordAt(Vec2 picturePoint) const;

    Ref<Texture2D> texture_;
    Rect rect_;
    std::string fileName_;
    bool fromAsset_ = false; // fileName_ names an asset picture that setTexture(name) loaded
    bool pictureLetGo_ = false;
};

} // namespace engine
