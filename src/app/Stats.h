#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/Renderer.h"

// What --stats prints at exit: frames, frame times, draw calls and triangles per frame, peak memory.
// Samples go into histograms of a fixed size, so a day-long run costs what a minute does; without
// --stats nothing is kept at all.
class Stats {
 public:
  explicit Stats(bool enabled);
  // One frame: the seconds its work took and what the renderer drew.
  void AddFrame(double seconds, const plat::RenderStats& drawn);
  std::int64_t frames() const { return frames_; }
  // The nearest-rank frame time below which `fraction` of the frames lie, to within 0.05 ms;
  // when that falls past 1 s, the longest frame.
  double FrameMs(double fraction) const;
  std::string Report() const;
  void Print(std::FILE* out) const;
  // Peak resident memory of this process so far, in bytes.
  static std::int64_t PeakResidentBytes();

  // Counts of whole numbers: exact below 256, then 128 buckets per doubling (within 0.8 %).
  class CountHistogram {
   public:
    CountHistogram();
    void Add(std::int64_t v);
    std::int64_t Rank(double fraction) const;  // a bucket's lowest value
    std::int64_t max() const { return max_; }

   private:
    std::vector<std::uint32_t> counts_;
    std::int64_t total_ = 0;
    std::int64_t max_ = 0;
  };

 private:
  bool enabled_;
  std::int64_t frames_ = 0;
  std::vector<std::uint32_t> frameBins_;  // 0.1 ms wide, the last one everything from 1 s up
  double maxMs_ = 0;
  std::optional<CountHistogram> drawCalls_;
  std::optional<CountHistogram> triangles_;
  plat::RenderStats busiest_;  // the frame of the most draw calls, for its passes
};
