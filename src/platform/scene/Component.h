#pragma once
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
  virtual void Start() {}
  // A component without an update of its own is left out of the scene's frame pass after its
  // first one.
  virtual void Update() { hasUpdate_ = false; }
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
};

}  // namespace plat
