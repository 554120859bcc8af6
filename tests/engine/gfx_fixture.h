#pragma once
// Shared set-up of the headless drawing tests: one offscreen GL view per test binary (made
// on first use, attached to the director), a private asset folder and writable folder for
// the test's generated pictures, and helpers that draw into a render texture and read
// pixels back.

#include "engine/director.h"
#include "engine/files.h"
#include "engine/image.h"
#include "engine/object.h"
#include "engine/render_texture.h"
#include "engine/renderer.h"
#include "engine/texture.h"
#include "engine/view.h"
#include "tests/headless_view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace gfxtest {

using testsupport::sharedView;

// A pixel colour for comparisons, printed readably by gtest.
struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
inline bool near(const Rgba& x, const Rgba& y, int tolerance = 3) {
    return std::abs(x.r - y.r) <= tolerance && std::abs(x.g - y.g) <= tolerance &&
           std::abs(x.b - y.b) <= tolerance && std::abs(x.a - y.a) <= tolerance;
}

constexpr Rgba kClear{0, 0, 0, 0};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kWhite{255, 255, 255, 255};

class GfxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::GLView* view = sharedView();
        ASSERT_NE(view, nullptr) << "no headless GL view";
        engine::Director* director = engine::Director::getInstance();
        if (director->getOpenGLView() != view) director->setOpenGLView(view);
        ASSERT_NE(director->getRenderer(), nullptr);
        renderer = director->getRenderer();
        ASSERT_TRUE(renderer->isReady());

        std::string pattern = (std::filesystem::temp_directory_path() / "papercraft-gfx-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        std::filesystem::create_directories(root / "assets");
        std::filesystem::create_directories(root / "data");
        files = engine::FileUtils::getInstance();
        savedAssetRoot = files->getAssetRoot();
        files->setAssetRoot((root / "assets").string());
        files->setWritablePath((root / "data").string());
        engine::TextureCache::getInstance()->removeAllTextures();
    }

    void TearDown() override {
        engine::AutoreleasePool::drain();
        engine::TextureCache::getInstance()->removeAllTextures();
        if (files) {
            files->setAssetRoot(savedAssetRoot);
            files->setWritablePath("");
        }
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    // Writes an asset picture of w x h pixels; paint(x, y) gives each pixel (y = 0 is the top).
    void writePicture(const std::string& name, int w, int h, const std::function<Rgba(int, int)>& paint) {
        std::vector<uint8_t> rgba(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Rgba c = paint(x, y);
                uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
                p[0] = uint8_t(c.r), p[1] = uint8_t(c.g), p[2] = uint8_t(c.b), p[3] = uint8_t(c.a);
            }
        ASSERT_TRUE(engine::savePNG((root / "assets" / name).string(), w, h, rgba.data(), false));
    }

    void writeSolidPicture(const std::string& name, int w, int h, Rgba colour) {
        writePicture(name, w, h, [&](int, int) { return colour; });
    }

    void writeBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(files->writeFileAtomically((root / "assets" / name).string(), bytes));
    }

    // A transparent render texture kept alive for the test.
    engine::RenderTexture* makeTarget(int w = 64, int h = 64) {
        engine::RenderTexture* rt = engine::RenderTexture::create(w, h);
        targets.emplace_back(rt);
        return rt;
    }

    // Draws node into a fresh transparent render texture and returns it.
    engine::RenderTexture* drawToTarget(engine::Node* node, int w = 64, int h = 64) {
        engine::RenderTexture* rt = makeTarget(w, h);
        rt->begin();
        rt->drawNode(node);
        rt->end();
        return rt;
    }

    static Rgba pixel(engine::RenderTexture* rt, int x, int y) {
        engine::Color4B c = rt->readPixelPremultiplied(x, y);
        return {c.r, c.g, c.b, c.a};
    }

    engine::Renderer* renderer = nullptr;
    engine::FileUtils* files = nullptr;
    std::filesystem::path root;
    std::string savedAssetRoot;
    std::vector<engine::Ref<engine::RenderTexture>> targets;
};

} // namespace gfxtest
