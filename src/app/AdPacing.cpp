#include "app/AdPacing.h"

#include <algorithm>

#include "presentation/NeedleViewMgr.h"
#include "simulation/BattleMgr.h"
#include "ui/WindowMgr.h"

namespace {

// A merge flight, the new-level card or any other window over the HUD.
bool GameBusy() {
  if (NeedleViewMgr::HasInstance() && NeedleViewMgr::Instance().isAnimator) return true;
  if (!WindowMgr::HasInstance()) return false;
  const auto& open = WindowMgr::Instance().openList;
  return std::any_of(open.begin(), open.end(), [](const std::string& name) { return name != "MainWindow"; });
}

// Until the first customer has walked out: the count goes up when the treatment ends, and the
// walk-out (where the game asks for an interstitial) comes after.
bool FirstTreatment() {
  if (!BattleMgr::HasInstance()) return true;
  const BattleMgr& battle = BattleMgr::Instance();
  int treated = 0;
  for (const auto& [id, info] : battle.battleInfoDic) treated += info.TreatCount();
  if (treated == 0) return true;
  const BattleState s = battle.battleState;
  return treated == 1 && (s == BattleState::GoDownBed || s == BattleState::TreatEnd);
}

}  // namespace

std::unique_ptr<InterstitialPacing> MakeGameAdPacing() {
  return std::make_unique<InterstitialPacing>(InterstitialPacing::Hooks{GameBusy, FirstTreatment});
}
