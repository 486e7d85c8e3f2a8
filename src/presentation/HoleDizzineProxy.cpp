#include "presentation/HoleDizzineProxy.h"

#include "platform/scene/Transform.h"

void HoleDizzineProxy::Update() {
  // Forward set to world up: a look along +y with no roll, i.e. pitched up by a quarter turn.
  static const glm::quat kLookUp = plat::QuatFromEuler(glm::vec3(-90.0f, 0.0f, 0.0f));
  transform().SetRotation(kLookUp);
}
