#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "ui/WindowType.h"

namespace plat {
class SceneObject;
class Transform;
}  // namespace plat
namespace plat::ui {
class UiCamera;
}

// The UI root: its four canvas layers, by child path "NormalPanel", "ModalPanel", "TipsPanel"
// and "SystemPanel" (drawn in that order, by their own sort orders), and the UI camera
// "UICamera". Its layout is the asset "ui/UIRootTwoD". It survives scene loads; a second root
// removes itself.
class UIRootTwoD : public plat::Component {
 public:
  static constexpr const char* kAssetPath = "ui/UIRootTwoD";

  // The registered root, or none.
  static UIRootTwoD* Instance();
  // The registered root, made from its asset when there is none yet (none if that fails).
  static UIRootTwoD* Ensure();

  plat::Transform* normalCanvas() { return Layer("NormalPanel"); }
  plat::Transform* modalCanvas() { return Layer("ModalPanel"); }
  plat::Transform* tipCanvas() { return Layer("TipsPanel"); }
  plat::Transform* systemCanvas() { return Layer("SystemPanel"); }
  plat::ui::UiCamera* mainCamera();
  // The layer of a window type; none for a value outside the four.
  plat::Transform* CanvasFor(WindowType type);

  // Moves the window under its type's layer, keeping its local position, rotation and scale.
  void SortWindow(plat::Transform* winTransform, WindowType winType);

  std::string TypeName() const override { return "UIRootTwoD"; }
  void Awake() override;
  void OnDestroy() override;

 private:
  plat::Transform* Layer(const char* path);
};
