#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "frame/util/Util.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Image.h"
#include "ui/WindowClass.h"

// Finding a window's widgets in its layout. A layout that lacks one is reported with the window,
// the path and the kind expected, and the window goes on without that widget.
namespace window_lookup {

template <class T>
T* Child(const std::string& window, plat::SceneObject* under, std::string_view path) {
  T* found = Util::GetChildControl<T>(under, path);
  if (!found && under)
    plat::Log::Error("Win_" + window + ": no " + ShortClassName(typeid(T)) + " at \"" + std::string(path) +
                     "\" under \"" + under->name() + "\"");
  return found;
}

// The children of `parent` whose names contain `part`, in child order.
inline std::vector<plat::SceneObject*> ChildrenNamed(plat::SceneObject* parent, std::string_view part) {
  std::vector<plat::SceneObject*> out;
  if (!parent) return out;
  for (std::size_t i = 0; i < parent->childCount(); ++i)
    if (plat::SceneObject* c = parent->child(i); c->name().find(part) != std::string::npos) out.push_back(c);
  return out;
}

// Icons of the "UI" atlas put on the images at these paths. The layouts carry no sprites of
// their own, so a missing picture costs that picture (with an error), never the whole window.
inline void SetIcons(const std::string& window, plat::SceneObject* root,
                     std::initializer_list<std::pair<const char*, const char*>> pathAndSprite) {
  for (const auto& [path, sprite] : pathAndSprite)
    if (auto* image = Child<plat::ui::Image>(window, root, path)) Util::SetSprite(image, sprite, "UI", false);
}

// Shows exactly the picture at `index` of `pictures`; an index the list does not reach shows none
// and says so (a layout with fewer pictures than levels).
inline void ShowOnly(const std::string& window, const std::vector<plat::SceneObject*>& pictures, int index,
                     const char* what) {
  const bool inRange = index >= 0 && static_cast<std::size_t>(index) < pictures.size();
  if (!inRange)
    plat::Log::Warning("Win_" + window + ": no picture " + std::to_string(index) + " for " + what + " (the layout has " +
                       std::to_string(pictures.size()) + "); none shown");
  for (std::size_t i = 0; i < pictures.size(); ++i) pictures[i]->SetActive(inRange && static_cast<int>(i) == index);
}

}  // namespace window_lookup
