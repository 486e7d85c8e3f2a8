#pragma once
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace plat::ui {
class Image;
class Text;
}  // namespace plat::ui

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

  // Loads the sprite "Atlas/<atlasName>/<spriteName>" into the image (an error line each for a
  // missing sprite; the image then shows no sprite); with setNative, sizes it to the sprite.
  static void SetSprite(plat::ui::Image* image, const std::string& spriteName, const std::string& atlasName,
                        bool setNative);
  // Binds the label to a key of the language service (LangProxy) and shows its text; the format
  // variant fills "{0}", "{1}" ... with objs. Nothing happens without a label.
  static void SetText(plat::ui::Text* text, const std::string& key);
  static void SetTextFormat(plat::ui::Text* text, const std::string& key, const std::vector<std::string>& objs);
};
