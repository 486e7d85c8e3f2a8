#pragma once
#include <glm/vec4.hpp>

#include "platform/tween/AlphaTarget.h"
#include "platform/ui/RectTransform.h"

namespace plat::ui {

// Something the UI draws in its object's rectangle: an image or a text label. At most one per
// object. A raycast target takes the presses that land on it, even where it is transparent.
class Graphic : public Widget, public AlphaTarget {
 public:
  glm::vec4 color{1.0f};
  bool raycastTarget = true;

  float alpha() const override { return color.a; }
  void SetAlpha(float a) override { color.a = a; }
  void SetColor(const glm::vec4& c) { color = c; }
};

}  // namespace plat::ui
