#include "simulation/BattleMgr.h"

#include <fmt/format.h>

#include "frame/bus/Send.h"
#include "frame/save/LocalSave.h"
#include "frame/tables/RefScene.h"
#include "platform/log/Log.h"
#include "services/Analytics.h"
#include "simulation/NeedleMgr.h"
#include "simulation/TutorialMgr.h"

BattleMgr::BattleMgr() : MaxTreatTime(180) {}

void BattleMgr::SetSceneId(int value) {
  m_SceneId = value;
  LocalSave::SetInt(CurrentSceneIdName, value);
}

void BattleMgr::Init() {
  m_SceneId = LocalSave::GetInt(CurrentSceneIdName, 1);
  if (m_SceneId != 1 && !RefScene::cacheMap.count(m_SceneId)) {
    // The stored value is left as it is: a table that failed to load must not cost the save.
    plat::Log::Error(fmt::format("CurrentSceneId {0} names no scene of the scene table; starting in scene 1", m_SceneId));
    m_SceneId = 1;
  }
  battleState = BattleState::GoIdle;
  InitBattleInfo();
}

BattleInfo& BattleMgr::RecordOf(int id) {
  auto it = battleInfoDic.find(id);
  if (it == battleInfoDic.end()) it = battleInfoDic.emplace(id, BattleInfo(id)).first;
  return it->second;
}

void BattleMgr::InitBattleInfo() { RecordOf(m_SceneId); }

BattleInfo& BattleMgr::GetCurrentBattleInfo() { return RecordOf(m_SceneId); }

std::vector<BattleInfo*> BattleMgr::GetIsChangerBattleInfo() { return {&RecordOf(1), &RecordOf(2)}; }

void BattleMgr::ChangeBattle(int id) {
  if (id == SceneId()) return;
  SetSceneId(id);
  InitBattleInfo();
  ChangeBattleState(BattleState::GoIdle);
  Send::SendMsg(SendType::ChangeScnen, {id});
}

void BattleMgr::ChangeBattleState(BattleState state) {
  battleState = state;
  Send::SendMsg(SendType::ChangeBattleState, {state});
}

void BattleMgr::SwitchGoIdle() { ChangeBattleState(BattleState::GoIdle); }

void BattleMgr::SwitchGoBed() {
  TutorialMgr& tutorial = TutorialMgr::Instance();
  // A start tapped while the panel still slides in: the customer has arrived all the same, and
  // the wait for it must not outlast the start, or every later step would lag one behind.
  if (tutorial.IsEqualsTutorial(TutorialType::IdleMoveTrigger)) tutorial.NextTutorial();
  if (tutorial.IsEqualsTutorial(TutorialType::ClickStart)) tutorial.NextTutorial();
  ChangeBattleState(BattleState::GoBed);
}

void BattleMgr::SwitchTreat() { ChangeBattleState(BattleState::Treat); }

void BattleMgr::SwitchGoDownBed() { ChangeBattleState(BattleState::TreatEnd); }

void BattleMgr::TreatController() {
  if (battleState != BattleState::Treat || NeedleMgr::Instance().currentNeedleCount == 0) return;
  currentTreatTime += kTreatStep;
  if (currentTreatTime >= MaxTreatTime) {
    ChangeBattleState(BattleState::GoDownBed);
    currentTreatTime = 0;
    BattleInfo& info = GetCurrentBattleInfo();
    info.SetTreatCount(info.TreatCount() + 1);
    Analytics::TrackCustomEvent("TreatCustomerCount", {SceneId(), info.TreatCount()});
  }
  Send::SendMsg(SendType::UpdataTreatProgress, {currentTreatTime / MaxTreatTime});
}

void BattleMgr::Updata(float /*speed*/) {}
