/*
 * Walks the standing customer through a visit by chaining tweens, delays and animation hooks.
 * SetData starts the walk in, whose end runs Arrive and sets the Idle state; ShowCustomer starts
 * the happy clip, whose end leads through MoveClearPoint to Leave, which sets GoIdle and clears
 * the view. Without a model the walks become plain delays of the same length, so the battle states
 * still advance. The flags moving_, leaving_ and cleared_ decide which late callbacks may still
 * act.
 */
#include "presentation/CustomerIdleView.h"

#include <string>

#include "frame/bus/Send.h"
#include "frame/pool/ObjectPool.h"
#include "frame/util/ToolMgr.h"
#include "frame/util/Util.h"
#include "platform/log/Log.h"
#include "platform/tween/Tween.h"
#include "presentation/BattleViewMgr.h"
#include "simulation/BattleMgr.h"
#include "simulation/MyAdManager.h"

namespace {
constexpr float kWalkSeconds = 2.0f;
constexpr float kTurnSeconds = 0.2f;
constexpr float kEmojiSeconds = 2.0f;

// A missing part is logged once here and gives an empty handle; the later uses test the handle and
// skip that part.
template <class T>
plat::Handle<T> Find(plat::SceneObject* root, const char* path, const char* what) {
  T* found = Util::GetChildControl<T>(root, path);
  if (!found) {
    plat::Log::Error("CustomerIdleView: model " + root->name() + " has no " + what + " at \"" + path + "\"");
    return {};
  }
  return found->HandleAs(found);
}
}  // namespace

CustomerIdleView::CustomerIdleView(plat::SceneObject* obj) {
  if (obj) {
    // Lets IsLive tell a view made without a model, which stays live until cleared, from one whose
    // model has since been destroyed.
    hadModel_ = true;
    ItemGo = obj->handle();
    animator = Find<plat::Animator>(obj, "", "Animator");
    eventProxy = Find<CustomerIdleAnimatorEventProxy>(obj, "", "CustomerIdleAnimatorEventProxy");
    if (plat::SceneObject* emoji = obj->Find("Emoji")) objEmoji = emoji->handle();
    pasAngry = Find<plat::ParticleEffect>(obj, "Emoji/EmojiAngry", "effect");
    pasSilly = Find<plat::ParticleEffect>(obj, "Emoji/EmojiSilly", "effect");
    pariness = Find<plat::ParticleEffect>(obj, "dizziness", "effect");
  }
  InitMsg();
}

// Only detaches the hooks: it neither recycles the model nor kills its tweens, so ReleaseModel or
// Clear must run first if the model is to return to the pool.
CustomerIdleView::~CustomerIdleView() {
  // A model still held keeps no callbacks into a view that is gone.
  if (ItemGo.IsAlive())
    if (CustomerIdleAnimatorEventProxy* proxy = eventProxy.get()) proxy->Clear();
}

bool CustomerIdleView::IsLive() const { return !cleared_ && (!hadModel_ || ItemGo.IsAlive()); }

void CustomerIdleView::InitMsg() {
  CustomerIdleAnimatorEventProxy* proxy = eventProxy.get();
  if (!proxy) return;
  proxy->Clear();
  const plat::Handle<CustomerIdleView> self = Self();
  proxy->animatorSadEndEvent = [self] {
    if (CustomerIdleView* v = self.get()) v->OnSadEndEvemt();
  };
  proxy->animatorIdleEndEvent = [self] {
    if (CustomerIdleView* v = self.get()) v->OnIdleEndEvemt();
  };
  proxy->animatorHappyEndEvent = [self] {
    if (CustomerIdleView* v = self.get()) v->OnHappyEndEvent();
  };
}

void CustomerIdleView::SetData(const CustomerInfo& info) {
  customerInfo = info;
  if (plat::Animator* a = animator.get()) a->Rebind();
  MoveDefPoint();
}

void CustomerIdleView::SetBool(const char* name, bool value) {
  if (plat::Animator* a = animator.get()) a->SetBool(name, value);
}

