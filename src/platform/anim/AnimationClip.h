#pragma once
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace plat {

enum class TrackProperty : unsigned char { Translation, Rotation, Scale };
enum class Interpolation : unsigned char { Linear, Step };

// Keyframes of one property of one node, found by its slash-separated path from the model root.
struct AnimationTrack {
  std::string path;
  TrackProperty property = TrackProperty::Translation;
  Interpolation interpolation = Interpolation::Linear;
  std::vector<float> times;       // seconds, non-decreasing, at least one
  std::vector<glm::vec4> values;  // xyz for translation and scale; x, y, z, w of a unit quaternion for rotation

  glm::vec3 SampleVec3(float t) const;
  glm::quat SampleRotation(float t) const;  // shortest-way slerp between keys
};

// A named method to call on the animated object when the play head passes `time`.
struct AnimationEvent {
  float time = 0.0f;
  std::string function;
};

struct AnimationClip {
  std::string name;
  float length = 0.0f;  // the last key time
  bool loop = false;
  std::vector<AnimationTrack> tracks;
  std::vector<AnimationEvent> events;  // sorted by time, all within 0..length
};

}  // namespace plat
