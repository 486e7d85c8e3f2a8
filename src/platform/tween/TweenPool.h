#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/tween/TweenRecord.h"

namespace plat::detail {

// Storage of every tween: fixed-size chunks so records never move, a free list so no frame
// allocates, deferred freeing so a callback can kill anything (itself included) safely, and a
// list in creation order so tweens advance, and later ones override earlier ones, in that order.
class TweenPool {
 public:
  static constexpr std::uint32_t kChunk = 256;

  static TweenPool& Get();

  // A fresh record in state Waiting, last in creation order.
  TweenRecord& Acquire();
  TweenRecord& at(std::uint32_t i) { return (*chunks_[i / kChunk])[i % kChunk]; }
  // The record while it is active and still the one the handle was made for.
  TweenRecord* Resolve(std::uint32_t index, std::uint32_t generation);
  std::size_t activeCount() const { return active_; }

  // Creation order: entries [0, orderSize()) at the moment a walk begins are the tweens that
  // existed then; ones created during the walk are appended behind.
  std::size_t orderSize() const { return order_.size(); }
  // The k-th tween in creation order, or null once it has ended.
  TweenRecord* InOrder(std::size_t k);
  // Drops ended tweens from the creation order; only between walks.
  void Compact();

  // Ends a record (state Done); its memory is released once no callback is running.
  void Retire(TweenRecord& r);

  // Held while tween callbacks may run; the outermost scope releases retired records.
  class Scope {
   public:
    Scope() { ++Get().depth_; }
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
  };

 private:
  void Release(std::uint32_t i);
  void Flush();

  struct Entry {
    std::uint32_t index, generation;
  };

  std::vector<std::unique_ptr<std::array<TweenRecord, kChunk>>> chunks_;
  std::vector<std::uint32_t> free_;
  std::vector<std::uint32_t> retired_;
  std::vector<Entry> order_;
  std::uint32_t size_ = 0;  // records ever used (high-water mark)
  std::size_t active_ = 0;
  std::size_t endedSinceCompact_ = 0;
  int depth_ = 0;
};

}  // namespace plat::detail
