#pragma once
#include "frame/boot/GameVersion.h"
#include "ui/BaseWindow.h"

namespace plat::ui {
class Button;
class Image;
class Text;
}  // namespace plat::ui

// The settings card: a switch for the sound effects and one for the music (each kept by the
// sound component in the preference store), one for the "Welcome back" card, the game's
// version, and a close button.
class SettingWindow : public BaseWindowWrapper<SettingWindow> {
 public:
  static constexpr const char* kVersion = kGameVersion;
  static constexpr float kKnobTravel = 48.0f;  // the switch's knob, from the middle either way

  // One on/off switch of the card.
  struct Switch {
    plat::ui::Button* button = nullptr;
    plat::ui::Image* image = nullptr;
    plat::SceneObject* knob = nullptr;
    plat::ui::Text* state = nullptr;
  };

  plat::ui::Button* btnClose = nullptr;
  Switch sound;  // the effects
  Switch music;
  Switch welcomeBack;  // the "Welcome back" card on a return
  plat::ui::Text* txtVersion = nullptr;

  void Refresh();

  void InitCtrl() override;
  void OnPreOpen() override;
  void InitMsg() override;
  void ClearMsg() override;
  void OnClickClose();
  void OnClickSound();
  void OnClickMusic();
  void OnClickWelcomeBack();

 private:
  void FindSwitch(Switch& s, const char* row);
  static void ShowSwitch(const Switch& s, bool available, bool on);
};
