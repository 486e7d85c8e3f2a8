#pragma once
#include <functional>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/tween/AlphaTarget.h"
#include "platform/tween/FovTarget.h"
#include "platform/tween/TweenHandle.h"
#include "platform/tween/TweenTypes.h"
#include "platform/tween/Tweens.h"

namespace plat {

// Starting tweens. Each call returns the new tween's handle for fluent setup, e.g.
//   Tween::Move(obj, target, 0.5f).SetEase(Ease::OutBack).SetDelay(0.1f).OnComplete([] { ... });
// Durations are seconds (units per second after SetSpeedBased). The easing is
// Tweens::DefaultEase() unless set. Transform tweens are keyed by their scene object and stop
// silently once it is destroyed. A missing target logs an error and returns an inactive handle.
class Tween {
 public:
  static TweenHandle Move(TweenObject target, const glm::vec3& to, float duration);
  static TweenHandle MoveLocal(TweenObject target, const glm::vec3& to, float duration);
  // Only the one coordinate changes; the others follow whatever else moves the object.
  static TweenHandle MoveAxis(TweenObject target, Axis axis, float to, float duration, Space space = Space::World);
  static TweenHandle MoveX(TweenObject t, float to, float d) { return MoveAxis(t, Axis::X, to, d); }
  static TweenHandle MoveY(TweenObject t, float to, float d) { return MoveAxis(t, Axis::Y, to, d); }
  static TweenHandle MoveZ(TweenObject t, float to, float d) { return MoveAxis(t, Axis::Z, to, d); }
  static TweenHandle MoveLocalX(TweenObject t, float to, float d) { return MoveAxis(t, Axis::X, to, d, Space::Local); }
  static TweenHandle MoveLocalY(TweenObject t, float to, float d) { return MoveAxis(t, Axis::Y, to, d, Space::Local); }
  static TweenHandle MoveLocalZ(TweenObject t, float to, float d) { return MoveAxis(t, Axis::Z, to, d, Space::Local); }
  // Along a Catmull-Rom curve from the current position through every point, at an even pace.
  static TweenHandle Path(TweenObject target, std::vector<glm::vec3> points, float duration, Space space = Space::World);
  // To Euler angles in degrees (z, then x, then y, as Transform uses them).
  static TweenHandle Rotate(TweenObject target, const glm::vec3& euler, float duration, RotateMode mode = RotateMode::Fast);
  static TweenHandle RotateLocal(TweenObject target, const glm::vec3& euler, float duration, RotateMode mode = RotateMode::Fast);
  // Local scale.
  static TweenHandle Scale(TweenObject target, float to, float duration);
  static TweenHandle Scale(TweenObject target, const glm::vec3& to, float duration);
  static TweenHandle Fade(AlphaTarget* target, float to, float duration);
  static TweenHandle FieldOfView(FovTarget* target, float to, float duration);
  // Generic values through a getter (read at start) and a setter (every frame). Such a tween has
  // no key or owner unless given SetTarget / LinkTo.
  static TweenHandle Float(std::function<float()> get, std::function<void(float)> set, float to, float duration);
  static TweenHandle Vec3(std::function<glm::vec3()> get, std::function<void(const glm::vec3&)> set,
                          const glm::vec3& to, float duration);

 private:
  static TweenHandle HandleOf(const detail::TweenRecord& r);
};

}  // namespace plat
