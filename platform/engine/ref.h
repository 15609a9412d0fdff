#pragma once
// Object identity and safe references across frames.

#include <cstdint>
#include <memory>

namespace kestrova {

// Shared between an object and every Ref to it; cleared when the object is destroyed.
struct Liveness {
  bool alive = true;
};

// Base of GameObject and Component: an identity that Ref can observe.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  bool IsAlive() const { return liveness_->alive; }
  std::uint64_t GetInstanceID() const { return id_; }
  const std::shared_ptr<Liveness>& liveness() const { return liveness_; }

 protected:
  void MarkDestroyed() { liveness_->alive = false; }

 private:
  std::shared_ptr<Liveness> liveness_;
  std::uint64_t id_;
};

// The only way to keep an object or component across frames: reads as null once the
// target is destroyed (DestroyImmediate at once, Destroy at the end of the frame).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr_(target), life_(target ? target->liveness() : nullptr) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() {
    ptr_ = nullptr;
    life_.reset();
  }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<Liveness> life_;
};

}  // namespace kestrova
