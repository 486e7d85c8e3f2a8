#pragma once
#include <vector>

#include <glm/vec3.hpp>

namespace plat {

// A uniform Catmull-Rom curve through every given point, walked by arc length so a tween along
// it keeps a near-constant speed. Length is measured over kSamplesPerSegment chords per segment.
class CatmullRomPath {
 public:
  static constexpr int kSamplesPerSegment = 10;

  CatmullRomPath() = default;
  explicit CatmullRomPath(std::vector<glm::vec3> points) { Build(std::move(points)); }
  void Build(std::vector<glm::vec3> points);

  const std::vector<glm::vec3>& points() const { return points_; }
  float length() const { return cumulative_.empty() ? 0.0f : cumulative_.back(); }
  // Point at arc length `distance` from the start (clamped to the ends).
  glm::vec3 PointAtDistance(float distance) const;
  // Point at curve parameter u in [0, segments]: the integer part picks the segment.
  glm::vec3 PointAtParameter(float u) const;

 private:
  std::vector<glm::vec3> points_;
  std::vector<float> cumulative_;  // arc length at each sample, kSamplesPerSegment per segment
};

}  // namespace plat
