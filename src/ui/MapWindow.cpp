/*
 * Runs the map: it builds its entries once, pairs them with scenes at each opening, and redraws
 * them when money or unlocks change. InitCtrl must come first, since the later steps walk the
 * entries it collects. Taps on an entry are handled by the entry itself, which asks CanChangeScene
 * here before it switches.
 */
#include "ui/MapWindow.h"

#include "platform/ui/Button.h"
#include "simulation/BattleMgr.h"
#include "simulation/TutorialMgr.h"
#include "ui/WindowLookup.h"

bool MapWindow::CanChangeScene() {
  const BattleState state = BattleMgr::Instance().battleState;
  return TutorialMgr::Instance().IsEqualsTutorial(TutorialType::End) &&
         (state == BattleState::GoIdle || state == BattleState::Idle);
}

void MapWindow::InitCtrl() {
  plat::SceneObject* root = &sceneObject();
  btnClear = window_lookup::Child<plat::ui::Button>(WindowName(), root, "imgBG/btnClose");
  window_lookup::SetIcons(WindowName(), root, {{"imgBG/btnClose", "Close"}, {"imgBG/imgHeader", "Map"}});
  auto* map = window_lookup::Child<plat::SceneObject>(WindowName(), root, "imgBG/Map");
  for (plat::SceneObject* entry : window_lookup::ChildrenNamed(map, "Parts_")) {
    auto proxy = std::make_unique<MapBtnProxy>(entry);
    proxy->index = static_cast<int>(mapBtns.size());
    mapBtns.push_back(std::move(proxy));
  }
}

void MapWindow::OnPreOpen() {
  const std::vector<BattleInfo*> scenes = BattleMgr::Instance().GetIsChangerBattleInfo();
  // Pairs by position: with five entries and three scenes, entries 0 to 2 get a scene and 3 and 4
  // get null, which their Refresh skips. Scenes beyond the last entry are not shown. The field is
  // set directly because the one Refresh below draws them all.
  for (std::size_t i = 0; i < mapBtns.size(); ++i) mapBtns[i]->battleInfo = i < scenes.size() ? scenes[i] : nullptr;
  Refresh();
}

void MapWindow::Refresh() {
  // Redraws the whole list, since one change in money can flip the price colour of several locked
  // entries.
  for (auto& entry : mapBtns) entry->Refresh();
}

void MapWindow::InitMsg() {
  Send::RegisterMsg(SendType::UnlockScene, BroadcastCallBack::Bind<&MapWindow::OnUnlockScene>(this));
  Send::RegisterMsg(SendType::MoneyChange, BroadcastCallBack::Bind<&MapWindow::OnMoneyChange>(this));
  Send::RegisterMsg(SendType::ChangeScnen, BroadcastCallBack::Bind<&MapWindow::OnChangeScnen>(this));
  if (btnClear) btnClear->AddListener<&MapWindow::OnClickClear>(this);
  for (auto& entry : mapBtns) entry->InitMsg();
}

void MapWindow::ClearMsg() {
  // Mirrors InitMsg with the same message types, methods and object; a registration added there
  // needs its counterpart here.
  Send::UnregisterMsg(SendType::UnlockScene, BroadcastCallBack::Bind<&MapWindow::OnUnlockScene>(this));
  Send::UnregisterMsg(SendType::MoneyChange, BroadcastCallBack::Bind<&MapWindow::OnMoneyChange>(this));
  Send::UnregisterMsg(SendType::ChangeScnen, BroadcastCallBack::Bind<&MapWindow::OnChangeScnen>(this));
  if (btnClear) btnClear->RemoveListener<&MapWindow::OnClickClear>(this);
  for (auto& entry : mapBtns) entry->ClearMsg();
}

void MapWindow::OnClickClear() { WindowMgr::Instance().CloseWindow<MapWindow>(); }

void MapWindow::OnUnlockScene(const Payload&) { Refresh(); }

void MapWindow::OnMoneyChange(const Payload&) { Refresh(); }

// A map still open when the scene changes would show the scene left behind as current.
void MapWindow::OnChangeScnen(const Payload&) { WindowMgr::Instance().CloseWindow<MapWindow>(); }
