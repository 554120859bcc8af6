#pragma once
// A line (or lines, split at '\n') of text drawn with a TrueType font through FreeType.
//
// The text is rasterised into one texture at twice the point size (content scale 2) so it
// stays sharp on large screens; the texture is made again when the text changes. Lines are
// centred. The content size is the text box in points. A missing font gives an empty label
// and one log line.
//
// renderAhead() rasterises a text on a worker thread before its label is made, so that making
// the label later (in a frame that must stay short, like a craft's finish) only uploads it.

#include "engine/sprite.h"

#include <string>

namespace engine {

class Label : public Sprite {
  public:
    // fontFile: an asset name (through the search paths) or a full path.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float size);
    // Starts rasterising text on a worker; the next label made (or set) with the same text,
    // font and size takes the pixels instead of rasterising them (waiting for the worker if it
    // has not finished). Main thread. A text already waiting is not started again.
    static void renderAhead(const std::string& text, const std::string& fontFile, float size);
    // How many labels took their pixels from renderAhead (tests).
    static unsigned renderedAheadCount();
    Label() = default;
    std::string className() const override { return "Label"; }

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    const std::string& getFontFile() const { return fontFile_; }
    float getFontSize() const { return fontSize_; }
    // Colour of the text (the same as setColor).
    void setTextColor(Color4B color);

  private:
    void rebuild();

    std::string text_;
    std::string fontFile_;
    std::string fontPath_;
    float fontSize_ = 0;
};

} // namespace engine
