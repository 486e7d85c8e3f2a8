/*
 * Supplies the default hooks, which report the component's exact class to the scene so that the
 * frame pass can leave it out, and the activity test that pass relies on.
 */
#include "platform/scene/Component.h"

#include <typeinfo>

#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace plat {

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }

void Component::Start() { Scene::NoteBaseHook(typeid(*this), Scene::kBaseStart); }

void Component::Update() {
  hasUpdate_ = false;
  Scene::NoteBaseHook(typeid(*this), Scene::kBaseUpdate);
}

bool Component::IsActiveAndEnabled() const {
  return life_ && enabled_ && owner_ && owner_->activeInHierarchy();
}

}  // namespace plat
