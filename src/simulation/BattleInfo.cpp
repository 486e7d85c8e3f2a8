/*
 * Keeps one scene's progress in the store and derives its three prices from the purchase counts.
 * The constructor loads the saved values and computes the prices; afterwards each purchase raises
 * its count through a setter, which saves it, and recomputes the price for the next one. Prices
 * come from block formulas times a scene factor. The formulas leave intermediate results in member
 * fields, so a price call changes the record.
 */
#include "simulation/BattleInfo.h"

#include <cmath>

#include <fmt/format.h>

#include "frame/bus/Send.h"
#include "frame/save/LocalSave.h"
#include "frame/util/NumberText.h"
#include "frame/util/Util.h"
#include "platform/log/Log.h"
#include "services/Analytics.h"
#include "simulation/CurrencyMgr.h"
#include "simulation/SimulationHooks.h"

namespace {
std::string SceneKey(const char* name, int id) { return fmt::format("{0}_{1}", name, id); }

// Integer arithmetic keeps the block sizes exact; an exponent of 0 gives 1.
long long PowerOfThree(int exponent) {
  long long p = 1;
  for (int i = 0; i < exponent; ++i) p *= 3;
  return p;
}
}  // namespace

BattleInfo::BattleInfo(int m_id) {
  baseMergeMul = 3;
  baseAddMul = 12;
  // The store keys are composed from id, so it must be set before the first load below.
  id = m_id;
  if (const RefScene* row = RefScene::GetRef(m_id)) {
    refScene = *row;
    name = row->SceneName;
    sceneType = row->SceneType;
    needleMaxCount = row->NeeleMaxCount;
    unlcokMoney = row->UnlockMoney;
  } else {
    // GetRef has said which id is missing; the record still works, as a scene without slots.
    plat::Log::Error(fmt::format("BattleInfo {0}: no scene row, the scene has no needle slots", m_id));
  }

  // Loads go straight to the fields, since the setters would write each value back. Only scene 1
  // is unlocked by default.
  m_AddNeedleCount = LocalSave::GetInt(GetSaveAddNeedleCountName(), 0);
  m_MergeNeedleCount = LocalSave::GetInt(GetSaveMergeNeedleCountName(), 0);
  m_UpgradeIcomeCount = LocalSave::GetInt(GetSaveUpgradeIcomeCountName(), 0);
  m_IsUnlock = LocalSave::GetBool(GetSaveBattleUnlockName(), id == 1);
  m_MaxNeedleLevel = LocalSave::GetInt(GetSaveCurrentBattleMaxLevel(), 0);
  m_TreatCount = LocalSave::GetInt(GetSaveCurrentTreatCountName(), 0);
  moneyKey_ = GetSaveCurrentSceneMoneyName();
  if (!Util::TryDoubleParse(LocalSave::GetString(moneyKey_, "0"), m_CurrentSceneMoney))
    plat::Log::Error(moneyKey_ + " holds no number; the scene's money starts at 0");

  // This key carries no scene id: the first record built reports its own id and clears the flag
  // for all scenes.
  if (LocalSave::GetBool(UnlockSceneName, true)) {
    Analytics::TrackCustomEvent("UnlockScene", {id});
    LocalSave::SetBool(UnlockSceneName, false);
  }
  RefData();
}

void BattleInfo::SetCurrentScenenMoney(double value) {
  m_CurrentSceneMoney = value;
  // The store gets a rounded whole number while memory keeps the fraction: 12.6 is saved as 13.
  LocalSave::SetString(moneyKey_, MoneyText(value));
}
void BattleInfo::SetAddNeedleCount(int value) {
  m_AddNeedleCount = value;
  LocalSave::SetInt(GetSaveAddNeedleCountName(), value);
}
void BattleInfo::SetMergeNeedleCount(int value) {
  m_MergeNeedleCount = value;
  LocalSave::SetInt(GetSaveMergeNeedleCountName(), value);
}
void BattleInfo::SetUpgradeIcomeCount(int value) {
  m_UpgradeIcomeCount = value;
  LocalSave::SetInt(GetSaveUpgradeIcomeCountName(), value);
}
void BattleInfo::SetIsUnlock(bool value) {
  m_IsUnlock = value;
  LocalSave::SetBool(GetSaveBattleUnlockName(), value);
}
void BattleInfo::SetMaxNeedleLevel(int value) {
  m_MaxNeedleLevel = value;
  LocalSave::SetInt(GetSaveCurrentBattleMaxLevel(), value);
}
void BattleInfo::SetTreatCount(int value) {
  m_TreatCount = value;
  LocalSave::SetInt(GetSaveCurrentTreatCountName(), value);
}

