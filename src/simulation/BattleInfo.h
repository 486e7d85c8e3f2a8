#pragma once
#include <string>

#include "frame/tables/RefScene.h"
#include "frame/tables/SceneType.h"

// The economy record of one clinic scene: its money, how often each purchase was made, and the
// prices those counts give. Persisted values sit behind setters that write the store at once;
// the prices are always derived from the counts and never stored.
//
// Bus messages sent: UnlockScene [] after a paid unlock; UpgradeIcome [] after every upgrade.
class BattleInfo {
 public:
  // Per-scene store keys, composed "{0}_{1}" with the scene id.
  static constexpr const char* SaveCurrentSceneMoneyName = "SaveCurrentSceneMoney";
  static constexpr const char* SaveAddNeedleCountName = "SaveAddNeedleCount";
  static constexpr const char* SaveMergeNeedleCountName = "SaveMergeNeedleCount";
  static constexpr const char* SaveUpgradeIcomeCountName = "SaveUpgradeIcomeCount";
  static constexpr const char* SaveBattleUnlockName = "SaveBattleUnlock";
  static constexpr const char* SaveCurrentBattleMaxLevelName = "SaveCurrentBattleMaxLevel";
  static constexpr const char* SaveCurrentTreatCountName = "SaveCurrentTreatCount";
  // Global one-time flags.
  static constexpr const char* UnlockSceneName = "UnlockScene";
  static constexpr const char* IsShowRateName = "IsShowRate";

  explicit BattleInfo(int m_id);

  int baseAddMul = 12;
  int powAdd = 0;
  int addCount = 0;
  int baseMergeMul = 3;
  int powMerge = 0;
  int mergeCount = 0;
  RefScene refScene;  // a copy of the row, so a reloaded table cannot leave it dangling
  int id = 0;
  std::string name;
  ::SceneType sceneType = ::SceneType::Back;
  int needleMaxCount = 0;
  double addNeedleMoney = 0;
  double mergeNeedleMoney = 0;
  double upgradeIcomeMoney = 0;
  double unlcokMoney = 0;

  double CurrentScenenMoney() const { return m_CurrentSceneMoney; }
  void SetCurrentScenenMoney(double value);
  int AddNeedleCount() const { return m_AddNeedleCount; }
  void SetAddNeedleCount(int value);
  int MergeNeedleCount() const { return m_MergeNeedleCount; }
  void SetMergeNeedleCount(int value);
  int UpgradeIcomeCount() const { return m_UpgradeIcomeCount; }
  void SetUpgradeIcomeCount(int value);
  bool IsUnlock() const { return m_IsUnlock; }
  void SetIsUnlock(bool value);
  int MaxNeedleLevel() const { return m_MaxNeedleLevel; }
  void SetMaxNeedleLevel(int value);
  int TreatCount() const { return m_TreatCount; }
  void SetTreatCount(int value);

  std::string GetSaveCurrentSceneMoneyName() const;
  std::string GetSaveAddNeedleCountName() const;
  std::string GetSaveMergeNeedleCountName() const;
  std::string GetSaveUpgradeIcomeCountName() const;
  std::string GetSaveBattleUnlockName() const;
  std::string GetSaveCurrentBattleMaxLevel() const;
  std::string GetSaveCurrentTreatCountName() const;

  // After a needle was added; the caller has already paid. The fifth add opens the rate window
  // once per installation.
  void UpdataAddNeedleCount();
  // When a merge starts; the caller has already paid.
  void UpdataMergeNeedleCount();
  // A paid upgrade without enough money changes nothing.
  void UpgradeUpgradeIcome(bool isFree);
  // Called on the record of the scene to unlock; paid from the current scene's money. A scene
  // already unlocked costs nothing again.
  void UnlockScene();
  bool IsEnoughMoneyAddNeedle() const;
  bool IsEnoughMoneyMergeNeedle() const;
  // Raises, never lowers, the scene's highest needle level.
  void ChangerNewNeedleLevel(int level);

  // 3^(id-1), a float power widened to double: every price of scene 2 is three times scene 1's.
  static double SceneFactor(int id);
  // The stored money text: a whole number, half away from zero, no grouping.
  static std::string MoneyText(double money);

 private:
  void RefData();
  double GetAddNeedleMoney(int level);
  double GetMergeNeedleMoney(int level);
  double GetUpgradeIcomeMoney(int level);
  void CalcExponentAndReduction(int level, long long& tempAddCount);
  double ComputeCostPowAdd(int pow);

  double m_CurrentSceneMoney = 0;
  // Written on every payment, a needle's each income tick: composed once, not once per payment.
  std::string moneyKey_;
  int m_AddNeedleCount = 0;
  int m_MergeNeedleCount = 0;
  int m_UpgradeIcomeCount = 0;
  bool m_IsUnlock = false;
  int m_MaxNeedleLevel = 0;
  int m_TreatCount = 0;
};
