#pragma once
// The GL headers the engine's drawing code uses: OpenGL ES 2.0 entry points (plus framebuffer
// objects, which 2.0 has). Included only by engine .cpp files, never by headers the game sees.

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#ifndef GL_DEPTH24_STENCIL8_OES
#define GL_DEPTH24_STENCIL8_OES 0x88F0
#endif
