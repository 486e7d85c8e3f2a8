// The HUD's moving side: the state sequences with their timings, the flying ad, the coins and
// the tap boost.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/fx/ParticleEffect.h"
#include "platform/scene/Scene.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiCamera.h"
#include "ui/FlyRewardWindow.h"
#include "ui/HudTestFixture.h"
#include "ui/UIRootTwoD.h"

namespace {

using Conditions = std::vector<std::pair<std::string, std::function<bool()>>>;
using Seen = std::map<std::string, float>;

class MainWindowAnimTest : public HudTest {
 protected:
  // Steps frames for `seconds`, noting the time each condition first holds.
  static Seen Watch(float seconds, const Conditions& conditions) {
    Seen seen;
    float t = 0.0f;
    const int frames = static_cast<int>(seconds / kStep + 0.5f);
    for (int i = 0; i < frames; ++i) {
      Advance(kStep);
      t += kStep;
      for (const auto& [name, holds] : conditions)
        if (!seen.count(name) && holds()) seen[name] = t;
    }
    return seen;
  }
  // Never early; late by at most the frame each chained step waits to start.
  static void ExpectAt(const Seen& seen, const std::string& name, float at, int lateFrames = 3) {
    auto it = seen.find(name);
    if (it == seen.end()) {
      ADD_FAILURE() << name << " never happened (expected at " << at << " s)";
      return;
    }
    EXPECT_GE(it->second, at - 1e-3f) << name;
    EXPECT_LE(it->second, at + lateFrames * kStep + 1e-3f) << name;
  }
  static void ExpectNever(const Seen& seen, const std::string& name) {
    EXPECT_EQ(seen.count(name), 0u) << name << " happened at " << seen.at(name) << " s";
  }

