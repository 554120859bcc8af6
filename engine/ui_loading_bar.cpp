/*
 * Shows part of one picture by narrowing the sprite's texture rectangle. Changes of image, percent
 * or direction all end in updateShownPart, and draw shifts the cut piece to its place in the
 * full-size bar.
 */
#include "engine/ui_loading_bar.h"

#include <algorithm>
#include <cmath>

namespace engine {

LoadingBar* LoadingBar::create(const std::string& image, float percent) {
    LoadingBar* bar = autoreleased<LoadingBar>();
    bar->loadTexture(image);
    bar->setPercent(percent);
    return bar;
}

LoadingBar::LoadingBar() : picture_(new Sprite()) {}

void LoadingBar::loadTexture(const std::string& image) {
    image_ = image;
    picture_->setTexture(image);
    // Taken before updateShownPart narrows the sprite, so the shown part is worked out from the
    // whole picture.
    full_ = picture_->getContentSize();
    setContentSize(full_);
    updateShownPart();
}

void LoadingBar::setPercent(float percent) {
    // NaN fails every comparison, so the clamp alone would not remove it.
    percent_ = std::isnan(percent) ? 0.f : std::clamp(percent, 0.f, 100.f);
    updateShownPart();
}

void LoadingBar::setDirection(Direction direction) {
    direction_ = direction;
    updateShownPart();
}

Rect LoadingBar::getShownRect() const {
    const float width = full_.width * percent_ / 100.f;
    // A picture 200 wide at 25 percent shows 50: x is 0 for LEFT and 150 for RIGHT.
    const float x = direction_ == Direction::LEFT ? 0.f : full_.width - width;
    return {x, 0, width, full_.height};
}

void LoadingBar::updateShownPart() {
    if (picture_->getTexture() || picture_->hasLetPictureGo()) picture_->setTextureRect(getShownRect());
}

void LoadingBar::setColor(Color3B color) {
    Widget::setColor(color);
    picture_->setColor(color);
}

void LoadingBar::setOpacity(uint8_t opacity) {
    Widget::setOpacity(opacity);
    picture_->setOpacity(opacity);
}

void LoadingBar::draw(Renderer& renderer, const Affine& transform, float displayedOpacity) {
    // Has to come before the texture test, or a bar whose picture was let go would be skipped.
    picture_->bringPictureBack();
    if (!picture_->getTexture() || percent_ <= 0) return;
    const Rect shown = getShownRect();
    picture_->setBlendFunc(blend_);
    picture_->draw(renderer, transform * Affine::translation(shown.getMinX(), 0), displayedOpacity);
}

} // namespace engine
