#pragma once
#include <algorithm>
#include <vector>

namespace plat::fx_detail {

// Attached components of one kind, in attach order, for the effect phases. Removal during a pass
// leaves a null that the pass skips; the list closes up afterwards.
template <class T>
class LiveList {
 public:
  void Add(T* c) {
    if (std::find(items_.begin(), items_.end(), c) == items_.end()) items_.push_back(c);
  }
  void Remove(T* c) {
    const auto it = std::find(items_.begin(), items_.end(), c);
    if (it == items_.end()) return;
    *it = nullptr;
    dirty_ = true;
    Compact();
  }
  // Calls f on every entry that exists when the pass starts and is still there when reached.
  template <class F>
  void ForEach(F&& f) {
    ++iterating_;
    for (std::size_t i = 0, n = items_.size(); i < n; ++i)
      if (T* c = items_[i]) f(*c);
    --iterating_;
    Compact();
  }
  std::size_t size() const {
    return static_cast<std::size_t>(std::count_if(items_.begin(), items_.end(), [](T* c) { return c != nullptr; }));
  }

 private:
  void Compact() {
    if (!dirty_ || iterating_) return;
    items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end());
    dirty_ = false;
  }
  std::vector<T*> items_;
  int iterating_ = 0;
  bool dirty_ = false;
};

}  // namespace plat::fx_detail
