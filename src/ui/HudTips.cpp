/*
 * Decides when the HUD's tips appear and passes their text to the tip window; without that window
 * a tip is dropped.
 */
#include "ui/HudTips.h"

#include "simulation/BattleMgr.h"
#include "simulation/NeedleMgr.h"
#include "simulation/TutorialMgr.h"
#include "ui/NimboMsgTipWindow.h"

namespace {
void Show(const char* text) {
  if (NimboMsgTipWindow* tip = NimboMsgTipWindow::InstanceOrReport()) tip->ShowTip(text);
}
}  // namespace

void HudTips::OnTreatStep() {
  BattleMgr& battle = BattleMgr::Instance();
  if (battle.battleState != BattleState::Treat || !NeedleMgr::Instance().IsFullHouse()) return;
  // The count rises as a treatment ends, so it names the one running.
  const int treat = battle.GetCurrentBattleInfo().TreatCount();
  // Scene and count are compared together, as two scenes can share a count. Both are stored before
  // showing, so a treatment gets one attempt.
  if (shownScene_ == battle.SceneId() && shownTreat_ == treat) return;
  shownScene_ = battle.SceneId();
  shownTreat_ = treat;
  Show(kFullHouse);
}

void HudTips::ShowMapLocked() {
  Show(TutorialMgr::Instance().IsEqualsTutorial(TutorialType::End) ? kMapBetweenTreatments : kMapAfterTutorial);
}
