#pragma once
#include <string>

#include "platform/log/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

// The single component of type T in the scene: found, or created on its own scene object named
// after the class, and found again after the stored one was destroyed.
// T provides `static constexpr const char* kTypeName`.
template <class T>
class SingletonComponent : public plat::Component {
 public:
  static T* Instance() {
    auto& h = Stored();
    if (!h.IsAlive()) {
      T* found = plat::Scene::Current().FindComponent<T>();
      if (!found) {
        plat::SceneObject* obj = plat::SceneObject::Create(T::kTypeName);
        found = obj->AddComponent<T>();
      }
      h = found->HandleAs(found);
    }
    return h.get();
  }
  static bool HasInstance() { return Stored().IsAlive(); }

  std::string TypeName() const override { return T::kTypeName; }

  // Creation handler: a second component of this kind removes itself and its object.
  void Awake() override {
    if (Instance() != static_cast<T*>(this)) {
      plat::Log::Warning(std::string("has instance destory ") + T::kTypeName);
      plat::SceneObject::Destroy(&sceneObject());
    }
  }

 private:
  static plat::Handle<T>& Stored() {
    static plat::Handle<T> h;
    return h;
  }
};
