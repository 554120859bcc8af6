#pragma once
// The application the host runs: the game derives from it and the host calls its hooks.

namespace engine {

// Attributes of the GL context the host creates.
struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8;
    int depthBits = 24, stencilBits = 8;
    int multisamplingCount = 0;
};

class Application {
  public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application made last, or null.
    static Application* getInstance();

    // Called before the GL view is created; the game hands its attributes to setGLContextAttrs.
    virtual void initGLContextAttrs() {}
    // Called once when the engine is ready; returns true when the game started.
    virtual bool applicationDidFinishLaunching() = 0;
    // The app went to the background (window minimised) / came back.
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();
};

} // namespace engine
