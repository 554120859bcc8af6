#include "engine/object.h"

#include <vector>

namespace engine {

namespace {
std::vector<Object*>& pool() {
    static std::vector<Object*> objects;
    return objects;
}
// The pool is made while this is constructed, so it is destroyed only after the last drain.
struct DrainAtExit {
    DrainAtExit() { pool(); }
    ~DrainAtExit() { AutoreleasePool::drain(); }
} drainAtExit;
} // namespace

Object* Object::autorelease() {
    pool().push_back(this);
    return this;
}

void AutoreleasePool::drain() {
    // Releasing may free objects that autorelease others in their destructors; loop until empty.
    while (!pool().empty()) {
        std::vector<Object*> batch;
        batch.swap(pool());
        for (Object* o : batch)
            o->release();
    }
}

size_t AutoreleasePool::pendingCount() {
    return pool().size();
}

} // namespace engine
