// The HUD's moving side: the treatment-state sequences (which drive the cycle on), the flying
// ad, the flying coins and the tap boost. Every tween here runs on game time with the default
// easing; the simulation's x3 speed factor never reaches them.
#include <cmath>

#include <glm/geometric.hpp>

#include "frame/pool/ObjectPool.h"
#include "frame/util/ToolMgr.h"
#include "platform/core/Time.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/fx/Trail.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiCamera.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiRoot.h"
#include "simulation/AdMgr.h"
#include "simulation/BattleMgr.h"
#include "simulation/TutorialMgr.h"
#include "ui/HudHooks.h"
#include "ui/MainWindow.h"
#include "ui/UIRootTwoD.h"

namespace {

using plat::SceneObject;

// The mask crosses in one direction: a show starts it at x = 800 and slides it to 0, a hide takes
// it from 0 on to x = -800.
constexpr glm::vec3 kMaskIn{800.0f, 0.0f, 0.0f};
constexpr glm::vec3 kMaskOut{-800.0f, 0.0f, 0.0f};
// The flying ad's space is the 750 x 1334 reference canvas, whatever the window's pixels.
constexpr float kRefHalfWidth = 750 / 2;
// Both canvas sizes are even, so the integer divisions lose nothing: 375 and 667.
constexpr float kRefHalfHeight = 1334 / 2;

// Reads the live state at the moment of the call, so a delayed callback can compare it with the
// state it was made for.
BattleState State() { return BattleMgr::Instance().battleState; }

// A missing marker transform counts as the parent's origin, so a slide still has an end point
// instead of a null dereference.
glm::vec3 LocalOf(const plat::Transform* t) { return t ? t->localPosition() : glm::vec3(0.0f); }

}  // namespace

// ---- Treatment-state sequences ------------------------------------------------------------------

void MainWindow::OnChangeBattleState(const Payload& objs) {
  // The pointer form of any_cast gives null on a type mismatch instead of throwing, so an empty
  // payload and a wrongly typed one both end in the error below.
  const BattleState* read = objs.empty() ? nullptr : std::any_cast<BattleState>(&objs[0]);
  if (!read) {
    plat::Log::Error("MainWindow: ChangeBattleState without a BattleState");
    return;
  }
  const BattleState state = *read;
  RefreshChangeWord();
  switch (state) {
    // When the mask holds the start panel back here, MaskHideAnimation brings it up at the end of
    // its slide through ShowStartWhenUncovered.
    case BattleState::Idle:
      // A customer who arrives behind the mask of a screen change (the map's scene switch) waits
      // for the mask to leave: a start button shown now could begin a treatment mid-switch.
      if (traMask && traMask->sceneObject().activeSelf()) return;
      BottomShowAnimation(BattleState::Idle);
      break;
    // The bottom panel slides out first, then the mask slides in, and only behind the standing
    // mask are the customer, the camera and the battle switched. Both callbacks go through Step,
    // so a state change during either slide stops the rest. The mask is left standing here; the
    // Treat case slides it away.
    case BattleState::GoBed:
      ButtomHideAnimation(true, Step(BattleState::GoBed, [this] {
                            MaskShowAnimation(Step(BattleState::GoBed, [] {
                              Send::SendMsg(SendType::ChangeCustomerTreat);
                              HudHooks::ChangeCameraTreat();
                              BattleMgr::Instance().SwitchTreat();
                            }));
                          }));
      break;
    case BattleState::Treat:
      // The needle count is refreshed before the panel slides in, so the panel does not arrive
      // with the old number.
      MaskHideAnimation(Step(BattleState::Treat, [this] {
        RefreshLessNeedle();
        BottomShowAnimation(BattleState::Treat);
      }));
      break;
    case BattleState::GoDownBed:
      // Mirrors GoBed, except that the needle views are cleared between the two slides: after the
      // panel has left and before the mask comes in.
      ButtomHideAnimation(true, Step(BattleState::GoDownBed, [this] {
                            HudHooks::ClearNeedleViews();
                            RefreshLessNeedle();
                            MaskShowAnimation(Step(BattleState::GoDownBed, [] {
                              Send::SendMsg(SendType::DeleCustomerTreat);
                              HudHooks::ChangeCameraIdle();
                              BattleMgr::Instance().SwitchGoDownBed();
                            }));
                          }));
      break;
    case BattleState::TreatEnd:
      // No follow-up is passed, but the hide still ends in ShowStartWhenUncovered, which covers a
      // customer who became Idle during the slide.
      MaskHideAnimation(nullptr);
      break;
    case BattleState::GoIdle:
    default:
      ButtomHideAnimation(false, nullptr);
      break;
  }
}

