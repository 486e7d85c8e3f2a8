/*
 * Announces a needle level by showing that level's picture before a turning light. ShowWindw
 * stores the level and opens the window, and OnPreOpen then draws it and restarts the light. The
 * OK button asks for an interstitial ad and closes the window.
 */
#include "ui/NewNeedleWindow.h"

#include <string>

#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "simulation/MyAdManager.h"
#include "ui/WindowLookup.h"

void NewNeedleWindow::ShowWindw(int m_level) {
  // Stored before the opening, because OnPreOpen reads it through Refresh.
  level = m_level;
  WindowMgr::Instance().OpenWindow<NewNeedleWindow>();
}

void NewNeedleWindow::Refresh() {
  // The pictures start at level 2: level 2 shows element 0, level 5 shows element 3.
  window_lookup::ShowOnly(WindowName(), needleObjS, level - 2, ("needle level " + std::to_string(level)).c_str());
  if (txtLevel_) txtLevel_->SetText("LEVEL " + std::to_string(level));
}

void NewNeedleWindow::InitCtrl() {
  plat::SceneObject* root = &sceneObject();
  btnOk = window_lookup::Child<plat::ui::Button>(WindowName(), root, "Root/btnOK");
  traLight = window_lookup::Child<plat::Transform>(WindowName(), root, "Root/Light");
  txtLevel_ = window_lookup::Child<plat::ui::Text>(WindowName(), root, "Root/txtLevel");
  auto* models = window_lookup::Child<plat::SceneObject>(WindowName(), root, "Root/Model/Needle");
  needleObjS = window_lookup::ChildrenNamed(models, "Needle_L");
  for (std::size_t i = 0; i < needleObjS.size(); ++i)
    window_lookup::SetIcons(WindowName(), needleObjS[i], {{"", ("NeedleLv" + std::to_string(i + 2)).c_str()}});
  window_lookup::SetIcons(WindowName(), root, {{"Root/Light", "Rays"}, {"Root/Model/Glow", "Glow"}});
}

void NewNeedleWindow::OnPreOpen() {
  Refresh();
  if (!traLight) return;
  // A turn from an earlier opening may still be running, and two at once would both drive the
  // light.
  plat::Tweens::Kill(traLight);
  // From the same angle every time: a loop that restarts where it began never jumps.
  traLight->SetLocalEulerAngles(glm::vec3(0.0f));
  // One loop takes 10 s at even speed, so 9999 loops last 99,990 s, nearly 28 hours.
  plat::Tween::RotateLocal(traLight, glm::vec3(0.0f, 0.0f, -359.0f), kLightTurnSeconds, plat::RotateMode::Beyond360)
      .SetEase(plat::Ease::Linear)
      .SetLoops(kLightTurns, plat::LoopType::Restart);
}

void NewNeedleWindow::InitMsg() {
  if (btnOk) btnOk->AddListener<&NewNeedleWindow::OnClickOk>(this);
}

void NewNeedleWindow::ClearMsg() {
  if (btnOk) btnOk->RemoveListener<&NewNeedleWindow::OnClickOk>(this);
}

void NewNeedleWindow::OnClickOk() {
  MyAdManager::ShowInterstitialAD();
  WindowMgr::Instance().CloseWindow<NewNeedleWindow>();
}
