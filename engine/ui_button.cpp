/*
 * Draws the button through a sprite held outside the node tree, so colour, opacity, blend mode and
 * flips are handed on to that sprite. A highlight scales the whole node; zoomed_ and the stored
 * rest scales tie that to hitTest, which undoes the zoom.
 */
#include "engine/ui_button.h"

namespace engine {

Button* Button::create(const std::string& normalImage) {
    Button* button = autoreleased<Button>();
    button->loadTextureNormal(normalImage);
    button->setTouchEnabled(true);
    return button;
}

Button::Button() : picture_(new Sprite()) {}

void Button::loadTextureNormal(const std::string& normalImage) {
    normalImage_ = normalImage;
    picture_->setTexture(normalImage);
    setContentSize(picture_->getContentSize());
}

bool Button::hitTest(Vec2 worldPoint) const {
    if (!zoomed_) return Widget::hitTest(worldPoint);
    const Vec2 anchor = getAnchorPointInPoints();
    // Node space is enlarged with the button, so the distance from the anchor is multiplied back.
    // With zoom 0.1, a point 54 from the anchor at rest converts to about 49.1 and becomes 54
    // again, outside a half width of 50.
    const Vec2 local = anchor + (convertToNodeSpace(worldPoint) - anchor) * (1 + zoomScale_);
    return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(local);
}

void Button::setColor(Color3B color) {
    Widget::setColor(color);
    picture_->setColor(color);
}

void Button::setOpacity(uint8_t opacity) {
    Widget::setOpacity(opacity);
    picture_->setOpacity(opacity);
}

void Button::draw(Renderer& renderer, const Affine& transform, float displayedOpacity) {
    const Size picture = picture_->getContentSize();
    if (picture.width <= 0 || picture.height <= 0) return;
    // The picture fills the content box, also when the button was given another size.
    const Affine fit =
        Affine::scaling(contentSize_.width / picture.width, contentSize_.height / picture.height);
    picture_->setBlendFunc(blend_);
    picture_->setFlippedX(isFlippedX());
    picture_->setFlippedY(isFlippedY());
    picture_->draw(renderer, transform * fit, displayedOpacity);
}

void Button::onHighlightChanged(bool highlighted) {
    if (highlighted) {
        // A second highlight while zoomed must stop here, or the enlarged scale would be stored as
        // the rest scale.
        if (zoomed_ || !pressedActionEnabled_ || zoomScale_ == 0) return;
        restScaleX_ = getScaleX();
        restScaleY_ = getScaleY();
        setScale(restScaleX_ * (1 + zoomScale_), restScaleY_ * (1 + zoomScale_));
        zoomed_ = true;
        return;
    }
    if (!zoomed_) return;
    setScale(restScaleX_, restScaleY_);
    zoomed_ = false;
}

} // namespace engine
