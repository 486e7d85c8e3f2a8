#pragma once
#include <string>
#include <vector>

#include "frame/tables/SceneType.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/SceneObject.h"

// On the lying customer's root: the pin points of the model, in the order of their containers,
// collected once per model instance. The model's node tree is built when the model component
// wakes, which may come after this component, so the list is collected on first use (or at
// Start, whichever comes first), never while the tree may still be missing.
class CustomerDataProxy final : public plat::Component {
 public:
  explicit CustomerDataProxy(::SceneType type = ::SceneType::Back) : sceneType(type) {}

  // Set in the asset, never by code.
  ::SceneType sceneType;

  // The pin points; the list itself is never changed once collected.
  const std::vector<plat::Handle<plat::SceneObject>>& GetNeedleObjList();

  void Start() override { Collect(); }
  std::string TypeName() const override { return "CustomerDataProxy"; }

 private:
  void Collect();
  std::vector<plat::Handle<plat::SceneObject>> NeedleObjList;
  bool collected_ = false;
};
