/*
 * Creates tweens by filling in records taken from a shared pool; nothing is moved or read from the
 * target's current value here. Each factory checks its target where it has one, takes a record,
 * stores the end value and returns a handle made of the record's index and generation. Transform
 * targets go through ForObject, interface targets through ForInterface, and getter/setter tweens
 * straight to NewRecord. When a check fails the factory returns an empty handle, on which chained
 * setters do nothing.
 */
#include "platform/tween/Tween.h"

#include <string>

#include "platform/log/Log.h"
#include "platform/scene/Component.h"
#include "platform/tween/TweenPool.h"
#include "platform/tween/Tweens.h"

namespace plat {
using detail::TweenKind;
using detail::TweenPool;
using detail::TweenRecord;

namespace {
TweenRecord* NewRecord(TweenKind kind, float duration) {
  TweenRecord& r = TweenPool::Get().Acquire();
  r.kind = kind;
  r.duration = duration > 0 ? duration : 0;  // also turns NaN into an instant tween
  // The default is read at creation; SetEase can still replace it.
  r.ease = Tweens::DefaultEase();
  return &r;
}

// The target is checked before a record is acquired, so a failed call takes nothing from the pool.
// `what` serves just to name the caller in the log.
TweenRecord* ForObject(TweenObject t, TweenKind kind, float duration, Space space, const char* what) {
  if (!t.obj || !t.obj->IsAlive()) {
    Log::Error(std::string("Tween.") + what + ": no scene object to move");
    return nullptr;
  }
  TweenRecord* r = NewRecord(kind, duration);
  // A raw pointer, stored together with the object's handle and the linked flag, so the tween can
  // be stopped once the object is gone.
  r->transform = &t.obj->transform();
  r->life = t.obj->handle();
  r->linked = true;
  r->key = TweenKey(t.obj);
  r->space = space;
  return r;
}

// Targets that are components stop with them; others are the caller's to keep alive.
template <class Target>
TweenRecord* ForInterface(Target* target, TweenKind kind, float duration, const char* what) {
  // A cross-cast from the interface to Component, resolved at run time. It yields null for a null
  // target as well as for a class that is not a component, so the next line tests the target
  // itself.
  auto* c = dynamic_cast<Component*>(target);
  if (!target || (c && !c->IsAlive())) {
    Log::Error(std::string("Tween.") + what + ": no target");
    return nullptr;
  }
  TweenRecord* r = NewRecord(kind, duration);
  r->key = TweenKey(target);
  if (c) {
    r->life = c->handle();
    r->linked = true;
  }
  return r;
}
}  // namespace

// A member of Tween because TweenHandle's index constructor is private and open to Tween as a
// friend; the free helpers above could not call it.
TweenHandle Tween::HandleOf(const TweenRecord& r) { return TweenHandle(r.index, r.generation); }

TweenHandle Tween::Move(TweenObject target, const glm::vec3& to, float duration) {
  TweenRecord* r = ForObject(target, TweenKind::Move, duration, Space::World, "Move");
  if (!r) return {};
  r->to = to;
  return HandleOf(*r);
}

TweenHandle Tween::MoveLocal(TweenObject target, const glm::vec3& to, float duration) {
  // The same kind as Move; the space alone tells them apart.
  TweenRecord* r = ForObject(target, TweenKind::Move, duration, Space::Local, "MoveLocal");
  if (!r) return {};
  r->to = to;
  return HandleOf(*r);
}

TweenHandle Tween::MoveAxis(TweenObject target, Axis axis, float to, float duration, Space space) {
  TweenRecord* r = ForObject(target, TweenKind::MoveAxis, duration, space, "MoveAxis");
  if (!r) return {};
  r->axis = static_cast<std::uint8_t>(axis);
  // The goal sits in x whatever the axis: MoveY(obj, 5, 1) stores axis Y and to = (5, 0, 0).
  r->to = glm::vec3(to, 0, 0);
  return HandleOf(*r);
}

TweenHandle Tween::Path(TweenObject target, std::vector<glm::vec3> points, float duration, Space space) {
  TweenRecord* r = ForObject(target, TweenKind::Path, duration, space, "Path");
  if (!r) return {};
  // Tested before the points are moved out. An empty list is a warning and not a failure, so the
  // caller still gets a handle to a real tween.
  if (points.empty()) Log::Warning("Tween.Path: no points, the object stays where it is");
  r->path = std::make_unique<detail::PathData>();
  r->path->points = std::move(points);
  return HandleOf(*r);
}

TweenHandle Tween::Rotate(TweenObject target, const glm::vec3& euler, float duration, RotateMode mode) {
  // The mode is not stored separately: it lives on in the record's kind.
  const TweenKind kind = mode == RotateMode::Fast ? TweenKind::RotateFast : TweenKind::RotateBeyond;
  TweenRecord* r = ForObject(target, kind, duration, Space::World, "Rotate");
  if (!r) return {};
  // Kept as angles, because a quaternion would lose whole turns: (0, 360, 0) is the same
  // orientation as (0, 0, 0).
  r->to = euler;
  return HandleOf(*r);
}

TweenHandle Tween::RotateLocal(TweenObject target, const glm::vec3& euler, float duration, RotateMode mode) {
  const TweenKind kind = mode == RotateMode::Fast ? TweenKind::RotateFast : TweenKind::RotateBeyond;
  TweenRecord* r = ForObject(target, kind, duration, Space::Local, "RotateLocal");
  if (!r) return {};
  r->to = euler;
  return HandleOf(*r);
}

TweenHandle Tween::Scale(TweenObject target, float to, float duration) {
  return Scale(target, glm::vec3(to), duration);
}

TweenHandle Tween::Scale(TweenObject target, const glm::vec3& to, float duration) {
  TweenRecord* r = ForObject(target, TweenKind::Scale, duration, Space::Local, "Scale");
  if (!r) return {};
  r->to = to;
  return HandleOf(*r);
}

TweenHandle Tween::Fade(AlphaTarget* target, float to, float duration) {
  TweenRecord* r = ForInterface(target, TweenKind::Fade, duration, "Fade");
  if (!r) return {};
  // The typed pointer is kept beside the key, which serves to find the tween and not to reach the
  // target.
  r->alphaTarget = target;
  r->to = glm::vec3(to, 0, 0);
  return HandleOf(*r);
}

TweenHandle Tween::FieldOfView(FovTarget* target, float to, float duration) {
  TweenRecord* r = ForInterface(target, TweenKind::Fov, duration, "FieldOfView");
  if (!r) return {};
  r->fovTarget = target;
  r->to = glm::vec3(to, 0, 0);
  return HandleOf(*r);
}

// The number travels in the x of a vector, so Float and Vec3 share one kind of record. There is no
// target to check, so this does not fail or log.
TweenHandle Tween::Float(std::function<float()> get, std::function<void(float)> set, float to, float duration) {
  TweenRecord* r = NewRecord(TweenKind::Value, duration);
  // Wrapped just when present: a lambda around an empty function would itself look callable, and
  // would throw when called.
  if (get) r->get = [g = std::move(get)] { return glm::vec3(g(), 0, 0); };
  if (set) r->set = [s = std::move(set)](const glm::vec3& v) { s(v.x); };
  r->to = glm::vec3(to, 0, 0);
  return HandleOf(*r);
}

TweenHandle Tween::Vec3(std::function<glm::vec3()> get, std::function<void(const glm::vec3&)> set,
                        const glm::vec3& to, float duration) {
  TweenRecord* r = NewRecord(TweenKind::Value, duration);
  // No wrapper is needed here, so an empty function arrives in the record still empty.
  r->get = std::move(get);
  r->set = std::move(set);
  r->to = to;
  return HandleOf(*r);
}

}  // namespace plat
