/*
 * Queues announced needles and, on Updata, gives the front one to the hand when it is free; a
 * needle starts to earn once it is in. A merge flies copies of its needles to a point before the
 * camera, turns them into one of the next level and lets the hand push that in. Both share the
 * hand's busy flag, so a placement waits for a running merge. mergeSequence_ marks the callbacks
 * of an ended merge as stale, and Clear ends everything at any step.
 */
#include "presentation/NeedleViewMgr.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <utility>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "frame/pool/ObjectPool.h"
#include "frame/util/ToolMgr.h"
#include "platform/core/WorldReset.h"
#include "platform/fx/WorldText.h"
#include "platform/log/Log.h"
#include "platform/tween/Tween.h"
#include "platform/tween/Tweens.h"
#include "presentation/CameraViewMgr.h"
#include "presentation/CustomerViewMgr.h"
#include "simulation/AdMgr.h"
#include "simulation/BattleMgr.h"
#include "simulation/MyAdManager.h"
#include "simulation/NeedleInfo.h"

std::function<void()> NeedleViewMgr::onNeedleIn;

namespace {
// The hook is static and would otherwise outlive a reset together with whatever its function
// captured.
const plat::ResetRegistration kReset{plat::ResetStage::Installed, [] { NeedleViewMgr::onNeedleIn = nullptr; }};

constexpr const char* kFxFolder = "SceneFx";
constexpr float kMergeDistance = 0.8f;  // the merge point in front of the camera
constexpr float kMergeRadius = 0.1f;    // the circle the copies start from
constexpr float kFlyToCircleTime = 0.5f;
constexpr float kSpiralTime = 1.0f;
constexpr int kSpiralPoints = 6;
constexpr glm::vec3 kFlightAngles{60.0f, 30.0f, 0.0f};
constexpr float kMergeFxTime = 0.5f;
constexpr float kResultTurnTime = 0.5f;
constexpr float kTextOffset = 0.02f;
constexpr float kTextRise = 0.1f;
constexpr float kTextRiseTime = 1.0f;
constexpr float kTextFadeTime = 0.3f;
// 0.7 s of delay plus 0.3 s of fade end together with the 1 s rise, so the text is fully faded
// when it is recycled.
constexpr float kTextFadeDelay = 0.7f;

bool InTreat() { return BattleMgr::Instance().battleState == BattleState::Treat; }

CustomerTreatView* LyingCustomer() { return CustomerViewMgr::Instance().customerTreatView.get(); }

// Compares pointers, so it removes this very needle and not another of the same slot; one that is
// not queued is ignored.
void Remove(std::vector<std::shared_ptr<NeedleInfo>>& queue, const std::shared_ptr<NeedleInfo>& info) {
  auto it = std::find(queue.begin(), queue.end(), info);
  if (it != queue.end()) queue.erase(it);
}

// The tweens are killed first, or they would go on moving an object the pool may already have
// handed out again. The reset handle makes a second call harmless.
void KillAndRecycle(plat::Handle<plat::SceneObject>& h) {
  if (plat::SceneObject* o = h.get()) {
    plat::Tweens::Kill(o);
    ObjectPool::Instance().Recycle(o);
  }
  h.Reset();
}
}  // namespace

void NeedleViewMgr::Init() {
  InitHand();
  InitMsg();
}

// The pool may give no object: HandView then logs it and puts needles in without movements.
void NeedleViewMgr::InitHand() { handView = HandView(ObjectPool::Instance().Get(kFxFolder, "hand", false)); }

void NeedleViewMgr::InitMsg() {
  Send::RegisterMsg(SendType::AddNeedle, BroadcastCallBack::Bind<&NeedleViewMgr::OnAddNeedle>(this));
  Send::RegisterMsg(SendType::MergeNeedle, BroadcastCallBack::Bind<&NeedleViewMgr::OnMergeNeedle>(this));
  Send::RegisterMsg(SendType::ShowFlyMoney, BroadcastCallBack::Bind<&NeedleViewMgr::OnShowFlyMoney>(this));
  Send::RegisterMsg(SendType::ChangerDoubleSpeed, BroadcastCallBack::Bind<&NeedleViewMgr::OnChangerDoubleSpeed>(this));
  Send::RegisterMsg(SendType::ChangeScnen, BroadcastCallBack::Bind<&NeedleViewMgr::OnChangeScnen>(this));
  Send::RegisterMsg(SendType::UpgradeIcome, BroadcastCallBack::Bind<&NeedleViewMgr::OnUpgradeIcome>(this));
}