// Wraps a follow-up so that it runs only if the window still exists and the battle is still in the
// state that started the sequence. For example, a GoBed step that fires once the state is Idle
// calls AbandonSequence and leaves SwitchTreat uncalled. The handle is needed because a tween can
// outlive the window.
std::function<void()> MainWindow::Step(BattleState state, std::function<void()> fn) {
  const plat::Handle<MainWindow> self = HandleAs(this);
  return [self, state, fn = std::move(fn)] {
    MainWindow* w = self.get();
    if (!w) return;
    if (State() != state) {
      w->AbandonSequence();
      return;
    }
    fn();
  };
}

// Whoever changed the state runs its own sequence; a mask this one left standing, with no
// other slide moving it, goes.
void MainWindow::AbandonSequence() {
  if (!traMask || !traMask->sceneObject().activeSelf()) return;
  // A mask in motion belongs to another slide; restarting it here would make it jump to the
  // centre.
  if (plat::Tweens::IsTweening(traMask)) return;
  MaskHideAnimation(nullptr);
}

// Makes up for an Idle change that came while the mask was up. The check for an inactive panel
// keeps one already on screen from jumping back to its hide point and sliding in again.
void MainWindow::ShowStartWhenUncovered() {
  if (State() == BattleState::Idle && objBottom && !objBottom->activeSelf()) BottomShowAnimation(BattleState::Idle);
}

// Chooses the pieces by state: Treat gets the progress bar, the bottom panel and the plane; Idle
// gets the bottom panel and the start button; for any other state all of them are switched off and
// nothing slides.
void MainWindow::BottomShowAnimation(BattleState state) {
  const bool treat = state == BattleState::Treat;
  if (objProgress) {
    plat::Tweens::Kill(objProgress);
    objProgress->SetActive(treat);
    if (treat) {
      // Placed at the hide point first, so the slide covers the full distance wherever an earlier
      // one stopped.
      objProgress->transform().SetLocalPosition(LocalOf(prohidePoint));
      plat::Tween::MoveLocal(objProgress, LocalOf(promovePoint), kSlideTime);
    }
  }
  const bool bottom = treat || state == BattleState::Idle;
  if (objBottom) objBottom->SetActive(bottom);
  if (objPlane) objPlane->SetActive(treat);
  if (objStartBtn) objStartBtn->SetActive(state == BattleState::Idle);
  ApplyStartHand();
  if (!bottom || !objBottom) return;
  plat::Tweens::Kill(objBottom);
  objBottom->transform().SetLocalPosition(LocalOf(mainhidePoint));
  // The callback captures only the state and works through singletons, so it needs no handle to
  // the window.
  plat::Tween::MoveLocal(objBottom, LocalOf(mainmovePoint), kSlideTime).OnComplete([state] {
    // Waiting steps of the tutorial end when the panel has arrived, in the state it came for.
    TutorialMgr& tutorial = TutorialMgr::Instance();
    if (State() == state &&
        (tutorial.IsEqualsTutorial(TutorialType::IdleMoveTrigger) || tutorial.IsEqualsTutorial(TutorialType::IdleTreat)))
      tutorial.NextTutorial();
  });
}

