/*
 * Collects per-frame times and draw counts in fixed histograms and turns them into a short text
 * report. AddFrame files each sample in a bin; FrameMs and Rank later walk the bins from the
 * bottom, adding counts until they pass the wanted rank, so a percentile comes from its bin and
 * not from a stored sample.
 */
#include "app/Stats.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace {
constexpr double kBinMs = 0.1;
constexpr std::size_t kTimeBins = 10000;  // up to 1 s; longer frames share the last bin
constexpr int kExact = 256;
constexpr int kSubBits = 7;  // 128 buckets per doubling
// Room for every non-negative 64-bit value: 256 exact buckets plus 56 doublings of 128 make 7424.
constexpr std::size_t kCountBuckets = kExact + (64 - 8) * (1 << kSubBits);

// The sample of nearest rank `fraction` among `total`, as a 0-based index.
std::int64_t RankIndex(std::int64_t total, double fraction) {
  // Half of 5 samples gives ceil(2.5) = 3, so index 2. The minimum of 1 below keeps a fraction of
  // 0 on the first sample.
  const double k = std::ceil(fraction * static_cast<double>(total));
  return std::max<std::int64_t>(static_cast<std::int64_t>(k), 1) - 1;
}

std::size_t BucketOf(std::int64_t v) {
  if (v < kExact) return static_cast<std::size_t>(std::max<std::int64_t>(v, 0));
  const auto u = static_cast<std::uint64_t>(v);
  const int top = 63 - __builtin_clzll(u);  // 8 and up
  // The seven bits after the leading one choose the bucket within a doubling: 1000 has top 9, 1000
  // >> 2 is 250, its low seven bits are 122, so the bucket is 256 + 128 + 122 = 506.
  const auto sub = static_cast<std::size_t>((u >> (top - kSubBits)) & ((1u << kSubBits) - 1));
  return kExact + static_cast<std::size_t>(top - 8) * (1u << kSubBits) + sub;
}

std::int64_t LowestOf(std::size_t bucket) {
  if (bucket < static_cast<std::size_t>(kExact)) return static_cast<std::int64_t>(bucket);
  const std::size_t i = bucket - kExact;
  const int top = static_cast<int>(i >> kSubBits) + 8;
  const std::uint64_t sub = i & ((1u << kSubBits) - 1);
  // Inverts BucketOf by putting the leading one back: bucket 506 gives (128 | 122) << 2 = 1000,
  // which also stands for 1001 to 1003.
  return static_cast<std::int64_t>(((std::uint64_t{1} << kSubBits) | sub) << (top - kSubBits));
}
}  // namespace

Stats::CountHistogram::CountHistogram() : counts_(kCountBuckets, 0) {}

void Stats::CountHistogram::Add(std::int64_t v) {
  ++counts_[BucketOf(v)];
  ++total_;
  max_ = std::max(max_, v);
}

std::int64_t Stats::CountHistogram::Rank(double fraction) const {
  if (total_ == 0) return 0;
  const std::int64_t k = RankIndex(total_, fraction);
  std::int64_t seen = 0;
  for (std::size_t b = 0; b < counts_.size(); ++b) {
    seen += counts_[b];
    if (seen > k) return std::min(LowestOf(b), max_);
  }
  return max_;
}

Stats::Stats(bool enabled) : enabled_(enabled) {
  if (!enabled_) return;
  frameBins_.assign(kTimeBins, 0);
  drawCalls_.emplace();
  triangles_.emplace();
}

void Stats::AddFrame(double seconds, const plat::RenderStats& drawn) {
  if (!enabled_) return;
  const double ms = std::max(seconds * 1000.0, 0.0);
  ++frames_;
  maxMs_ = std::max(maxMs_, ms);
  ++frameBins_[std::min(static_cast<std::size_t>(ms / kBinMs), kTimeBins - 1)];
  drawCalls_->Add(drawn.drawCalls);
  triangles_->Add(drawn.triangles);
  // On a tie the earlier frame stays.
  if (drawn.drawCalls > busiest_.drawCalls) busiest_ = drawn;
}

double Stats::FrameMs(double fraction) const {
  if (frames_ == 0) return 0;
  const std::int64_t k = RankIndex(frames_, fraction);
  std::int64_t seen = 0;
  for (std::size_t b = 0; b + 1 < kTimeBins; ++b) {
    seen += frameBins_[b];
    // Bin 166 covers 16.6 to 16.7 ms and reads as its middle, 16.65; the cap keeps that from
    // exceeding the longest frame, as when the only one took 16.62.
    if (seen > k) return std::min((static_cast<double>(b) + 0.5) * kBinMs, maxMs_);
  }
  return maxMs_;  // the long frames' bin: the longest is the fair figure
}

std::int64_t Stats::PeakResidentBytes() {
  rusage use{};
  if (getrusage(RUSAGE_SELF, &use) != 0) return 0;
  return static_cast<std::int64_t>(use.ru_maxrss) * 1024;  // kilobytes on Linux
}

std::string Stats::Report() const {
  std::string out = fmt::format("stats: {} frames\n", frames_);
  out += fmt::format("stats: frame time median {:.2f} ms, 99th percentile {:.2f} ms\n", FrameMs(0.5), FrameMs(0.99));
  // A disabled Stats has no histograms; this empty one lets the report print zeros.
  const CountHistogram none;
  const CountHistogram& calls = drawCalls_ ? *drawCalls_ : none;
  const CountHistogram& triangles = triangles_ ? *triangles_ : none;
  out += fmt::format("stats: draw calls per frame median {}, max {} (shadow {}, mesh {}, particles {}, UI {})\n",
                     calls.Rank(0.5), calls.max(), busiest_.shadowCalls, busiest_.meshCalls, busiest_.particleCalls,
                     busiest_.uiCalls);
  out += fmt::format("stats: triangles per frame median {}, max {}\n", triangles.Rank(0.5), triangles.max());
  out += fmt::format("stats: peak resident memory {:.1f} MB\n", static_cast<double>(PeakResidentBytes()) / 1048576.0);
  return out;
}

void Stats::Print(std::FILE* out) const {
  std::fputs(Report().c_str(), out);
  std::fflush(out);
}
