#pragma once
#include <optional>
#include <vector>

#include "frame/tables/SceneType.h"
#include "platform/anim/Animator.h"
#include "platform/scene/Handle.h"
#include "platform/scene/SceneObject.h"
#include "presentation/CustomerDataProxy.h"
#include "simulation/CustomerInfo.h"

// The lying customer of one treatment: hands out its pin points to the needle views and twitches
// when a needle goes in.
class CustomerTreatView {
 public:
  explicit CustomerTreatView(plat::SceneObject* obj);

  plat::Handle<plat::SceneObject> ItemGo;
  std::optional<CustomerInfo> customerInfo;
  ::SceneType sceneType = ::SceneType::Back;
  plat::Handle<plat::Animator> animator;
  plat::Handle<CustomerDataProxy> dataProxy;
  // Pin points still free in this treatment, and those handed out.
  std::vector<plat::Handle<plat::SceneObject>> NeedleObjList;
  std::vector<plat::Handle<plat::SceneObject>> deleNeedleObjList;

  void SetData(const CustomerInfo& info);
  void IdleAniamtor();
  // A free pin point picked at random, at most once per treatment; null when none is left.
  plat::SceneObject* GetNeedlePoint();
  void HitAnimator();
  // The model back to the pool (its tweens killed) and both pin point lists emptied, so nothing
  // can place on a model that is gone.
  void Clear();

  // The view still holds its lying model.
  bool HasModel() const { return ItemGo.IsAlive(); }
};
