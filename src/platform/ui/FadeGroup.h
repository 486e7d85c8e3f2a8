#pragma once
#include <string>

#include "platform/tween/AlphaTarget.h"
#include "platform/ui/RectTransform.h"

namespace plat::ui {

// Fades a whole subtree: its alpha multiplies that of every graphic below it. With
// blocksRaycasts off nothing below takes presses; with interactable off no button below clicks
// (their graphics still take the press).
class FadeGroup final : public Widget, public AlphaTarget {
 public:
  bool blocksRaycasts = true;
  bool interactable = true;

  float alpha() const override { return alpha_; }
  void SetAlpha(float a) override { alpha_ = a; }

  std::string TypeName() const override { return "FadeGroup"; }

 private:
  float alpha_ = 1.0f;
};

}  // namespace plat::ui
