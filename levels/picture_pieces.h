#pragma once
// Pictures that are mostly transparent inside their box (outlines, rings, sheets with a hole)
// drawn as the few rectangles that hold their visible pixels, so the screen is not filled with
// nothing. The nodes stay what they are to the game (a Sprite, a ProgressTimer: name, picture,
// position, size, anchor, z and touch box unchanged); only what they send to the renderer
// differs, and no pixel changes.
//
// The rectangles of a picture ("pieces") are in its points, origin top-left, as
// tools/picture_pieces.py prints them from the built pictures; the level tests check that they
// hold every visible pixel of both picture sets. A picture without pieces draws whole.

#include "engine/engine.h"

#include <span>
#include <string>
#include <vector>

namespace paper {

using Pieces = std::span<const engine::Rect>;

// The pieces of a picture, or an empty span (draw it whole).
Pieces piecesOf(const std::string& picture);
// The pictures that have pieces (tests walk them).
std::span<const char* const> piecedPictures();

// A sprite drawn as the pieces of the picture it shows (looked up when the picture changes).
// With a cover, the part of it under the cover's opaque rectangle is not drawn either while the
// cover is drawn over it at full opacity (unturned, unscaled, in the same parent and drawn after
// it), since nothing of it shows there.
class PiecedSprite : public engine::Sprite {
  public:
    static PiecedSprite* create(const std::string& picture);
    // opaque: a rectangle of the cover's picture (its points, origin top-left) that is opaque.
    void setCover(engine::Sprite* cover, engine::Rect opaque);

    void draw(engine::Renderer& renderer, const engine::Affine& transform, float displayedOpacity) override;

  private:
    // Where the cover's opaque rectangle lies in this sprite's local points (empty when it
    // does not hide anything now).
    engine::Rect coverHole() const;
    void drawPart(engine::Renderer& renderer, const engine::Affine& transform, float opacity,
                  const engine::Vec2 (&uv)[4], engine::Rect local);

    const engine::Texture2D* lookedUp_ = nullptr;
    engine::Rect lookedUpPart_;
    Pieces pieces_;
    engine::Sprite* cover_ = nullptr; // a sibling: lives as long as this sprite's parent
    engine::Rect coverOpaque_;
};

// A radial progress bar drawn as the pieces of its picture, each cut to the sweep.
class PiecedProgress : public engine::ProgressTimer {
  public:
    static PiecedProgress* create(const std::string& picture);

    void draw(engine::Renderer& renderer, const engine::Affine& transform, float displayedOpacity) override;

  private:
    Pieces pieces_;
    std::vector<engine::Vertex> vertices_;
    std::vector<uint16_t> indices_;
};

// Piece i of a picture in the local points of a sprite that shows it (its texture rectangle
// and flips), cut to what the sprite shows and to the picture's kept part.
engine::Rect localPiece(const engine::Sprite& sprite, engine::Rect piece);

} // namespace paper