// Mirrors InitMsg entry by entry, so a message added there needs its line here too.
void NeedleViewMgr::ClearMsg() {
  Send::UnregisterMsg(SendType::AddNeedle, BroadcastCallBack::Bind<&NeedleViewMgr::OnAddNeedle>(this));
  Send::UnregisterMsg(SendType::MergeNeedle, BroadcastCallBack::Bind<&NeedleViewMgr::OnMergeNeedle>(this));
  Send::UnregisterMsg(SendType::ShowFlyMoney, BroadcastCallBack::Bind<&NeedleViewMgr::OnShowFlyMoney>(this));
  Send::UnregisterMsg(SendType::ChangerDoubleSpeed, BroadcastCallBack::Bind<&NeedleViewMgr::OnChangerDoubleSpeed>(this));
  Send::UnregisterMsg(SendType::ChangeScnen, BroadcastCallBack::Bind<&NeedleViewMgr::OnChangeScnen>(this));
  Send::UnregisterMsg(SendType::UpgradeIcome, BroadcastCallBack::Bind<&NeedleViewMgr::OnUpgradeIcome>(this));
}

void NeedleViewMgr::Updata() { CreactNeedleViewController(); }

void NeedleViewMgr::Clear() {
  newNeedleCount = 0;
  needleViewDic.clear();
  idleAddNeedleInfo.clear();
  // Ends a running placement or merge push without its callback, so the merge is completed by hand
  // below.
  handView.Clear();
  ++mergeSequence_;
  // Taken out of merge_ before the callback runs, so code called from it finds no merge in
  // progress.
  if (std::unique_ptr<Merge> m = std::move(merge_)) {
    ReleaseMergeObjects(*m);
    isAnimator = false;
    if (!m->doneCalled) {
      m->doneCalled = true;
      // The animation is cut short, but the sender of the merge still gets its completion, once.
      if (std::function<void()> done = std::move(m->done)) done();
      // The kept needle earns again only once the next treatment has placed it.
      if (!InTreat() && !m->list.empty()) m->list[0]->isGetMoney = false;
    }
  }
  isAnimator = false;
  KillAndRecycle(mergeFx_);
}

// ---- Placement -------------------------------------------------------------------------------

void NeedleViewMgr::OnAddNeedle(const Payload& objs) {
  auto info = PayloadAt<std::shared_ptr<NeedleInfo>>(objs, 0);
  const bool isNew = PayloadAt<bool>(objs, 1);
  // Outside a treatment the needle is saved in its slot, and the next Treat announces it again.
  if (!info || !InTreat()) return;
  // Checked before the count goes up, so a needle announced twice is queued and counted once.
  if (std::find(idleAddNeedleInfo.begin(), idleAddNeedleInfo.end(), info) != idleAddNeedleInfo.end()) return;
  if (isNew) ++newNeedleCount;
  idleAddNeedleInfo.push_back(std::move(info));
}

// The front needle stays queued until it is in; the hand's busy flag is what keeps a second call
// from starting it again.
void NeedleViewMgr::CreactNeedleViewController() {
  if (idleAddNeedleInfo.empty() || handView.isAnimatioHand) return;
  if (!InTreat()) {
    // The treatment ended before these were placed: the next one announces them again.
    idleAddNeedleInfo.clear();
    newNeedleCount = 0;
    return;
  }
  // Wait for the customer to lie down. A lying view without its model in Treat is one whose
  // model failed to load (it has said so): it offers no pin point, and the needles go in
  // without the hand rather than the treatment never ending.
  CustomerTreatView* lying = LyingCustomer();
  if (!lying) return;
  const std::shared_ptr<NeedleInfo> info = idleAddNeedleInfo.front();
  plat::SceneObject* point = lying->HasModel() ? lying->GetNeedlePoint() : nullptr;
  if (!point) {
    PlaceWithoutHand(info);
    return;
  }
  // Replaces the view the slot may still have from an earlier needle, so texts and merges use the
  // new pin point.
  NeedleView& view = needleViewDic.insert_or_assign(info->index, NeedleView(point)).first->second;
  view.needleInfo = info;
  // The level is set while the pin point is still hidden, so the right model is there the moment
  // OnNeedleIn shows it.
  view.RefNeedle();
  // Saved needles go in at double pace while no new one is waiting: with a count of 0 the speed is
  // 2, with a count of 1 or more it is 1.
  const float speed = newNeedleCount != 0 ? 1.0f : 2.0f;
  // The callback holds the needle and a handle to the point, not the view, because Clear may empty
  // needleViewDic while the hand is on its way.
  handView.SetAnimationEndTrigger(&point->transform(), info->Level(),
                                  [this, info, h = point->handle()] { OnNeedleIn(info, h); }, speed);
}

