#pragma once
#include "platform/scene/Handle.h"
#include "platform/scene/SceneObject.h"
#include "ui/WindowType.h"

// One pooled dim mask: its scene object and whether an open window holds it.
class MaskItemView {
 public:
  explicit MaskItemView(plat::SceneObject* obj) : ItemGO(obj ? obj->handle() : plat::Handle<plat::SceneObject>()) {}

  // Puts the mask directly under the window whose root is winTR, on the window's layer.
  void SetData(plat::Transform* winTR);
  // Frees the record; the object stays for the next window.
  void ClearData();

  const plat::Handle<plat::SceneObject> ItemGO;
  UIMaskState State = UIMaskState::None;
};