  static BattleState State() { return BattleMgr::Instance().battleState; }
  bool MaskUp() const { return hud->traMask->sceneObject().activeSelf(); }
  bool PanelAt(const plat::Transform* point) const {
    return hud->objBottom->activeSelf() && hud->objBottom->transform().localPosition() == point->localPosition();
  }
  // A customer has arrived and the start panel is in place.
  void ArriveAndSettle() {
    BattleMgr::Instance().ChangeBattleState(BattleState::Idle);
    Advance(MainWindow::kSlideTime + 2 * kStep);
  }
  // Two placed level-1 needles.
  static void Fill2() {
    for (int s = 1; s <= 2; ++s) Slot(s).SetLevel(1);
    NeedleMgr::Instance().RefData();
    PlaceNeedles();
  }
};

// ---- Bed-in and bed-out ----------------------------------------------------------------------

TEST_F(MainWindowAnimTest, IdleSlidesTheStartPanelInAndEndsTheWaitingStep) {
  BattleMgr::Instance().ChangeBattleState(BattleState::Idle);
  EXPECT_TRUE(Shown(hud->objStartBtn));
  EXPECT_FALSE(Shown(hud->objPlane));
  EXPECT_FALSE(Shown(hud->objProgress));
  EXPECT_EQ(hud->objBottom->transform().localPosition(), hud->mainhidePoint->localPosition());
  const Seen seen = Watch(1.5f, {{"in place", [this] { return PanelAt(hud->mainmovePoint); }},
                                 {"step 2", [] { return TutorialMgr::Instance().TutorialProgress() == 2; }},
                                 {"hand", [this] { return Visible(hud->objStartHand); }}});
  ExpectAt(seen, "in place", 1.0f);
  ExpectAt(seen, "step 2", 1.0f);
  ExpectAt(seen, "hand", 1.0f);
}

struct BedInCase {
  const char* name;
  bool boosted;  // the x3 speed factor of the simulation never reaches the HUD's tweens
};

TEST_F(MainWindowAnimTest, BedInSequenceLaysTheCustomerDownAndSwitchesToTreat) {
  for (const BedInCase c : {BedInCase{"plain", false}, BedInCase{"boosted", true}}) {
    SCOPED_TRACE(c.name);
    plat::SceneObject::Destroy(&hud->sceneObject());
    plat::PreferenceStore::Main().DeleteAll();
    Restart();
    OpenHud();
    views.clear();
    TutorialMgr::Instance().SetTutorialProgress(static_cast<int>(TutorialType::ClickStart));
    Fill2();
    ArriveAndSettle();
    if (c.boosted) AdMgr::Instance().StartDoubleSpeed();
    bus.Clear();
    Tap(hud->btnStart);
    ASSERT_EQ(State(), BattleState::GoBed);
    EXPECT_EQ(TutorialMgr::Instance().TutorialProgress(), static_cast<int>(TutorialType::IdleTreat));
    const Seen seen =
        Watch(4.5f, {{"panel out", [this] { return !hud->objBottom->activeSelf(); }},
                     {"mask in", [this] { return MaskUp(); }},
                     {"on the bed", [this] { return bus.Count(SendType::ChangeCustomerTreat) == 1; }},
                     {"camera", [this] { return views == std::vector<std::string>{"ChangeCameraTreat"}; }},
                     {"treat", [] { return State() == BattleState::Treat; }},
                     {"mask out", [this] { return State() == BattleState::Treat && !MaskUp(); }},
                     {"buttons", [this] { return Shown(hud->objPlane) && !Shown(hud->objStartBtn); }},
                     {"panel in", [this] { return PanelAt(hud->mainmovePoint); }},
                     {"progress in", [this] {
                        return Shown(hud->objProgress) &&
                               hud->objProgress->transform().localPosition() == hud->promovePoint->localPosition();
                      }},
                     {"step 4", [] { return TutorialMgr::Instance().TutorialProgress() == 4; }}});
    ExpectAt(seen, "panel out", 1.0f);
    ExpectAt(seen, "mask in", 1.0f);
    ExpectAt(seen, "on the bed", 2.0f);
    ExpectAt(seen, "camera", 2.0f);
    ExpectAt(seen, "treat", 2.0f);
    ExpectAt(seen, "mask out", 3.0f);
    ExpectAt(seen, "buttons", 3.0f);
    // Four slides, each started by the one before.
    ExpectAt(seen, "panel in", 4.0f, 4);
    ExpectAt(seen, "progress in", 4.0f, 4);
    ExpectAt(seen, "step 4", 4.0f, 4);
    // The needles go in once: the switch to Treat came once.
    EXPECT_EQ(bus.Count(SendType::ChangeBattleState), 2);  // GoBed, Treat
    EXPECT_EQ(bus.Count(SendType::AddNeedle), 2);
  }
}

TEST_F(MainWindowAnimTest, StartActsOnceThroughItsSlideOut) {
  Fill2();
  ArriveAndSettle();
  bus.Clear();
  Tap(hud->btnStart);
  Advance(0.3f);
  Tap(hud->btnStart);  // still on screen, sliding out
  Advance(0.3f);
  Tap(hud->btnStart);
  Advance(4.0f);
  EXPECT_EQ(bus.Count(SendType::ChangeCustomerTreat), 1);
  EXPECT_EQ(bus.Types({SendType::ChangeBattleState}).size(), 2u);
  EXPECT_EQ(bus.Count(SendType::AddNeedle), 2);  // each needle placed once
  EXPECT_EQ(State(), BattleState::Treat);
}

TEST_F(MainWindowAnimTest, BedOutSequenceClearsTheNeedlesAndEndsTheTreatment) {
  ShowPanel(BattleState::Treat);
  views.clear();
  bus.Clear();
  BattleMgr::Instance().ChangeBattleState(BattleState::GoDownBed);
  const Seen seen = Watch(3.5f, {{"panel out", [this] { return !hud->objBottom->activeSelf(); }},
                                 {"needles cleared", [this] { return !views.empty() && views[0] == "NeedleViewMgr.Clear"; }},
                                 {"mask in", [this] { return MaskUp(); }},
                                 {"off the bed", [this] { return bus.Count(SendType::DeleCustomerTreat) == 1; }},
                                 {"camera", [this] { return views.size() == 2 && views[1] == "ChangeCameraIdle"; }},
                                 {"treat end", [] { return State() == BattleState::TreatEnd; }},
                                 {"mask out", [this] { return State() == BattleState::TreatEnd && !MaskUp(); }}});
  ExpectAt(seen, "panel out", 1.0f);
  ExpectAt(seen, "needles cleared", 1.0f);
  ExpectAt(seen, "mask in", 1.0f);
  ExpectAt(seen, "off the bed", 2.0f);
  ExpectAt(seen, "camera", 2.0f);
  ExpectAt(seen, "treat end", 2.0f);
  ExpectAt(seen, "mask out", 3.0f);
  EXPECT_FALSE(Shown(hud->objBottom));
}

TEST_F(MainWindowAnimTest, GoIdleHidesAtOnceWithoutFollowUp) {
  ShowPanel(BattleState::Treat);
  bus.Clear();
  BattleMgr::Instance().ChangeBattleState(BattleState::GoIdle);
  EXPECT_FALSE(Shown(hud->objBottom));
  EXPECT_FALSE(Shown(hud->objProgress));
  Advance(3.0f);
  EXPECT_FALSE(MaskUp());
  EXPECT_EQ(bus.Types(), std::vector<SendType>{SendType::ChangeBattleState});
}

// With no panel to slide the sequence goes on at once instead of stalling for good.
TEST_F(MainWindowAnimTest, HidingAPanelThatIsNotShownGoesOnAtOnce) {
  ASSERT_FALSE(Shown(hud->objBottom));
  BattleMgr::Instance().ChangeBattleState(BattleState::GoBed);
  EXPECT_TRUE(MaskUp());
  const Seen seen = Watch(1.5f, {{"treat", [] { return State() == BattleState::Treat; }}});
  ExpectAt(seen, "treat", 1.0f);
}

// A sequence whose state went away stops there; a mask it left up goes.
TEST_F(MainWindowAnimTest, SequenceStepsRunOnlyWhileTheirStateHolds) {
  struct Case {
    const char* name;
    float changeAt;
  };
  for (const Case c : {Case{"during the panel's slide", 0.5f}, Case{"during the mask's slide", 1.5f}}) {
    SCOPED_TRACE(c.name);
    plat::SceneObject::Destroy(&hud->sceneObject());
    Restart();
    OpenHud();
    views.clear();
    ArriveAndSettle();
    bus.Clear();
    Tap(hud->btnStart);
    Advance(c.changeAt);
    BattleMgr::Instance().ChangeBattleState(BattleState::GoIdle);  // the cycle moved on elsewhere
    const Seen seen = Watch(3.0f, {{"on the bed", [this] { return bus.Count(SendType::ChangeCustomerTreat) > 0; }},
                                   {"treat", [] { return State() == BattleState::Treat; }},
                                   {"camera", [this] { return !views.empty(); }}});
    ExpectNever(seen, "on the bed");
    ExpectNever(seen, "treat");
    ExpectNever(seen, "camera");
    EXPECT_FALSE(MaskUp());
  }
}

// The map's switch: panel hidden at once, the mask slides in, then the scene changes behind it.
TEST_F(MainWindowAnimTest, CustomerArrivingBehindTheMaskWaitsForItToLeave) {
  struct Case {
    const char* name;
    bool switchScene;  // the map changes the scene under the mask, or (refused) leaves it
    bool startAfter;
  };
  for (const Case c : {Case{"scene changed", true, false}, Case{"scene kept", false, true}}) {
    SCOPED_TRACE(c.name);
    plat::SceneObject::Destroy(&hud->sceneObject());
    Restart();
    OpenHud();
    ASSERT_EQ(State(), BattleState::GoIdle);
    hud->ButtomHideAnimation(false, nullptr);
    const bool switchScene = c.switchScene;
    hud->MaskShowAnimation([this, switchScene] {
      if (switchScene) BattleMgr::Instance().ChangeBattle(2);
      hud->MaskHideAnimation(nullptr);
    });
    Advance(0.5f);
    BattleMgr::Instance().ChangeBattleState(BattleState::Idle);  // the walking customer arrives
    EXPECT_FALSE(Shown(hud->objBottom));
    EXPECT_FALSE(Shown(hud->objStartBtn));
    const Seen seen = Watch(3.5f, {{"mask out", [this] { return !MaskUp(); }},
                                   {"start", [this] { return Visible(hud->objStartBtn); }}});
    ExpectAt(seen, "mask out", 1.5f);  // from the customer's arrival, half way through the mask's slide in
    if (c.startAfter) ExpectAt(seen, "start", 1.5f);
    else ExpectNever(seen, "start");
  }
}

// What the needle views do, at once: place a needle (a new one moves the treatment on) and
// finish a merge.
struct InstantNeedleViews {
  InstantNeedleViews() {
    Send::RegisterMsg(SendType::AddNeedle, BroadcastCallBack::Bind<&InstantNeedleViews::OnAddNeedle>(this));
    Send::RegisterMsg(SendType::MergeNeedle, BroadcastCallBack::Bind<&InstantNeedleViews::OnMergeNeedle>(this));
  }
  ~InstantNeedleViews() {
    Send::UnregisterMsg(SendType::AddNeedle, BroadcastCallBack::Bind<&InstantNeedleViews::OnAddNeedle>(this));
    Send::UnregisterMsg(SendType::MergeNeedle, BroadcastCallBack::Bind<&InstantNeedleViews::OnMergeNeedle>(this));
  }
  void OnAddNeedle(const Payload& objs) {
    PayloadAt<std::shared_ptr<NeedleInfo>>(objs, 0)->isGetMoney = true;
    if (PayloadAt<bool>(objs, 1)) BattleMgr::Instance().TreatController();
  }
  void OnMergeNeedle(const Payload& objs) { PayloadAt<std::function<void()>>(objs, 1)(); }
};

// Start to end through the HUD's buttons: its slides are what move the cycle on.
TEST_F(MainWindowAnimTest, ClosedTreatmentCycleThroughTheHud) {
  InstantNeedleViews needleViews;
  SetMoney(1e7);
  ArriveAndSettle();
  Tap(hud->btnStart);
  Advance(4.1f);
  ASSERT_EQ(State(), BattleState::Treat);
  int taps = 0;
  for (; State() == BattleState::Treat && taps < 60; ++taps) {
    if (NeedleMgr::Instance().GetLockNeedle()) Tap(hud->btnAddNeedle);
    else Tap(hud->btnMergeNeedle);
    Advance(kStep);
  }
  EXPECT_EQ(State(), BattleState::GoDownBed);
  EXPECT_EQ(taps, 20);  // twenty steps, one per placed new needle or finished merge
  views.clear();
  const Seen seen = Watch(3.5f, {{"treat end", [] { return State() == BattleState::TreatEnd; }},
                                 {"uncovered", [this] { return State() == BattleState::TreatEnd && !MaskUp(); }}});
  ExpectAt(seen, "treat end", 2.0f);
  ExpectAt(seen, "uncovered", 3.0f);
  EXPECT_EQ(views, (std::vector<std::string>{"NeedleViewMgr.Clear", "ChangeCameraIdle"}));
  EXPECT_EQ(bus.Count(SendType::DeleCustomerTreat), 1);
  EXPECT_EQ(Record().TreatCount(), 1);
}

// ---- Flying ad --------------------------------------------------------------------------------

TEST_F(MainWindowAnimTest, FlyingAdHopsFortySecondsThenRestartsTheCountdown) {
  struct Case {
    glm::ivec2 screen;
    FlyAdType type;
  };
  for (const Case c : {Case{{750, 1334}, FlyAdType::Money}, Case{{1080, 1920}, FlyAdType::DoubleSpeed}}) {
    plat::ui::UiRoot::SetScreenSize(c.screen);
    AdMgr& ad = AdMgr::Instance();
    ad.isFlyAd = false;  // as the ad timer leaves it when it offers
    ad.currentShowFlyAdTime = 60;
    Send::SendMsg(SendType::ShowFlyAd, {c.type});
    ASSERT_TRUE(Shown(hud->objFlyAd));
    // Off the right edge of the reference canvas, whatever the window's pixels.
    const glm::vec3 start = hud->objFlyAd->transform().localPosition();
    EXPECT_EQ(start.x, 525.0f);
    EXPECT_LE(std::abs(start.y), 533.6f);
    EXPECT_EQ(Shown(hud->objSpeedAd), c.type == FlyAdType::DoubleSpeed);
    EXPECT_EQ(Shown(hud->objMoneyAd), c.type == FlyAdType::Money);
    const Seen seen = Watch(41.0f, {{"first hop", [this] {
                                       return hud->objFlyAd->transform().localPosition().z == -250.0f;
                                     }},
                                    {"gone", [this] { return !Shown(hud->objFlyAd); }},
                                    {"countdown", [&ad] { return ad.isFlyAd && ad.currentShowFlyAdTime == 0; }}});
    ExpectAt(seen, "first hop", 8.0f);  // 4 s waiting, 4 s flying
    // Five hops, each started by the last one's end.
    ExpectAt(seen, "gone", 40.0f, 6);
    ExpectAt(seen, "countdown", 40.0f, 6);
  }
}

TEST_F(MainWindowAnimTest, FlyingAdTapOpensTheOfferAndAScreenChangeRemovesIt) {
  Fill2();  // income speed 1: the money offer is 180
  Send::SendMsg(SendType::ShowFlyAd, {FlyAdType::Money});
  Advance(8.1f);  // on screen now
  Tap(hud->btnFlyAd);
  EXPECT_FALSE(Shown(hud->objFlyAd));
  EXPECT_TRUE(AdMgr::Instance().isFlyAd);
  ASSERT_TRUE(IsOpen("FlyRewardWindow"));
  EXPECT_EQ(FlyRewardWindow::Instance()->flyAdType, FlyAdType::Money);
  EXPECT_EQ(FlyRewardWindow::Instance()->money, 180.0);

  AdMgr::Instance().isFlyAd = false;
  Send::SendMsg(SendType::ShowFlyAd, {FlyAdType::DoubleSpeed});
  Advance(1.0f);
  hud->MaskShowAnimation(nullptr);
  EXPECT_FALSE(Shown(hud->objFlyAd));
  EXPECT_TRUE(AdMgr::Instance().isFlyAd);
  EXPECT_EQ(AdMgr::Instance().currentShowFlyAdTime, 0.0);
  Advance(40.0f);
  EXPECT_FALSE(Shown(hud->objFlyAd));  // its hops were killed with it
}

// ---- Flying coins -----------------------------------------------------------------------------

TEST_F(MainWindowAnimTest, CoinsBurstAroundTheStartAndFlyHomeFromThePool) {
  const glm::vec3 icon = hud->traMoneIcon->position();
  const float home = glm::distance(hud->transform().position(), icon) / 5.0f;
  auto coins = [] {
    std::vector<plat::SceneObject*> out;
    plat::Transform* layer = UIRootTwoD::Instance()->systemCanvas();
    for (std::size_t i = 0; i < layer->sceneObject().childCount(); ++i)
      if (plat::SceneObject* c = layer->sceneObject().child(i); c->name() == "FxFly(Clone)") out.push_back(c);
    return out;
  };
  for (int burst = 0; burst < 2; ++burst) {
    Send::SendMsg(SendType::ShowFlyMoneyFx, {glm::vec3(0.0f), 15});
    std::vector<plat::SceneObject*> flying = coins();
    ASSERT_EQ(flying.size(), 15u);
    Advance(0.375f);  // the burst has ended; the flight home starts next frame
    for (plat::SceneObject* c : flying) EXPECT_NEAR(glm::length(c->transform().position()), 0.75f, 1e-3f);
    const plat::Transform* icon = hud->traMoneIcon;
    bool pulsed = false;
    const Seen seen = Watch(home + 0.5f, {{"home", [&coins] { return coins().empty(); }},  // back in the pool
                                          {"pulse", [icon, &pulsed] {
                                             return pulsed = icon->localScale().x >= 1.2f - 1e-4f;
                                           }},
                                          {"settled", [icon, &pulsed] {
                                             return pulsed && icon->localScale() == glm::vec3(1.0f);
                                           }}});
    ExpectAt(seen, "home", home);
    ExpectAt(seen, "pulse", home + 0.1f, 4);
    ExpectAt(seen, "settled", home + 0.3f, 6);
  }
  // The second burst reused the first one's coins.
  EXPECT_EQ(ObjectPool::Instance().poolDic["FxFly(Clone)"].size(), 15u);
}

// ---- Tap boost and hint -----------------------------------------------------------------------

TEST_F(MainWindowAnimTest, TapBoostInTheBandOfTheReferenceCanvas) {
  struct Case {
    const char* name;
    glm::ivec2 screen;
    float y;  // screen pixels from the bottom
    bool boost;
  };
  const Case cases[] = {
      {"middle", {750, 1334}, 600, true},   {"at 200", {750, 1334}, 200, false},
      {"below", {750, 1334}, 150, false},   {"just under 1200", {750, 1334}, 1199, true},
      {"above", {750, 1334}, 1250, false},
      // 250 px of a 1920 px screen are 174 reference units: under the band.
      {"large screen, low", {1080, 1920}, 250, false}, {"large screen, high", {1080, 1920}, 1700, true},
  };
  BattleMgr::Instance().battleState = BattleState::Treat;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::ui::UiRoot::SetScreenSize(c.screen);
    AdMgr::Instance().currentDoubleSpeedTime = 0;
    AdMgr::Instance().isTemDoubleSpeed = false;
    hud->clickTiptime = 10.0f;
    const glm::vec2 px{c.screen.x * 0.3f, c.y};
    TapScreen(px);
    EXPECT_EQ(AdMgr::Instance().isTemDoubleSpeed, c.boost);
    EXPECT_EQ(AdMgr::Instance().currentDoubleSpeedTime, c.boost ? 0.5 : 0.0);
    EXPECT_NEAR(hud->clickTiptime, c.boost ? kStep : 10.0f + kStep, 1e-4f);
    if (c.boost) {
      glm::vec2 local;
      ASSERT_TRUE(UIRootTwoD::Instance()->mainCamera()->ScreenToLocal(*hud->retRoot, px, local));
      EXPECT_EQ(glm::vec2(hud->traClickPar->localPosition()), local);
      EXPECT_TRUE(hud->parClick->IsPlaying());
    }
  }
}