std::string BattleInfo::GetSaveCurrentSceneMoneyName() const { return SceneKey(SaveCurrentSceneMoneyName, id); }
std::string BattleInfo::GetSaveAddNeedleCountName() const { return SceneKey(SaveAddNeedleCountName, id); }
std::string BattleInfo::GetSaveMergeNeedleCountName() const { return SceneKey(SaveMergeNeedleCountName, id); }
std::string BattleInfo::GetSaveUpgradeIcomeCountName() const { return SceneKey(SaveUpgradeIcomeCountName, id); }
std::string BattleInfo::GetSaveBattleUnlockName() const { return SceneKey(SaveBattleUnlockName, id); }
std::string BattleInfo::GetSaveCurrentBattleMaxLevel() const { return SceneKey(SaveCurrentBattleMaxLevelName, id); }
std::string BattleInfo::GetSaveCurrentTreatCountName() const { return SceneKey(SaveCurrentTreatCountName, id); }

void BattleInfo::UpdataAddNeedleCount() {
  // The count goes up first because the price is a function of the new count. A count of 0 prices
  // at 0, so the first needle is free and the second costs 5 times the scene factor.
  SetAddNeedleCount(AddNeedleCount() + 1);
  addNeedleMoney = GetAddNeedleMoney(AddNeedleCount()) * SceneFactor(id);
  if (AddNeedleCount() == 5 && LocalSave::GetBool(IsShowRateName, true)) {
    // Cleared before opening, so the window is never offered twice.
    LocalSave::SetBool(IsShowRateName, false);
    SimulationHooks::ShowRateWindow();
  }
}

void BattleInfo::UpdataMergeNeedleCount() {
  SetMergeNeedleCount(MergeNeedleCount() + 1);
  mergeNeedleMoney = GetMergeNeedleMoney(MergeNeedleCount()) * SceneFactor(id);
}

// A free upgrade skips the payment but still raises the count, and with it the next price. Money
// equal to the price is enough.
void BattleInfo::UpgradeUpgradeIcome(bool isFree) {
  if (!isFree) {
    const double money = CurrencyMgr::Instance().Money();
    if (money < upgradeIcomeMoney) return;
    CurrencyMgr::Instance().SetMoney(money - upgradeIcomeMoney);
  }
  SetUpgradeIcomeCount(UpgradeIcomeCount() + 1);
  upgradeIcomeMoney = GetUpgradeIcomeMoney(UpgradeIcomeCount()) * SceneFactor(id);
  // Sent last, so listeners read the new count and price.
  Send::SendMsg(SendType::UpgradeIcome);
}

void BattleInfo::UnlockScene() {
  if (IsUnlock()) {
    plat::Log::Warning(fmt::format("UnlockScene: scene {0} is already unlocked; nothing charged", id));
    return;
  }
  const double money = CurrencyMgr::Instance().Money();
  if (money < unlcokMoney) return;
  // The payment and the unlock are both stored before the event and the message announce them.
  CurrencyMgr::Instance().SetMoney(money - unlcokMoney);
  SetIsUnlock(true);
  Analytics::TrackCustomEvent("UnlockScene", {id});
  Send::SendMsg(SendType::UnlockScene);
}

bool BattleInfo::IsEnoughMoneyAddNeedle() const { return CurrencyMgr::Instance().Money() >= addNeedleMoney; }
bool BattleInfo::IsEnoughMoneyMergeNeedle() const { return CurrencyMgr::Instance().Money() >= mergeNeedleMoney; }

