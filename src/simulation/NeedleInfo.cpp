/*
 * Keeps one slot's level in step with the local save and pays its income into the current scene's
 * money. The save key joins scene and slot number, so slot 3 of scene 2 ends in "_2_3". Loading
 * and setting a level both recompute getMoney, which the income tick then reads.
 */
#include "simulation/NeedleInfo.h"

#include <fmt/format.h>

#include "frame/bus/Send.h"
#include "frame/save/LocalSave.h"
#include "platform/log/Log.h"
#include "simulation/BattleMgr.h"
#include "simulation/CurrencyMgr.h"
#include "simulation/NeedleMgr.h"

NeedleInfo::NeedleInfo(int m_sceneId, int m_index) : sceneId(m_sceneId), index(m_index) { LoadLevel(); }

void NeedleInfo::SetLevel(int value) {
  m_Level = value;
  LocalSave::SetInt(GetSaveNeedleLevelName(), value);
  getMoney = GetGain();
}

void NeedleInfo::RefData(int m_sceneId) {
  sceneId = m_sceneId;
  LoadLevel();
}

void NeedleInfo::LoadLevel() {
  const std::string key = GetSaveNeedleLevelName();
  m_Level = LocalSave::GetInt(key, 0);
  if (m_Level < 0 || m_Level > NeedleMgr::MaxNeedleLevel) {
    // A level off the ladder would pay absurd or endless money into the save.
    plat::Log::Error(fmt::format("{0} holds level {1}, not 0 to {2}; the slot is taken as empty", key, m_Level,
                                 NeedleMgr::MaxNeedleLevel));
    m_Level = 0;
  }
  getMoney = GetGain();
}

void NeedleInfo::GetMoneyController(bool isShowFly) {
  if (!isGetMoney) return;
  BattleInfo& info = BattleMgr::Instance().GetCurrentBattleInfo();
  // A level 3 needle in scene 1 has getMoney 20; with two income upgrades it pays 20 * 3 = 60.
  const double money = getMoney * (info.UpgradeIcomeCount() + 1);
  CurrencyMgr::Instance().AddMoney(money);
  if (!isShowFly) return;
  // The scene's top level gets the largest text, the level below a middle one, the rest the smallest.
  const int top = info.MaxNeedleLevel();
  // This starting value is what a needle exactly one level below the top keeps, since neither
  // branch matches it.
  float scale = 0.00033f;
  if (m_Level == top) scale = 0.0005f;
  else if (m_Level < top - 1) scale = 0.00025f;
  Send::SendMsg(SendType::ShowFlyMoney, {index, money, scale});
}

double NeedleInfo::CountGain(int lv) {
  // Level 4 multiplies by 5, 4 and 5 to reach 100; levels 0 and 1 skip the loop and give 1.
  double gain = 1;
  for (int i = 2; i <= lv; ++i) gain *= i % 3 == 0 ? 4 : 5;
  return gain;
}

std::string NeedleInfo::GetSaveNeedleLevelName() const {
  return fmt::format("{0}_{1}_{2}", SaveNeedleLevelName, sceneId, index);
}
