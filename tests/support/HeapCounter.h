#pragma once
// Counts the heap allocations of the program that includes this, so tests and benchmarks can
// show that a steady frame allocates nothing. It replaces the global operator new and delete:
// include it in exactly one file of a program.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace heap_counter {
inline std::atomic<long long> allocations{0};
inline std::atomic<long long> bytes{0};

// What was allocated between its construction and now.
struct Since {
  long long allocations0 = heap_counter::allocations.load();
  long long bytes0 = heap_counter::bytes.load();
  long long allocations() const { return heap_counter::allocations.load() - allocations0; }
  long long bytes() const { return heap_counter::bytes.load() - bytes0; }
};
}  // namespace heap_counter

// gcc cannot see that these replacements pair malloc with free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// Not inlined, so the compiler never pairs a visible malloc with a delete expression.
[[gnu::noinline]] void* operator new(std::size_t n) {
  heap_counter::allocations.fetch_add(1, std::memory_order_relaxed);
  heap_counter::bytes.fetch_add(static_cast<long long>(n), std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// The nothrow form too (sorts take their scratch buffer from it): every block freed below came
// from malloc.
[[gnu::noinline]] void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  heap_counter::allocations.fetch_add(1, std::memory_order_relaxed);
  heap_counter::bytes.fetch_add(static_cast<long long>(n), std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop
