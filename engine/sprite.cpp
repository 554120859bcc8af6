#include "engine/sprite.h"

#include "engine/renderer.h"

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
}

void Sprite::setTexture(Texture2D* texture) {
    texture_ = texture;
    fileName_.clear();
    rect_ = texture ? Rect(Vec2(), texture->getContentSize()) : Rect();
    setContentSize(rect_.size);
}

void Sprite::setTextureRect(Rect rect) {
    rect_ = rect;
    setContentSize(rect.size);
}

void Sprite::textureCoordinates(Vec2 (&uv)[4]) const {
    const float pw = float(texture_->getPixelsWide()), ph = float(texture_->getPixelsHigh());
    const float scale = texture_->getContentScale();
    float u0 = rect_.getMinX() * scale / pw, u1 = rect_.getMaxX() * scale / pw;
    float vTop = rect_.getMinY() * scale / ph, vBottom = rect_.getMaxY() * scale / ph;
    if (texture_->isOriginBottomLeft()) {
        vTop = 1.f - vTop;
        vBottom = 1.f - vBottom;
    }
    if (isFlippedX()) std::swap(u0, u1);
    if (isFlippedY()) std::swap(vTop, vBottom);
    uv[0] = {u0, vBottom};
    uv[1] = {u1, vBottom};
    uv[2] = {u0, vTop};
    uv[3] = {u1, vTop};
}

void Sprite::draw(Renderer& renderer, const Affine& transform, float displayedOpacity) {
    if (!texture_ || displayedOpacity <= 0.f) return;
    const float w = contentSize_.width, h = contentSize_.height;
    if (w == 0 || h == 0) return;
    Vec2 uv[4];
    textureCoordinates(uv);
    const Vec2 corners[4] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    Vertex quad[4];
    for (int i = 0; i < 4; ++i)
        quad[i] = makeVertex(transform.apply(corners[i]), uv[i], color_, displayedOpacity);
    renderer.drawQuad(texture_.get(), blend_, quad);
}

} // namespace engine
