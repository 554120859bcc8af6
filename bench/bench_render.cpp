// Renderer benchmark, headless: N sprites over 4 textures in a running scene, drawn in texture
// order (batches merge) and interleaved (every neighbour changes texture, the worst case for
// the batcher, since drawing order must follow z), each frame a Director::mainLoop. Prints draw
// calls and CPU time per frame and counts heap allocations in steady-state frames (expected:
// none). Then whole frames through
// Director::mainLoop (allocations idle and with a finger moving), the fill of a level-like
// frame (a gradient under an opaque table picture, two empty glue canvases) and the cost of a
// screenshot, the way it was (scene drawn twice, default PNG compression) and the way it is.

#include "engine/director.h"
#include "engine/events.h"
#include "engine/files.h"
#include "engine/gradient_layer.h"
#include "engine/image.h"
#include "engine/object.h"
#include "engine/render_texture.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "engine/view.h"

#include <GLES2/gl2.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <vector>

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int kWarmUpFrames = 5;
constexpr int kMeasuredFrames = 60;
constexpr int kTextureCount = 4;

engine::Ref<engine::Texture2D> makeTexture(uint8_t r, uint8_t g, uint8_t b) {
    engine::Image image;
    image.width = image.height = 32;
    image.rgba.assign(32 * 32 * 4, 255);
    for (size_t i = 0; i < image.rgba.size(); i += 4)
        image.rgba[i] = r, image.rgba[i + 1] = g, image.rgba[i + 2] = b;
    auto texture = engine::makeRef<engine::Texture2D>();
    texture->initWithImage(image, 2);
    return texture;
}

struct Result {
    unsigned drawCalls;
    double cpuMsPerFrame;
    double finishedMsPerFrame;
    long allocationsPerFrame;
};

// Frames of the running scene through Director::mainLoop, as the game draws them (actions,
// timers, the scene's visit, the swap). Finished time: every frame presented, the GPU waited
// for once at the end (as the peer does), divided by the frames.
Result measure(engine::Director* director) {
    for (int i = 0; i < kWarmUpFrames; ++i)
        director->mainLoop(1.f / 60);
    glFinish();
    long allocated = 0;
    double cpu = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kMeasuredFrames; ++i) {
        const long allocationsBefore = allocations.load();
        const auto t0 = std::chrono::steady_clock::now();
        director->mainLoop(1.f / 60);
        cpu += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        allocated += allocations.load() - allocationsBefore;
    }
    glFinish();
    const double total =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return {director->getRenderer()->drawCallsLastFrame(), cpu / kMeasuredFrames, total / kMeasuredFrames,
            allocated / kMeasuredFrames};
}

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

engine::Ref<engine::Texture2D> makeScreenTexture() {
    engine::Image image;
    image.width = 1136;
    image.height = 640;
    image.rgba.resize(size_t(1136) * 640 * 4);
    for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 1136; ++x) {
            uint8_t* p = &image.rgba[(size_t(y) * 1136 + x) * 4];
            p[0] = uint8_t(x * 7 + y), p[1] = uint8_t(y * 3), p[2] = uint8_t((x ^ y) & 0xff), p[3] = 255;
        }
    auto texture = engine::makeRef<engine::Texture2D>();
    texture->initWithImage(image, 1);
    return texture;
}

