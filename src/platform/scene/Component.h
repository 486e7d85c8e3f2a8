#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/scene/Handle.h"

namespace plat {

class SceneObject;
class Transform;

// Behaviour attached to a scene object. The scene calls the hooks:
// Awake when attached, Start before the first Update, Update once per frame while the object is
// active in the hierarchy and the component enabled, OnDestroy when it goes away.
class Component {
 public:
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  SceneObject& sceneObject() const { return *owner_; }
  Transform& transform() const;
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on) { enabled_ = on; }
  bool IsActiveAndEnabled() const;  // no walk: the object keeps its flag
  bool IsAlive() const { return life_ != nullptr; }
  Handle<Component> handle() { return Handle<Component>(this, life_); }
  template <class T>
  Handle<T> HandleAs(T* self) { return Handle<T>(self, life_); }
  // Class name used by single-instance components and the asset registry.
  virtual std::string TypeName() const { return "Component"; }

  virtual void Awake() {}
  // The base hooks tell the scene that the component's class has none of its own: a component
  // without an update is left out of the frame pass after its first one, and an inactive one,
  // whose class is known to have neither hook, before it.
  virtual void Start();
  virtual void Update();
  virtual void OnDestroy() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnApplicationQuit() {}
  virtual void OnApplicationFocus(bool /*focused*/) {}

 protected:
  Component() = default;

 private:
  friend class SceneObject;
  friend class Scene;
  SceneObject* owner_ = nullptr;
  std::shared_ptr<Life> life_ = std::make_shared<Life>();
  bool enabled_ = true;
  bool started_ = false;
  bool hasUpdate_ = true;  // until the base Update has run
  bool dying_ = false;  // its OnDestroy has begun: never run it twice
  std::uint32_t factsSeen_ = 0;  // what the scene knew of its class when it last looked
};

}  // namespace plat
