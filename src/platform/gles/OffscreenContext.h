#pragma once
#include <memory>
#include <string>

namespace plat {

// A GLES 3 context with no window and no display server: Mesa's surfaceless EGL platform (or the
// default display where that is missing). The renderer draws into framebuffers of its own.
class OffscreenContext {
 public:
  OffscreenContext();
  ~OffscreenContext();
  OffscreenContext(const OffscreenContext&) = delete;
  OffscreenContext& operator=(const OffscreenContext&) = delete;

  // Creates the context and makes it current on this thread; false with a one-line `error`.
  bool Open(std::string& error);
  void Close();
  bool isOpen() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat
