#pragma once
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/Component.h"

namespace plat {

// A perspective camera looking down its object's +z. The main camera is the first live,
// enabled camera marked main; the views and the renderer look it up.
class Camera final : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.1f;
  float farClip = 200.0f;
  bool isMain = true;

  static Camera* Main();
  // Width over height of the screen every camera renders to (set by the front end).
  static void SetScreenAspect(float aspect);
  static float ScreenAspect();

  glm::mat4 ViewMatrix() const;
  glm::mat4 ProjectionMatrix() const;
  // Viewport coordinates: x, y in 0..1 from the bottom-left, z the distance in front of the camera.
  glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
  // The world point at viewport (x, y) and distance z in front of the camera.
  glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
  std::string TypeName() const override { return "Camera"; }
};

}  // namespace plat
