/*
 * Tweens a rectangle's anchored position as a Vec3 whose z stays 0; a null or dead rectangle logs
 * and returns an empty handle, and the getter and setter share one raw pointer.
 */
#include "platform/ui/UiTweens.h"

#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/RectTransform.h"

namespace plat::ui {

TweenHandle MoveAnchored(RectTransform* rect, glm::vec2 to, float duration) {
  if (!rect || !rect->IsAlive()) {
    Log::Error("MoveAnchored: no rectangle to move");
    return {};
  }
  return Tween::Vec3([rect] { return glm::vec3(rect->anchoredPosition(), 0.0f); },
                     [rect](const glm::vec3& v) { rect->SetAnchoredPosition(glm::vec2(v)); }, glm::vec3(to, 0.0f),
                     duration)
      .SetTarget(&rect->sceneObject())
      .LinkTo(rect->HandleAs(rect));
}

}  // namespace plat::ui
