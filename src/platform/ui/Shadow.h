#pragma once
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/ui/RectTransform.h"

namespace plat::ui {

// A drop shadow under the graphic of the same object: a copy in `color`, moved by
// `distance` canvas units (y up, so a negative y falls below).
class Shadow final : public Widget {
 public:
  glm::vec4 color{0.0f, 0.0f, 0.0f, 0.5f};
  glm::vec2 distance{0.0f, -6.0f};

  std::string TypeName() const override { return "Shadow"; }
};

}  // namespace plat::ui