void NeedleViewMgr::PlaceWithoutHand(const std::shared_ptr<NeedleInfo>& info) {
  plat::Log::Warning(fmt::format(
      "NeedleViewMgr: no free pin point for the needle of slot {0}; it earns without being shown", info->index));
  // A view left from an earlier needle would otherwise give this slot a pin point it does not
  // have.
  needleViewDic.erase(info->index);
  FinishPlacement(info);
}

void NeedleViewMgr::OnNeedleIn(const std::shared_ptr<NeedleInfo>& info, const plat::Handle<plat::SceneObject>& point) {
  if (!InTreat()) {
    // The treatment ended while the hand was on its way: nothing earns or counts now.
    Remove(idleAddNeedleInfo, info);
    return;
  }
  if (plat::SceneObject* p = point.get()) p->SetActive(true);
  if (CustomerTreatView* lying = LyingCustomer()) lying->HitAnimator();
  if (onNeedleIn) onNeedleIn();
  FinishPlacement(info);
}

// Both ways of placing end here. The queue and the count are brought up to date before
// TreatController runs. With a count of 2 it drops to 1 and the controller is called; with 0, as
// when only saved needles are placed, it is not.
void NeedleViewMgr::FinishPlacement(const std::shared_ptr<NeedleInfo>& info) {
  info->isGetMoney = true;
  Remove(idleAddNeedleInfo, info);
  if (newNeedleCount > 0) {
    --newNeedleCount;
    BattleMgr::Instance().TreatController();
  }
}

// ---- Merge -----------------------------------------------------------------------------------

NeedleView* NeedleViewMgr::ViewOf(const std::shared_ptr<NeedleInfo>& info) {
  if (!info) return nullptr;
  auto it = needleViewDic.find(info->index);
  return it != needleViewDic.end() && it->second.ItemGo.IsAlive() ? &it->second : nullptr;
}

plat::SceneObject* NeedleViewMgr::GetAnimationObj(int level, const glm::vec3& position, const glm::quat& rotation) {
  plat::SceneObject* copy = ObjectPool::Instance().Get(kFxFolder, "Needle", false);
  if (!copy) return nullptr;
  copy->transform().SetPosition(position);
  copy->transform().SetRotation(rotation);
  int i = 0;
  plat::SceneObject* shown = nullptr;
  for (std::size_t c = 0; c < copy->childCount(); ++c) {
    plat::SceneObject* child = copy->child(c);
    if (child->name().find("Needle_") == std::string::npos) continue;
    // A pooled copy may still show the level of its last use, so every model is hidden before one
    // is chosen.
    child->SetActive(false);
    // Counts matching children only, from 1: level 3 picks the third child whose name contains
    // "Needle_", and a level beyond the last shows none.
    if (++i == level) shown = child;
  }
  if (shown) shown->SetActive(true);
  return copy;
}

