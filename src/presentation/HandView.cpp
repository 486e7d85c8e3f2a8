/*
 * Moves the hand through a chain of tweens: Start records a movement with its stage, and when the
 * tween completes OnMovementDone reads that stage and starts the next one. Placement and merge
 * differ in how the hand gets its needle, then share the lift, the push, NeedleIn and the way
 * home. The sequence number ties callbacks to their sequence, so those of an ended one do nothing.
 * Without a hand object both triggers skip the movements and run NeedleIn at once.
 */
#include "presentation/HandView.h"

#include <utility>

#include "frame/bus/Send.h"
#include "frame/pool/ObjectPool.h"
#include "frame/util/ToolMgr.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tween.h"
#include "presentation/CameraViewMgr.h"
#include "presentation/CustomerViewMgr.h"
#include "simulation/AdMgr.h"

namespace {
constexpr float kAbove = 0.1f;  // where the hand arrives over the pin point
constexpr float kLift = 0.13f;  // the small lift before the push
constexpr float kLiftTime = 0.2f;
constexpr float kLiftDelay = 0.2f;
constexpr float kPushTime = 0.5f;
constexpr float kSpeed = 1.0f;       // units per second, there and back
constexpr float kMergeTopSpeed = 0.5f;
}  // namespace

HandView::HandView(plat::SceneObject* obj) {
  if (!obj) {
    plat::Log::Error("HandView: no hand object; needles go in without the hand");
    return;
  }
  ItemGo = obj->handle();
  plat::SceneObject* needle = obj->Find("Needle");
  if (needle) objNeedle = needle->handle();
  else plat::Log::Error("HandView: hand \"" + obj->name() + "\" has no child \"Needle\"");
  objNeedleList = CollectLevelModels(needle, "Needle_L");
  for (const auto& m : objNeedleList) m->SetActive(false);
  obj->SetActive(false);
}

glm::vec3 HandView::DrawHomePoint() {
  const int side = ToolMgr::Instance().RangeWithMax(0, 1);
  return {side == 0 ? -kHomeX : kHomeX, kHomeY, kHomeZ};
}

// Multiplied by the placement speed in Start: speed 2 with double speed on gives time scale 6, so
// the 0.5 s push takes about 0.083 s.
float HandView::DoubleSpeedFactor() { return AdMgr::Instance().IsDoubleSpeed() ? 3.0f : 1.0f; }

void HandView::RefNeedle(int level) { ShowLevelModel(objNeedleList, level); }

void HandView::SetIsAnimatioHand(bool isShow) {
  isAnimatioHand = isShow;
  Send::SendMsg(SendType::SetHandSeate);
}

// Each call refreshes the cached pose while the point lives, so a sequence can still finish if the
// point goes away. For an upright point at y = 1 the hand arrives at 1.1, lifts to 1.13 and pushes
// down to 1.0.
glm::vec3 HandView::PointPosition(float up) {
  if (plat::SceneObject* p = point_.get()) {
    lastPoint_ = p->transform().position();
    lastUp_ = p->transform().up();
  }
  return lastPoint_ + lastUp_ * up;
}

void HandView::Start(plat::TweenHandle movement, Stage stage) {
  stage_ = stage;
  tweener = movement;
  const std::uint32_t seq = sequence_;
  // Only `this` and the sequence: small enough to keep the callback off the heap.
  tweener.SetTimeScale(timeScale_ * DoubleSpeedFactor()).OnComplete([this, seq] {
    if (seq == sequence_) OnMovementDone();
  });
}

void HandView::SetAnimationEndTrigger(plat::Transform* point, int level, std::function<void()> m_event, float speed) {
  // Raised before anything else, so a movement still running from an earlier sequence can no
  // longer advance this one.
  ++sequence_;
  event_ = std::move(m_event);
  timeScale_ = speed;
  level_ = level;
  // An empty mergeView_ is what makes NeedleIn take the placement branch.
  mergeView_.reset();
  point_ = point ? point->sceneObject().handle() : plat::Handle<plat::SceneObject>();
  SetIsAnimatioHand(true);
  plat::SceneObject* hand = ItemGo.get();
  if (plat::SceneObject* n = objNeedle.get()) n->SetActive(true);
  if (hand) hand->SetActive(true);
  RefNeedle(level);
  home_ = DrawHomePoint();
  const glm::vec3 target = PointPosition(kAbove);
  // The callback runs before this call returns, so the caller must have its state ready
  // beforehand.
  if (!hand) {
    // No hand to show: the needle goes in on the spot.
    NeedleIn();
    return;
  }
  if (plat::SceneObject* p = point_.get()) hand->transform().SetRotation(p->transform().rotation());
  hand->transform().SetPosition(home_);
  Start(plat::Tween::Move(hand, target, kSpeed).SetSpeedBased().SetEase(plat::Ease::Linear), Stage::PlaceGo);
}