void BattleInfo::ChangerNewNeedleLevel(int level) {
  if (MaxNeedleLevel() < level) SetMaxNeedleLevel(level);
}

double BattleInfo::SceneFactor(int id) {
  // A float holds powers of three exactly up to 3^15, which is scene 16; later factors are
  // rounded.
  return static_cast<double>(std::pow(3.0f, static_cast<float>(id - 1)));
}

std::string BattleInfo::MoneyText(double money) { return NumberText::FormatFixed(money, 0); }

void BattleInfo::RefData() {
  addNeedleMoney = GetAddNeedleMoney(AddNeedleCount()) * SceneFactor(id);
  mergeNeedleMoney = GetMergeNeedleMoney(MergeNeedleCount()) * SceneFactor(id);
  upgradeIcomeMoney = GetUpgradeIcomeMoney(UpgradeIcomeCount()) * SceneFactor(id);
}

double BattleInfo::GetAddNeedleMoney(int level) {
  if (level <= 0) return 0;
  const int b = baseAddMul;
  powAdd = (level - 1) / b;
  // A multiple of 12 counts as a full block, not an empty one. Level 14 gives powAdd 1 and
  // addCount 2, so the rate is 15 and the sum 15 * 2 + 15 * 12 = 210; level 12 is still in the
  // first block and gives 60.
  addCount = level % b == 0 ? b : level % b;
  // Every block is charged at the last block's rate: (10p + 5) per count over the whole count.
  const double rate = 10.0 * powAdd + 5.0;
  double sum = rate * addCount;
  sum += rate * b * static_cast<double>(powAdd);
  return sum;
}

// Cost per count in a block: 300, 1000, 6000, 42000 for pow 0 to 3. The loop is empty for pow 1
// and adds the factors 6, 7 and so on from pow 2.
double BattleInfo::ComputeCostPowAdd(int pow) {
  if (pow == 0) return 300;
  double c = 1000;
  for (int k = 6; k <= pow + 4; ++k) c *= k;
  return c;
}

// Finds the block a level falls in, with blocks of 3, 9, 27 and so on, and its position there. It
// only increments powMerge, so the caller must reset it to 0 and set mergeCount to level first.
void BattleInfo::CalcExponentAndReduction(int level, long long& tempAddCount) {
  if (level > 0) {
    int q = (level - 1) / baseMergeMul;
    while (q > 0) {
      q = (q - 1) / baseMergeMul;
      ++powMerge;
    }
  }
  // Takes off block after block and keeps the last positive rest. Level 20 has powMerge 2: 20 - 3
  // = 17, 17 - 9 = 8, then 8 - 27 is negative, so mergeCount is 8. At level 3 no rest is positive
  // and the preset 3 stands.
  for (int i = 1; i <= powMerge + 1; ++i) {
    tempAddCount -= PowerOfThree(i);
    if (tempAddCount >= 1) mergeCount = static_cast<int>(tempAddCount);
  }
}

double BattleInfo::GetMergeNeedleMoney(int level) {
  if (level <= 0) return 0;
  powMerge = 0;
  mergeCount = level;
  long long t = level;
  CalcExponentAndReduction(level, t);
  double sum = 0;
  // Earlier blocks count in full and the last one by mergeCount. Level 20 gives 3 * 300 + 9 * 1000
  // + 8 * 6000 = 57900.
  for (int i = 0; i <= powMerge; ++i) {
    const double n = i == powMerge ? mergeCount : static_cast<double>(PowerOfThree(i + 1));
    sum += n * ComputeCostPowAdd(i);
  }
  return sum;
}

// Uses the merge curve raised by 100, so level 0 costs 100 and level 1 costs 400. The call
// overwrites powMerge and mergeCount with the upgrade's values.
double BattleInfo::GetUpgradeIcomeMoney(int level) {
  if (level <= 0) return 100;
  return GetMergeNeedleMoney(level) + 100;
}
