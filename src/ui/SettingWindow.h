#pragma once
#include "ui/BaseWindow.h"

namespace plat::ui {
class Button;
class Image;
class Text;
}  // namespace plat::ui

// The settings card: sound on or off (kept by the sound component in the preference store), the
// game's version, and a close button.
class SettingWindow : public BaseWindowWrapper<SettingWindow> {
 public:
  static constexpr const char* kVersion = "1.0.0";
  static constexpr float kKnobTravel = 48.0f;  // the switch's knob, from the middle either way

  plat::ui::Button* btnClose = nullptr;
  plat::ui::Button* btnSound = nullptr;
  plat::ui::Image* imgSound = nullptr;
  plat::SceneObject* objKnob = nullptr;
  plat::ui::Text* txtSound = nullptr;
  plat::ui::Text* txtVersion = nullptr;

  void Refresh();

  void InitCtrl() override;
  void OnPreOpen() override;
  void InitMsg() override;
  void ClearMsg() override;
  void OnClickClose();
  void OnClickSound();
};
