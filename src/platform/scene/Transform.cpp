/*
 * Converts between an object's local position, rotation and scale and their world-space
 * equivalents, and between Euler angles and quaternions. Just the local values are stored; world
 * values are recomputed on each call by walking up the parents, so they follow any change to an
 * ancestor. World setters work backwards, removing the parent's contribution before storing.
 * Positions go through full matrices, while rotation and scale are combined separately.
 */
#include "platform/scene/Transform.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include "platform/scene/SceneObject.h"

namespace plat {
namespace {
// fmod keeps the sign of its input, so -90 becomes 270. Values within 0.0005 of a full turn become
// 0; this also catches tiny negatives such as -0.000001, which round to exactly 360 once 360 is
// added.
float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 359.9995f) r = 0;
  return r;
}

// Scale acts on a point first, then rotation, then translation.
glm::mat4 LocalMatrix(const Transform& t) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), t.localPosition());
  m *= glm::mat4_cast(t.localRotation());
  return glm::scale(m, t.localScale());
}

glm::mat4 WorldMatrix(const Transform& t) {
  glm::mat4 m = LocalMatrix(t);
  for (Transform* p = t.parent(); p; p = p->parent()) m = LocalMatrix(*p) * m;
  return m;
}
}  // namespace

glm::quat QuatFromEuler(const glm::vec3& d) {
  const glm::quat qx = glm::angleAxis(glm::radians(d.x), glm::vec3(1, 0, 0));
  const glm::quat qy = glm::angleAxis(glm::radians(d.y), glm::vec3(0, 1, 0));
  const glm::quat qz = glm::angleAxis(glm::radians(d.z), glm::vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);
}

glm::vec3 EulerFromQuat(const glm::quat& q) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  auto R = [&](int row, int col) { return m[col][row]; };
  // For qy * qx * qz this matrix element is -sin(x). Rounding can push it just past 1, where asin
  // would give NaN, hence the clamp.
  const float sx = glm::clamp(-R(1, 2), -1.0f, 1.0f);
  float x = std::asin(sx), y, z;
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(R(0, 2), R(2, 2));
    z = std::atan2(R(1, 0), R(1, 1));
  } else {
    // Near x = ±90 degrees, y and z turn about the same axis and cannot be told apart, so z is set
    // to 0 and y takes the whole turn: (90, 50, 20) reads back as (90, 30, 0).
    y = std::atan2(-R(2, 0), R(0, 0));
    z = 0;
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

Transform* Transform::parent() const {
  SceneObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

glm::vec3 Transform::position() const {
  Transform* p = parent();
  return p ? glm::vec3(WorldMatrix(*p) * glm::vec4(localPosition_, 1.0f)) : localPosition_;
}

void Transform::SetPosition(const glm::vec3& world) {
  Transform* p = parent();
  localPosition_ = p ? glm::vec3(glm::inverse(WorldMatrix(*p)) * glm::vec4(world, 1.0f)) : world;
}

glm::quat Transform::rotation() const {
  glm::quat q = localRotation_;
  for (Transform* p = parent(); p; p = p->parent()) q = p->localRotation_ * q;
  return q;
}

void Transform::SetRotation(const glm::quat& world) {
  Transform* p = parent();
  // Cancelling the parent's rotation makes rotation() return `world` again: under a parent turned
  // 30 degrees about y, a world turn of 90 is stored as 60.
  localRotation_ = glm::normalize(p ? glm::inverse(p->rotation()) * world : world);
}

glm::vec3 Transform::lossyScale() const {
  glm::vec3 s = localScale_;
  // A per-axis product that ignores rotations between levels, so it is inexact when a rotated
  // child sits under a non-uniformly scaled parent.
  for (Transform* p = parent(); p; p = p->parent()) s *= p->localScale_;
  return s;
}

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
  return glm::vec3(WorldMatrix(*this) * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
  return glm::vec3(glm::inverse(WorldMatrix(*this)) * glm::vec4(world, 1.0f));
}

}  // namespace plat
