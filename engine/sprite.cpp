#include "engine/sprite.h"

#include "engine/renderer.h"

#include <algorithm>
#include <iterator>

namespace engine {

Sprite::Sprite() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Sprite* Sprite::create() {
    return autoreleased<Sprite>();
}

Sprite* Sprite::create(const std::string& fileName) {
    Sprite* sprite = autoreleased<Sprite>();
    sprite->setTexture(fileName);
    return sprite;
}

Sprite* Sprite::createUnloaded(const std::string& fileName) {
    TextureCache* cache = TextureCache::getInstance();
    const std::optional<Size> size =
        cache->getTextureForKey(fileName) ? std::nullopt : cache->pictureSize(fileName);
    if (!size) return create(fileName); // in the cache already (nothing to spare), or missing
    Sprite* sprite = autoreleased<Sprite>();
    sprite->fileName_ = fileName;
    sprite->fromAsset_ = sprite->pictureLetGo_ = true;
    sprite->setTextureRect(Rect(Vec2(), *size));
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    Sprite* sprite = autoreleased<Sprite>();
    sprite->setTexture(texture);
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture2D* texture, Rect rect) {
    Sprite* sprite = createWithTexture(texture);
    if (texture) sprite->setTextureRect(rect);
    return sprite;
}

Sprite* Sprite::createWithFullPath(const std::string& path) {
    Ref<Texture2D> texture = TextureCache::getInstance()->addImageFullPath(path, true);
    Sprite* sprite = createWithTexture(texture.get());
    const size_t slash = path.find_last_of('/');
    sprite->fileName_ = slash == std::string::npos ? path : path.substr(slash + 1);
    return sprite;
}

void Sprite::setTexture(const std::string& fileName) {
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* texture = fileName.empty() ? nullptr : cache->addImage(fileName);
    // A named picture that cannot be loaded still shows (and can be tapped) as a placeholder,
    // so one lost file never leaves a craft that cannot be finished.
    if (!texture && !fileName.empty()) texture = cache->placeholder();
    setTexture(texture);
    fileName_ = fileName;
    fromAsset_ = !fileName.empty();
}

void Sprite::setTexture(Texture2D* texture) {
    texture_ = texture;
    if (texture) texture->markShown();
    fileName_.clear();
    fromAsset_ = pictureLetGo_ = false;
    rect_ = texture ? Rect(Vec2(), texture->getContentSize()) : Rect();
    setContentSize(rect_.size);
}

void Sprite::putAway() {
    setVisible(false);
    releasePictures();
    TextureCache::getInstance()->dropOldShownPictures();
}

void Sprite::releasePictures() {
    if (fromAsset_ && texture_) {
        texture_ = nullptr;
        pictureLetGo_ = true;
    }
    Node::releasePictures();
}

void Sprite::letGoPictureNames(std::vector<std::string>& names) const {
    if (pictureLetGo_) names.push_back(fileName_);
    Node::letGoPictureNames(names);
}

void Sprite::bringPictureBack() {
    if (!pictureLetGo_) return;
    // The picture comes back under its name, with the part and size kept.
    pictureLetGo_ = false;
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* texture = cache->addImage(fileName_);
    texture_ = texture ? texture : cache->placeholder();
    if (texture_) texture_->markShown();
}

void Sprite::setTextureRect(Rect rect) {
    rect_ = rect;
    setContentSize(rect.size);
}

Vec2 Sprite::texCoordAt(Vec2 picturePoint) const {
    Vec2 uv = texture_->texCoordForPoint(picturePoint);
    if (texture_->isOriginBottomLeft()) uv.y = 1.f - uv.y;
    return uv;
}

Vec2 Sprite::picturePointAt(Vec2 local) const {
    const float w = contentSize_.width, h = contentSize_.height;
    const float sx = w != 0 ? rect_.size.width / w : 0.f, sy = h != 0 ? rect_.size.height / h : 0.f;
    // Local y runs up, picture y runs down.
    const float x = isFlippedX() ? rect_.getMaxX() - local.x * sx : rect_.getMinX() + local.x * sx;
    const float y = isFlippedY() ? rect_.getMinY() + local.y * sy : rect_.getMaxY() - local.y * sy;
    return {x, y};
}

void Sprite::textureCoordinates(Vec2 (&uv)[4]) const {
    if (!texture_) {
        std::fill(std::begin(uv), std::end(uv), Vec2());
        return;
    }
    const float w = contentSize_.width, h = contentSize_.height;
    uv[0] = texCoordAt(picturePointAt({0, 0}));
    uv[1] = texCoordAt(picturePointAt({w, 0}));
    uv[2] = texCoordAt(picturePointAt({0, h}));
    uv[3] = texCoordAt(picturePointAt({w, h}));
}

bool Sprite::readyToDraw(const Renderer& renderer, const Affine& transform, float displayedOpacity) {
    if (displayedOpacity <= 0.f) return false; // a clear sprite's picture may wait until it shows
    // So may that of a sprite wholly outside the window (a sheet that fell off the table).
    if (pictureLetGo_ && renderer.showsNoneOf(transform, contentSize_)) return false;
    bringPictureBack();
    return texture_ != nullptr;
}

void Sprite::draw(Renderer& renderer, const Affine& transform, float displayedOpacity) {
    if (!readyToDraw(renderer, transform, displayedOpacity)) return;
    const float w = contentSize_.width, h = contentSize_.height;
    if (w == 0 || h == 0) return;
    float x0 = 0, x1 = w, y0 = 0, y1 = h;
    if ((texture_->isTrimmed() || texture_->page()) && rect_.size.width > 0 && rect_.size.height > 0) {
        // Only the kept part of a trimmed picture has pixels: draw the quad over it alone
        // (the rest was transparent), in local points. A picture in an atlas page is drawn
        // within its own part of the page (beyond it lie other pictures).
        const Rect kept = texture_->keptRect();
        const float left = std::max(rect_.getMinX(), kept.getMinX()),
                    right = std::min(rect_.getMaxX(), kept.getMaxX());
        const float top = std::max(rect_.getMinY(), kept.getMinY()),
                    bottom = std::min(rect_.getMaxY(), kept.getMaxY());
        if (right <= left || bottom <= top) return;
        const float sx = w / rect_.size.width, sy = h / rect_.size.height;
        if (isFlippedX()) {
            x0 = (rect_.getMaxX() - right) * sx, x1 = (rect_.getMaxX() - left) * sx;
        } else {
            x0 = (left - rect_.getMinX()) * sx, x1 = (right - rect_.getMinX()) * sx;
        }
        if (isFlippedY()) {
            y0 = (top - rect_.getMinY()) * sy, y1 = (bottom - rect_.getMinY()) * sy;
        } else {
            y0 = (rect_.getMaxY() - bottom) * sy, y1 = (rect_.getMaxY() - top) * sy;
        }
    }
    const Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    // One colour for the four corners, made once.
    const Vertex tinted = makeVertex({}, {}, color_, displayedOpacity);
    Vertex quad[4];
    for (int i = 0; i < 4; ++i) {
        const Vec2 position = transform.apply(corners[i]), uv = texCoordAt(picturePointAt(corners[i]));
        quad[i] = tinted;
        quad[i].x = position.x, quad[i].y = position.y;
        quad[i].u = uv.x, quad[i].v = uv.y;
    }
    renderer.drawQuad(texture_.get(), blend_, quad);
}

} // namespace engine