// The first needle of the list is the one kept: its copy leads the animation and its pin point
// receives the result. The copies fly to a circle for 0.5 s, spiral inwards for 1 s, and the
// result turns for 0.5 s, so the hand sets off about 2 s after the message.
void NeedleViewMgr::OnMergeNeedle(const Payload& objs) {
  auto list = PayloadAt<std::vector<std::shared_ptr<NeedleInfo>>>(objs, 0);
  auto done = PayloadAt<std::function<void()>>(objs, 1);
  if (merge_) {
    // The hand's busy flag keeps merges apart; should one slip through, it completes at once.
    plat::Log::Warning("NeedleViewMgr: a merge started while another runs; completed without animation");
    if (done) done();
    return;
  }
  // Set although the hand does not move yet: it keeps CreactNeedleViewController from starting a
  // placement while the copies fly.
  handView.SetIsAnimatioHand(true);
  isAnimator = true;
  ++mergeSequence_;
  merge_ = std::make_unique<Merge>();
  Merge& m = *merge_;
  m.list = std::move(list);
  m.done = std::move(done);
  // The flying copies stand in for these needles, so the pin points are hidden from the start.
  for (const auto& info : m.list)
    if (NeedleView* v = ViewOf(info)) v->ItemGo->SetActive(false);

  const plat::Transform* camera = CameraViewMgr::Instance().traCamera;
  // Three alike, or a pair on a full board: one copy each.
  const std::size_t n = m.list.size();
  // The upper bound is the room in the fixed arrays of Merge; the loops below index them without
  // further checks.
  if (n < 2 || n > m.copies.size() || !camera) {
    EndMergeWithoutHand();
    return;
  }
  const glm::vec3 p = camera->position();
  // Normalized, so the distance and the radius hold exactly. A camera at the origin looking along
  // +z with y up gives the end (0, 0, 0.8) and the first start (0, 0.1, 0.8).
  const glm::vec3 f = glm::normalize(camera->forward());
  const glm::vec3 u = glm::normalize(camera->up());
  m.end = p + f * kMergeDistance;
  // Evenly round the circle, the kept needle's copy straight above the merge point.
  const float spacing = 360.0f / static_cast<float>(n);
  for (std::size_t i = 0; i < n; ++i) {
    const glm::quat turn = glm::angleAxis(glm::radians(spacing * static_cast<float>(i)), f);
    m.starts[i] = m.end + (turn * u) * kMergeRadius;
  }
  for (std::size_t i = 0; i < n; ++i) {
    // A needle placed without a pin point has no view: its copy starts on the circle.
    const NeedleView* v = ViewOf(m.list[i]);
    const glm::vec3 from = v ? v->ItemGo->transform().position() : m.starts[i];
    const glm::quat rot = v ? v->ItemGo->transform().rotation() : camera->rotation();
    plat::SceneObject* copy = GetAnimationObj(m.list[i]->Level(), from, rot);
    if (!copy) continue;
    copy->SetParent(&camera->sceneObject(), true);
    m.copies[i] = copy->handle();
  }
  // Copy 0 alone triggers MergeCompleAnimation, so without it the merge would never end. Another
  // copy may be missing; MergeAnimation skips it.
  if (!m.copies[0].IsAlive()) {
    EndMergeWithoutHand();
    return;
  }
  for (std::uint32_t i = 0; i < n; ++i) MergeAnimation(i);
}

void NeedleViewMgr::MergeAnimation(std::uint32_t copy) {
  plat::SceneObject* obj = merge_->copies[copy].get();
  if (!obj) return;
  // Captured by the callbacks below, which give up once Clear or EndMergeWithoutHand has raised
  // the number.
  const std::uint32_t seq = mergeSequence_;
  plat::Tween::Rotate(obj, kFlightAngles, kFlyToCircleTime, plat::RotateMode::Fast).SetEase(plat::Ease::Linear);
  plat::Tween::Move(obj, merge_->starts[copy], kFlyToCircleTime).SetEase(plat::Ease::Linear);
  // The spiral follows the move on the frame it completes. Built now, in the frame of the merge
  // message, so the frames of the flight make no allocation; the move always takes its 0.5 s
  // (the flight ignores double speed), so a delay chains it exactly.
  plat::CatmullRomPath& spiral = merge_->spirals[copy];
  std::vector<glm::vec3> points = ToolMgr::Instance().GetMosquitoCoil(merge_->starts[copy], merge_->end, kSpiralPoints);
  // The path has to begin where the straight move ends, or the copy would jump when the spiral
  // starts.
  points.insert(points.begin(), merge_->starts[copy]);
  spiral.Build(std::move(points));
  // Runs t from 0 to 1 and scales it by the path length, so t = 0.5 is halfway along the curve in
  // distance, however the points are spaced.
  plat::Tween::Float([] { return 0.0f; },
                     [this, seq, copy](float t) {
                       if (seq != mergeSequence_ || !merge_) return;
                       const plat::CatmullRomPath& path = merge_->spirals[copy];
                       if (plat::SceneObject* o = merge_->copies[copy].get())
                         o->transform().SetPosition(path.PointAtDistance(t * path.length()));
                     },
                     1.0f, kSpiralTime)
      .SetDelay(kFlyToCircleTime)
      .SetTarget(obj)
      .LinkTo(obj->handle())
      .OnComplete([this, seq, copy] {
        if (seq != mergeSequence_ || !merge_) return;
        // Runs before the copy is recycled, because the result takes over its position and
        // rotation.
        if (copy == 0) MergeCompleAnimation();
        // Checked again, since MergeCompleAnimation may have ended the merge and destroyed merge_.
        if (seq == mergeSequence_ && merge_) RecycleCopy(copy);
      });
}

