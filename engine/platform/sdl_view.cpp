// GLView on SDL2: a window (or the offscreen driver's surface in headless runs) with an
// OpenGL ES context, and the translation of SDL events into engine touches and keys.

#include "engine/platform/sdl_view.h"

#include "engine/director.h"
#include "engine/log.h"
#include "engine/platform/gl.h"
#include "engine/view.h"

#include <SDL.h>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

// The engine's key code for the back key (Escape and Backspace on the desktop, the device's
// back key on Android, which SDL reports as AC Back once the host traps it).
constexpr int kBackKeyCode = 6;

std::function<void()>& backgroundHandler() {
    static std::function<void()> handler;
    return handler;
}
std::function<void()>& foregroundHandler() {
    static std::function<void()> handler;
    return handler;
}

void setGLAttributes(int major) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    // Depth orders the opaque middles of pictures drawn first (16 bits tell a frame's draws
    // apart); nothing uses a stencil. Both are a buffer the size of the window.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

class SdlGLView final : public GLView {
  public:
    SdlGLView(SDL_Window* window, SDL_GLContext context, Size frame, bool headless)
        : window_(window), context_(context), frame_(frame), headless_(headless) {}

    ~SdlGLView() override {
        SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    Size getFrameSize() const override { return frame_; }

    Size getDrawableSize() const override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        return {float(w), float(h)};
    }

    void pollEvents() override {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            handleEvent(event);
    }

    void swapBuffers() override {
        SDL_GL_SwapWindow(window_);
        // The offscreen surface has nothing to present, so its swap sends nothing to the GL:
        // without a flush every frame's commands, buffers and texture copies pile up in the
        // driver (a software GL held over a gigabyte after a few hundred frames).
        if (headless_) glFlush();
        if (!presented_) {
            presented_ = true;
            // For measuring the start-up (bench/scene_change.sh): the wall clock at the first
            // present.
            if (std::getenv("PAPERCRAFT_FIRST_FRAME"))
                std::fprintf(stderr, "first-frame-ns %lld\n",
                             static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                        std::chrono::system_clock::now().time_since_epoch())
                                                        .count()));
        }
    }
    bool isHeadless() const override { return headless_; }
    void makeCurrent() override { SDL_GL_MakeCurrent(window_, context_); }

  private:
    // Window coordinates to view pixels of the frame (they differ on high-density displays
    // and in fullscreen).
    Vec2 toView(int x, int y) const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        const float sx = w > 0 ? frame_.width / float(w) : 1.f;
        const float sy = h > 0 ? frame_.height / float(h) : 1.f;
        return {float(x) * sx, float(y) * sy};
    }

    void enterBackground() {
        if (inBackground_) return;
        inBackground_ = true;
        if (backgroundHandler()) backgroundHandler()();
    }
    void enterForeground() {
        if (!inBackground_) return;
        inBackground_ = false;
        if (foregroundHandler()) foregroundHandler()();
    }

    void handleEvent(const SDL_Event& event) {
        switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT)
                handleTouchBegin(toView(event.button.x, event.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.state & SDL_BUTTON_LMASK)
                handleTouchMove(toView(event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT)
                handleTouchEnd(toView(event.button.x, event.button.y));
            break;
        case SDL_KEYUP: {
            const SDL_Keycode key = event.key.keysym.sym;
            if (key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK)
                handleKeyReleased(kBackKeyCode);
            else
                handleKeyReleased(int(key));
            break;
        }
        case SDL_QUIT:
            Director::getInstance()->end();
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_MINIMIZED)
                enterBackground();
            else if (event.window.event == SDL_WINDOWEVENT_RESTORED)
                enterForeground();
            break;
        case SDL_APP_DIDENTERBACKGROUND:
            enterBackground();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            enterForeground();
            break;
        default:
            break;
        }
    }

    SDL_Window* window_;
    SDL_GLContext context_;
    Size frame_;
    bool headless_;
    bool inBackground_ = false;
    bool presented_ = false;
};

} // namespace

void setLifecycleHandlers(std::function<void()> background, std::function<void()> foreground) {
    backgroundHandler() = std::move(background);
    foregroundHandler() = std::move(foreground);
}

namespace {
// Under the address sanitizer: keeps every library loaded so far (the GL driver's among them)
// loaded until exit, so the leak checker can name the driver's own allocations and the
// suppressions in tools/lsan.supp match them. Elsewhere it does nothing.
void pinGLDriverLibraries() {
#if defined(__SANITIZE_ADDRESS__)
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0])
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}
} // namespace

std::unique_ptr<GLView> GLView::create(const ViewOptions& options) {
    if (options.width <= 0 || options.height <= 0) {
        logError("GLView: the window size %d x %d is not usable", options.width, options.height);
        return nullptr;
    }
    if (options.headless) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (options.headless)
            logError("GLView: cannot start the offscreen video driver: %s", SDL_GetError());
        else
            logError("GLView: no display available (%s); run with --headless", SDL_GetError());
        return nullptr;
    }
    if (!options.headless) {
        // With no display SDL falls back to its offscreen driver on its own; a windowed run
        // then shows nothing, so refuse unless that driver was asked for explicitly.
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* requested = std::getenv("SDL_VIDEODRIVER");
        const bool offscreen =
            driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
        if (offscreen && !(requested && std::strcmp(requested, driver) == 0)) {
            logError("GLView: no display available; run with --headless");
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return nullptr;
        }
    }
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (options.headless)
        flags |= SDL_WINDOW_HIDDEN;
    else {
        flags |= SDL_WINDOW_ALLOW_HIGHDPI;
        if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    for (int major : {3, 2}) {
        setGLAttributes(major);
        window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  options.width, options.height, flags);
        if (!window) break;
        context = SDL_GL_CreateContext(window);
        if (context) break;
        logWarning("GLView: no OpenGL ES %d.0 context (%s)", major, SDL_GetError());
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    if (!window || !context) {
        if (options.headless)
            logError("GLView: cannot create the offscreen GL surface: %s", SDL_GetError());
        else
            logError("GLView: cannot open a window (%s); run with --headless", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GL_MakeCurrent(window, context);
    pinGLDriverLibraries();
    SDL_GL_SetSwapInterval(options.headless ? 0 : 1);
    Size frame(float(options.width), float(options.height));
    if (options.frameFromDrawable) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        frame = options.frameFromDrawable(w, h);
    }
    logInfo("GLView: %s on %s, %.0f x %.0f%s", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)), frame.width, frame.height,
            options.headless ? " (headless)" : "");
    return std::make_unique<SdlGLView>(window, context, frame, options.headless);
}

} // namespace engine
