#include "platform/scene/Component.h"

#include "platform/scene/SceneObject.h"

namespace plat {

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }

bool Component::IsActiveAndEnabled() const {
  return life_ && enabled_ && owner_ && owner_->activeInHierarchy();
}

}  // namespace plat
