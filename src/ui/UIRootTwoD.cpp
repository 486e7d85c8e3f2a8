/*
 * Keeps one UI root reachable through a static handle and hands out the canvas layers below it.
 * Ensure instantiates the layout asset, Awake of the new component registers it, and OnDestroy
 * gives the registration up again. Window placement goes from SortWindow through CanvasFor to a
 * lookup by child path, made afresh on each call.
 */
#include "ui/UIRootTwoD.h"

#include "platform/log/Log.h"
#include "platform/resources/Prefab.h"
#include "platform/resources/Resources.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UiCamera.h"

namespace {
plat::Handle<UIRootTwoD>& Registered() {
  static plat::Handle<UIRootTwoD> root;
  return root;
}
}  // namespace

UIRootTwoD* UIRootTwoD::Instance() { return Registered().get(); }

UIRootTwoD* UIRootTwoD::Ensure() {
  if (UIRootTwoD* root = Instance()) return root;
  auto prefab = plat::Resources::LoadPrefab(kAssetPath);
  if (!prefab) {
    plat::Log::Error(std::string("Failed UIRoot from ") + kAssetPath + ": windows stay off screen");
    return nullptr;
  }
  // The returned object is not needed: Awake fills the handle that Instance() reads below, so an
  // asset without the component shows up as a handle still empty.
  plat::Instantiate(*prefab, nullptr);
  if (!Instance()) plat::Log::Error(std::string(kAssetPath) + " has no UIRootTwoD component");
  return Instance();
}

void UIRootTwoD::Awake() {
  if (Instance() && Instance() != this) {
    plat::Log::Info(" UIRoot2D Already Awaked !!! ");
    plat::SceneObject::Destroy(&sceneObject());
    return;
  }
  Registered() = HandleAs(this);
  if (!sceneObject().parent()) sceneObject().SetKeepAcrossLoads(true);
}

void UIRootTwoD::OnDestroy() {
  // A duplicate turned away by Awake is destroyed too; the comparison keeps it from clearing the
  // handle of the root in use.
  if (Registered().get() == this) Registered().Reset();
}

plat::Transform* UIRootTwoD::Layer(const char* path) {
  plat::SceneObject* layer = sceneObject().Find(path);
  return layer ? &layer->transform() : nullptr;
}

plat::ui::UiCamera* UIRootTwoD::mainCamera() {
  plat::SceneObject* cam = sceneObject().Find("UICamera");
  return cam ? cam->GetComponent<plat::ui::UiCamera>() : nullptr;
}

plat::Transform* UIRootTwoD::CanvasFor(WindowType type) {
  switch (type) {
    case WindowType::Normal: return normalCanvas();
    case WindowType::Modal: return modalCanvas();
    case WindowType::Tips: return tipCanvas();
    case WindowType::System: return systemCanvas();
  }
  return nullptr;
}

void UIRootTwoD::SortWindow(plat::Transform* winTransform, WindowType winType) {
  plat::Transform* layer = CanvasFor(winType);
  // An unknown type or a missing layer leaves the window under its present parent.
  if (!winTransform || !layer) return;
  winTransform->sceneObject().SetParent(&layer->sceneObject(), false);
}
