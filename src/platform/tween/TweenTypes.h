#pragma once
#include <type_traits>

#include "platform/scene/SceneObject.h"

namespace plat {

enum class Space : unsigned char { World, Local };
enum class Axis : unsigned char { X = 0, Y = 1, Z = 2 };
// Fast turns the shortest way; Beyond360 interpolates the raw Euler angles (0 -> 720 spins twice).
enum class RotateMode : unsigned char { Fast, Beyond360 };
// Restart jumps back to the start value at each loop; Yoyo plays every other loop backwards.
enum class LoopType : unsigned char { Restart, Yoyo };

// The identity under which tweens are found again (Tweens::Kill, IsTweening): transform tweens
// belong to their scene object, polymorphic objects to their most-derived address (so a
// component reached through any base pointer is one key), anything else to its address.
template <class T>
const void* TweenKey(const T* p) {
  if (!p) return nullptr;
  if constexpr (std::is_base_of_v<Transform, T>) {
    return &p->sceneObject();
  } else if constexpr (std::is_base_of_v<SceneObject, T>) {
    return static_cast<const SceneObject*>(p);
  } else if constexpr (std::is_polymorphic_v<T>) {
    return dynamic_cast<const void*>(p);
  } else {
    return p;
  }
}

// What a transform tween moves: a scene object given as itself or by its transform.
struct TweenObject {
  TweenObject(SceneObject* o) : obj(o) {}
  TweenObject(SceneObject& o) : obj(&o) {}
  TweenObject(Transform* t) : obj(t ? &t->sceneObject() : nullptr) {}
  TweenObject(Transform& t) : obj(&t.sceneObject()) {}
  SceneObject* obj;
};

}  // namespace plat
