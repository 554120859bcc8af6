#pragma once
// SDL's Android-only function that the native entry calls, declared for the desktop compile
// check (the desktop's SDL headers leave it out). The test binary defines it.

#ifdef __cplusplus
extern "C" {
#endif

const char* SDL_AndroidGetInternalStoragePath(void);

#ifdef __cplusplus
}
#endif
