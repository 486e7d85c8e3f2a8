/*
 * Runs the needle board of the current scene: buying, granting and merging needles, and paying
 * income on a timer. The slots are built from BattleMgr's scene id, so that must be set before
 * Init or a ChangeScnen message. An added needle is announced but earns only once isGetMoney is
 * set, and leaving Treat clears that flag on the whole board. Merging takes two steps: MergeNeedle
 * charges and reserves the needles, and the callback it sends out changes the levels later.
 * RefData must follow changes to levels or upgrades, because the count and speeds are cached.
 */
#include "simulation/NeedleMgr.h"

#include <fmt/format.h>

#include <functional>
#include <memory>

#include "frame/save/LocalSave.h"
#include "platform/core/Time.h"
#include "platform/log/Log.h"
#include "services/Analytics.h"
#include "simulation/BattleMgr.h"
#include "simulation/CurrencyMgr.h"
#include "simulation/SimTimer.h"
#include "simulation/SimulationHooks.h"
#include "simulation/TutorialMgr.h"

void NeedleMgr::Init() {
  maxNeedleLevel = LocalSave::GetInt(MaxNeedleLevelName, 0);
  InitNeedleInfo();
  InitMsg();
}

void NeedleMgr::InitNeedleInfo() {
  const int sceneId = BattleMgr::Instance().SceneId();
  // This drops only the map's references; a merge still waiting for its animation holds its slots
  // shared and can finish on them.
  currentNeedleInfoDic.clear();
  const int slots = BattleMgr::Instance().GetCurrentBattleInfo().needleMaxCount;
  for (int slot = 1; slot <= slots; ++slot) currentNeedleInfoDic.emplace(slot, std::make_shared<NeedleInfo>(sceneId, slot));
  RefData();
}

void NeedleMgr::InitMsg() {
  Send::RegisterMsg(SendType::ChangeScnen, BroadcastCallBack::Bind<&NeedleMgr::OnChangeScnen>(this));
  Send::RegisterMsg(SendType::ChangeBattleState, BroadcastCallBack::Bind<&NeedleMgr::OnChangeBattleState>(this));
  Send::RegisterMsg(SendType::UpgradeIcome, BroadcastCallBack::Bind<&NeedleMgr::OnUpgradeIcome>(this));
}

void NeedleMgr::ClearMsg() {
  Send::UnregisterMsg(SendType::ChangeScnen, BroadcastCallBack::Bind<&NeedleMgr::OnChangeScnen>(this));
  Send::UnregisterMsg(SendType::ChangeBattleState, BroadcastCallBack::Bind<&NeedleMgr::OnChangeBattleState>(this));
  Send::UnregisterMsg(SendType::UpgradeIcome, BroadcastCallBack::Bind<&NeedleMgr::OnUpgradeIcome>(this));
}

void NeedleMgr::Updata(float speed) {
  const double step = SimTimer::Step(plat::Time::deltaTime(), speed);
  // The text timer runs in every battle state, while the income timer below runs only in Treat.
  if (!isShowFlyText) {
    currentFlyTextTime += step;
    if (SimTimer::Reached(currentFlyTextTime, ShowFlyTextCd)) {
      isShowFlyText = true;
      currentFlyTextTime = 0;
    }
  }
  if (BattleMgr::Instance().battleState != BattleState::Treat) return;
  currentMoneyTime += step;
  if (!SimTimer::Reached(currentMoneyTime, GetMoneyCd)) return;
  // Restarting at zero drops whatever the frame overshot, so one long frame pays one tick and not
  // several.
  currentMoneyTime = 0;
  for (auto& [slot, info] : currentNeedleInfoDic) info->GetMoneyController(isShowFlyText);
  // Cleared after the loop, so that all slots of one tick show their texts. With ticks every 2 s
  // and a 3 s text delay, a text shown at 2 s allows the next from 5 s, which means the tick at 6
  // s: every second payment shows texts.
  isShowFlyText = false;
  if (IsFullHouse()) BattleMgr::Instance().TreatController();
}

void NeedleMgr::Announce(const std::shared_ptr<NeedleInfo>& slot, bool isNew) {
  Send::SendMsg(SendType::AddNeedle, {slot, isNew});
}

