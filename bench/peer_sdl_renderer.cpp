// The peer of the sprite benchmark: SDL_Renderer draws the same frame as bench_render's
// interleaved case (N sprites of 16 x 16 points over 4 textures, every neighbour another
// texture, each turned, filtered linearly as the engine's textures are) in a 1136 x 640
// window, and prints the milliseconds of a finished frame: every frame presented, the GPU
// waited for once at the end (read back), divided by the frames, as bench_render measures.
//
//   peer_sdl_renderer [sprites]   (default 10000)

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    const int sprites = argc > 1 ? std::atoi(argv[1]) : 10000;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The engine samples its textures linearly; SDL_Renderer's default is the nearest texel.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "peer_sdl_renderer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("peer", 0, 0, 1136, 640, SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "peer_sdl_renderer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    const Uint8 colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    SDL_Texture* textures[4];
    std::vector<Uint32> pixels(32 * 32);
    for (int t = 0; t < 4; ++t) {
        textures[t] = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, 32, 32);
        for (Uint32& p : pixels)
            p = 0xff000000u | Uint32(colours[t][2]) << 16 | Uint32(colours[t][1]) << 8 | colours[t][0];
        SDL_UpdateTexture(textures[t], nullptr, pixels.data(), 32 * 4);
        SDL_SetTextureBlendMode(textures[t], SDL_BLENDMODE_BLEND);
    }
    // Waits until the GPU has drawn everything queued.
    auto finish = [&] {
        Uint32 pixel = 0;
        const SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ABGR8888, &pixel, 4);
    };
    auto frame = [&] {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (int i = 0; i < sprites; ++i) {
            // The same places and turns as bench_render (its y axis points up).
            const SDL_FRect to{float((i * 37) % 1136) - 8, float(640 - (i * 91) % 640) - 8, 16, 16};
            SDL_RenderCopyExF(renderer, textures[i % 4], nullptr, &to, double(i % 360), nullptr,
                              SDL_FLIP_NONE);
        }
        SDL_RenderPresent(renderer);
    };
    for (int i = 0; i < 5; ++i)
        frame();
    finish();
    constexpr int kFrames = 60;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i)
        frame();
    finish();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kFrames;
    std::printf("SDL_Renderer (%s): %d sprites interleaved over 4 textures: %.3f ms/frame\n", info.name,
                sprites, ms);
    for (SDL_Texture* texture : textures)
        SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
