/*
 * Converts points between screen pixels, canvas units, a rectangle's own space and the world by
 * delegating to the nearest UI root upwards, or else the main one. Without a root, ScreenToCanvas
 * and the two world conversions hand back their input coordinates, while ScreenToLocal fails.
 */
#include "platform/ui/UiCamera.h"

#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiRoot.h"

namespace plat::ui {

UiRoot* UiCamera::root() const {
  for (const SceneObject* o = &sceneObject(); o; o = o->parent())
    if (auto* r = o->GetComponent<UiRoot>()) return r;
  return UiRoot::Main();
}

glm::vec2 UiCamera::ScreenToCanvas(glm::vec2 px) const {
  const UiRoot* r = root();
  return r ? r->ScreenToCanvas(px) : px;
}

glm::vec2 UiCamera::ScreenToReference(glm::vec2 px) const {
  // With the 750 x 1334 reference, the canvas centre (0, 0) becomes (375, 667).
  return ScreenToCanvas(px) + CanvasScaler::kReference * 0.5f;
}

bool UiCamera::ScreenToLocal(RectTransform& rect, glm::vec2 px, glm::vec2& local) const {
  UiRoot* r = root();
  if (!r) return false;
  Affine2 toCanvas, inv;
  UiRect own;
  // Locate places the ancestors first, so the map is current; on failure `local` stays untouched.
  if (!r->Locate(rect.sceneObject(), toCanvas, own) || !toCanvas.Invert(inv)) return false;
  local = inv.Apply(r->ScreenToCanvas(px));
  return true;
}

glm::vec3 UiCamera::ScreenToWorld(glm::vec2 px) const {
  const UiRoot* r = root();
  if (!r) return glm::vec3(px, 0.0f);
  return r->transform().TransformPoint(glm::vec3(r->ScreenToCanvas(px), 0.0f));
}

glm::vec2 UiCamera::WorldToScreen(const glm::vec3& world) const {
  const UiRoot* r = root();
  if (!r) return glm::vec2(world);
  return r->CanvasToScreen(glm::vec2(r->transform().InverseTransformPoint(world)));
}

}  // namespace plat::ui
