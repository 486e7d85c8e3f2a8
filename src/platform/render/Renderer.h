#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/DrawList.h"

namespace plat {

// What the last frame cost, for --stats.
struct RenderStats {
  int drawCalls = 0;
  std::int64_t triangles = 0;
  // The draw calls by pass; they add up to drawCalls.
  int shadowCalls = 0, meshCalls = 0, particleCalls = 0, uiCalls = 0;
};

// A drawing back end. The same interface serves the GLES renderer of every front end and the
// null one of headless runs and logic tests.
class Renderer {
 public:
  virtual ~Renderer() = default;
  // False with `error` when the back end cannot start.
  virtual bool Init(std::string& error) = 0;
  virtual void BeginFrame(int drawableWidth, int drawableHeight) = 0;
  virtual void Submit(const DrawList& list) = 0;
  virtual void EndFrame() = 0;
  virtual RenderStats LastFrameStats() const { return {}; }
  // The last frame's pixels, RGBA rows from the top; false where nothing is drawn.
  virtual bool ReadPixels(int& width, int& height, std::vector<unsigned char>& rgba) {
    (void)width; (void)height; (void)rgba;
    return false;
  }
};

// Draws nothing; counts the frames it was given.
class NullRenderer final : public Renderer {
 public:
  bool Init(std::string&) override { return true; }
  void BeginFrame(int, int) override {}
  void Submit(const DrawList&) override { ++frames_; }
  void EndFrame() override {}
  std::int64_t frames() const { return frames_; }

 private:
  std::int64_t frames_ = 0;
};

}  // namespace plat
