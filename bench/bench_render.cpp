// Renderer benchmark, headless: N sprites over 4 textures, drawn in texture order (batches
// merge) and interleaved (every neighbour changes texture, the worst case for the batcher,
// since drawing order must follow z). Prints draw calls and CPU time per frame and counts
// heap allocations in steady-state frames (expected: none).

#include "engine/director.h"
#include "engine/image.h"
#include "engine/object.h"
#include "engine/renderer.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "engine/view.h"

#include <GLES2/gl2.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

Result measure(engine::Renderer& renderer, engine::Node* root, engine::GLView& view) {
    auto frame = [&] {
        renderer.beginFrame(view.getDrawableSize(), {1136, 640});
        root->visit(renderer, engine::Affine::identity(), 1.f);
        renderer.endFrame();
    };
    for (int i = 0; i < kWarmUpFrames; ++i)
        frame();
    glFinish();
    long allocated = 0;
    double cpu = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kMeasuredFrames; ++i) {
        const long allocationsBefore = allocations.load();
        const auto t0 = std::chrono::steady_clock::now();
        frame();
        cpu += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        allocated += allocations.load() - allocationsBefore;
        view.swapBuffers();
    }
    glFinish();
    const double total =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return {renderer.drawCallsLastFrame(), cpu / kMeasuredFrames, total / kMeasuredFrames,
            allocated / kMeasuredFrames};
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
    engine::Renderer& renderer = *director->getRenderer();
    std::vector<engine::Ref<engine::Texture2D>> textures = {makeTexture(255, 0, 0), makeTexture(0, 255, 0),
                                                            makeTexture(0, 0, 255), makeTexture(255, 255, 0)};

    std::printf("%-8s %-12s %10s %14s %18s %12s\n", "sprites", "order", "draw calls", "cpu ms/frame",
                "finished ms/frame", "allocs/frame");
    bool allocationFree = true;
    for (int n : {100, 1000, 10000}) {
        for (bool sorted : {true, false}) {
            engine::Ref<engine::Node> root = engine::Node::create();
            for (int i = 0; i < n; ++i) {
                // Added in texture rotation; sorted: z = texture, so z-order groups the
                // textures; interleaved: z rises with i, so neighbours alternate textures.
                const int t = i % kTextureCount;
                engine::Sprite* sprite = engine::Sprite::createWithTexture(textures[size_t(t)].get());
                sprite->setPosition(float((i * 37) % 1136), float((i * 91) % 640));
                sprite->setRotation(float(i % 360));
                root->addChild(sprite, sorted ? t : i);
            }
            engine::AutoreleasePool::drain();
            const Result r = measure(renderer, root.get(), *view);
            std::printf("%-8d %-12s %10u %14.3f %18.3f %12ld\n", n, sorted ? "by texture" : "interleaved",
                        r.drawCalls, r.cpuMsPerFrame, r.finishedMsPerFrame, r.allocationsPerFrame);
            if (r.allocationsPerFrame != 0) allocationFree = false;
        }
    }
    std::printf("steady-state frames allocate: %s\n",
                allocationFree ? "nothing" : "SOMETHING (see allocs/frame)");
    director->setOpenGLView(nullptr);
    engine::TextureCache::getInstance()->removeAllTextures();
    textures.clear();
    engine::Director::destroyInstance();
    return allocationFree ? 0 : 1;
}