// Each panel has one motion at a time: a new slide replaces the one running on it.
void MainWindow::ButtomHideAnimation(bool isAnimator, std::function<void()> m_event) {
  // With isAnimator false the panels vanish at once and m_event is not called, so a sequence that
  // has to go on must pass true. With true, m_event hangs on the bottom panel alone; the progress
  // bar slides for the same time but is not waited for.
  if (!isAnimator) {
    if (objProgress) {
      plat::Tweens::Kill(objProgress);
      objProgress->SetActive(false);
    }
    if (objBottom) {
      plat::Tweens::Kill(objBottom);
      objBottom->SetActive(false);
    }
    return;
  }
  if (objProgress && objProgress->activeSelf()) {
    plat::Tweens::Kill(objProgress);
    // The tween holds a handle, not a raw pointer, since the object may be destroyed before the
    // slide ends.
    const plat::Handle<SceneObject> bar = objProgress->handle();
    plat::Tween::MoveLocal(objProgress, LocalOf(prohidePoint), kSlideTime).OnComplete([bar] {
      if (SceneObject* o = bar.get()) o->SetActive(false);
    });
  }
  if (objBottom && objBottom->activeSelf()) {
    plat::Tweens::Kill(objBottom);
    const plat::Handle<SceneObject> panel = objBottom->handle();
    plat::Tween::MoveLocal(objBottom, LocalOf(mainhidePoint), kSlideTime)
        .OnComplete([panel, m_event = std::move(m_event)] {
          if (SceneObject* o = panel.get()) o->SetActive(false);
          if (m_event) m_event();
        });
    return;
  }
  // Nothing to slide: the sequence goes on at once rather than stalling.
  if (m_event) m_event();
}

// Takes the flying ad down, then slides the mask in from the right and calls m_event once it
// covers the screen. Without a mask m_event runs immediately, so the treatment sequence still
// moves on.
void MainWindow::MaskShowAnimation(std::function<void()> m_event) {
  HideFlyAd();
  if (!traMask) {
    if (m_event) m_event();
    return;
  }
  traMask->sceneObject().SetActive(true);
  traMask->SetLocalPosition(kMaskIn);
  plat::Tween::MoveLocal(traMask, glm::vec3(0.0f), kSlideTime).OnComplete([m_event = std::move(m_event)] {
    if (m_event) m_event();
  });
}

// The order at the end matters: the mask is switched off before m_event and ShowStartWhenUncovered
// run, because the Idle case refuses to show the start panel while the mask is active. Without a
// mask that case holds nothing back, so the early return needs no such catch-up.
void MainWindow::MaskHideAnimation(std::function<void()> m_event) {
  if (!traMask) {
    if (m_event) m_event();
    return;
  }
  traMask->SetLocalPosition(glm::vec3(0.0f));
  const plat::Handle<MainWindow> self = HandleAs(this);
  plat::Tween::MoveLocal(traMask, kMaskOut, kSlideTime).OnComplete([self, m_event = std::move(m_event)] {
    MainWindow* w = self.get();
    if (w && w->traMask) w->traMask->sceneObject().SetActive(false);
    if (m_event) m_event();
    if (w) w->ShowStartWhenUncovered();
  });
}

// ---- Flying ad ----------------------------------------------------------------------------------

void MainWindow::OnShowFlyAd(const Payload& objs) {
  const FlyAdType* type = objs.empty() ? nullptr : std::any_cast<FlyAdType>(&objs[0]);
  if (!type) {
    plat::Log::Error("MainWindow: ShowFlyAd without a FlyAdType");
    return;
  }
  curAdType = *type;
  ShowFlyAD(curAdType);
}

void MainWindow::ShowFlyAD(FlyAdType type) {
  if (!objFlyAd) return;
  objFlyAd->SetActive(true);
  // An ad may still be in flight; its pending hop would otherwise pull the new one off its start
  // position.
  plat::Tweens::Kill(objFlyAd);
  const float y = ToolMgr::Instance().Range(-kRefHalfHeight * 0.8f, kRefHalfHeight * 0.8f);
  // Starts beyond the right edge: 375 * 1.4 = 525, with y somewhere within 533.6 of the centre.
  objFlyAd->transform().SetLocalPosition({kRefHalfWidth * 1.4f, y, 0.0f});
  // No streak from where the last one left.
  if (flyTrail_)
    if (auto* trail = flyTrail_->GetComponent<plat::Trail>()) trail->Clear();
  if (objSpeedAd) objSpeedAd->SetActive(type == FlyAdType::DoubleSpeed);
  if (objMoneyAd) objMoneyAd->SetActive(type == FlyAdType::Money);
  // Counts 3, 2, 1 and 0 each make a hop, so the ad visits four random points before the exit
  // move.
  FlyAdMove(3);
}