void CustomerIdleView::MoveDefPoint() {
  if (!IsLive()) return;
  SetBool("IsMove", true);
  moving_ = true;
  const plat::Handle<CustomerIdleView> self = Self();
  plat::SceneObject* obj = ItemGo.get();
  if (!obj) {
    // With nothing to move, one delay of 2.0 + 0.2 = 2.2 seconds stands in for the walk and the
    // turn, so Arrive still runs and sets the Idle state.
    ToolMgr::Instance().DelayCallBack([self] {
      if (CustomerIdleView* v = self.get(); v && v->IsLive()) v->Arrive();
    }, kWalkSeconds + kTurnSeconds);
    return;
  }
  plat::Tween::Move(obj, BattleViewMgr::Instance().IdlePointPosition(), kWalkSeconds)
      .SetEase(plat::Ease::Linear)
      .OnComplete([self] {
        CustomerIdleView* v = self.get();
        if (!v || !v->IsLive()) return;
        const glm::vec3 facing = plat::EulerFromQuat(BattleViewMgr::Instance().IdlePointRotation());
        // ItemGo cannot be null here: this path began with a model, so IsLive has just confirmed
        // that it is alive.
        plat::Tween::Rotate(v->ItemGo.get(), facing, kTurnSeconds)
            .SetEase(plat::Ease::Linear)
            .OnComplete([self] {
              if (CustomerIdleView* w = self.get(); w && w->IsLive()) w->Arrive();
            });
      });
}

void CustomerIdleView::Arrive() {
  moving_ = false;
  // Taken before the state change, because a handler may destroy this view; after that no member
  // may be touched until the handle has confirmed the view still exists.
  const plat::Handle<CustomerIdleView> self = Self();
  BattleMgr::Instance().ChangeBattleState(BattleState::Idle);
  // The state's handlers may have cleared or replaced this view.
  CustomerIdleView* v = self.get();
  if (!v || !v->IsLive()) return;
  SetBool("IsMove", false);
  SetBool("IsHappy", false);
  ShowSadExpression();
  if (plat::ParticleEffect* fx = pariness.get()) fx->Play();
}

void CustomerIdleView::MoveClearPoint() {
  if (leaving_ || !IsLive()) return;
  // Never reset, and set before the ad is requested, so a second call returns at the top and
  // neither the ad nor the walk out happens twice for one view.
  leaving_ = true;
  MyAdManager::ShowInterstitialAD();
  SetBool("IsMove", true);
  moving_ = true;
  const plat::Handle<CustomerIdleView> self = Self();
  plat::SceneObject* obj = ItemGo.get();
  if (!obj) {
    ToolMgr::Instance().DelayCallBack([self] {
      if (CustomerIdleView* v = self.get(); v && v->IsLive()) v->Leave();
    }, kTurnSeconds + kWalkSeconds);
    return;
  }
  const glm::vec3 facing = plat::EulerFromQuat(BattleViewMgr::Instance().EndPointRotation());
  plat::Tween::Rotate(obj, facing, kTurnSeconds)
      .SetEase(plat::Ease::Linear)
      .OnComplete([self] {
        CustomerIdleView* v = self.get();
        if (!v || !v->IsLive()) return;
        plat::Tween::Move(v->ItemGo.get(), BattleViewMgr::Instance().EndPointPosition(), kWalkSeconds)
            .SetEase(plat::Ease::Linear)
            .OnComplete([self] {
              if (CustomerIdleView* w = self.get(); w && w->IsLive()) w->Leave();
            });
      });
}

void CustomerIdleView::Leave() {
  moving_ = false;
  const plat::Handle<CustomerIdleView> self = Self();
  BattleMgr::Instance().ChangeBattleState(BattleState::GoIdle);
  CustomerIdleView* v = self.get();
  // Tests cleared_ rather than IsLive: a view already cleared by a GoIdle handler must not send
  // DeleCustomerIdle again, while one that merely lost its model still has to be cleared and send
  // it.
  if (!v || v->cleared_) return;
  Clear();
}