void HandView::SetAnimationMergeTrigger(plat::SceneObject* obj, int level, const NeedleView& view,
                                        std::function<void()> m_event) {
  ++sequence_;
  event_ = std::move(m_event);
  timeScale_ = 1.0f;
  level_ = level;
  // A copy, so the sequence does not depend on the caller's view staying where it is.
  mergeView_ = view;
  mergeObj_ = obj ? obj->handle() : plat::Handle<plat::SceneObject>();
  point_ = view.ItemGo;
  SetIsAnimatioHand(true);
  plat::SceneObject* hand = ItemGo.get();
  if (hand) hand->SetActive(true);
  if (plat::SceneObject* n = objNeedle.get()) n->SetActive(false);
  home_ = DrawHomePoint();
  mergeTop_ = PointPosition(kAbove);
  if (!hand) {
    // The MergeFetch step, which normally gives the needle back, is not reached without a hand.
    if (plat::SceneObject* o = mergeObj_.get()) ObjectPool::Instance().Recycle(o);
    mergeObj_.Reset();
    NeedleIn();
    return;
  }
  if (obj) hand->transform().SetRotation(obj->transform().rotation());
  hand->transform().SetPosition(home_);
  // With no needle to fetch, the hand goes straight to the spot above the pin point.
  const glm::vec3 fetch = obj ? obj->transform().position() : mergeTop_;
  Start(plat::Tween::Move(hand, fetch, kSpeed).SetSpeedBased(), Stage::MergeFetch);
}

void HandView::Lift(Stage stage) {
  Start(plat::Tween::Move(ItemGo.get(), PointPosition(kLift), kLiftTime).SetDelay(kLiftDelay), stage);
}

void HandView::Push(Stage stage) { Start(plat::Tween::Move(ItemGo.get(), PointPosition(0.0f), kPushTime), stage); }

// stage_ names the movement that has just ended. Every case but Return and Idle leads to another
// Start, directly or through Lift, Push or NeedleIn, and Start overwrites stage_.
void HandView::OnMovementDone() {
  switch (stage_) {
    case Stage::PlaceGo: Lift(Stage::PlaceLift); break;
    case Stage::PlaceLift: Push(Stage::PlacePush); break;
    case Stage::MergeFetch:
      // The hand's own needle appears in the same step in which the fetched one is recycled, so
      // there is no gap between them.
      if (plat::SceneObject* n = objNeedle.get()) n->SetActive(true);
      RefNeedle(level_);
      // The hand holds the needle now.
      if (plat::SceneObject* o = mergeObj_.get()) ObjectPool::Instance().Recycle(o);
      mergeObj_.Reset();
      Start(plat::Tween::Move(ItemGo.get(), mergeTop_, kMergeTopSpeed).SetSpeedBased().SetEase(plat::Ease::Linear),
            Stage::MergeTop);
      break;
    case Stage::MergeTop: Lift(Stage::MergeLift); break;
    case Stage::MergeLift: Push(Stage::MergePush); break;
    case Stage::PlacePush:
    case Stage::MergePush: NeedleIn(); break;
    case Stage::Return:
      stage_ = Stage::Idle;
      SetIsAnimatioHand(false);
      if (plat::SceneObject* hand = ItemGo.get()) hand->SetActive(false);
      break;
    case Stage::Idle: break;
  }
}

// The callback may clear or restart the hand, so the kind of sequence and its number are read
// first, and nothing of the sequence is touched afterwards unless the number still matches.
void HandView::NeedleIn() {
  const bool merge = mergeView_.has_value();
  if (!merge)
    if (plat::SceneObject* n = objNeedle.get()) n->SetActive(false);
  const std::uint32_t seq = sequence_;
  // Moved out before the call, so it runs at most once even if the callback changes event_.
  if (std::function<void()> event = std::move(event_)) event();
  if (seq != sequence_) return;  // cleared (or restarted) by the callback
  if (merge) {
    if (plat::SceneObject* n = objNeedle.get()) n->SetActive(false);
    // Done after the callback, so a level changed there is the level now shown on the pin point.
    mergeView_->RefNeedle();
    if (plat::SceneObject* p = mergeView_->ItemGo.get()) p->SetActive(true);
    if (CustomerTreatView* lying = CustomerViewMgr::Instance().customerTreatView.get()) lying->HitAnimator();
    mergeView_.reset();
  }
  GoHome();
}

void HandView::GoHome() {
  plat::SceneObject* hand = ItemGo.get();
  // There is no tween to wait for, so the busy flag is dropped here instead of in the Return
  // stage.
  if (!hand) {
    stage_ = Stage::Idle;
    SetIsAnimatioHand(false);
    return;
  }
  const std::uint32_t seq = sequence_;
  Start(plat::Tween::Move(hand, home_, kSpeed).SetSpeedBased().OnUpdate([this, seq] {
    if (seq == sequence_) CheckLeftView();
  }),
        Stage::Return);
}

void HandView::CheckLeftView() {
  const plat::Camera* camera = CameraViewMgr::Instance().mainCamera;
  const plat::SceneObject* hand = ItemGo.get();
  if (!camera || !hand) return;
  const glm::vec3 v = camera->WorldToViewportPoint(hand->transform().position());
  // Viewport coordinates run from 0 to 1 on screen, so x = 1.02 is just past the right edge.
  // Kill(true) completes the tween, which runs the Return step and frees the hand; a plain kill
  // would leave it busy.
  if (v.x < 0 || v.x > 1 || v.y < 0 || v.y > 1) tweener.Kill(true);
}

void HandView::Clear() {
  // Raised first, so no callback of the old sequence can act on the state being torn down below.
  ++sequence_;
  stage_ = Stage::Idle;
  event_ = nullptr;
  mergeView_.reset();
  // A merged needle the hand had not taken yet would stay in front of the camera.
  if (plat::SceneObject* o = mergeObj_.get()) ObjectPool::Instance().Recycle(o);
  mergeObj_.Reset();
  if (plat::SceneObject* hand = ItemGo.get()) hand->SetActive(false);
  SetIsAnimatioHand(false);
  tweener.Kill(false);
}
