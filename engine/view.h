#pragma once
// The window (or offscreen surface) with its GL context, the mapping of the design area onto
// it (exact fit: independent x and y stretch), and the delivery of its input to the engine.

#include "engine/math.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

struct ViewOptions {
    std::string title = "Papercraft";
    int width = 1136; // frame size in pixels
    int height = 640;
    bool headless = false; // SDL offscreen video driver, no window
    bool fullscreen = false;
    // When set, the frame size is this function of the created window's drawable size in
    // pixels (platforms where the system, not the caller, decides the surface size).
    std::function<Size(int drawableWidth, int drawableHeight)> frameFromDrawable{};
};

class GLView {
  public:
    // Opens the window and its GL context (RGBA 8888, depth 24, stencil 8), or returns null
    // with one log line.
    static std::unique_ptr<GLView> create(const ViewOptions& options);
    virtual ~GLView() = default;

    // Size of the surface the game sees, in pixels (SCREEN_SIZE).
    virtual Size getFrameSize() const = 0;
    // Pixel size of the drawable the frame is rendered to.
    virtual Size getDrawableSize() const = 0;
    void setDesignResolutionSize(float width, float height);
    Size getDesignResolutionSize() const { return design_; }
    float getScaleX() const;
    float getScaleY() const;
    // View (pixels, origin top-left, y down) to design points (origin bottom-left, y up).
    Vec2 convertToGL(Vec2 viewPoint) const;
    Vec2 convertToUI(Vec2 glPoint) const;

    // Reads pending window events and hands mouse, key and window events to the engine.
    virtual void pollEvents() = 0;
    virtual void swapBuffers() = 0;
    virtual bool isHeadless() const = 0;
    virtual void makeCurrent() = 0;

    // Delivers a touch in view pixels, the same path as the mouse (used by the automation).
    void handleTouchBegin(Vec2 viewPoint);
    void handleTouchMove(Vec2 viewPoint);
    void handleTouchEnd(Vec2 viewPoint);
    void handleTouchCancel(Vec2 viewPoint);
    // Delivers a key release with the engine's key code.
    void handleKeyReleased(int keyCode);

  protected:
    Size design_{1136, 640};
    bool touchDown_ = false;
};

} // namespace engine
