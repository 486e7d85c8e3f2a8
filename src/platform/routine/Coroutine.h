#pragma once
// C++20 coroutines. The browser toolchain's libc++ still keeps them in std::experimental; the
// compiler finds them there, and the names the routines use are brought into std.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
