#pragma once
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/Component.h"

namespace plat::ui {

class RectTransform;
class UiRoot;

// The UI's camera: conversions between screen pixels (origin bottom-left), canvas units and the
// UI's world positions, for the UI root above it (or the main root).
class UiCamera final : public Component {
 public:
  UiRoot* root() const;

  // Canvas units, origin at the canvas centre.
  glm::vec2 ScreenToCanvas(glm::vec2 px) const;
  // Units of the 750 x 1334 reference, origin at its bottom-left corner (the reference sits at
  // the canvas centre): what a layout means by a screen position.
  glm::vec2 ScreenToReference(glm::vec2 px) const;
  // The screen point in `rect`'s own space (origin at its pivot, as its children's local
  // positions are); false when the rectangle cannot be placed or is squashed flat.
  bool ScreenToLocal(RectTransform& rect, glm::vec2 px, glm::vec2& local) const;
  glm::vec3 ScreenToWorld(glm::vec2 px) const;
  glm::vec2 WorldToScreen(const glm::vec3& world) const;

  std::string TypeName() const override { return "UiCamera"; }
};

}  // namespace plat::ui
