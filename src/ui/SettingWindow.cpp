/*
 * Shows three on/off switches and writes each tap straight to its owner, SoundMgr or WelcomeBack.
 * The card keeps no copy of the settings: each handler changes the owner and then calls Refresh,
 * which reads everything back. The two sound switches show what is heard and not what is stored,
 * so a mute makes both read off.
 */
#include "ui/SettingWindow.h"

#include <string>

#include "frame/util/ToolMgr.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/SoundMgr.h"
#include "ui/WelcomeBack.h"
#include "ui/WindowLookup.h"

namespace {
constexpr const char* kOnColor = "#4CBF6BFF";
constexpr const char* kOffColor = "#BCBCBCFF";

// A switch reads on only when it is heard: the desktop's mute silences both.
bool Heard(const SoundMgr* sound, bool channelOn) { return sound && !sound->IsMuted() && channelOn; }

// Turning one switch on under a mute lifts the mute, and the other keeps what the player heard.
void TurnOn(SoundMgr& sound, bool effects) {
  // Say the mute is on, both channels are stored as on, and the player taps Sound. The mute is
  // lifted, music is stored as off and effects as on, so only the effects start. Without the
  // switch-off, music would start as well.
  if (sound.IsMuted()) {
    sound.SetMuted(false);
    if (effects) sound.SetMusicOn(false);
    else sound.SetEffectsOn(false);
  }
  if (effects) sound.SetEffectsOn(true);
  else sound.SetMusicOn(true);
}
}  // namespace

// The row name appears twice in each path: "Sound" gives "Root/Sound/btnSound", with the knob and
// the state text beneath it.
void SettingWindow::FindSwitch(Switch& s, const char* row) {
  plat::SceneObject* root = &sceneObject();
  const std::string base = std::string("Root/") + row;
  const std::string button = base + "/btn" + row;
  s.button = window_lookup::Child<plat::ui::Button>(WindowName(), root, button);
  s.image = window_lookup::Child<plat::ui::Image>(WindowName(), root, button);
  s.knob = window_lookup::Child<plat::SceneObject>(WindowName(), root, button + "/Knob");
  s.state = window_lookup::Child<plat::ui::Text>(WindowName(), root, button + "/txtState");
}

void SettingWindow::InitCtrl() {
  plat::SceneObject* root = &sceneObject();
  btnClose = window_lookup::Child<plat::ui::Button>(WindowName(), root, "Root/btnClose");
  FindSwitch(sound, "Sound");
  FindSwitch(music, "Music");
  FindSwitch(welcomeBack, "Return");
  txtVersion = window_lookup::Child<plat::ui::Text>(WindowName(), root, "Root/txtVersion");
  window_lookup::SetIcons(WindowName(), root, {{"Root/btnClose", "Close"}, {"Root/imgIcon", "Settings"}});
}

void SettingWindow::ShowSwitch(const Switch& s, bool available, bool on) {
  // An unavailable switch is still drawn, but cannot be tapped.
  if (s.button) s.button->interactable = available;
  if (s.image) s.image->SetColor(ToolMgr::Instance().HexToColor(on ? kOnColor : kOffColor));
  if (s.state) s.state->SetText(on ? "ON" : "OFF");
  if (s.knob) {
    glm::vec3 p = s.knob->transform().localPosition();
    // Set as a fixed place and not as a step, so repeated refreshes never make the knob drift: on
    // is +48, off is -48, and y and z stay as laid out.
    p.x = on ? kKnobTravel : -kKnobTravel;
    s.knob->transform().SetLocalPosition(p);
  }
}

void SettingWindow::Refresh() {
  // Without a sound component (no boot yet) there is nothing to switch.
  const SoundMgr* s = SoundMgr::Current();
  // The channel argument is evaluated before Heard can test the pointer, so it needs a null check
  // of its own.
  ShowSwitch(sound, s != nullptr, Heard(s, s && s->EffectsOn()));
  ShowSwitch(music, s != nullptr, Heard(s, s && s->MusicOn()));
  // Does not depend on the sound component, so this switch is available even without one.
  ShowSwitch(welcomeBack, true, WelcomeBack::Enabled());
  if (txtVersion) txtVersion->SetText(std::string("Version ") + kVersion);
}

// Nothing here listens for changes made elsewhere, so the card reads the settings anew at each
// opening.
void SettingWindow::OnPreOpen() { Refresh(); }

void SettingWindow::InitMsg() {
  if (btnClose) btnClose->AddListener<&SettingWindow::OnClickClose>(this);
  if (sound.button) sound.button->AddListener<&SettingWindow::OnClickSound>(this);
  if (music.button) music.button->AddListener<&SettingWindow::OnClickMusic>(this);
  if (welcomeBack.button) welcomeBack.button->AddListener<&SettingWindow::OnClickWelcomeBack>(this);
}

void SettingWindow::ClearMsg() {
  if (btnClose) btnClose->RemoveListener<&SettingWindow::OnClickClose>(this);
  if (sound.button) sound.button->RemoveListener<&SettingWindow::OnClickSound>(this);
  if (music.button) music.button->RemoveListener<&SettingWindow::OnClickMusic>(this);
  if (welcomeBack.button) welcomeBack.button->RemoveListener<&SettingWindow::OnClickWelcomeBack>(this);
}

void SettingWindow::OnClickClose() { WindowMgr::Instance().CloseWindow<SettingWindow>(); }

void SettingWindow::OnClickSound() {
  if (SoundMgr* s = SoundMgr::Current()) {
    // Tests what is heard and not the stored flag: under a mute the switch reads off, so a tap
    // must turn it on even if effects are stored as on.
    if (Heard(s, s->EffectsOn())) s->SetEffectsOn(false);
    else TurnOn(*s, true);
  }
  Refresh();
}

void SettingWindow::OnClickMusic() {
  if (SoundMgr* s = SoundMgr::Current()) {
    if (Heard(s, s->MusicOn())) s->SetMusicOn(false);
    else TurnOn(*s, false);
  }
  Refresh();
}

void SettingWindow::OnClickWelcomeBack() {
  WelcomeBack::SetEnabled(!WelcomeBack::Enabled());
  Refresh();
}