// Needs no kill: it is called as the spiral completes, and the copy's flight tweens ended a second
// earlier.
void NeedleViewMgr::RecycleCopy(std::uint32_t copy) {
  plat::Handle<plat::SceneObject>& h = merge_->copies[copy];
  if (plat::SceneObject* o = h.get()) ObjectPool::Instance().Recycle(o);
  h.Reset();
}

void NeedleViewMgr::MergeCompleAnimation() {
  Merge& m = *merge_;
  const plat::SceneObject* copyA = m.copies[0].get();
  // The kept needle still has its old level because the sender's callback has not run yet: merging
  // level 2 needles shows a level 3 result.
  const int level = m.list[0]->Level() + 1;
  plat::SceneObject* result = copyA ? GetAnimationObj(level, copyA->transform().position(), copyA->transform().rotation())
                                    : nullptr;
  if (!result) {
    EndMergeWithoutHand();
    return;
  }
  if (plat::Transform* root = ObjectPool::Instance().PoolTrans()) result->SetParent(&root->sceneObject(), true);
  m.result = result->handle();

  KillAndRecycle(mergeFx_);  // one burst at a time
  if (plat::SceneObject* burst = ObjectPool::Instance().Get(kFxFolder, "MergeFx", false)) {
    burst->transform().SetPosition(result->transform().position());
    // The ring lies in the burst's xy plane: turned as the camera is, it faces the player.
    if (const plat::Camera* camera = CameraViewMgr::Instance().mainCamera)
      burst->transform().SetRotation(camera->transform().rotation());
    mergeFx_ = burst->handle();
    // A timer on the burst itself, on scaled game time like a delayed routine: Clear stops it
    // with the burst's other tweens, and it makes no allocation in the frame it runs out.
    plat::Tween::Float(nullptr, nullptr, 1.0f, kMergeFxTime)
        .SetTarget(burst)
        .LinkTo(burst->handle())
        .OnComplete([this, burst] {
          // The burst may have been replaced or cleared meanwhile; then it has already gone back
          // to the pool and must not be recycled twice.
          if (mergeFx_.get() != burst) return;
          ObjectPool::Instance().Recycle(burst);
          mergeFx_.Reset();
        });
  }
  CameraViewMgr::Instance().Pulse();
  MyAdManager::ShowInterstitialAD();

  const NeedleView* a = ViewOf(m.list[0]);
  if (!a) {
    EndMergeWithoutHand();
    return;
  }
  const std::uint32_t seq = mergeSequence_;
  // Turned to the pin point's angles beforehand, because the hand takes its rotation from the
  // needle it fetches.
  plat::Tween::Rotate(result, a->ItemGo->transform().eulerAngles(), kResultTurnTime, plat::RotateMode::Fast)
      .OnComplete([this, seq] {
        if (seq == mergeSequence_ && merge_) MergeHandOver();
      });
}

void NeedleViewMgr::MergeHandOver() {
  Merge& m = *merge_;
  // Looked up again, as the pin point may have gone during the half second of turning.
  const NeedleView* a = ViewOf(m.list[0]);
  if (!a) {
    EndMergeWithoutHand();
    return;
  }
  plat::SceneObject* result = m.result.get();
  m.result.Reset();  // the hand gives it back once it holds the needle
  const std::uint32_t seq = mergeSequence_;
  // Without a hand object the callback runs inside this call and destroys the merge, so `m` must
  // not be used after it.
  handView.SetAnimationMergeTrigger(result, m.list[0]->Level() + 1, *a, [this, seq] {
    if (seq == mergeSequence_ && merge_) MergeNeedleIn();
  });
}

// Runs as the hand's callback, at the push. Income texts are allowed again from here as far as the
// merge is concerned, but the hand stays busy until it is back home.
void NeedleViewMgr::MergeNeedleIn() {
  if (onNeedleIn) onNeedleIn();
  CompleteMerge();
  isAnimator = false;
}

