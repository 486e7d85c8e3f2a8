#include "platform/tween/TweenPool.h"

namespace plat::detail {

TweenPool& TweenPool::Get() {
  static TweenPool pool;
  return pool;
}

TweenRecord& TweenPool::Acquire() {
  // Kills outside Update leave ended entries behind; keep the list from growing without bound.
  if (depth_ == 0 && order_.size() >= 2 * active_ + 64) Compact();
  std::uint32_t i;
  if (!free_.empty()) {
    i = free_.back();
    free_.pop_back();
  } else {
    if (size_ % kChunk == 0) chunks_.push_back(std::make_unique<std::array<TweenRecord, kChunk>>());
    i = size_++;
  }
  TweenRecord& r = at(i);
  r.index = i;
  r.state = TweenState::Waiting;
  order_.push_back({i, r.generation});
  ++active_;
  return r;
}

TweenRecord* TweenPool::Resolve(std::uint32_t index, std::uint32_t generation) {
  if (index >= size_) return nullptr;
  TweenRecord& r = at(index);
  return r.generation == generation && r.active() ? &r : nullptr;
}

TweenRecord* TweenPool::InOrder(std::size_t k) {
  const Entry e = order_[k];
  return Resolve(e.index, e.generation);
}

void TweenPool::Compact() {
  if (depth_ > 0 || endedSinceCompact_ == 0) return;  // a walk may be under way, or nothing to drop
  endedSinceCompact_ = 0;
  std::size_t w = 0;
  for (std::size_t k = 0; k < order_.size(); ++k)
    if (InOrder(k)) order_[w++] = order_[k];
  order_.resize(w);
}

void TweenPool::Retire(TweenRecord& r) {
  if (!r.active()) return;
  r.state = TweenState::Done;
  --active_;
  ++endedSinceCompact_;
  if (depth_ > 0) {
    retired_.push_back(r.index);
  } else {
    Release(r.index);
  }
}

void TweenPool::Release(std::uint32_t i) {
  TweenRecord& r = at(i);
  // Moved out first: a capture's destructor may start or kill tweens, and must see a clean slot.
  TweenRecord old = std::move(r);
  r = TweenRecord{};
  r.index = i;
  r.generation = old.generation + 1;
  if (r.generation == 0) r.generation = 1;
  free_.push_back(i);
}

void TweenPool::Flush() {
  while (!retired_.empty()) {
    const std::uint32_t i = retired_.back();
    retired_.pop_back();
    Release(i);
  }
}

TweenPool::Scope::~Scope() {
  TweenPool& p = Get();
  if (--p.depth_ == 0) p.Flush();
}

}  // namespace plat::detail
