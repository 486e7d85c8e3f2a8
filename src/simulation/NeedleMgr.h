#pragma once
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "frame/bus/Send.h"
#include "frame/bus/Singleton.h"
#include "simulation/NeedleInfo.h"

// The needle slots of the current scene: adding, merging and the income they pay.
//
// Bus messages sent (payload layouts):
//   AddNeedle         [0] std::shared_ptr<NeedleInfo> the slot; [1] bool true for a needle just
//                     bought or granted, false for one re-announced when a treatment begins
//   MergeNeedle       [0] std::vector<std::shared_ptr<NeedleInfo>> the needles to merge (three,
//                     or two for a pair merge), the kept one first; [1] std::function<void()> completes the merge; call it once,
//                     when the merge animation has finished (it acts once, for all its copies;
//                     later calls are logged and ignored)
//   UpdataNeedleCount []  after a merge has completed
// Views hold the slots they were given shared, so a scene change that rebuilds the slots never
// leaves them pointing at freed records.
//
// No dead ends: a full board always has a way on. With every slot filled and no three equal
// needles below the top level, the lowest pair of equal needles merges instead (same price, same
// step); and when not even a pair exists, every income tick of the treatment is a step.
class NeedleMgr : public Singleton<NeedleMgr> {
 public:
  static constexpr float GetMoneyCd = 2;
  static constexpr int MaxNeedleLevel = 9;  // needles of this level never merge
  static constexpr int ShowFlyTextCd = 3;
  static constexpr const char* MaxNeedleLevelName = "MaxNeedleLevel";

  // Slots by number, iterated 1, 2, 3, ... Shared so a merge finishing after a rebuild still
  // completes on the records it started with.
  std::map<int, std::shared_ptr<NeedleInfo>> currentNeedleInfoDic;
  int currentNeedleCount = 0;
  double currentNeedleSpeed = 0;
  // What the placed needles really pay per second; the income speed above (bonus, offers) counts
  // one coin per needle before any upgrade, so it is no figure to show a player.
  double currentPaidSpeed = 0;
  int maxNeedleLevel = 0;  // highest level ever reached in any scene
  bool isShowFlyText = true;
  double currentMoneyTime = 0;  // timers sum in double (SimTimer.h)
  double currentFlyTextTime = 0;

  void Init();
  void InitNeedleInfo();
  void InitMsg();
  void ClearMsg();
  // Income and flying-text timers; reads the frame step itself.
  void Updata(float speed);

  void AddNeedle(bool isfree);
  void DesignateAddNeedle(int m_level);
  void MergeNeedle(bool isfree);
  // The needles a merge would take, the kept one first: three, or a pair on a full board with no
  // three alike; empty when none qualify. A view of a buffer the next call reuses: the HUD asks
  // on every money change, and asking allocates nothing.
  std::span<NeedleInfo* const> GetMergeNeedle() const;
  // No purchase can move the treatment on (no empty slot, not even a pair to merge), so every
  // income tick of a treatment is a step.
  bool IsFullHouse() const;
  // The first empty slot, or nullptr.
  NeedleInfo* GetLockNeedle() const;
  int GetCurrentNeedleCount() const;
  double GetCurrrentGetMoneySpeed() const;
  double GetPaidMoneySpeed() const;
  void RefData();
  void ChangerNewNeedleLevel(int level);

  void OnChangeScnen(const Payload& objs);
  void OnChangeBattleState(const Payload& objs);
  void OnUpgradeIcome(const Payload& objs);

 private:
  // Fills mergeBuffer_ with what GetMergeNeedle returns.
  void MergeCandidates() const;
  bool HasEmptySlot() const;
  // Some level below the top is held by at least `count` needles, placed or not.
  bool HasEqualBelowTop(int count) const;
  std::shared_ptr<NeedleInfo> LockSlot() const;
  void Announce(const std::shared_ptr<NeedleInfo>& slot, bool isNew);

  mutable std::vector<NeedleInfo*> mergeBuffer_ = std::vector<NeedleInfo*>(3);  // capacity kept
};
