/*
 * Lays ageing points in world space behind a moving object and draws them as dots. Points sit in a
 * fixed ring, oldest first; Simulate ages them, drops the expired and then adds new ones from the
 * anchor to the current position. Clear forgets the anchor, so the next emitting step only sets
 * it.
 */
#include "platform/fx/Trail.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/fx/EffectLists.h"
#include "platform/scene/SceneObject.h"

namespace plat {

Trail::Trail(const TrailSettings& settings) : settings_(settings) {
  settings_.time = std::max(settings_.time, 0.001f);
  settings_.width = std::max(settings_.width, 0.0f);
  settings_.minDistance = std::max(settings_.minDistance, 0.0f);
}

Trail::~Trail() { fx_detail::LiveTrails().Remove(this); }

void Trail::Awake() { fx_detail::LiveTrails().Add(this); }

void Trail::OnDestroy() { fx_detail::LiveTrails().Remove(this); }

void Trail::Push(const glm::vec3& p, float age) {
  if (count_ == kMaxPoints) {  // full: the oldest goes
    head_ = (head_ + 1) % kMaxPoints;
    --count_;
  }
  points_[static_cast<std::size_t>((head_ + count_) % kMaxPoints)] = {p, age};
  ++count_;
}

void Trail::Simulate(float dt) {
  if (!(dt > 0.0f)) dt = 0.0f;
  for (int i = 0; i < count_; ++i) points_[static_cast<std::size_t>((head_ + i) % kMaxPoints)].age += dt;
  // Stopping at the first young point is enough because ages never rise from oldest to newest.
  while (count_ > 0 && At(0).age >= settings_.time) {
    head_ = (head_ + 1) % kMaxPoints;
    --count_;
  }
  if (!emitting) return;
  const glm::vec3 now = transform().position();
  if (!hasAnchor_) {
    anchor_ = now;
    hasAnchor_ = true;
    return;
  }
  const float gap = glm::distance(now, anchor_);
  if (gap < std::max(settings_.minDistance, 1e-6f)) return;
  // A fast move is filled in, so the dots keep touching.
  const float spacing = std::max(settings_.minDistance, settings_.width * 0.5f);
  // A gap of 0.25 at spacing 0.1 takes 3 steps; beyond 32 the points just lie further apart.
  const int steps = std::clamp(spacing > 0.0f ? static_cast<int>(std::ceil(gap / spacing)) : 1, 1, 32);
  // Filled-in points get ages running from the previous point's down to 0, which keeps the ring
  // ordered and the fade smooth.
  const float anchorAge = count_ > 0 ? At(count_ - 1).age : 0.0f;
  for (int s = 1; s <= steps; ++s) {
    const float f = static_cast<float>(s) / static_cast<float>(steps);
    Push(anchor_ + (now - anchor_) * f, anchorAge * (1.0f - f));
  }
  anchor_ = now;
}

void Trail::AppendDraws(DrawList& list) const {
  for (int i = 0; i < count_; ++i) {
    const Point& p = At(i);
    const float f = std::clamp(p.age / settings_.time, 0.0f, 1.0f);
    BillboardDraw d;
    d.center = p.position;
    d.size = glm::vec2(settings_.width);
    d.color = settings_.colorStart + (settings_.colorEnd - settings_.colorStart) * f;
    d.blend = Blend::Alpha;
    list.billboards.push_back(d);
  }
}

}  // namespace plat
