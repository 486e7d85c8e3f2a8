#include "platform/render/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/WorldReset.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace plat {

namespace {
constexpr float kDefaultAspect = 450.0f / 800.0f;
float g_aspect = kDefaultAspect;
const ResetRegistration kReset{ResetStage::Settings, [] { g_aspect = kDefaultAspect; }};
}

Camera* Camera::Main() {
  // The scene keeps components in creation order, so the first main camera wins.
  const Scene& scene = Scene::Current();
  for (std::size_t i = 0; i < scene.rootCount(); ++i)
    if (auto* cam = scene.root(i)->GetComponentInChildren<Camera>())
      if (cam->isMain && cam->IsActiveAndEnabled()) return cam;
  return nullptr;
}

void Camera::SetScreenAspect(float aspect) {
  if (aspect > 0.0f) g_aspect = aspect;
}
float Camera::ScreenAspect() { return g_aspect; }

glm::mat4 Camera::ViewMatrix() const {
  const Transform& t = transform();
  const glm::vec3 eye = t.position();
  // Left-handed: the camera looks down +z with +y up.
  return glm::lookAtLH(eye, eye + t.forward(), t.up());
}

glm::mat4 Camera::ProjectionMatrix() const {
  return glm::perspectiveLH_NO(glm::radians(fieldOfView), g_aspect, nearClip, farClip);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
  const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.0f);
  const glm::vec4 clip = ProjectionMatrix() * view;
  if (clip.w == 0.0f) return {0.5f, 0.5f, 0.0f};
  const glm::vec3 ndc = glm::vec3(clip) / clip.w;
  return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, view.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const {
  const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
  const float y = (viewport.y * 2.0f - 1.0f) * tanHalf * viewport.z;
  const float x = (viewport.x * 2.0f - 1.0f) * tanHalf * g_aspect * viewport.z;
  const Transform& t = transform();
  return t.position() + t.right() * x + t.up() * y + t.forward() * viewport.z;
}

}  // namespace plat
