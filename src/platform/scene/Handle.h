#pragma once
#include <memory>

namespace plat {

// Liveness token owned by a scene object or component; handles watch it.
struct Life {};

// A checkable reference: after the target is destroyed, IsAlive() is false and get() is null.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(T* target, const std::shared_ptr<Life>& life) : ptr_(target), life_(life) {}
  template <class U>
  Handle(const Handle<U>& other) : ptr_(other.ptr_), life_(other.life_) {}

  bool IsAlive() const { return ptr_ && !life_.expired(); }
  T* get() const { return IsAlive() ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return IsAlive(); }
  // Identity, alive or not.
  bool operator==(const Handle& o) const { return ptr_ == o.ptr_ && !life_.owner_before(o.life_) && !o.life_.owner_before(life_); }
  void Reset() { ptr_ = nullptr; life_.reset(); }

 private:
  template <class U> friend class Handle;
  T* ptr_ = nullptr;
  std::weak_ptr<Life> life_;
};

}  // namespace plat
