/*
 * Keeps a pointer to the latest Application made, cleared only when that same object dies, and one
 * process-wide copy of the GL attributes, defaults until set.
 */
#include "engine/application.h"

namespace engine {

namespace {
Application* current = nullptr;
GLContextAttrs contextAttrs;
} // namespace

Application::Application() {
    current = this;
}

Application::~Application() {
    if (current == this) current = nullptr;
}

Application* Application::getInstance() {
    return current;
}

void Application::setGLContextAttrs(const GLContextAttrs& attrs) {
    contextAttrs = attrs;
}

GLContextAttrs Application::getGLContextAttrs() {
    return contextAttrs;
}

} // namespace engine
