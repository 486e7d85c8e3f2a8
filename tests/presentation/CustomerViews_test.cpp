// The customer views driven through the bus and the treatment states as the HUD drives them.
#include <filesystem>
#include <set>

#include "presentation/CustomerDataProxy.h"
#include "presentation/CustomerIdleAnimatorEventProxy.h"
#include "platform/tween/Tweens.h"
#include "presentation/CustomerViewWorld.h"

namespace {

using cvw::kRoom1;
using cvw::kRoom2;
using cvw::Near;
using cvw::SameRotation;

class CustomerViewsTest : public CustomerViewWorld {
 protected:
  // The base constructor has already written the assets and registered the components when this
  // body runs, so Boot can stay out of the base. That leaves a fixture free to alter the files
  // first, as BrokenRoomTest does.
  CustomerViewsTest() { Boot(); }

  // The HUD's steps from the waiting customer to the lying one.
  static void LieDown() {
    // Must start from a customer in Idle, so callers first run the walk-in to its end. The state
    // changes and the message are sent in one go without a frame between them, so whatever a test
    // reads right after LieDown was done synchronously.
    BattleMgr::Instance().SwitchGoBed();
    Send::SendMsg(SendType::ChangeCustomerTreat);
    BattleMgr::Instance().SwitchTreat();
  }
  // And from the end of the treatment back to the standing customer.
  static void GetUp() {
    // Counterpart of LieDown, also without running a frame. It leaves the customer standing in its
    // happy pose; it goes away only once AnimatorHappyEndEvent arrives and the walk out has run.
    BattleMgr::Instance().ChangeBattleState(BattleState::GoDownBed);
    Send::SendMsg(SendType::DeleCustomerTreat);
    BattleMgr::Instance().SwitchGoDownBed();
  }
  // The name has to be accepted even where the view then ignores the event, because tests also
  // fire hooks in the middle of a walk. ASSERT_TRUE leaves only this helper: the calling test is
  // marked failed but runs on.
  static void FireEvent(const char* name) {
    ASSERT_TRUE(Standing().eventProxy.get()->OnAnimationEvent(name));
  }
  // A dead handle counts as not shown. Only the effect object's own active flag is read, so a
  // hidden parent would not change the answer.
  static bool EffectShown(const plat::Handle<plat::ParticleEffect>& fx) {
    return fx.get() && fx.get()->sceneObject().activeSelf() && fx.get()->IsPlaying();
  }
};

// Run truncates to whole frames of 1/64 s: 1.0, 1.05 and 0.25 s give 64 + 67 + 16 = 147 frames,
// about 2.297 s. Run(2.3f) is 147 frames too, which is why the other tests use it to bring a
// customer to Idle.
TEST_F(CustomerViewsTest, WalksFromTheEntryToTheWaitingSpotInTwoSecondsThenTurnsAndSetsIdle) {
  Announce(SexState::Women, Clothing::B, Hairstyle::E);
  plat::SceneObject* model = StandingModel();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->name(), "Idle_Women_B_E(Clone)");
  EXPECT_TRUE(Near(model->transform().position(), kRoom1.creact.position));
  EXPECT_TRUE(SameRotation(model->transform().localRotation(), glm::quat(1, 0, 0, 0)));
  EXPECT_TRUE(StandingAnimator().GetBool("IsMove"));

  // The path from z = -3 to z = 1 is 4 units in 2 s, so one frame moves the model about 0.031. The
  // tolerance of 0.05 around z = -1 therefore forgives being one frame off, not two.
  Run(1.0f);  // linear: half way after one second
  EXPECT_TRUE(Near(model->transform().position(), (kRoom1.creact.position + kRoom1.standing.position) * 0.5f, 0.05f));
  EXPECT_EQ(State(), BattleState::GoIdle);
  Run(1.05f);  // arrived, still turning
  EXPECT_TRUE(Near(model->transform().position(), kRoom1.standing.position));
  EXPECT_EQ(State(), BattleState::GoIdle);

