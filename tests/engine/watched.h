#pragma once
// A node (or scene) that reports its destruction, for tests of who keeps what alive.

namespace engine::testing_support {

template <class Base> class Watched : public Base {
  public:
    explicit Watched(bool* destroyed) : destroyed_(destroyed) {}
    ~Watched() override { *destroyed_ = true; }

  private:
    bool* destroyed_;
};

} // namespace engine::testing_support
