/*
 * Orders the drawable's sides for a landscape game, with the design size as the fallback, and sets
 * an SDL hint.
 */
#include "android_setup.h"

#include "engine/log.h"

#include <SDL.h>

#include <algorithm>

namespace android_host {

namespace {
constexpr engine::Size kDesignSize{1136, 640};
} // namespace

engine::Size screenSizeFromDrawable(int drawableWidth, int drawableHeight) {
    if (drawableWidth <= 0 || drawableHeight <= 0) {
        engine::logWarning("android host: no drawable size (%d x %d); using %.0f x %.0f", drawableWidth,
                           drawableHeight, kDesignSize.width, kDesignSize.height);
        return kDesignSize;
    }
    // An upright surface of 1080 x 2340 gives 2340 x 1080, the same as a landscape one.
    return {float(std::max(drawableWidth, drawableHeight)), float(std::min(drawableWidth, drawableHeight))};
}

void setStartHints() {
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
}

} // namespace android_host
