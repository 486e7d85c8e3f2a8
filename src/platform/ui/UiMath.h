#pragma once
#include <cmath>

#include <glm/vec2.hpp>

namespace plat::ui {

// An axis-aligned rectangle in some local space.
struct UiRect {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};
  glm::vec2 size() const { return max - min; }
  glm::vec2 center() const { return (min + max) * 0.5f; }
  bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// A 2D affine map: p -> x * p.x + y * p.y + t. UI placement is flat, so a transform's rotation and
// scale reduce to where its x and y axes land.
struct Affine2 {
  glm::vec2 x{1.0f, 0.0f};
  glm::vec2 y{0.0f, 1.0f};
  glm::vec2 t{0.0f};

  glm::vec2 Apply(glm::vec2 p) const { return x * p.x + y * p.y + t; }
  glm::vec2 ApplyVector(glm::vec2 v) const { return x * v.x + y * v.y; }
  Affine2 operator*(const Affine2& o) const { return {ApplyVector(o.x), ApplyVector(o.y), Apply(o.t)}; }
  float Determinant() const { return x.x * y.y - y.x * x.y; }
  // The length scale of areas: 1 for a pure move or turn.
  float UniformScale() const { return std::sqrt(std::fabs(Determinant())); }
  // False when the map squashes the plane flat (a zero scale).
  bool Invert(Affine2& out) const {
    const float det = Determinant();
    if (!(std::fabs(det) > 1e-12f)) return false;
    const float inv = 1.0f / det;
    out.x = glm::vec2(y.y, -x.y) * inv;
    out.y = glm::vec2(-y.x, x.x) * inv;
    out.t = -(out.x * t.x + out.y * t.y);
    return true;
  }
};

}  // namespace plat::ui
