#include "engine/texture.h"

#include <cstdlib>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/platform/gl.h"
#include "engine/texture_loader.h"

#include <vector>

namespace engine {

int Texture2D::maxTextureSize() {
    static int cached = 0;
    if (cached == 0) {
        GLint value = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
        cached = value;
    }
    return cached;
}

Texture2D::~Texture2D() {
    if (name_) {
        GLuint name = name_;
        glDeleteTextures(1, &name);
    }
}

bool Texture2D::create(int width, int height, const uint8_t* premultipliedRgba) {
    if (name_ || width <= 0 || height <= 0) return false;
    const int maxSide = maxTextureSize();
    if (maxSide <= 0 || width > maxSide || height > maxSide) {
        logError("Texture2D: %d x %d is larger than the GPU allows (%d)", width, height, maxSide);
        return false;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    if (!name) return false;
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, premultipliedRgba);
    glBindTexture(GL_TEXTURE_2D, 0);
    name_ = name;
    width_ = width;
    height_ = height;
    return true;
}

bool Texture2D::initWithImage(const Image& image, float contentScale) {
    if (image.empty()) return false;
    std::vector<uint8_t> data(image.rgba);
    bool opaque = true;
    for (size_t i = 0; i + 3 < data.size(); i += 4) {
        const unsigned a = data[i + 3];
        if (a == 255) continue;
        opaque = false;
        data[i] = uint8_t((data[i] * a + 127) / 255);
        data[i + 1] = uint8_t((data[i + 1] * a + 127) / 255);
        data[i + 2] = uint8_t((data[i + 2] * a + 127) / 255);
    }
    contentScale_ = contentScale > 0 ? contentScale : 1;
    opaque_ = opaque;
    return create(image.width, image.height, data.data());
}

bool Texture2D::initWithPremultipliedData(int width, int height, const uint8_t* rgba, float contentScale) {
    contentScale_ = contentScale > 0 ? contentScale : 1;
    opaque_ = rgba != nullptr && width > 0 && height > 0;
    for (size_t i = 3; opaque_ && i < size_t(width) * size_t(height) * 4; i += 4)
        opaque_ = rgba[i] == 255;
    return create(width, height, rgba);
}

bool Texture2D::initAsRenderTarget(int width, int height) {
    contentScale_ = 1;
    originBottomLeft_ = true;
    return create(width, height, nullptr);
}

// ---- cache ----

TextureCache* TextureCache::getInstance() {
    static TextureCache cache;
    return &cache;
}

// Pictures the game wrote itself (photos) are at one pixel per point; assets are at scale 2.
float TextureCache::contentScaleForPath(const std::string& fullPath) {
    const std::string writable = FileUtils::getInstance()->getWritablePath();
    if (!writable.empty() && fullPath.compare(0, writable.size(), writable) == 0) return 1.f;
    return kAssetContentScale;
}

void TextureCache::insert(const std::string& name, Ref<Texture2D> texture) {
    if (texture && !name.empty()) textures_.try_emplace(name, std::move(texture));
}

Ref<Texture2D> TextureCache::load(const std::string& fullPath, const std::string& nameForLog) {
    auto bytes = FileUtils::getInstance()->readFileAtPath(fullPath);
    if (!bytes) {
        logWarning("TextureCache: cannot read picture %s", nameForLog.c_str());
        return nullptr;
    }
    Image image = decodeImage(bytes->data(), bytes->size());
    if (image.empty()) {
        logWarning("TextureCache: cannot decode picture %s", nameForLog.c_str());
        return nullptr;
    }
    Ref<Texture2D> texture = makeRef<Texture2D>();
    if (!texture->initWithImage(image, contentScaleForPath(fullPath))) {
        logWarning("TextureCache: cannot make a texture of %s", nameForLog.c_str());
        return nullptr;
    }
    return texture;
}

Texture2D* TextureCache::addImage(const std::string& name) {
    if (auto found = textures_.find(name); found != textures_.end()) return found->second.get();
    if (name.empty()) {
        logWarning("TextureCache: empty picture name");
        return nullptr;
    }
    // A picture preloaded but not uploaded yet is finished now instead of read twice.
    if (TextureLoader* loader = TextureLoader::peekInstance())
        if (Ref<Texture2D> texture = loader->takeNow(name)) return texture.get();
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(name);
    if (fullPath.empty()) {
        logOnce("TextureCache:missing:" + name, LogLevel::Warning, "TextureCache: missing picture %s",
                name.c_str());
        return nullptr;
    }
    Ref<Texture2D> texture = load(fullPath, name);
    if (!texture) return nullptr;
    textures_[name] = texture;
    return texture.get();
}

Ref<Texture2D> TextureCache::addImageFullPath(const std::string& path, bool bypassCache) {
    if (!bypassCache) {
        if (auto found = textures_.find(path); found != textures_.end()) return found->second;
    }
    // A picture the game is writing (or wrote) in the background: the texture it was made from.
    if (TextureLoader* loader = TextureLoader::peekInstance())
        if (Ref<Texture2D> written = loader->writtenPicture(path)) return written;
    Ref<Texture2D> texture = load(path, path);
    if (texture && !bypassCache) textures_[path] = texture;
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& name) const {
    auto found = textures_.find(name);
    return found == textures_.end() ? nullptr : found->second.get();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->referenceCount() <= 1)
            it = textures_.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeAllTextures() {
    textures_.clear();
    placeholder_ = nullptr;
}

Texture2D* TextureCache::placeholder() {
    if (placeholder_) return placeholder_.get();
    // Grey card with a thick magenta border and a diagonal cross, opaque, at scale 1.
    constexpr int kSide = 96, kBorder = 6;
    std::vector<uint8_t> rgba(size_t(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            bool edge = x < kBorder || y < kBorder || x >= kSide - kBorder || y >= kSide - kBorder;
            bool cross = std::abs(x - y) < 3 || std::abs(x + y - (kSide - 1)) < 3;
            uint8_t* p = &rgba[(size_t(y) * kSide + x) * 4];
            if (edge || cross) {
                p[0] = 214, p[1] = 36, p[2] = 160;
            } else {
                p[0] = 228, p[1] = 228, p[2] = 228;
            }
            p[3] = 255;
        }
    Ref<Texture2D> texture = makeRef<Texture2D>();
    if (!texture->initWithPremultipliedData(kSide, kSide, rgba.data(), 1.0f)) return nullptr;
    placeholder_ = texture;
    return placeholder_.get();
}

void TextureCache::removeTextureForKey(const std::string& name) {
    textures_.erase(name);
}

} // namespace engine
