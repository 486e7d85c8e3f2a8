#pragma once
#include <glm/vec4.hpp>

#include "platform/render/RenderIds.h"
#include "platform/scene/Component.h"

namespace plat {

// Draws one mesh of the render store at its object's world transform.
class MeshRenderer final : public Component {
 public:
  MeshId mesh;
  glm::vec4 tint{1.0f};
  bool castsShadow = true;
  std::string TypeName() const override { return "MeshRenderer"; }
};

}  // namespace plat