  Run(0.25f);
  EXPECT_TRUE(SameRotation(model->transform().rotation(), plat::QuatFromEuler(kRoom1.standing.euler)));
  EXPECT_EQ(State(), BattleState::Idle);
  EXPECT_EQ(StateMessages(BattleState::Idle), 1);
  EXPECT_FALSE(StandingAnimator().GetBool("IsMove"));
  EXPECT_FALSE(StandingAnimator().GetBool("IsHappy"));
  EXPECT_TRUE(EffectShown(Standing().pasAngry));
  EXPECT_TRUE(Standing().pariness.get()->IsPlaying());
  // The swirl keeps pointing up although the customer has turned.
  EXPECT_TRUE(Near(Standing().pariness.get()->transform().forward(), glm::vec3(0, 1, 0)));

  // Idle was set somewhere between 2.047 and 2.297 s, so another 128 frames reach past the emoji's
  // two seconds wherever the turn ended.
  Run(2.0f);  // the unhappy emoji goes after two seconds; the swirl stays
  EXPECT_FALSE(Standing().pasAngry.get()->sceneObject().activeSelf());
  EXPECT_TRUE(Standing().pariness.get()->IsPlaying());
  EXPECT_EQ(StateMessages(BattleState::Idle), 1);
}

TEST_F(CustomerViewsTest, LiesDownWithTheModelItsLookNamesAndOnlyItsHairShown) {
  struct Case {
    int scene;
    SexState sex;
    Clothing clothing;
    Hairstyle hair;
    const char* model;
  };
  // In scene 1 the lying model depends on the sex alone, so clothing and hair are missing from its
  // name; scene 2 uses the full look. Hair C is picked because the head also carries HairC_Fringe,
  // and hair G because nothing else shares its name.
  const Case cases[] = {
      {1, SexState::Women, Clothing::B, Hairstyle::C, "Sleep_Back_Women(Clone)"},
      {1, SexState::Man, Clothing::A, Hairstyle::G, "Sleep_Back_Man(Clone)"},
      {2, SexState::Man, Clothing::A, Hairstyle::G, "Sleep_Man_A_G(Clone)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    // The scene has to be switched before the customer is announced: it decides the room with its
    // anchors and the lying model, and a later switch would clear the customer away.
    BattleMgr::Instance().ChangeBattle(c.scene);
    Announce(c.sex, c.clothing, c.hair);
    Run(2.3f);
    ASSERT_EQ(State(), BattleState::Idle);
    plat::SceneObject* standing = StandingModel();
    LieDown();

    EXPECT_FALSE(standing->activeSelf());  // hidden where it stood
    plat::SceneObject* lying = Lying().ItemGo.get();
    ASSERT_NE(lying, nullptr);
    EXPECT_EQ(lying->name(), c.model);
    const ::SceneType type = c.scene == 1 ? ::SceneType::Back : ::SceneType::Face;
    EXPECT_EQ(Lying().sceneType, type);
    plat::Animator& animator = *Lying().animator.get();
    // The test controller defaults both SceneType and Random to -1, so a value from 0 up proves
    // that the view has written the parameter.
    EXPECT_EQ(animator.GetInteger("SceneType"), static_cast<int>(type));
    EXPECT_GE(animator.GetInteger("Random"), 0);
    EXPECT_LE(animator.GetInteger("Random"), 9);

    // The exact count also shows that the decoys were left out: each container holds one "Pin
    // pointer" besides its real points, so a looser name match would give 8 instead of 5 on the
    // back and 13 instead of 12 on the face.
    const std::size_t pins = type == ::SceneType::Back ? cvw::kBackPins : cvw::kFacePins;
    EXPECT_EQ(Lying().NeedleObjList.size(), pins);
    for (const auto& p : Lying().NeedleObjList) EXPECT_FALSE(p.get()->activeSelf()) << p.get()->name();

    if (type == ::SceneType::Back) {
      plat::SceneObject* head = lying->Find("ROOT/TP/TP Pelvis/TP Spine/TP Spine1/TP Spine2/TP Neck/TP Head");
      ASSERT_NE(head, nullptr);
      const std::string wanted = std::string("Hair") + EnumToString(c.hair);
      // Matching is by substring, so for hair C both HairC and HairC_Fringe must be visible, while
      // for hair G the fringe must be hidden with the rest.
      for (std::size_t i = 0; i < head->childCount(); ++i) {
        const plat::SceneObject* child = head->child(i);
        EXPECT_EQ(child->activeSelf(), child->name().find(wanted) != std::string::npos) << child->name();
      }
    }
    // Each round sends its customer all the way out, so the next case starts with empty views.
    GetUp();
    FireEvent("AnimatorHappyEndEvent");
    Run(2.3f);
    ASSERT_EQ(State(), BattleState::GoIdle);
  }
}

TEST_F(CustomerViewsTest, PinPointsAreCollectedAfterTheLateTreeAndHandedOutOncePerTreatment) {
  BattleMgr::Instance().ChangeBattle(2);
  for (int treatment = 0; treatment < 2; ++treatment) {
    SCOPED_TRACE(treatment);
    Announce(SexState::Man, Clothing::A, Hairstyle::A);
    Run(2.3f);
    LieDown();
    // A set, so that a point handed out twice makes it smaller than the number of calls.
    std::set<plat::SceneObject*> given;
    for (int i = 0; i < cvw::kFacePins; ++i) {
      plat::SceneObject* p = Lying().GetNeedlePoint();
      ASSERT_NE(p, nullptr);
      // The trailing blank matters: it rules out both the container "Pin point" and the decoy "Pin
      // pointer".
      EXPECT_NE(p->name().find("Pin point "), std::string::npos);
      given.insert(p);
    }
    EXPECT_EQ(given.size(), static_cast<std::size_t>(cvw::kFacePins));
    EXPECT_EQ(Lying().GetNeedlePoint(), nullptr);
    EXPECT_EQ(Lying().deleNeedleObjList.size(), static_cast<std::size_t>(cvw::kFacePins));
    // The proxy's own list is untouched, so the reused model offers every point again.
    EXPECT_EQ(Lying().dataProxy.get()->GetNeedleObjList().size(), static_cast<std::size_t>(cvw::kFacePins));
    GetUp();
    EXPECT_TRUE(Views().customerTreatView->NeedleObjList.empty());
    EXPECT_EQ(Views().customerTreatView->GetNeedlePoint(), nullptr);  // cleared: nothing to place on
    FireEvent("AnimatorHappyEndEvent");
    Run(2.3f);
  }
  // The second treatment takes the pooled model out and puts it back, which leaves one. A freshly
  // built model would have joined the first and made two.
  EXPECT_EQ(Pooled("Sleep_Man_A_A(Clone)"), 1u);  // the same instance served both treatments
}

TEST_F(CustomerViewsTest, ANeedleHitFiresTiteAndDrawsANewRandomOnlyOnFaces) {
  for (int scene : {1, 2}) {
    SCOPED_TRACE(scene);
    BattleMgr::Instance().ChangeBattle(scene);
    Announce(SexState::Women, Clothing::A, Hairstyle::B);
    Run(2.3f);
    LieDown();
    plat::Animator& animator = *Lying().animator.get();
    std::set<int> draws;
    for (int i = 0; i < 40; ++i) {
      // 42 lies outside the range 0 to 9 that is drawn from, so finding it afterwards means the
      // hit left Random alone. The trigger is reset as well, so that each round sees only its own
      // hit; no frame runs in between to consume it.
      animator.SetInteger("Random", 42);
      animator.ResetTrigger("Tite");
      Lying().HitAnimator();
      EXPECT_TRUE(animator.GetBool("Tite"));
      EXPECT_EQ(animator.GetInteger("SceneType"), scene - 1);
      draws.insert(animator.GetInteger("Random"));
    }
    // The set is sorted, so its first and last elements are the smallest and largest draw. Forty
    // draws out of ten values practically always give more than three different ones, which tells
    // real drawing from a constant.
    if (scene == 1) EXPECT_EQ(draws, std::set<int>{42});
    else EXPECT_TRUE(*draws.begin() >= 0 && *draws.rbegin() <= 9 && draws.size() > 3);
    GetUp();
    FireEvent("AnimatorHappyEndEvent");
    Run(2.3f);
  }
}

TEST_F(CustomerViewsTest, EndOfTreatmentPaysThirtyTimesTheIncomeSpeedAndRequestsFifteenCoinsOneSecondLater) {
  Announce(SexState::Man, Clothing::B, Hairstyle::D);
  Run(2.3f);
  LieDown();
  plat::SceneObject* lying = Lying().ItemGo.get();
  // Set just before getting up, so the expected sum is exact: 100 + 30 * 2 = 160. It is checked
  // before any frame has run, so the payment may not wait for the coins.
  SetMoney(100);
  NeedleMgr::Instance().currentNeedleSpeed = 2;
  GetUp();

  EXPECT_DOUBLE_EQ(Money(), 160);
  EXPECT_FALSE(lying->activeSelf());
  EXPECT_EQ(Pooled("Sleep_Back_Man(Clone)"), 1u);
  EXPECT_TRUE(StandingModel()->activeSelf());
  EXPECT_FALSE(Standing().pariness.get()->IsPlaying());
  EXPECT_TRUE(EffectShown(Standing().pasSilly));
  EXPECT_FALSE(StandingAnimator().GetBool("IsMove"));
  EXPECT_TRUE(StandingAnimator().GetBool("IsHappy"));
  const int random = StandingAnimator().GetInteger("Random");
  EXPECT_TRUE(random == 0 || random == 1);

  EXPECT_EQ(bus.Count(SendType::ShowFlyMoneyFx), 0);
  // 61 frames, about 0.953 s, are still short of the second; the next 6 bring it to 67 frames,
  // about 1.047 s.
  Run(0.95f);
  EXPECT_EQ(bus.Count(SendType::ShowFlyMoneyFx), 0);
  Run(0.1f);
  ASSERT_EQ(bus.Count(SendType::ShowFlyMoneyFx), 1);
  const Payload coins = bus.Last(SendType::ShowFlyMoneyFx);
  EXPECT_EQ(PayloadAt<glm::vec3>(coins, 0), glm::vec3(0.0f));
  EXPECT_EQ(PayloadAt<int>(coins, 1), 15);

  // A scene switch after the treatment does not give the lying model back a second time.
  BattleMgr::Instance().ChangeBattle(2);
  EXPECT_EQ(Pooled("Sleep_Back_Man(Clone)"), 1u);
}

TEST_F(CustomerViewsTest, HappyEndWalksOutOnceThenSetsGoIdleAndClears) {
  Announce(SexState::Women, Clothing::A, Hairstyle::F);
  Run(2.3f);
  LieDown();
  GetUp();
  plat::SceneObject* model = StandingModel();
  // Drops the messages of the arrival and the treatment, so the counts below belong to the walk
  // out alone.
  bus.Clear();

  FireEvent("AnimatorHappyEndEvent");
  FireEvent("AnimatorHappyEndEvent");  // a second hook must not start a second walk
  EXPECT_EQ(interstitials, 1);
  EXPECT_TRUE(StandingAnimator().GetBool("IsMove"));
  // On the way out the order is reversed: the model first turns towards the exit, then walks for
  // two seconds.
  Run(0.25f);
  EXPECT_TRUE(SameRotation(model->transform().rotation(), plat::QuatFromEuler(kRoom1.end.euler)));
  FireEvent("AnimatorIdleEndEvent");  // ignored mid-walk
  FireEvent("AnimatorHappyEndEvent");
  EXPECT_TRUE(StandingAnimator().GetBool("IsMove"));
  EXPECT_EQ(State(), BattleState::TreatEnd);

  Run(2.1f);
  EXPECT_TRUE(Near(model->transform().position(), kRoom1.end.position));
  EXPECT_EQ(State(), BattleState::GoIdle);
  EXPECT_EQ(StateMessages(BattleState::GoIdle), 1);
  EXPECT_EQ(bus.Count(SendType::DeleCustomerIdle), 1);
  EXPECT_FALSE(model->activeSelf());
  EXPECT_EQ(StandingModel(), nullptr);
  // Announce had set this flag to false; it turns true again once the customer has left.
  EXPECT_TRUE(CustomerMgr::Instance().isCreact);
  EXPECT_EQ(interstitials, 1);

  // The model's hooks no longer reach the cleared view.
  auto* proxy = model->GetComponent<CustomerIdleAnimatorEventProxy>();
  // Called on the component itself, since FireEvent goes through the view's handle. The pooled
  // model is inactive but still exists, so its hooks can be called.
  proxy->AnimatorHappyEndEvent();
  // Longer than a complete walk out, so a second one wrongly started here would have finished and
  // shown up in the counts.
  Run(2.5f);
  EXPECT_EQ(StateMessages(BattleState::GoIdle), 1);
  EXPECT_EQ(bus.Count(SendType::DeleCustomerIdle), 1);

  // The next customer of the same look reuses the instance, from the entry point, rebound.
  Announce(SexState::Women, Clothing::A, Hairstyle::F);
  EXPECT_EQ(StandingModel(), model);
  EXPECT_TRUE(Near(model->transform().position(), kRoom1.creact.position));
  EXPECT_TRUE(SameRotation(model->transform().localRotation(), glm::quat(1, 0, 0, 0)));
  EXPECT_FALSE(StandingAnimator().GetBool("IsHappy"));
  EXPECT_FALSE(Standing().pasSilly.get()->sceneObject().activeSelf());
}

TEST_F(CustomerViewsTest, IdleEndStopsFidgetingOneTimeInThreeButNeverDuringAWalk) {
  Announce(SexState::Man, Clothing::A, Hairstyle::B);
  Run(0.5f);
  // If each event had its one in three chance during the walk, thirty of them would leave IsMove
  // set only about five times in a million runs.
  for (int i = 0; i < 30; ++i) FireEvent("AnimatorIdleEndEvent");
  EXPECT_TRUE(StandingAnimator().GetBool("IsMove"));
  FireEvent("AnimatorHappyEndEvent");  // nor does a stray happy end start a walk out
  EXPECT_EQ(interstitials, 0);

  Run(1.8f);
  ASSERT_EQ(State(), BattleState::Idle);
  int stopped = 0;
  // IsMove is raised again before every event because a stop clears it. About 100 stops are
  // expected with a standard deviation near 8, so the limits of 60 and 140 lie almost five
  // deviations away and chance alone hardly ever breaks them.
  for (int i = 0; i < 300; ++i) {
    StandingAnimator().SetBool("IsMove", true);
    FireEvent("AnimatorIdleEndEvent");
    stopped += !StandingAnimator().GetBool("IsMove");
  }
  EXPECT_GT(stopped, 60);
  EXPECT_LT(stopped, 140);
}

TEST_F(CustomerViewsTest, SceneSwitchMidWalkClearsTheViewsAndTheOldWalkNeverSetsIdle) {
  Announce(SexState::Man, Clothing::B, Hairstyle::A);
  plat::SceneObject* model = StandingModel();
  Run(0.5f);
  bus.Clear();

  BattleMgr::Instance().ChangeBattle(2);
  EXPECT_EQ(bus.Count(SendType::DeleCustomerIdle), 1);
  EXPECT_FALSE(model->activeSelf());
  EXPECT_EQ(StandingModel(), nullptr);
  EXPECT_FALSE(plat::Tweens::IsTweening(model));

  // The next customer, built in the new room, walks 2 s from now; the old walk would have
  // arrived 1.5 s from now.
  Announce(SexState::Man, Clothing::B, Hairstyle::A);
  EXPECT_EQ(StandingModel(), model);
  EXPECT_TRUE(Near(model->transform().position(), kRoom2.creact.position));
  // 122 frames, about 1.906 s, lie after the old walk's arrival time and before the new one's, so
  // an Idle message here could only come from the old walk.
  Run(1.9f);
  EXPECT_EQ(State(), BattleState::GoIdle);
  EXPECT_EQ(StateMessages(BattleState::Idle), 0);
  EXPECT_FALSE(Standing().pasAngry.get()->sceneObject().activeSelf());
  Run(0.4f);
  EXPECT_EQ(State(), BattleState::Idle);
  EXPECT_EQ(StateMessages(BattleState::Idle), 1);
  EXPECT_TRUE(Near(model->transform().position(), kRoom2.standing.position));

  // A switch with a standing view that holds no model any more still says the customer is gone.
  Standing().Clear();
  bus.Clear();
  BattleMgr::Instance().ChangeBattle(1);
  EXPECT_EQ(bus.Count(SendType::DeleCustomerIdle), 1);
}

// A room without an exit, and a scene without a room: errors name the asset, and the walks end
// at the room's origin (the world's without a room), so the cycle goes on.
class BrokenRoomTest : public CustomerViewWorld {
 protected:
  // Clinic_1 is written without its EndPoint and Clinic_2 is deleted, so scene 1 has a room with
  // no exit and scene 2 has no room at all. The base class has already written both files, and
  // Boot comes last because it loads the first room.
  BrokenRoomTest() : CustomerViewWorld({"Clinic_1"}) {
    std::filesystem::remove(std::filesystem::path(assets.path()) / "prefabs/Scene/Clinic_2.json");
    Boot();
  }
};

TEST_F(BrokenRoomTest, MissingExitOrRoomIsLoggedAndTheWalksStillEnd) {
  EXPECT_TRUE(log.Contains(plat::LogLevel::Error, "Scene/Clinic_1"));
  EXPECT_TRUE(log.Contains(plat::LogLevel::Error, "\"EndPoint\""));
  Announce(SexState::Man, Clothing::A, Hairstyle::C);
  Run(2.3f);
  ASSERT_EQ(State(), BattleState::Idle);
  plat::SceneObject* model = StandingModel();
  // The same steps as LieDown and GetUp, written out because those helpers belong to the other
  // fixture.
  BattleMgr::Instance().SwitchGoBed();
  Send::SendMsg(SendType::ChangeCustomerTreat);
  BattleMgr::Instance().SwitchTreat();
  BattleMgr::Instance().ChangeBattleState(BattleState::GoDownBed);
  Send::SendMsg(SendType::DeleCustomerTreat);
  BattleMgr::Instance().SwitchGoDownBed();
  Standing().eventProxy.get()->AnimatorHappyEndEvent();
  Run(2.3f);
  EXPECT_EQ(State(), BattleState::GoIdle);
  // The room's origin is at x = 0.5, not at zero, so this tells the fallback to the room from a
  // fallback to the world's origin.
  EXPECT_TRUE(Near(model->transform().position(), kRoom1.origin));

  // Clears the errors from booting, so the one found next must come from the switch to scene 2.
  log.Clear();
  BattleMgr::Instance().ChangeBattle(2);
  EXPECT_TRUE(log.Contains(plat::LogLevel::Error, "Scene/Clinic_2"));
  EXPECT_FALSE(BattleViewMgr::Instance().objScene.IsAlive());
  Announce(SexState::Man, Clothing::A, Hairstyle::C);
  Run(2.3f);
  EXPECT_EQ(State(), BattleState::Idle);
  EXPECT_TRUE(Near(StandingModel()->transform().position(), glm::vec3(0.0f)));
}

// A customer whose model is missing is logged and still comes and goes, unseen.
TEST_F(CustomerViewsTest, ACustomerWithoutModelStillArrivesAndLeaves) {
  // Removing the file after Boot is early enough, because the standing model is loaded only when
  // its look is announced.
  std::filesystem::remove(std::filesystem::path(assets.path()) / "prefabs/CustomerIdle/Idle_Man_A_E.json");
  Announce(SexState::Man, Clothing::A, Hairstyle::E);
  EXPECT_TRUE(log.Contains(plat::LogLevel::Error, "CustomerIdle/Idle_Man_A_E"));
  Run(2.3f);
  EXPECT_EQ(State(), BattleState::Idle);
  LieDown();
  GetUp();
  Run(2.1f);  // no hook will report the happy end: it leaves after the emoji time
  EXPECT_EQ(interstitials, 1);
  // The walk out takes its usual time with no model to move, so the state still reaches GoIdle and
  // the next customer can come.
  Run(2.3f);
  EXPECT_EQ(State(), BattleState::GoIdle);
}

}  // namespace
