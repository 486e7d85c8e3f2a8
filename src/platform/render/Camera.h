#pragma once
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/Component.h"
#include "platform/tween/FovTarget.h"

namespace plat {

class ComponentRegistry;

// A perspective camera looking down its object's +z. The main camera is the first active,
// enabled camera marked main, in scene order; the views and the renderer look it up.
class Camera final : public Component, public FovTarget {
 public:
  float nearClip = 0.1f;
  float farClip = 200.0f;
  bool isMain = true;

  static Camera* Main();
  // Width over height of the screen every camera renders to (set by the front end).
  static void SetScreenAspect(float aspect);
  static float ScreenAspect();

  // Vertical, in degrees; zoom tweens drive it.
  float fieldOfView() const override { return fieldOfView_; }
  void SetFieldOfView(float degrees) override;
  float aspect() const { return ScreenAspect(); }

  glm::mat4 ViewMatrix() const;
  glm::mat4 ProjectionMatrix() const;
  // Viewport coordinates: x, y in 0..1 from the bottom-left, z the distance in front of the camera
  // (negative behind it).
  glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
  // The world point at viewport (x, y) and distance z in front of the camera.
  glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
  std::string TypeName() const override { return "Camera"; }

 private:
  float fieldOfView_ = 60.0f;
};

// Registers "Camera" ({"fieldOfView": 40, "near": 0.1, "far": 200, "main": true}, all optional).
void RegisterCameraComponent(ComponentRegistry& registry);

}  // namespace plat
