#pragma once
#include <memory>

// Marks lazily created process-wide objects.
class ISingleton {
 public:
  ISingleton() = default;
  virtual ~ISingleton() = default;
};

namespace singleton_detail {
using Resetter = void (*)();
void RegisterResetter(Resetter r);
}  // namespace singleton_detail

// Drops every singleton, as a process restart would (the store stays). Part of
// plat::ResetWorldForTests(); production code never calls it.
void ResetAllSingletonsForTests();

// The one instance of T, created on first access and kept until the process ends.
template <class T>
class Singleton : public ISingleton {
 public:
  static T& Instance() {
    auto& slot = Slot();
    if (!slot) {
      slot.reset(new T());
      singleton_detail::RegisterResetter(&Reset);
    }
    return *slot;
  }
  static bool HasInstance() { return Slot() != nullptr; }

 private:
  static std::unique_ptr<T>& Slot() {
    static std::unique_ptr<T> instance;
    return instance;
  }
  static void Reset() { Slot().reset(); }
};
