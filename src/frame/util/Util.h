#pragma once
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

// Small static helpers shared by views and windows.
class Util {
 public:
  // Invariant double parse (point as decimal separator, thousands commas, exponent, white space
  // around). On failure: value 0, an error line "<str> Error:<why>", false.
  static bool TryDoubleParse(const std::string& str, double& value);

  // The component T of the descendant at the slash-separated child path ("" is obj itself);
  // nullptr when the object or the component is missing. T may also be plat::SceneObject or
  // plat::Transform for the object found itself.
  template <class T>
  static T* GetChildControl(plat::SceneObject* obj, std::string_view path) {
    if (!obj) return nullptr;
    plat::SceneObject* found = obj->Find(path);
    if (!found) return nullptr;
    if constexpr (std::is_same_v<T, plat::SceneObject>) return found;
    else if constexpr (std::is_same_v<T, plat::Transform>) return &found->transform();
    else return found->template GetComponent<T>();
  }

  // The component T of obj, attached first when it has none.
  template <class T>
  static T* AddMissingComponent(plat::SceneObject* obj) {
    if (!obj) return nullptr;
    if (T* c = obj->template GetComponent<T>()) return c;
    return obj->template AddComponent<T>();
  }
  // The same on the scene object of `comp`; nullptr when the component is missing.
  template <class T>
  static T* AddMissingComponent(plat::Component* comp) {
    if (!comp || !comp->IsAlive()) return nullptr;
    return AddMissingComponent<T>(&comp->sceneObject());
  }
};