void NeedleMgr::AddNeedle(bool isfree) {
  // The slot is found before any money is taken, so a full board costs nothing.
  const std::shared_ptr<NeedleInfo> slot = LockSlot();
  BattleInfo& record = BattleMgr::Instance().GetCurrentBattleInfo();
  if (!slot) return;
  if (!isfree) {
    if (!record.IsEnoughMoneyAddNeedle()) return;
    CurrencyMgr::Instance().MinusMoney(record.addNeedleMoney);
  }
  slot->SetLevel(1);
  record.UpdataAddNeedleCount();
  RefData();
  ChangerNewNeedleLevel(1);
  record.ChangerNewNeedleLevel(1);
  if (TutorialMgr::Instance().IsEqualsTutorial(TutorialType::ClickAddNeedle)) TutorialMgr::Instance().NextTutorial();
  Announce(slot, true);
}

void NeedleMgr::DesignateAddNeedle(int m_level) {
  if (m_level < 1 || m_level > MaxNeedleLevel) {
    // The loader drops such a level as damage, so it would vanish at the next start.
    plat::Log::Error(fmt::format("DesignateAddNeedle: level {0} is not 1 to {1}; no needle added", m_level, MaxNeedleLevel));
    return;
  }
  const std::shared_ptr<NeedleInfo> slot = LockSlot();
  if (!slot) return;
  BattleInfo& record = BattleMgr::Instance().GetCurrentBattleInfo();
  slot->SetLevel(m_level);
  record.UpdataAddNeedleCount();
  RefData();
  ChangerNewNeedleLevel(m_level);
  record.ChangerNewNeedleLevel(m_level);
  Announce(slot, true);
}

void NeedleMgr::MergeNeedle(bool isfree) {
  MergeCandidates();
  BattleInfo& record = BattleMgr::Instance().GetCurrentBattleInfo();
  // Nothing has been changed up to here, so a refused merge leaves money, counts and needles as
  // they were.
  if (mergeBuffer_.empty() || (!isfree && !record.IsEnoughMoneyMergeNeedle()) || SimulationHooks::IsHandBusy()) return;
  std::vector<std::shared_ptr<NeedleInfo>> kept;
  kept.reserve(mergeBuffer_.size());
  // Copied out before the payment, because a MoneyChange listener may call GetMergeNeedle and
  // refill the shared buffer. The order is preserved, so the kept needle stays first.
  for (const NeedleInfo* n : mergeBuffer_) kept.push_back(currentNeedleInfoDic.at(n->index));
  if (!isfree) CurrencyMgr::Instance().MinusMoney(record.mergeNeedleMoney);
  // MergeCandidates skips needles without this flag, so clearing it also keeps a second merge from
  // taking the same needles.
  for (const auto& n : kept) n->isGetMoney = false;  // no income while the animation runs
  record.UpdataMergeNeedleCount();
  RefData();
  if (TutorialMgr::Instance().IsEqualsTutorial(TutorialType::ClickMergerNeedle)) TutorialMgr::Instance().NextTutorial();

  // Shared by every copy of the callback: a second call would raise the kept needle again and
  // empty the two slots, refilled by then perhaps.
  auto done = std::make_shared<bool>(false);
  std::function<void()> complete = [kept, done] {
    if (*done) {
      plat::Log::Warning(fmt::format("MergeNeedle completion for slot {0} called again; ignored", kept[0]->index));
      return;
    }
    *done = true;
    // Three needles of level 2 become one of level 3 and two empty slots; a pair gives the same
    // level 3 and one empty slot.
    kept[0]->SetLevel(kept[0]->Level() + 1);
    for (std::size_t i = 1; i < kept.size(); ++i) kept[i]->SetLevel(0);
    kept[0]->isGetMoney = true;
    NeedleMgr& mgr = NeedleMgr::Instance();
    mgr.RefData();
    mgr.ChangerNewNeedleLevel(kept[0]->Level());
    // The scene of the merge, which need not be current any more.
    BattleMgr::Instance().GetBattleInfo(kept[0]->sceneId).ChangerNewNeedleLevel(kept[0]->Level());
    // A completed merge counts as a treatment step, but TreatController ignores it if the state
    // has left Treat or the current board holds no needle.
    BattleMgr::Instance().TreatController();
    Send::SendMsg(SendType::UpdataNeedleCount);
  };
  Send::SendMsg(SendType::MergeNeedle, {kept, complete});
}

