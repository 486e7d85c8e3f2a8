#include "ui/MaskItemView.h"

void MaskItemView::SetData(plat::Transform* winTR) {
  plat::SceneObject* mask = ItemGO.get();
  if (!mask || !winTR) return;
  plat::SceneObject& win = winTR->sceneObject();
  mask->SetName("Mask");
  mask->SetParent(win.parent(), false);
  // Last first, so taking the mask out never shifts the window; then into the window's place,
  // which moves the window one up: the mask lies directly under it.
  mask->SetAsLastSibling();
  mask->SetSiblingIndex(win.siblingIndex());
  State = UIMaskState::Use;
  mask->SetActive(true);
}

void MaskItemView::ClearData() {
  State = UIMaskState::None;
  if (plat::SceneObject* mask = ItemGO.get()) mask->SetActive(false);
}
