#pragma once
#include <array>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/render/DrawList.h"
#include "platform/scene/Component.h"

namespace plat {

struct TrailSettings {
  float time = 0.3f;          // seconds a point stays
  float width = 0.1f;         // world units
  glm::vec4 colorStart{1.0f};  // at the head
  glm::vec4 colorEnd{1.0f, 1.0f, 1.0f, 0.0f};  // at the tail
  float minDistance = 0.02f;  // the object moves this far before a new point is laid
};

// A fading trace of where its object went, in world space; nothing shows while it stands still. Drawn as a chain of camera-facing
// dots close enough to read as a ribbon. An object that comes back active starts a fresh trail;
// Clear starts one at once (after moving a pooled object, say).
class Trail final : public Component {
 public:
  static constexpr int kMaxPoints = 128;

  explicit Trail(const TrailSettings& settings = {});
  ~Trail() override;

  void Clear() {
    count_ = 0;
    hasAnchor_ = false;
  }
  int pointCount() const { return count_; }
  const TrailSettings& settings() const { return settings_; }
  bool emitting = true;

  void Simulate(float dt);
  void AppendDraws(DrawList& list) const;

  std::string TypeName() const override { return "Trail"; }
  void Awake() override;
  void OnEnable() override { Clear(); }
  void OnDestroy() override;

 private:
  struct Point {
    glm::vec3 position;
    float age;
  };
  // Oldest first, in a ring.
  const Point& At(int i) const { return points_[static_cast<std::size_t>((head_ + i) % kMaxPoints)]; }
  void Push(const glm::vec3& p, float age);

  TrailSettings settings_;
  std::array<Point, kMaxPoints> points_{};
  int head_ = 0;   // index of the oldest point
  int count_ = 0;
  glm::vec3 anchor_{0.0f};  // where the last point was laid (or the trail began); not drawn
  bool hasAnchor_ = false;
};

}  // namespace plat
