#include "app/Stats.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace {
// The value below which `fraction` of the samples lie (nearest rank).
template <class T>
T Rank(std::vector<T> v, double fraction) {
  if (v.empty()) return T{};
  const auto k = static_cast<std::size_t>(std::max(std::ceil(fraction * static_cast<double>(v.size())), 1.0)) - 1;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}
}  // namespace

void Stats::AddFrame(double seconds, const plat::RenderStats& drawn) {
  frameMs_.push_back(static_cast<float>(seconds * 1000.0));
  drawCalls_.push_back(drawn.drawCalls);
  triangles_.push_back(drawn.triangles);
}

std::int64_t Stats::PeakResidentBytes() {
  rusage use{};
  if (getrusage(RUSAGE_SELF, &use) != 0) return 0;
  return static_cast<std::int64_t>(use.ru_maxrss) * 1024;  // kilobytes on Linux
}

std::string Stats::Report() const {
  const auto maxOf = [](const auto& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); };
  std::string out = fmt::format("stats: {} frames\n", frameMs_.size());
  out += fmt::format("stats: frame time median {:.2f} ms, 99th percentile {:.2f} ms\n", Rank(frameMs_, 0.5),
                     Rank(frameMs_, 0.99));
  out += fmt::format("stats: draw calls per frame median {}, max {}\n", Rank(drawCalls_, 0.5), maxOf(drawCalls_));
  out += fmt::format("stats: triangles per frame median {}, max {}\n", Rank(triangles_, 0.5), maxOf(triangles_));
  out += fmt::format("stats: peak resident memory {:.1f} MB\n", static_cast<double>(PeakResidentBytes()) / 1048576.0);
  return out;
}

void Stats::Print(std::FILE* out) const {
  std::fputs(Report().c_str(), out);
  std::fflush(out);
}