// Each hop starts the next from its completion callback with count one lower; the hop made with
// count 0 leads to the exit. Hop targets stay inside the canvas, x within 262.5 of 375, while the
// exit at x = -525 lies past the left edge, opposite the entry.
void MainWindow::FlyAdMove(int count) {
  if (!objFlyAd) return;
  ToolMgr& tool = ToolMgr::Instance();
  const glm::vec3 hop{tool.Range(-262.5f, 262.5f), tool.Range(-470.4f, 470.4f), -250.0f};
  const plat::Handle<MainWindow> self = HandleAs(this);
  plat::Tween::MoveLocal(objFlyAd, hop, kFlyHopTime).SetDelay(kFlyHopDelay).OnComplete([self, count] {
    MainWindow* w = self.get();
    if (!w || !w->objFlyAd) return;
    if (count > 0) {
      w->FlyAdMove(count - 1);
      return;
    }
    const glm::vec3 exit{-525.0f, ToolMgr::Instance().Range(-537.6f, 537.6f), -250.0f};
    plat::Tween::MoveLocal(w->objFlyAd, exit, kFlyHopTime).SetDelay(kFlyHopDelay).OnComplete([self] {
      if (MainWindow* w2 = self.get(); w2 && w2->objFlyAd) w2->objFlyAd->SetActive(false);
      // Reported even if the window has gone in the meantime, so AdMgr learns that the flight is
      // over.
      AdMgr::Instance().StopFlyAd();
    });
  });
}

// Serves both the hide message and MaskShowAnimation. AdMgr is told to stop even when there is no
// ad object.
void MainWindow::HideFlyAd() {
  if (objFlyAd) {
    objFlyAd->SetActive(false);
    plat::Tweens::Kill(objFlyAd);
  }
  AdMgr::Instance().StopFlyAd();
}

void MainWindow::OnHideFlyAd(const Payload&) { HideFlyAd(); }

// ---- Flying coins -------------------------------------------------------------------------------

void MainWindow::OnShowFlyMoneyFx(const Payload& objs) {
  // Both values are required, so a payload with fewer than two entries is treated like one with
  // wrong types.
  const glm::vec3* start = objs.size() < 2 ? nullptr : std::any_cast<glm::vec3>(&objs[0]);
  const int* count = objs.size() < 2 ? nullptr : std::any_cast<int>(&objs[1]);
  if (!start || !count) {
    plat::Log::Error("MainWindow: ShowFlyMoneyFx without [glm::vec3, int]");
    return;
  }
  // Must come before OnCoinsLaunched: with no icon to fly to, no coin would land to match the
  // launched count.
  if (!traMoneIcon) return;
  // The launch is announced before the first coin exists, so the counter knows the count before
  // any landing is reported.
  OnCoinsLaunched(*start, *count);
  ShowFlyMoney(*start, traMoneIcon->position(), *count);
}

void MainWindow::ShowFlyMoney(glm::vec3 start, glm::vec3 final, int count) {
  UIRootTwoD* root = UIRootTwoD::Instance();
  plat::Transform* layer = root ? root->systemCanvas() : nullptr;
  for (int i = 0; i < count; ++i) {
    SceneObject* coin = ObjectPool::Instance().Get("SceneFx", "FxFly", false);
    if (!coin) return;  // the pool has logged the missing asset
    if (layer) coin->SetParent(&layer->sceneObject(), true);
    Spawn(coin, start, final, 0.75f, 1.0f);
  }
}

// Flies one coin in two legs: a short burst in a random direction around the spawn point, then
// home to the target. On arrival it pulses the money icon, reports the landing and returns the
// coin to the pool.
void MainWindow::Spawn(SceneObject* obj, glm::vec3 _spawnPos, glm::vec3 _targetPos, float _radius, float size) {
  obj->transform().SetPosition(_spawnPos);
  obj->transform().SetLocalScale(glm::vec3(size));
  // A fresh trail rather than a streak from where the coin last landed.
  if (auto* trail = obj->GetComponent<plat::Trail>()) trail->Clear();
  ToolMgr& tool = ToolMgr::Instance();
  const float angle = static_cast<float>(tool.RangeWithMax(0, 360));
  const glm::vec3 burst = tool.GetRotPos(_spawnPos + glm::vec3(0.0f, _radius, 0.0f), _spawnPos, angle, false);
  // Every coin of a burst takes the same time home: measured from the HUD's root, not the coin.
  const float homeTime = glm::distance(transform().position(), _targetPos) / 5.0f;
  const plat::Handle<MainWindow> self = HandleAs(this);
  const plat::Handle<SceneObject> coin = obj->handle();
  // The outward time grows with the distance: a burst point 0.75 away is reached in 0.375.
  plat::Tween::Move(obj, burst, glm::distance(_spawnPos, burst) * 0.5f).OnComplete([self, coin, _targetPos, homeTime] {
    SceneObject* o = coin.get();
    if (!o) return;
    plat::Tween::Move(o, _targetPos, homeTime).OnComplete([self, coin] {
      if (MainWindow* w = self.get()) {
        w->MoneyBGAnimator();
        w->OnCoinLanded();
      }
      // Stands outside the window check, so the coin goes back to the pool even if the window is
      // gone.
      if (SceneObject* c = coin.get()) ObjectPool::Instance().Recycle(c);
    });
  });
}

