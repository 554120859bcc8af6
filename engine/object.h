#pragma once
// Intrusive reference counting. Nodes, actions, textures and listeners derive from Object;
// Ref<T> holds a strong reference. The node tree holds its children, so game code keeps
// plain pointers to nodes that are in the tree and never frees them.

#include <cstddef>
#include <cstdint>
#include <utility>

namespace engine {

class Object {
  public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    void retain() { ++refs_; }
    void release() {
        if (--refs_ <= 0) delete this;
    }
    int referenceCount() const { return refs_; }
    // Hands one reference to the autorelease pool, which releases it when drained
    // (at the end of every frame).
    Object* autorelease();

  private:
    int refs_ = 0;
};

template <class T> class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    Ref(const Ref& o) : p_(o.p_) {
        if (p_) p_->retain();
    }
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U> Ref(const Ref<U>& o) : p_(o.get()) {
        if (p_) p_->retain();
    }
    ~Ref() {
        if (p_) p_->release();
    }
    Ref& operator=(Ref o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const Ref& o) const { return p_ == o.p_; }
    bool operator==(const T* o) const { return p_ == o; }
    void reset() { Ref().swapWith(*this); }

  private:
    void swapWith(Ref& o) { std::swap(p_, o.p_); }
    T* p_ = nullptr;
};

// Holds references handed over by autorelease() until the next drain.
class AutoreleasePool {
  public:
    static void drain();
    static size_t pendingCount();
};

// Makes a new object held by a Ref.
template <class T, class... Args> Ref<T> makeRef(Args&&... args) {
    return Ref<T>(new T(std::forward<Args>(args)...));
}

} // namespace engine