TEST_F(MainWindowAnimTest, TapBoostOnlyInTreatWithTheHudAlone) {
  const glm::vec2 middle{375, 600};
  BattleMgr::Instance().battleState = BattleState::Idle;
  TapScreen(middle);
  EXPECT_FALSE(AdMgr::Instance().isTemDoubleSpeed);
  BattleMgr::Instance().battleState = BattleState::Treat;
  FlyRewardWindow::Instance()->ShowWindow(FlyAdType::Money, 10);
  TapScreen(middle);
  EXPECT_FALSE(AdMgr::Instance().isTemDoubleSpeed);
  WindowMgr::Instance().CloseWindow<FlyRewardWindow>();
  Advance(0.5f);
  TapScreen(middle);
  EXPECT_TRUE(AdMgr::Instance().isTemDoubleSpeed);
  // A tap on a button is no tap on the clinic.
  AdMgr::Instance().currentDoubleSpeedTime = 0;
  AdMgr::Instance().isTemDoubleSpeed = false;
  ShowPanel(BattleState::Treat);
  Tap(hud->btnUpProfit);
  Advance(kStep);
  EXPECT_FALSE(AdMgr::Instance().isTemDoubleSpeed);
}

TEST_F(MainWindowAnimTest, HintAfterThirtySecondsOfTreatmentWithoutATap) {
  BattleMgr::Instance().battleState = BattleState::Treat;
  Seen seen = Watch(20.0f, {{"hint", [this] { return Shown(hud->objClickTip); }}});
  ExpectNever(seen, "hint");
  BattleMgr::Instance().battleState = BattleState::GoDownBed;  // the count pauses outside Treat
  Advance(30.0f);
  EXPECT_FALSE(Shown(hud->objClickTip));
  BattleMgr::Instance().battleState = BattleState::Treat;
  seen = Watch(11.0f, {{"hint", [this] { return Shown(hud->objClickTip); }}});
  ExpectAt(seen, "hint", 10.0f);
  TapScreen({375, 600});
  EXPECT_FALSE(Shown(hud->objClickTip));
  BattleMgr::Instance().battleState = BattleState::TreatEnd;
  Advance(kStep);
  EXPECT_FALSE(Shown(hud->objClickTip));
}

