#include "ui/SettingWindow.h"

#include <string>

#include "frame/util/ToolMgr.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/SoundMgr.h"
#include "ui/WindowLookup.h"

namespace {
constexpr const char* kOnColor = "#4CBF6BFF";
constexpr const char* kOffColor = "#BCBCBCFF";
}  // namespace

void SettingWindow::InitCtrl() {
  plat::SceneObject* root = &sceneObject();
  btnClose = window_lookup::Child<plat::ui::Button>(WindowName(), root, "Root/btnClose");
  btnSound = window_lookup::Child<plat::ui::Button>(WindowName(), root, "Root/Sound/btnSound");
  imgSound = window_lookup::Child<plat::ui::Image>(WindowName(), root, "Root/Sound/btnSound");
  objKnob = window_lookup::Child<plat::SceneObject>(WindowName(), root, "Root/Sound/btnSound/Knob");
  txtSound = window_lookup::Child<plat::ui::Text>(WindowName(), root, "Root/Sound/btnSound/txtState");
  txtVersion = window_lookup::Child<plat::ui::Text>(WindowName(), root, "Root/txtVersion");
  window_lookup::SetIcons(WindowName(), root, {{"Root/btnClose", "Close"}, {"Root/imgIcon", "Settings"}});
}

void SettingWindow::Refresh() {
  // Without a sound component (no boot yet) there is nothing to switch.
  SoundMgr* sound = SoundMgr::Current();
  const bool on = sound && !sound->IsMuted();
  if (btnSound) btnSound->interactable = sound != nullptr;
  if (imgSound) imgSound->SetColor(ToolMgr::Instance().HexToColor(on ? kOnColor : kOffColor));
  if (txtSound) txtSound->SetText(on ? "ON" : "OFF");
  if (objKnob) {
    glm::vec3 p = objKnob->transform().localPosition();
    p.x = on ? kKnobTravel : -kKnobTravel;
    objKnob->transform().SetLocalPosition(p);
  }
  if (txtVersion) txtVersion->SetText(std::string("Version ") + kVersion);
}

void SettingWindow::OnPreOpen() { Refresh(); }

void SettingWindow::InitMsg() {
  if (btnClose) btnClose->AddListener<&SettingWindow::OnClickClose>(this);
  if (btnSound) btnSound->AddListener<&SettingWindow::OnClickSound>(this);
}

void SettingWindow::ClearMsg() {
  if (btnClose) btnClose->RemoveListener<&SettingWindow::OnClickClose>(this);
  if (btnSound) btnSound->RemoveListener<&SettingWindow::OnClickSound>(this);
}

void SettingWindow::OnClickClose() { WindowMgr::Instance().CloseWindow<SettingWindow>(); }

void SettingWindow::OnClickSound() {
  if (SoundMgr* sound = SoundMgr::Current()) sound->SetMuted(!sound->IsMuted());
  Refresh();
}