void NeedleMgr::MergeCandidates() const {
  std::vector<NeedleInfo*>& list = mergeBuffer_;
  // The highest level with three placed needles, the lowest slots of it.
  for (int level = MaxNeedleLevel - 1; level >= 1; --level) {
    list.clear();
    for (const auto& [slot, info] : currentNeedleInfoDic) {
      if (info->Level() != level || !info->isGetMoney) continue;
      list.push_back(info.get());
      if (list.size() == 3) return;
    }
  }
  // Partial finds from the last level must go, since the early return below would otherwise offer
  // one or two needles as a merge.
  list.clear();
  // A full board whose three alike are still being placed waits for them rather than pairing.
  if (HasEmptySlot() || HasEqualBelowTop(3)) return;
  // The lowest level with two placed needles, the lowest slots of it.
  for (int level = 1; level < MaxNeedleLevel; ++level) {
    list.clear();
    for (const auto& [slot, info] : currentNeedleInfoDic) {
      if (info->Level() != level || !info->isGetMoney) continue;
      list.push_back(info.get());
      if (list.size() == 2) return;
    }
  }
  list.clear();
}

std::span<NeedleInfo* const> NeedleMgr::GetMergeNeedle() const {
  MergeCandidates();
  return mergeBuffer_;
}

bool NeedleMgr::HasEmptySlot() const {
  for (const auto& [slot, info] : currentNeedleInfoDic)
    if (info->Level() == 0) return true;
  return false;
}

bool NeedleMgr::HasEqualBelowTop(int count) const {
  int perLevel[MaxNeedleLevel] = {};
  for (const auto& [slot, info] : currentNeedleInfoDic) {
    const int level = info->Level();
    // The range test comes first, so the array is not indexed at the top level, which would lie
    // one past its end.
    if (level >= 1 && level < MaxNeedleLevel && ++perLevel[level] >= count) return true;
  }
  return false;
}

// Judged by levels, placed or not: needles still going in will be mergeable, so their ticks are
// no steps.
bool NeedleMgr::IsFullHouse() const { return !HasEmptySlot() && !HasEqualBelowTop(2); }

std::shared_ptr<NeedleInfo> NeedleMgr::LockSlot() const {
  for (const auto& [slot, info] : currentNeedleInfoDic)
    if (info->Level() == 0) return info;
  return nullptr;
}

NeedleInfo* NeedleMgr::GetLockNeedle() const { return LockSlot().get(); }

int NeedleMgr::GetCurrentNeedleCount() const {
  int count = 0;
  for (const auto& [slot, info] : currentNeedleInfoDic)
    if (info->Level() > 0) ++count;
  return count;
}

double NeedleMgr::GetCurrrentGetMoneySpeed() const {
  const int upgrades = BattleMgr::Instance().GetCurrentBattleInfo().UpgradeIcomeCount();
  double sum = 0;
  for (const auto& [slot, info] : currentNeedleInfoDic)
    if (info->Level() > 0) sum += 1 + info->getMoney * upgrades;
  return sum / GetMoneyCd;
}

double NeedleMgr::GetPaidMoneySpeed() const {
  const int upgrades = BattleMgr::Instance().GetCurrentBattleInfo().UpgradeIcomeCount();
  double sum = 0;
  for (const auto& [slot, info] : currentNeedleInfoDic)
    if (info->Level() > 0) sum += info->getMoney * (upgrades + 1);
  return sum / GetMoneyCd;
}

void NeedleMgr::RefData() {
  currentNeedleCount = GetCurrentNeedleCount();
  currentNeedleSpeed = GetCurrrentGetMoneySpeed();
  currentPaidSpeed = GetPaidMoneySpeed();
}

void NeedleMgr::ChangerNewNeedleLevel(int level) {
  // Compares with the saved record across scenes, so a level reached before is neither tracked nor
  // shown again. Level 1 is recorded but opens no window.
  if (LocalSave::GetInt(MaxNeedleLevelName, 0) >= level) return;
  LocalSave::SetInt(MaxNeedleLevelName, level);
  Analytics::TrackCustomEvent("NewNeedleLevel", {level});
  maxNeedleLevel = level;
  if (level > 1) SimulationHooks::ShowNewNeedleWindow(level);
}

void NeedleMgr::OnChangeScnen(const Payload&) { InitNeedleInfo(); }

void NeedleMgr::OnChangeBattleState(const Payload& objs) {
  if (PayloadAt<BattleState>(objs, 0) == BattleState::Treat) {
    // The first income of a treatment comes a full interval after it starts, whatever time was
    // left over from the last one.
    currentMoneyTime = 0;
    for (const auto& [slot, info] : currentNeedleInfoDic)
      if (info->Level() >= 1) Announce(info, false);
  } else {
    // Every state other than Treat stops the income; the needles keep their levels and are
    // announced again when the next treatment begins.
    for (const auto& [slot, info] : currentNeedleInfoDic) info->isGetMoney = false;
  }
}

// Levels are unchanged by an upgrade, but both cached speeds depend on the upgrade count.
void NeedleMgr::OnUpgradeIcome(const Payload&) { RefData(); }
