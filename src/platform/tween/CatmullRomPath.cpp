/*
 * Evaluates a smooth curve through a list of points, either by curve parameter or by distance
 * travelled. Build samples the curve at equal parameter steps and stores the running chord length
 * at each sample. PointAtDistance searches that table, turns the distance back into a parameter
 * and evaluates the real curve there, so results lie on the curve and not on the chords.
 */
#include "platform/tween/CatmullRomPath.h"

#include <algorithm>

#include <glm/geometric.hpp>

namespace plat {
namespace {
glm::vec3 Segment(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3, float t) {
  // Exact at the ends so the curve passes through its points without rounding drift.
  if (t <= 0.0f) return p1;
  if (t >= 1.0f) return p2;
  const float t2 = t * t, t3 = t2 * t;
  return 0.5f * ((2.0f * p1) + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}
}  // namespace

void CatmullRomPath::Build(std::vector<glm::vec3> points) {
  points_ = std::move(points);
  cumulative_.clear();
  // With one point or none the table stays empty: length() is 0 and PointAtDistance falls back to
  // the lone point or the origin.
  if (points_.size() < 2) return;
  const int segments = static_cast<int>(points_.size()) - 1;
  cumulative_.reserve(static_cast<std::size_t>(segments * kSamplesPerSegment + 1));
  cumulative_.push_back(0.0f);
  glm::vec3 prev = points_.front();
  // Three points give 2 segments, 20 steps and 21 table entries. points_ must already be set,
  // since PointAtParameter reads it.
  for (int s = 1; s <= segments * kSamplesPerSegment; ++s) {
    const glm::vec3 p = PointAtParameter(static_cast<float>(s) / kSamplesPerSegment);
    cumulative_.push_back(cumulative_.back() + glm::distance(prev, p));
    prev = p;
  }
}

glm::vec3 CatmullRomPath::PointAtParameter(float u) const {
  if (points_.empty()) return glm::vec3(0.0f);
  const int last = static_cast<int>(points_.size()) - 1;
  if (last == 0 || u <= 0.0f) return points_.front();
  if (u >= static_cast<float>(last)) return points_.back();
  // u = 1.25 picks segment 1 at t = 0.25. The two end checks above keep seg + 1 within the list.
  const int seg = static_cast<int>(u);
  const float t = u - static_cast<float>(seg);
  const glm::vec3& p1 = points_[seg];
  const glm::vec3& p2 = points_[seg + 1];
  // The ends mirror their neighbour, so the curve leaves and arrives along the first/last chord.
  const glm::vec3 p0 = seg > 0 ? points_[seg - 1] : 2.0f * p1 - p2;
  // With two points both outer points are mirrored, which makes the curve a straight, evenly paced
  // line.
  const glm::vec3 p3 = seg + 2 <= last ? points_[seg + 2] : 2.0f * p2 - p1;
  return Segment(p0, p1, p2, p3, t);
}

glm::vec3 CatmullRomPath::PointAtDistance(float distance) const {
  if (points_.empty()) return glm::vec3(0.0f);
  if (cumulative_.empty() || distance <= 0.0f) return points_.front();
  if (distance >= cumulative_.back()) return points_.back();
  // First sample beyond `distance`; the chord before it holds the point.
  const auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), distance);
  const auto hi = static_cast<std::size_t>(it - cumulative_.begin());
  const std::size_t lo = hi - 1;
  // On a straight 10-unit path of two points the table is 0, 1, ... 10; distance 2.5 gives lo = 2
  // and frac = 0.5, so u = 0.25. Repeated points add equal entries, which the search steps over.
  const float span = cumulative_[hi] - cumulative_[lo];
  const float frac = span > 0.0f ? (distance - cumulative_[lo]) / span : 0.0f;
  return PointAtParameter((static_cast<float>(lo) + frac) / kSamplesPerSegment);
}

}  // namespace plat
