/*
 * Plays a five-minute game twice from one seed and requires every captured text to match, then
 * plays another seed and requires some difference. Play resets the world, boots it on temporary
 * assets and runs frames of fixed length; after each frame Player acts on the state it finds, and
 * at intervals Capture turns managers, views and the scene tree into pairs of name and text. The
 * game state sits in singletons, so sessions must run one after another, with a reset before the
 * seed and another before the temporary assets go. Snapshots are compared by position, which makes
 * the order of their entries part of the result.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/WorldReset.h"
#include "platform/fx/WorldText.h"
#include "platform/scene/Scene.h"
#include "support/PresentationWorld.h"
#include "support/TempAssetRoot.h"

namespace {

// 1/64 is a power of two, so a float holds the frame length exactly.
constexpr int kFps = 64;
// 5 * 60 * 64 = 19200 frames.
constexpr long kFrames = 5L * 60 * kFps;  // five game minutes
// Every 1280 frames, which gives 19200 / 1280 = 15 snapshots a session.
constexpr long kSnapshotEvery = 20L * kFps;

// Every member of the managers and views, and every scene object, by name; values as
// round-trip text, so two states are equal exactly when their texts are.
using Snapshot = std::vector<std::pair<std::string, std::string>>;

// Enums go in as their integer value, because fmt does not format a scoped enum by itself.
template <class T>
void Put(Snapshot& s, std::string name, const T& value) {
  if constexpr (std::is_enum_v<T>) s.emplace_back(std::move(name), fmt::format("{}", static_cast<int>(value)));
  else s.emplace_back(std::move(name), fmt::format("{}", value));
}
// Being no template, this overload wins over the one above for an exact vec3 argument.
void Put(Snapshot& s, std::string name, const glm::vec3& v) {
  s.emplace_back(std::move(name), fmt::format("{} {} {}", v.x, v.y, v.z));
}
// Objects are recorded by name, since an address may differ between two runs that behave the same.
// A handle that tests false reads as "-".
std::string NameOf(const plat::Handle<plat::SceneObject>& h) { return h ? h->name() : "-"; }

// Walks the tree parent first, building paths such as "/CameraRig/Main Camera". Siblings of the
// same name share a path, which does no harm because entries are matched by position.
void PutObject(Snapshot& s, const plat::SceneObject& o, const std::string& parent) {
  const std::string path = parent + "/" + o.name();
  const plat::Transform& t = o.transform();
  s.emplace_back(path, fmt::format("{} {} {} {} | {} {} {} {} | {} {} {}", o.activeSelf(), t.localPosition().x,
                                   t.localPosition().y, t.localPosition().z, t.localRotation().w, t.localRotation().x,
                                   t.localRotation().y, t.localRotation().z, t.localScale().x, t.localScale().y,
                                   t.localScale().z));
  // This and the next three components add an entry only where the object has them, so one that
  // exists in just one run shifts the entries and is noticed.
  if (const auto* text = o.GetComponent<plat::WorldText>())
    s.emplace_back(path + ".text", fmt::format("{} {}", text->text(), text->alpha()));
  if (const auto* fx = o.GetComponent<plat::ParticleEffect>())
    s.emplace_back(path + ".fx", fmt::format("{} {}", fx->IsPlaying(), fx->particleCount()));
  if (const auto* a = o.GetComponent<plat::Animator>())
    s.emplace_back(path + ".animator", fmt::format("{} {}", a->currentStateName(), a->stateTime()));
  if (const auto* c = o.GetComponent<plat::Camera>()) Put(s, path + ".fieldOfView", c->fieldOfView());
  for (std::size_t i = 0; i < o.childCount(); ++i) PutObject(s, *o.child(i), path);
}

Snapshot Capture(long frame) {
  Snapshot s;
  Put(s, "frame", frame);
  BattleMgr& battle = BattleMgr::Instance();
  Put(s, "BattleMgr.SceneId", battle.SceneId());
  Put(s, "BattleMgr.battleState", battle.battleState);
  Put(s, "BattleMgr.currentTreatTime", battle.currentTreatTime);
  // Entries land in the order the container yields them, so that order has to repeat between runs
  // as well.
  for (const auto& [id, r] : battle.battleInfoDic) {
    const std::string p = fmt::format("BattleInfo[{}].", id);
    Put(s, p + "money", r.CurrentScenenMoney());
    Put(s, p + "AddNeedleCount", r.AddNeedleCount());
    Put(s, p + "MergeNeedleCount", r.MergeNeedleCount());
    Put(s, p + "UpgradeIcomeCount", r.UpgradeIcomeCount());
    Put(s, p + "TreatCount", r.TreatCount());
  }
  NeedleMgr& needles = NeedleMgr::Instance();
  for (const auto& [slot, n] : needles.currentNeedleInfoDic)
    Put(s, fmt::format("NeedleInfo[{}]", slot), fmt::format("{} {} {}", n->sceneId, n->Level(), n->isGetMoney));
  Put(s, "NeedleMgr.currentMoneyTime", needles.currentMoneyTime);
  Put(s, "NeedleMgr.isShowFlyText", needles.isShowFlyText);
  Put(s, "CustomerMgr.isCreact", CustomerMgr::Instance().isCreact);
  Put(s, "AdMgr.currentDoubleSpeedTime", AdMgr::Instance().currentDoubleSpeedTime);

  NeedleViewMgr& views = NeedleViewMgr::Instance();
  for (const auto& [slot, v] : views.needleViewDic)
    Put(s, fmt::format("NeedleView[{}]", slot),
        fmt::format("{} {}", NameOf(v.ItemGo), v.needleInfo ? v.needleInfo->index : 0));
  // The indices are joined in queue order, so the same needles waiting in another order count as a
  // difference.
  std::string queue;
  for (const auto& n : views.idleAddNeedleInfo) queue += fmt::format("{} ", n->index);
  Put(s, "NeedleViewMgr.idleAddNeedleInfo", queue);
  Put(s, "NeedleViewMgr.newNeedleCount", views.newNeedleCount);
  Put(s, "NeedleViewMgr.isAnimator", views.isAnimator);
  Put(s, "HandView.isAnimatioHand", views.handView.isAnimatioHand);
  Put(s, "HandView.tweener", fmt::format("{} {}", views.handView.tweener.IsActive(), views.handView.tweener.timeScale()));

  CustomerViewMgr& customers = CustomerViewMgr::Instance();
  // Each customer view adds its entries only while it exists, so a customer present in one run
  // alone changes the snapshot's size.
  if (const auto& idle = customers.customerIdleView) {
    Put(s, "CustomerIdleView.ItemGo", NameOf(idle->ItemGo));
    Put(s, "CustomerIdleView.moving", fmt::format("{} {}", idle->IsMoving(), idle->IsLeaving()));
  }
  if (const auto& lying = customers.customerTreatView) {
    Put(s, "CustomerTreatView.ItemGo", NameOf(lying->ItemGo));
    // The names keep the list's order, so the same points listed differently do not match.
    std::string free;
    for (const auto& p : lying->NeedleObjList) free += NameOf(p) + ",";
    Put(s, "CustomerTreatView.NeedleObjList", free);
    Put(s, "CustomerTreatView.deleNeedleObjList", lying->deleNeedleObjList.size());
  }
  CameraViewMgr& camera = CameraViewMgr::Instance();
  Put(s, "CameraViewMgr.lastPos", camera.lastPos);
  Put(s, "BattleViewMgr.objScene", NameOf(BattleViewMgr::Instance().objScene));

  const plat::Scene& scene = plat::Scene::Current();
  for (std::size_t i = 0; i < scene.rootCount(); ++i) PutObject(s, *scene.root(i), "");
  Put(s, "Time.time", plat::Time::time());
  return s;
}

// Plays the HUD and the player, reacting to the state only, so two runs take the same steps
// exactly when the game behaves the same.
class Player {
 public:
  void Step(long frame) {
    BattleMgr& battle = BattleMgr::Instance();
    NeedleMgr& needles = NeedleMgr::Instance();
    // A state is timed from the frame on which the player first sees it, where "in" is 0.
    if (battle.battleState != state_) {
      state_ = battle.battleState;
      since_ = frame;
    }
    const long in = frame - since_;
    switch (state_) {
      case BattleState::Idle:
        // Testing for equality makes this fire once per visit to the state, one second after it
        // was first seen.
        if (in == kFps) battle.SwitchGoBed();
        break;
      case BattleState::GoBed:
        // 32 frames, half a second, into the state.
        if (in == kFps / 2) {
          ++treatments;
          pw::LieDown();
        }
        break;
      case BattleState::Treat:
        // Zero is a multiple of every period, so the first treatment frame already adds a needle
        // of each kind. At frame 600 both calls fall together again (15 * 40 and 4 * 150).
        if (in % 40 == 0) needles.AddNeedle(false);
        if (in % 150 == 0) needles.AddNeedle(true);
        // Asks for a merge only when one is available and the hand is not animating; a missed turn
        // is tried again 20 frames later.
        if (in % 20 == 0 && !needles.GetMergeNeedle().empty() && !NeedleViewMgr::Instance().handView.isAnimatioHand) {
          ++merges;
          needles.MergeNeedle(true);
        }
        if (in % 300 == 0) battle.GetCurrentBattleInfo().UpgradeUpgradeIcome(true);
        // 97 shares no factor with the other periods, so the clicks keep shifting against them.
        if (in % 97 == 0) AdMgr::Instance().StartClickDouble();
        break;
      case BattleState::GoDownBed:
        if (in == kFps / 2) pw::GetUp();
        break;
      default:
        break;
    }
    // Frame 4480, once, whatever state the game is in.
    if (frame == 70 * kFps) AdMgr::Instance().StartDoubleSpeed();
    // From frame 11520 on, the switch waits for a state with no treatment under way, and the flag
    // keeps it to one.
    if (frame >= 3 * 60 * kFps && !switched &&
        (battle.battleState == BattleState::GoIdle || battle.battleState == BattleState::Idle)) {
      switched = true;
      BattleInfo& two = *battle.GetIsChangerBattleInfo()[1];
      // Crediting the price first means the unlock does not hang on what the run has earned.
      CurrencyMgr::Instance().AddMoney(two.unlcokMoney);
      two.UnlockScene();
      battle.ChangeBattle(2);
    }
  }

  int treatments = 0, merges = 0;
  bool switched = false;

 private:
  // The game may start in another state; the first Step then notices the change and restarts the
  // count.
  BattleState state_ = BattleState::GoIdle;
  long since_ = 0;
};

struct Session {
  std::vector<Snapshot> snapshots;
  int treatments = 0, merges = 0, customers = 0;
  bool switched = false;
};

// The inner block ends the player, the asset folder and the log capture before the last reset. The
// first reset keeps anything left by an earlier session or test out of this one.
Session Play(std::uint64_t seed) {
  plat::ResetWorldForTests();
  Session run;
  {
    // Seeding comes before the scenes are filled and the game boots, so draws made there follow
    // the seed too.
    plat::Random::Seed(seed);
    plat::LogCapture quiet;
    plat::Log::SetConsole(false);
    TempAssetRoot assets;
    pw::FillScenes();
    pw::WriteAssets([&](const std::string& rel, const std::string& text) { assets.Write(rel, text); });
    pw::RegisterComponents();
    pw::Boot(true);
    Player player;
    int customers = 0;
    for (long frame = 1; frame <= kFrames; ++frame) {
      const bool wasCreact = CustomerMgr::Instance().isCreact;
      plat::FrameLoop::RunFrame(1.0f / kFps);
      // Counts the frames in which isCreact falls from true to false. A change made by the
      // player's step lies between two pairs of reads and is not counted.
      customers += wasCreact && !CustomerMgr::Instance().isCreact;
      player.Step(frame);
      // Captured after the step, so the snapshot includes what the player did on this frame.
      if (frame % kSnapshotEvery == 0) run.snapshots.push_back(Capture(frame));
    }
    run.treatments = player.treatments;
    run.merges = player.merges;
    run.switched = player.switched;
    run.customers = customers;
    plat::ResetWorldForTests();  // while the asset folder still exists
  }
  plat::ResetWorldForTests();
  return run;
}

}  // namespace

TEST(PresentationDeterminism, TheSameSeedAndStepsGiveTheSameViewsMemberForMember) {
  const Session first = Play(11);
  // The run went through what the views do, or the comparison proves little.
  EXPECT_GE(first.customers, 3);
  EXPECT_GE(first.treatments, 2);
  EXPECT_GE(first.merges, 5);
  EXPECT_TRUE(first.switched);

  const Session second = Play(11);
  // Equal sizes are asserted before indexing, here and for each snapshot, because the loops run to
  // the first session's size.
  ASSERT_EQ(first.snapshots.size(), second.snapshots.size());
  for (std::size_t i = 0; i < first.snapshots.size(); ++i) {
    const Snapshot& x = first.snapshots[i];
    const Snapshot& y = second.snapshots[i];
    ASSERT_EQ(x.size(), y.size()) << "snapshot " << i << " has other members";
    for (std::size_t m = 0; m < x.size(); ++m) {
      // Names are compared before values, so a shifted entry is reported as another member rather
      // than as a wrong value.
      ASSERT_EQ(x[m].first, y[m].first) << "snapshot " << i;
      ASSERT_EQ(x[m].second, y[m].second) << x[m].first << " differs in snapshot " << i;
    }
  }

  // And the comparison sees the draws: another seed puts needles on other pin points.
  const Session other = Play(12);
  // One differing snapshot is enough; the sessions need not differ everywhere.
  bool differs = false;
  for (std::size_t i = 0; i < other.snapshots.size() && i < first.snapshots.size(); ++i)
    differs = differs || other.snapshots[i] != first.snapshots[i];
  EXPECT_TRUE(differs);
}