void NeedleViewMgr::CompleteMerge() {
  // Needs a running merge. It is moved out first, so a message sent from the callback sees merge_
  // empty and may start a new one.
  std::unique_ptr<Merge> m = std::move(merge_);
  ReleaseMergeObjects(*m);
  if (m->doneCalled) return;
  m->doneCalled = true;
  if (std::function<void()> done = std::move(m->done)) done();
}

// The way out when any step lacks a camera, a copy, a result or a pin point. It destroys the
// merge, so a caller holding a reference to it must return at once.
void NeedleViewMgr::EndMergeWithoutHand() {
  plat::Log::Warning("NeedleViewMgr: the merged needle has no pin point to go to; the merge completes without the hand");
  // The spirals of the other copies may still be running; the new number silences their callbacks.
  ++mergeSequence_;
  isAnimator = false;
  CompleteMerge();
  // The hand never set off, so no return trip will drop the busy flag set in OnMergeNeedle.
  handView.SetIsAnimatioHand(false);
}

// Works at any step of a merge, since handles that are empty or already reset are skipped.
void NeedleViewMgr::ReleaseMergeObjects(Merge& m) {
  for (auto& copy : m.copies) KillAndRecycle(copy);
  KillAndRecycle(m.result);
}

// ---- Income texts, upgrades, speed -----------------------------------------------------------

void NeedleViewMgr::OnShowFlyMoney(const Payload& objs) {
  // No income text appears while the hand is moving or a merge is running; the amount is simply
  // not shown.
  if (handView.tweener.IsPlaying() || isAnimator) return;
  const int slot = PayloadAt<int>(objs, 0);
  const double money = PayloadAt<double>(objs, 1);
  const float scale = PayloadAt<float>(objs, 2);
  auto it = needleViewDic.find(slot);
  if (it == needleViewDic.end()) return;  // placed without a pin point: nowhere to show it
  const plat::SceneObject* point = it->second.ItemGo.get();
  if (!point) return;

  plat::SceneObject* fly = ObjectPool::Instance().Get(kFxFolder, "FlyMoney", false);
  if (!fly) return;
  plat::Tweens::Kill(fly);
  plat::SceneObject* textObj = fly->Find("Text");
  plat::WorldText* text = textObj ? textObj->GetComponent<plat::WorldText>() : nullptr;
  if (text) {
    // The fade has the text component as its target, so killing the tweens of the object does not
    // stop it.
    plat::Tweens::Kill(text);
    text->SetText("+" + ToolMgr::Instance().ACNum(money, false, 3));
    // The last use faded the pooled text to zero alpha, so it has to be made opaque again.
    text->SetColor(ToolMgr::Instance().HexToColor("#FFFFFFFF"));
  }
  const plat::Transform* camera = CameraViewMgr::Instance().traCamera;
  const glm::vec3 facing = camera ? -camera->forward() : glm::vec3(0.0f, 0.0f, -1.0f);
  fly->transform().SetRotation(glm::quatLookAtLH(glm::normalize(facing), glm::vec3(0.0f, 1.0f, 0.0f)));
  fly->transform().SetLocalScale(glm::vec3(scale));
  // The offset follows the pin's own axis while the rise follows world y: an upright pin at y = 1
  // starts its text at 1.02 and ends it at 1.12.
  const glm::vec3 at = point->transform().position() + point->transform().up() * kTextOffset;
  fly->transform().SetPosition(at);
  plat::Tween::MoveY(fly, at.y + kTextRise, kTextRiseTime).OnComplete([fly] { ObjectPool::Instance().Recycle(fly); });
  if (text) plat::Tween::Fade(text, 0.0f, kTextFadeTime).SetDelay(kTextFadeDelay);
}

void NeedleViewMgr::OnChangerDoubleSpeed(const Payload&) {
  // Reaches only the movement now running; later ones read the factor themselves in
  // HandView::Start.
  if (handView.tweener.IsActive()) handView.tweener.SetTimeScale(AdMgr::Instance().IsDoubleSpeed() ? 3.0f : 1.0f);
}

void NeedleViewMgr::OnChangeScnen(const Payload&) { Clear(); }

void NeedleViewMgr::OnUpgradeIcome(const Payload&) {
  for (auto& [slot, view] : needleViewDic)
    if (plat::ParticleEffect* fx = view.fxUpIcom.get()) fx->Play();
}
