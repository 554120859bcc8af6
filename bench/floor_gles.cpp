// The floor of the benchmarks: a bare SDL window with an OpenGL ES 2 context and nothing else.
// Prints the milliseconds from the start of main to the first presented frame, and the
// milliseconds of a finished frame of N textured 16 x 16 quads (turned, as bench_render's)
// drawn from one texture with one prepared buffer and one draw call: the least a GPU can be
// asked for that picture.
//
//   floor_gles [sprites]   (default 10000)

#include <GLES2/gl2.h>
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Maps points to clip space: x 0 becomes -1 and 1136 becomes 1, y 0 becomes -1 and 640 becomes 1,
// so y points up. The divisors are half the window size and must change with it.
const char* kVertex = "attribute vec2 p; attribute vec2 t; varying vec2 v; void main() {"
                      " gl_Position = vec4(p.x / 568.0 - 1.0, p.y / 320.0 - 1.0, 0.0, 1.0); v = t; }";
const char* kFragment = "precision mediump float; uniform sampler2D s; varying vec2 v;"
                        " void main() { gl_FragColor = texture2D(s, v); }";

GLuint shader(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

} // namespace

int main(int argc, char** argv) {
    // Taken before SDL starts, so the first-frame time includes video start-up and the making of
    // the window and context.
    const auto start = std::chrono::steady_clock::now();
    // Text that is not a number gives 0 sprites, and the frames then time little more than a clear
    // and a swap.
    const int sprites = argc > 1 ? std::atoi(argv[1]) : 10000;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "floor_gles: %s\n", SDL_GetError());
        return 1;
    }
    // Context attributes count only for windows and contexts created after them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_Window* window = SDL_CreateWindow("floor", 0, 0, 1136, 640, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    // A failed window leaves the context null too, so one check covers both failures.
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "floor_gles: %s\n", SDL_GetError());
        return 1;
    }
    glViewport(0, 0, 1136, 640);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    // Waits for the GPU, so the time covers the clear being carried out and not just queued.
    glFinish();
    const double firstFrameMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    GLuint program = glCreateProgram();
    glAttachShader(program, shader(GL_VERTEX_SHADER, kVertex));
    glAttachShader(program, shader(GL_FRAGMENT_SHADER, kFragment));
    // Bound locations take effect at the next link, so they must come before it. They match the 0
    // and 1 of the attribute pointers below.
    glBindAttribLocation(program, 0, "p");
    glBindAttribLocation(program, 1, "t");
    glLinkProgram(program);
    // The sampler s is never set: a linked program starts its uniforms at 0, which is the texture
    // unit active by default.
    glUseProgram(program);
    std::vector<unsigned char> pixels(32 * 32 * 4, 255);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter wants mipmaps. With only level 0 uploaded, the texture would be
    // incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 32, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Two triangles per sprite, positions and texture coordinates, made once.
    std::vector<float> vertices;
    // 24 floats per sprite: 6 vertices of x, y and two texture coordinates.
    vertices.reserve(size_t(sprites) * 24);
    for (int i = 0; i < sprites; ++i) {
        // Spreads the sprites without random numbers, at the same places as bench_render: sprite
        // 31 lands at x 1147 % 1136 = 11 and y 2821 % 640 = 261.
        const float cx = float((i * 37) % 1136), cy = float((i * 91) % 640);
        // The factor 8 is half the side, so corners at -1 and 1 give a 16 x 16 quad. The turn is
        // clockwise with y up: at 90 degrees c is 0 and s is 8, and the lower right corner (1, -1)
        // moves to (cx - 8, cy - 8), the lower left.
        const float a = float(i % 360) * 3.14159265f / 180.f, c = std::cos(a) * 8, s = std::sin(a) * 8;
        const float corners[4][4] = {{-1, -1, 0, 1}, {1, -1, 1, 1}, {-1, 1, 0, 0}, {1, 1, 1, 0}};
        // Two triangles, 0 1 2 and 2 1 3, share the diagonal from corner 1 to corner 2.
        for (int k : {0, 1, 2, 2, 1, 3}) {
            const float x = corners[k][0], y = corners[k][1];
            vertices.insert(vertices.end(),
                            {cx + x * c + y * s, cy - x * s + y * c, corners[k][2], corners[k][3]});
        }
    }
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    // With a buffer bound, the last argument is a byte offset into it. One vertex takes 16 bytes,
    // and its texture coordinates start at byte 8, after two floats.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
    glEnable(GL_BLEND);
    // Blending for colours already multiplied by their alpha. The texels here are opaque white,
    // but the blend still has to be done for each pixel.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    auto frame = [&] {
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, sprites * 6);
        SDL_GL_SwapWindow(window);
    };
    // Unmeasured frames let first-use costs pass, and the glFinish after them keeps their GPU work
    // out of the measured time.
    for (int i = 0; i < 5; ++i)
        frame();
    glFinish();
    constexpr int kFrames = 60;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i)
        frame();
    // Inside the timed span on purpose: without it, frames still queued on the GPU would not be
    // counted.
    glFinish();
    const double frameMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / kFrames;
    std::printf(
        "bare SDL + GLES window: first presented frame %.1f ms; %d sprites in one draw call %.3f ms/frame\n",
        firstFrameMs, sprites, frameMs);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