void CustomerIdleView::OnIdleEndEvemt() {
  if (moving_ || !IsLive()) return;
  if (ToolMgr::Instance().RangeWithMax(0, 2) == 2) SetBool("IsMove", false);
}

void CustomerIdleView::OnHappyEndEvent() {
  if (moving_ || leaving_ || !IsLive()) return;
  MoveClearPoint();
}

void CustomerIdleView::ShowExpression(const plat::Handle<plat::ParticleEffect>& fx) {
  plat::ParticleEffect* effect = fx.get();
  if (!effect || !IsLive()) return;
  // Switched on first, since the end of an earlier showing, or ReleaseModel, leaves the emoji's
  // object inactive.
  effect->sceneObject().SetActive(true);
  effect->Play();
  const plat::Handle<CustomerIdleView> self = Self();
  ToolMgr::Instance().DelayCallBack([self, fx] {
    // A cleared view hid its emojis already; the pooled model may show another customer's now.
    CustomerIdleView* v = self.get();
    if (!v || !v->IsLive()) return;
    if (plat::ParticleEffect* e = fx.get()) e->sceneObject().SetActive(false);
  }, kEmojiSeconds);
}

void CustomerIdleView::ShowSadExpression() { ShowExpression(pasAngry); }
void CustomerIdleView::ShowHappyExpression() { ShowExpression(pasSilly); }

void CustomerIdleView::HideCustomerIdle() {
  // Hidden, not recycled: the view keeps this model through the treatment and ShowCustomer brings
  // the same one back.
  if (plat::SceneObject* obj = ItemGo.get()) obj->SetActive(false);
}

void CustomerIdleView::ShowCustomer() {
  if (!IsLive()) return;
  if (plat::SceneObject* obj = ItemGo.get()) obj->SetActive(true);
  if (plat::ParticleEffect* fx = pariness.get()) fx->Stop();
  ShowHappyExpression();
  SetBool("IsMove", false);
  SetBool("IsHappy", true);
  const int random = ToolMgr::Instance().RangeWithMax(0, 1);
  if (plat::Animator* a = animator.get()) a->SetInteger("Random", random);
  // Also covers a view without a model, whose eventProxy is empty: it waits 2.0 seconds here, then
  // 2.2 in MoveClearPoint, and leaves after 4.2. OnHappyEndEvent checks the view's flags itself,
  // so the delay need only confirm that the view exists.
  if (!eventProxy.IsAlive()) {
    // No hook will ever report the happy clip's end: leave once the happy emoji is over.
    const plat::Handle<CustomerIdleView> self = Self();
    ToolMgr::Instance().DelayCallBack([self] {
      if (CustomerIdleView* v = self.get()) v->OnHappyEndEvent();
    }, kEmojiSeconds);
  }
}

void CustomerIdleView::ReleaseModel() {
  plat::SceneObject* obj = ItemGo.get();
  if (obj) {
    plat::Tweens::Kill(obj);
    if (CustomerIdleAnimatorEventProxy* proxy = eventProxy.get()) proxy->Clear();
    // The delayed hide in ShowExpression does nothing once the view has let go of its model, so an
    // emoji still showing must be hidden here, before the next customer gets the model.
    for (const auto& fx : {pasAngry, pasSilly})
      if (plat::ParticleEffect* e = fx.get()) e->sceneObject().SetActive(false);
    ObjectPool::Instance().Recycle(obj, false);
  }
  // From here on a view that had a model is no longer live, which turns its pending delays into
  // no-ops.
  ItemGo.Reset();
  moving_ = false;
}

void CustomerIdleView::Clear() {
  ReleaseModel();
  customerInfo.reset();
  cleared_ = true;
  // Sent last, when the model is gone and cleared_ is set, so handlers find the view finished. No
  // member is used afterwards, so a handler may even destroy the view.
  Send::SendMsg(SendType::DeleCustomerIdle);
}
