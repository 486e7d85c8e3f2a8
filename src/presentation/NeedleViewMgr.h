#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "frame/bus/Send.h"
#include "frame/bus/Singleton.h"
#include "platform/scene/Handle.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/CatmullRomPath.h"
#include "presentation/HandView.h"
#include "presentation/NeedleView.h"

class NeedleInfo;

// Makes the needles of the current treatment visible: queues every announced needle and has the
// hand put it in, one at a time, on a random free pin point of the lying customer; runs the
// merge animation; shows the rising income texts and the income upgrade flash.
//
// Needles are queued and placed only during Treat and with a lying customer that still holds its
// model: an announcement at any other time is dropped (the slot is saved, and the next Treat
// announces it again).
class NeedleViewMgr : public Singleton<NeedleViewMgr> {
 public:
  // Called each time a needle goes into the customer (placement or merge), for the "needle in"
  // sound; the bus has no message for it. Empty unless the app's wiring sets it.
  static std::function<void()> onNeedleIn;

  // Views of the slots placed in this treatment, by slot number.
  std::map<int, NeedleView> needleViewDic;
  HandView handView;
  // Announced needles waiting for the hand, oldest first; a needle stays until it is in.
  std::vector<std::shared_ptr<NeedleInfo>> idleAddNeedleInfo;
  // Newly bought or granted needles waiting; each finished placement while above 0 takes one
  // and moves the treatment on.
  int newNeedleCount = 0;
  // A merge animation is running.
  bool isAnimator = false;

  void Init();
  void InitHand();
  void InitMsg();
  void ClearMsg();
  void Updata();
  // Forgets the treatment: queue, counter and views; stops the hand; and ends a running merge
  // at once (its flights stopped, its objects back in the pool, its completion called once).
  void Clear();

  void OnAddNeedle(const Payload& objs);
  void OnMergeNeedle(const Payload& objs);
  void OnShowFlyMoney(const Payload& objs);
  void OnChangerDoubleSpeed(const Payload& objs);
  void OnChangeScnen(const Payload& objs);
  void OnUpgradeIcome(const Payload& objs);

 private:
  // The running merge: what it owns until it hands over or ends.
  struct Merge {
    std::vector<std::shared_ptr<NeedleInfo>> list;  // the kept needle first
    std::function<void()> done;
    bool doneCalled = false;
    std::array<plat::Handle<plat::SceneObject>, 3> copies;  // the flying copies of A, B (, C)
    std::array<glm::vec3, 3> starts{};  // their points on the circle round the merge point
    std::array<plat::CatmullRomPath, 3> spirals;  // from each start point into the merge point
    glm::vec3 end{0.0f};                // the merge point in front of the camera
    plat::Handle<plat::SceneObject> result;  // the merged needle until the hand takes it
  };

  void CreactNeedleViewController();
  void PlaceWithoutHand(const std::shared_ptr<NeedleInfo>& info);
  void OnNeedleIn(const std::shared_ptr<NeedleInfo>& info, const plat::Handle<plat::SceneObject>& point);
  void FinishPlacement(const std::shared_ptr<NeedleInfo>& info);

  // A pooled needle showing `level`, at the given world placement.
  static plat::SceneObject* GetAnimationObj(int level, const glm::vec3& position, const glm::quat& rotation);
  void MergeAnimation(std::uint32_t copy);
  void MergeCompleAnimation();
  void MergeHandOver();
  void MergeNeedleIn();
  // Ends the merge without the hand (nothing to carry, or nowhere to put it).
  void EndMergeWithoutHand();
  void CompleteMerge();
  void RecycleCopy(std::uint32_t copy);
  // Stops and gives back what the merge still holds.
  static void ReleaseMergeObjects(Merge& m);
  NeedleView* ViewOf(const std::shared_ptr<NeedleInfo>& info);

  std::uint32_t mergeSequence_ = 0;  // bumped by each merge and by Clear
  std::unique_ptr<Merge> merge_;
  plat::Handle<plat::SceneObject> mergeFx_;  // the burst at the merge point, while it plays
};