// Pulses the icon to 1.2, down to 0.9 and back to 1.0 in three steps of 0.1. Coins can land close
// together, so the running pulse is killed first and the new one starts from the scale it had
// reached.
void MainWindow::MoneyBGAnimator() {
  if (!traMoneIcon) return;
  plat::Tweens::Kill(traMoneIcon);
  plat::Transform* icon = traMoneIcon;
  const plat::Handle<SceneObject> obj = icon->sceneObject().handle();
  plat::Tween::Scale(icon, 1.2f, 0.1f).OnComplete([obj] {
    if (SceneObject* o = obj.get())
      plat::Tween::Scale(o, 0.9f, 0.1f).OnComplete([obj] {
        if (SceneObject* o2 = obj.get()) plat::Tween::Scale(o2, 1.0f, 0.1f);
      });
  });
}

// ---- Tap boost, hint and boost timer ------------------------------------------------------------

void MainWindow::ClickTipController() {
  // Outside Treat taps are ignored and the hint is hidden; clickTiptime keeps its value.
  if (State() != BattleState::Treat) {
    if (objClickTip && objClickTip->activeSelf()) objClickTip->SetActive(false);
    return;
  }
  // With a second window open a release does not count as a tap on the scene.
  if (WindowMgr::Instance().openList.size() == 1 && plat::ui::UiInput::WorldReleasedThisFrame()) {
    const glm::vec2 px = plat::ui::UiInput::worldReleasePosition();
    UIRootTwoD* root = UIRootTwoD::Instance();
    plat::ui::UiCamera* camera = root ? root->mainCamera() : nullptr;
    // The band is read on the reference canvas, so every window size behaves alike.
    const float y = camera ? camera->ScreenToReference(px).y : px.y;
    // Both limits are exclusive. A tap outside the band gives no boost and does not reset the hint
    // timer.
    if (y > kTapBandLow && y < kTapBandHigh) {
      AdMgr::Instance().StartClickDouble();
      CreactClickPar({px.x, px.y, 0.0f});
      clickTiptime = 0.0f;
      if (objClickTip) objClickTip->SetActive(false);
    }
  }
  // Measures the time since the last tap that counted; once it reaches kClickTipTime the hint
  // appears and stays until the next such tap or the end of Treat.
  clickTiptime += plat::Time::deltaTime();
  if (clickTiptime >= kClickTipTime && objClickTip && !objClickTip->activeSelf()) objClickTip->SetActive(true);
}

// Takes a point in screen pixels and converts it to retRoot's local space for the particle.
// Without a camera the pixels are used as they are; if the conversion fails, no burst is shown.
void MainWindow::CreactClickPar(glm::vec3 point) {
  if (!retRoot || !traClickPar) return;
  UIRootTwoD* root = UIRootTwoD::Instance();
  plat::ui::UiCamera* camera = root ? root->mainCamera() : nullptr;
  glm::vec2 local(point.x, point.y);
  if (camera && !camera->ScreenToLocal(*retRoot, glm::vec2(point), local)) return;
  traClickPar->SetLocalPosition({local.x, local.y, 0.0f});
  if (parClick) {
    // Every tap its own burst, even while the last one still sparkles.
    parClick->Stop();
    parClick->Play();
  }
}

// Keeps no timer of its own: both the visibility and the remaining time are read from AdMgr at
// each call.
void MainWindow::RefreshDoubleSpeedTime() {
  const AdMgr& ad = AdMgr::Instance();
  if (objBoost) objBoost->SetActive(ad.isDoubleSpeed);
  if (txtBoostTime)
    txtBoostTime->SetText(ToolMgr::Instance().GetTimeDesc(static_cast<float>(ad.currentDoubleSpeedTime), true));
}
