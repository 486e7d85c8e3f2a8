#pragma once
#include <map>
#include <vector>

#include "frame/bus/Singleton.h"
#include "simulation/BattleInfo.h"
#include "simulation/BattleState.h"

// Runs the treatment cycle, knows the current scene and owns every scene's economy record.
//
// Bus messages sent (payload layouts):
//   ChangeBattleState   [0] BattleState  the new state (sent even when it did not change)
//   ChangeScnen         [0] int          the new scene id
//   UpdataTreatProgress [0] float        currentTreatTime / MaxTreatTime
class BattleMgr : public Singleton<BattleMgr> {
 public:
  static constexpr const char* CurrentSceneIdName = "CurrentSceneId";
  static constexpr float kTreatStep = 9;  // progress per placed new needle or completed merge

  BattleMgr();

  float MaxTreatTime;
  std::map<int, BattleInfo> battleInfoDic;  // node-based: records keep their address
  BattleState battleState = BattleState::GoIdle;
  float currentTreatTime = 0;

  int SceneId() const { return m_SceneId; }
  void SetSceneId(int value);

  // Safe to call again: re-reads the scene id, sets GoIdle and keeps the records.
  void Init();
  BattleInfo& GetCurrentBattleInfo();
  // Any scene's record, built on first use.
  BattleInfo& GetBattleInfo(int id) { return RecordOf(id); }
  // The records of the scenes the map offers, 1 and 2, built if missing.
  std::vector<BattleInfo*> GetIsChangerBattleInfo();
  void ChangeBattle(int id);
  void ChangeBattleState(BattleState state);
  void SwitchGoIdle();
  void SwitchGoBed();
  void SwitchTreat();
  void SwitchGoDownBed();  // sets TreatEnd: the fade back has finished
  void TreatController();
  void Updata(float speed);
  void InitMsg() {}
  void ClearMsg() {}
  void Clear() {}

 private:
  void InitBattleInfo();
  BattleInfo& RecordOf(int id);

  int m_SceneId = 1;
};
