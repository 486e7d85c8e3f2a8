#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/render/Renderer.h"

// What --stats prints at exit: frames, frame times, draw calls and triangles per frame, peak memory.
class Stats {
 public:
  // One frame: the seconds its work took and what the renderer drew.
  void AddFrame(double seconds, const plat::RenderStats& drawn);
  std::size_t frames() const { return frameMs_.size(); }
  std::string Report() const;
  void Print(std::FILE* out) const;
  // Peak resident memory of this process so far, in bytes.
  static std::int64_t PeakResidentBytes();

 private:
  std::vector<float> frameMs_;
  std::vector<int> drawCalls_;
  std::vector<std::int64_t> triangles_;
};
