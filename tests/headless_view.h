#pragma once
// The one offscreen GL view of a test binary, made on first use (SDL's offscreen video and
// dummy audio unless the environment says otherwise).

#include "engine/view.h"

#include <cstdlib>
#include <memory>

namespace testsupport {

inline engine::GLView* sharedView() {
    static std::unique_ptr<engine::GLView> view = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        engine::ViewOptions options;
        options.headless = true;
        return engine::GLView::create(options);
    }();
    return view.get();
}

} // namespace testsupport