TEST_F(MainWindowAnimTest, BoostPanelShowsOnlyTheRewardedBoost) {
  AdMgr& ad = AdMgr::Instance();
  ad.StartClickDouble();
  plat::Time::BeginFrame(kStep);
  ad.Updata();
  EXPECT_FALSE(Shown(hud->objBoost));
  ad.StartDoubleSpeed();
  plat::Time::BeginFrame(1.0f / 3.0f);
  ad.Updata();
  EXPECT_TRUE(Shown(hud->objBoost));
  EXPECT_EQ(Label(hud->txtBoostTime), "02:59");
  ad.currentDoubleSpeedTime = 0.1;
  ad.Updata();  // the boost ends this frame; its last tip hides the panel
  EXPECT_FALSE(Shown(hud->objBoost));
}

}  // namespace

// A player tapping the room to speed the treatment up taps the flying ad as it passes: a finger's
// press and release take a few frames, and the ad moves under the finger meanwhile.
TEST_F(MainWindowAnimTest, AFingerTapOnTheMovingFlyingAdDuringATreatmentOpensTheOffer) {
  Fill2();
  ShowPanel(BattleState::Treat);
  Send::SendMsg(SendType::ShowFlyAd, {FlyAdType::Money});
  Advance(6.0f);  // mid-hop, where it moves fastest
  plat::ui::UiRect px;
  ASSERT_TRUE(plat::ui::UiRoot::Main()->ScreenRect(hud->btnFlyAd->sceneObject(), px));
  const glm::vec2 finger = px.center() + glm::vec2(0.3f * (px.max.x - px.min.x), 0.0f);
  plat::ui::UiInput::BeginFrame();
  plat::ui::UiInput::Press(finger);
  plat::FrameLoop::RunFrame(kStep);
  Advance(0.12f);
  plat::ui::UiInput::BeginFrame();
  plat::ui::UiInput::Release(finger);
  plat::FrameLoop::RunFrame(kStep);
  EXPECT_TRUE(IsOpen("FlyRewardWindow"));
}
