/*
 * Finds the scene's main camera and converts points between world space and the viewport. One
 * screen aspect is shared by all cameras and feeds the projection and both point conversions,
 * while field of view and clip planes belong to each camera. The registered factory builds a
 * camera from JSON and returns null with a message at the first bad parameter.
 */
#include "platform/render/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/WorldReset.h"
#include "platform/resources/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace plat {

namespace {
constexpr float kDefaultAspect = 450.0f / 800.0f;
float g_aspect = kDefaultAspect;
// The aspect outlives any one camera, so the reset puts the default back rather than let the next
// world inherit the last value set.
const ResetRegistration kReset{ResetStage::Settings, [] { g_aspect = kDefaultAspect; }};

// An inactive or dead object ends the search for its whole subtree, so a main camera on an active
// child below it is not found. An object's own components are tried before its children.
Camera* FindMain(const SceneObject& obj) {
  if (!obj.activeSelf() || !obj.IsAlive()) return nullptr;
  for (const auto& c : obj.components())
    if (auto* cam = dynamic_cast<Camera*>(c.get()); cam && cam->IsAlive() && cam->enabled() && cam->isMain) return cam;
  for (std::size_t i = 0; i < obj.childCount(); ++i)
    if (Camera* cam = FindMain(*obj.child(i))) return cam;
  return nullptr;
}
}  // namespace

Camera* Camera::Main() {
  // Depth first in scene order: a camera that is not main never hides a main one beside it.
  const Scene& scene = Scene::Current();
  for (std::size_t i = 0; i < scene.rootCount(); ++i)
    if (Camera* cam = FindMain(*scene.root(i))) return cam;
  return nullptr;
}

void Camera::SetFieldOfView(float degrees) {
  // Out-of-range values leave the old angle in place, as does NaN, which fails both comparisons;
  // the tangent of the half angle therefore stays finite and above zero.
  if (degrees > 0.1f && degrees < 179.0f) fieldOfView_ = degrees;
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
  return glm::perspectiveLH_NO(glm::radians(fieldOfView_), g_aspect, nearClip, farClip);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
  const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.0f);
  const glm::vec4 clip = ProjectionMatrix() * view;
  // Here w equals the depth along the view axis, so a point in the camera's own plane has no
  // projection and gets the viewport centre at depth 0 instead of a division by zero.
  if (clip.w == 0.0f) return {0.5f, 0.5f, 0.0f};
  const glm::vec3 ndc = glm::vec3(clip) / clip.w;
  return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, view.z};
}

// Undoes the projection with the half-angle tangent instead of a matrix inverse. At 90 degrees and
// aspect 0.5625, viewport (1, 0.5, 10) gives tanHalf 1, x 5.625 and y 0: a point 10 ahead and
// 5.625 to the right.
glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const {
  const float tanHalf = std::tan(glm::radians(fieldOfView_) * 0.5f);
  const float y = (viewport.y * 2.0f - 1.0f) * tanHalf * viewport.z;
  const float x = (viewport.x * 2.0f - 1.0f) * tanHalf * g_aspect * viewport.z;
  const Transform& t = transform();
  return t.position() + t.right() * x + t.up() * y + t.forward() * viewport.z;
}

void RegisterCameraComponent(ComponentRegistry& registry) {
  registry.Register("Camera", [](const nlohmann::json& p, std::string& error) -> std::unique_ptr<Component> {
    if (!p.is_object()) {
      error = "expected an object of parameters";
      return nullptr;
    }
    auto cam = std::make_unique<Camera>();
    for (const auto& [key, value] : p.items()) {
      if (key == "main") {
        if (!value.is_boolean()) {
          error = "\"main\": expected true or false";
          return nullptr;
        }
        cam->isMain = value.get<bool>();
        continue;
      }
      if (key != "fieldOfView" && key != "nearClip" && key != "farClip") {
        error = "unknown parameter \"" + key + "\"";
        return nullptr;
      }
      if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() <= 0) {
        error = "\"" + key + "\": expected a positive number";
        return nullptr;
      }
      const float v = value.get<float>();
      if (key == "fieldOfView") {
        if (v >= 179.0f) {
          error = "\"fieldOfView\": expected degrees below 179";
          return nullptr;
        }
        cam->SetFieldOfView(v);
      } else if (key == "nearClip") {
        cam->nearClip = v;
      } else {
        cam->farClip = v;
      }
    }
    // Compared only after the loop, since a key left out keeps its default: nearClip 300 alone
    // fails against the default farClip of 200.
    if (cam->nearClip >= cam->farClip) {
      error = "\"nearClip\" must be closer than \"farClip\"";
      return nullptr;
    }
    return cam;
  });
}

}  // namespace plat
