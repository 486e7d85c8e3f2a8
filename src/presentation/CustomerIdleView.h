#pragma once
#include <memory>
#include <optional>

#include "platform/anim/Animator.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/scene/Handle.h"
#include "platform/scene/SceneObject.h"
#include "presentation/CustomerIdleAnimatorEventProxy.h"
#include "simulation/CustomerInfo.h"

// The standing customer: walks in, waits unwell, is hidden during the treatment, comes back
// happy and walks out.
//
// The model is pooled and outlives the view, so everything that calls back later (tween
// completions, delayed routines, animation hooks) holds a checkable handle of the view and acts
// only while the view still holds its model: a cleared or replaced view never sets a state,
// shows an emoji or walks again. Clear kills the model's tweens before it goes back to the pool.
class CustomerIdleView {
 public:
  explicit CustomerIdleView(plat::SceneObject* obj);
  ~CustomerIdleView();
  CustomerIdleView(const CustomerIdleView&) = delete;
  CustomerIdleView& operator=(const CustomerIdleView&) = delete;

  std::optional<CustomerInfo> customerInfo;
  plat::Handle<plat::SceneObject> ItemGo;
  plat::Handle<plat::Animator> animator;
  plat::Handle<CustomerIdleAnimatorEventProxy> eventProxy;
  plat::Handle<plat::SceneObject> objEmoji;
  plat::Handle<plat::ParticleEffect> pasAngry;
  plat::Handle<plat::ParticleEffect> pasSilly;
  plat::Handle<plat::ParticleEffect> pariness;

  void InitMsg();
  void SetData(const CustomerInfo& info);
  void MoveDefPoint();
  void MoveClearPoint();
  // The idle clip's end: one time in three the customer stops fidgeting. Ignored while the
  // customer walks or turns, where it would stop the walk animation mid-stride.
  void OnIdleEndEvemt();
  void OnSadEndEvemt() {}
  // The happy clip's end: the customer leaves. Once per view, and never during a walk or turn.
  void OnHappyEndEvent();
  void ShowSadExpression();
  void ShowHappyExpression();
  void HideCustomerIdle();
  void ShowCustomer();
  // Back to the pool with its movements killed; sends DeleCustomerIdle, also without a model.
  void Clear();
  // The model back to the pool, its movements killed and its hooks detached; the view forgets
  // it. Sends nothing (the manager recycles a replaced view's model so).
  void ReleaseModel();

  // A walk or turn runs.
  bool IsMoving() const { return moving_; }
  // The walk out has begun (it happens once per view).
  bool IsLeaving() const { return leaving_; }
  // Not cleared, and the model (if there ever was one) is still there.
  bool IsLive() const;

 private:
  plat::Handle<CustomerIdleView> Self() { return plat::Handle<CustomerIdleView>(this, life_); }
  void SetBool(const char* name, bool value);
  void ShowExpression(const plat::Handle<plat::ParticleEffect>& fx);
  void Arrive();
  void Leave();

  std::shared_ptr<plat::Life> life_ = std::make_shared<plat::Life>();
  bool hadModel_ = false;
  bool cleared_ = false;
  bool moving_ = false;
  bool leaving_ = false;
};