// Frames through Director::mainLoop of a level-like scene; returns false when a steady frame
// allocated.
bool benchFrames(engine::Director* director, engine::GLView& view) {
    engine::Scene* scene = engine::Scene::create();
    engine::Layer* layer = engine::Layer::create();
    scene->addChild(layer);
    layer->addChild(engine::LayerGradient::create({255, 255, 255, 255}, {0, 0, 0, 255}), -1);
    engine::Ref<engine::Texture2D> table = makeScreenTexture();
    engine::Sprite* tableSprite = engine::Sprite::createWithTexture(table.get());
    tableSprite->setPosition(568, 320);
    layer->addChild(tableSprite, 0);
    for (int i = 0; i < 2; ++i) {
        engine::RenderTexture* canvas = engine::RenderTexture::create(1136, 640, true);
        canvas->setPosition(568, 320);
        layer->addChild(canvas, 1 + i);
    }
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    listener->onTouchMoved = [](engine::Touch*, engine::Event*) {};
    director->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, layer);
    director->addFrameHook([](float) {});
    director->setFixedStep(true);
    director->runWithScene(scene);
    for (int i = 0; i < kWarmUpFrames; ++i)
        director->mainLoop(1.f / 60);

    long before = allocations.load();
    for (int i = 0; i < kMeasuredFrames; ++i)
        director->mainLoop(1.f / 60);
    const long idle = allocations.load() - before;
    view.handleTouchBegin({100, 100});
    director->mainLoop(1.f / 60);
    view.handleTouchMove({99, 100}); // the first move sizes the delivery buffers
    director->mainLoop(1.f / 60);
    before = allocations.load();
    for (int i = 0; i < kMeasuredFrames; ++i) {
        view.handleTouchMove({100.f + float(i), 100});
        director->mainLoop(1.f / 60);
    }
    const long moving = allocations.load() - before;
    view.handleTouchEnd({200, 100});
    director->mainLoop(1.f / 60);
    engine::Renderer& renderer = *director->getRenderer();
    std::printf("\nframes through Director::mainLoop (a frame hook, a touch listener)\n");
    std::printf("  heap allocations per frame: idle %.2f, finger moving %.2f (were 1 and 2)\n",
                double(idle) / kMeasuredFrames, double(moving) / kMeasuredFrames);
    std::printf(
        "level-like frame: gradient under an opaque full-screen table, two empty 1136x640 canvases\n");
    std::printf("  draw calls %u, covered area %.2f screens (was 4.00: gradient, table, two canvases), "
                "draws hidden under the table %u\n",
                renderer.drawCallsLastFrame(), renderer.coveredAreaLastFrame(),
                renderer.hiddenDrawsLastFrame());

    // Screenshots: the scene drawn twice and the PNG at default compression, as before, against
    // one draw and fast compression, as now.
    const std::string folder = (std::filesystem::temp_directory_path() / "papercraft-bench-shot").string();
    std::filesystem::create_directories(folder);
    engine::FileUtils::getInstance()->setWritablePath(folder);
    constexpr int kShots = 5;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kShots; ++i) {
        renderer.beginFrame(view.getDrawableSize(), director->getWinSize());
        scene->visit(renderer, engine::Affine::identity(), 1.f);
        renderer.endFrame();
        renderer.beginFrame(view.getDrawableSize(), director->getWinSize());
        scene->visit(renderer, engine::Affine::identity(), 1.f);
        renderer.endFrame();
        std::vector<uint8_t> pixels(size_t(1136) * 640 * 4);
        glReadPixels(0, 0, 1136, 640, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        engine::savePNG(folder + "/old.png", 1136, 640, pixels.data(), true, engine::PngCompression::Default);
    }
    const double oldMs = msSince(t0) / kShots;
    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kShots; ++i)
        engine::captureScreen(folder + "/new.png");
    const double newMs = msSince(t0) / kShots;
    std::error_code ec;
    const auto oldSize = std::filesystem::file_size(folder + "/old.png", ec);
    const auto newSize = std::filesystem::file_size(folder + "/new.png", ec);
    std::printf("screenshot 1136x640: before %.1f ms (%ju bytes), now %.1f ms (%ju bytes), %.2fx faster\n",
                oldMs, uintmax_t(oldSize), newMs, uintmax_t(newSize), newMs > 0 ? oldMs / newMs : 0);
    std::filesystem::remove_all(folder, ec);
    return idle == 0 && moving == 0;
}

} // namespace

int main() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::ViewOptions options;
    options.headless = true;
    std::unique_ptr<engine::GLView> view = engine::GLView::create(options);
    if (!view) {
        std::fprintf(stderr, "bench_render: no headless GL view\n");
        return 1;
    }
    engine::Director* director = engine::Director::getInstance();
    director->setOpenGLView(view.get());
    director->setFixedStep(true);
    std::vector<engine::Ref<engine::Texture2D>> textures = {makeTexture(255, 0, 0), makeTexture(0, 255, 0),
                                                            makeTexture(0, 0, 255), makeTexture(255, 255, 0)};

    std::printf("%-8s %-12s %10s %14s %18s %12s\n", "sprites", "order", "draw calls", "cpu ms/frame",
                "finished ms/frame", "allocs/frame");
    bool allocationFree = true;
    for (int n : {100, 1000, 10000}) {
        for (bool sorted : {true, false}) {
            // A scene with a layer holding the sprites, run by the director.
            engine::Scene* scene = engine::Scene::create();
            engine::Layer* layer = engine::Layer::create();
            scene->addChild(layer);
            for (int i = 0; i < n; ++i) {
                // Added in texture rotation; sorted: z = texture, so z-order groups the
                // textures; interleaved: z rises with i, so neighbours alternate textures.
                const int t = i % kTextureCount;
                engine::Sprite* sprite = engine::Sprite::createWithTexture(textures[size_t(t)].get());
                sprite->setPosition(float((i * 37) % 1136), float((i * 91) % 640));
                sprite->setRotation(float(i % 360));
                layer->addChild(sprite, sorted ? t : i);
            }
            director->runWithScene(scene);
            const Result r = measure(director);
            std::printf("%-8d %-12s %10u %14.3f %18.3f %12ld\n", n, sorted ? "by texture" : "interleaved",
                        r.drawCalls, r.cpuMsPerFrame, r.finishedMsPerFrame, r.allocationsPerFrame);
            if (r.allocationsPerFrame != 0) allocationFree = false;
        }
    }
    std::printf("steady-state frames allocate: %s\n",
                allocationFree ? "nothing" : "SOMETHING (see allocs/frame)");
    if (!benchFrames(director, *view)) allocationFree = false;
    director->setOpenGLView(nullptr);
    engine::TextureCache::getInstance()->removeAllTextures();
    textures.clear();
    engine::Director::destroyInstance();
    return allocationFree ? 0 : 1;
}
