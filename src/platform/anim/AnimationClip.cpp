#include "platform/anim/AnimationClip.h"

#include <algorithm>

namespace plat {
namespace {

// The keys around t: i0 <= i1, and how far t is from the first to the second.
struct KeyPair {
  std::size_t i0 = 0, i1 = 0;
  float f = 0.0f;
};

KeyPair Locate(const std::vector<float>& times, Interpolation interp, float t) {
  KeyPair k;
  if (times.empty() || t <= times.front()) return k;
  if (t >= times.back()) {
    k.i0 = k.i1 = times.size() - 1;
    return k;
  }
  const auto it = std::upper_bound(times.begin(), times.end(), t);
  k.i1 = static_cast<std::size_t>(it - times.begin());
  k.i0 = k.i1 - 1;
  if (interp == Interpolation::Step) {
    k.i1 = k.i0;
    return k;
  }
  const float span = times[k.i1] - times[k.i0];
  k.f = span > 0.0f ? (t - times[k.i0]) / span : 0.0f;
  return k;
}

glm::quat AsQuat(const glm::vec4& v) { return glm::quat(v.w, v.x, v.y, v.z); }

}  // namespace

glm::vec3 AnimationTrack::SampleVec3(float t) const {
  if (values.empty()) return glm::vec3(0.0f);
  const KeyPair k = Locate(times, interpolation, t);
  const glm::vec3 a(values[k.i0]);
  if (k.i0 == k.i1) return a;
  return a + (glm::vec3(values[k.i1]) - a) * k.f;
}

glm::quat AnimationTrack::SampleRotation(float t) const {
  if (values.empty()) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  const KeyPair k = Locate(times, interpolation, t);
  // Keys are unit quaternions (the reader makes them so), and so is their slerp.
  const glm::quat a = AsQuat(values[k.i0]);
  if (k.i0 == k.i1) return a;
  return glm::slerp(a, AsQuat(values[k.i1]), k.f);
}

}  // namespace plat
