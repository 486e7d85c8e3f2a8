/*
 * Plays the whole game headless for six game minutes from a fresh save, twice with one seed, and
 * demands the same manager state and the same bus messages. Each frame the game advances by a
 * fixed step, its messages reach the Player, which queues delayed reactions, and the Player's step
 * then runs what is due and calls the managers as the views and the HUD would. Snapshots are taken
 * after that step. A run boots the game, attaches the recorder and the Player once the main state
 * is reached, and resets the world at its end, because the managers are shared by the whole
 * process.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Cli.h"
#include "app/Game.h"
#include "frame/boot/GameStateMgr.h"
#include "frame/bus/Send.h"
#include "frame/tables/RefScene.h"
#include "frame/tables/RefUnits.h"
#include "platform/core/Time.h"
#include "platform/core/WorldReset.h"
#include "platform/loop/FrameLoop.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tweens.h"
#include "services/AdLayer.h"
#include "services/Analytics.h"
#include "simulation/AdMgr.h"
#include "simulation/BattleMgr.h"
#include "simulation/CurrencyMgr.h"
#include "simulation/CustomerMgr.h"
#include "simulation/NeedleMgr.h"
#include "simulation/TutorialMgr.h"
#include "support/SimFixture.h"
#include "support/TempDir.h"

namespace {

constexpr int kFps = 60;
constexpr int kMinutes = 6;
// 6 * 60 * 60 = 21600 frames.
constexpr long kFrames = kMinutes * 60L * kFps;

// Every observable field of the managers, by name, values in round-trip text.
using Snapshot = std::vector<std::pair<std::string, std::string>>;

// An enum is written as its number; the choice is made at compile time because the plain branch
// need not compile for an enum. Floating-point values get the shortest text that reads back to the
// same value, so equal texts mean equal values, not merely close ones.
template <class T>
void Put(Snapshot& s, std::string name, const T& value) {
  if constexpr (std::is_enum_v<T>) s.emplace_back(std::move(name), fmt::format("{}", static_cast<int>(value)));
  else s.emplace_back(std::move(name), fmt::format("{}", value));
}

Snapshot Capture(long frame) {
  Snapshot s;
  // Must stay the first entry: ExpectSame prints entry 0 as the frame count of a difference.
  Put(s, "frame", frame);
  Put(s, "GameStateMgr.curState", GameStateMgr::Instance().curState);
  Put(s, "GameStateMgr.preState", GameStateMgr::Instance().preState);

  BattleMgr& battle = BattleMgr::Instance();
  Put(s, "BattleMgr.SceneId", battle.SceneId());
  Put(s, "BattleMgr.battleState", battle.battleState);
  Put(s, "BattleMgr.currentTreatTime", battle.currentTreatTime);
  for (const auto& [id, r] : battle.battleInfoDic) {
    const std::string p = fmt::format("BattleInfo[{}].", id);
    Put(s, p + "money", r.CurrentScenenMoney());
    Put(s, p + "AddNeedleCount", r.AddNeedleCount());
    Put(s, p + "MergeNeedleCount", r.MergeNeedleCount());
    Put(s, p + "UpgradeIcomeCount", r.UpgradeIcomeCount());
    Put(s, p + "IsUnlock", r.IsUnlock());
    Put(s, p + "MaxNeedleLevel", r.MaxNeedleLevel());
    Put(s, p + "TreatCount", r.TreatCount());
    Put(s, p + "addNeedleMoney", r.addNeedleMoney);
    Put(s, p + "mergeNeedleMoney", r.mergeNeedleMoney);
    Put(s, p + "upgradeIcomeMoney", r.upgradeIcomeMoney);
    Put(s, p + "powAdd", r.powAdd);
    Put(s, p + "addCount", r.addCount);
    Put(s, p + "powMerge", r.powMerge);
    Put(s, p + "mergeCount", r.mergeCount);
  }

  NeedleMgr& needles = NeedleMgr::Instance();
  // The slot is part of the name, so a needle sitting in another slot shows up as a different
  // member, not just as a different value.
  for (const auto& [slot, n] : needles.currentNeedleInfoDic) {
    const std::string p = fmt::format("NeedleInfo[{}].", slot);
    Put(s, p + "sceneId", n->sceneId);
    Put(s, p + "Level", n->Level());
    Put(s, p + "isGetMoney", n->isGetMoney);
    Put(s, p + "getMoney", n->getMoney);
  }
  Put(s, "NeedleMgr.currentNeedleCount", needles.currentNeedleCount);
  Put(s, "NeedleMgr.currentNeedleSpeed", needles.currentNeedleSpeed);
  Put(s, "NeedleMgr.maxNeedleLevel", needles.maxNeedleLevel);
  Put(s, "NeedleMgr.isShowFlyText", needles.isShowFlyText);
  Put(s, "NeedleMgr.currentMoneyTime", needles.currentMoneyTime);
  Put(s, "NeedleMgr.currentFlyTextTime", needles.currentFlyTextTime);

  CustomerMgr& customers = CustomerMgr::Instance();
  // Whether there is a customer is recorded on its own. The customer's fields follow only when
  // there is one, so runs that disagree on this produce snapshots of different length, which
  // ExpectSame reports first.
  Put(s, "CustomerMgr.customerInfo", customers.customerInfo.has_value());
  if (customers.customerInfo) {
    Put(s, "CustomerInfo.sexState", customers.customerInfo->sexState);
    Put(s, "CustomerInfo.hairstyle", customers.customerInfo->hairstyle);
    Put(s, "CustomerInfo.clothing", customers.customerInfo->clothing);
  }
  Put(s, "CustomerMgr.currentCreactTime", customers.currentCreactTime);
  Put(s, "CustomerMgr.isCreact", customers.isCreact);
  Put(s, "CustomerMgr.mainData", customers.mainData);

  AdMgr& ads = AdMgr::Instance();
  Put(s, "AdMgr.currentDoubleSpeedTime", ads.currentDoubleSpeedTime);
  Put(s, "AdMgr.currentShowFlyAdTime", ads.currentShowFlyAdTime);
  Put(s, "AdMgr.currentShowAdButtonTime", ads.currentShowAdButtonTime);
  Put(s, "AdMgr.currentLessNeedleAdTime", ads.currentLessNeedleAdTime);
  Put(s, "AdMgr.isShowAdButton", ads.isShowAdButton);
  Put(s, "AdMgr.isFlyAd", ads.isFlyAd);
  Put(s, "AdMgr.isDoubleSpeed", ads.isDoubleSpeed);
  Put(s, "AdMgr.isTemDoubleSpeed", ads.isTemDoubleSpeed);
  Put(s, "AdMgr.isShowAdLessNeedle", ads.isShowAdLessNeedle);

  Put(s, "TutorialMgr.TutorialProgress", TutorialMgr::Instance().TutorialProgress());
  Put(s, "Time.time", plat::Time::time());
  return s;
}

// Plays the part of the views and the HUD, reacting to the state only, so two runs take the same
// steps exactly when the game behaves the same.
class Player {
 public:
  // The registrations bind this object's address. The destructor has to undo each with the same
  // binding, and copying is forbidden because a copy would not be registered but would unregister
  // in its destructor.
  Player() {
    Send::RegisterMsg(SendType::AddNeedle, BroadcastCallBack::Bind<&Player::OnAddNeedle>(this));
    Send::RegisterMsg(SendType::MergeNeedle, BroadcastCallBack::Bind<&Player::OnMergeNeedle>(this));
    Send::RegisterMsg(SendType::ShowFlyAd, BroadcastCallBack::Bind<&Player::OnShowFlyAd>(this));
    Send::RegisterMsg(SendType::ChangeBattleState, BroadcastCallBack::Bind<&Player::OnState>(this));
  }
  ~Player() {
    Send::UnregisterMsg(SendType::AddNeedle, BroadcastCallBack::Bind<&Player::OnAddNeedle>(this));
    Send::UnregisterMsg(SendType::MergeNeedle, BroadcastCallBack::Bind<&Player::OnMergeNeedle>(this));
    Send::UnregisterMsg(SendType::ShowFlyAd, BroadcastCallBack::Bind<&Player::OnShowFlyAd>(this));
    Send::UnregisterMsg(SendType::ChangeBattleState, BroadcastCallBack::Bind<&Player::OnState>(this));
  }
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Called once after every frame.
  void Step(long frame) {
    // Comes first because it sets frame_, from which OnState dates a state change and Later counts
    // its delay. A due action may itself change the state, so inState is worked out after it.
    RunDue(frame);
    BattleMgr& battle = BattleMgr::Instance();
    NeedleMgr& needles = NeedleMgr::Instance();
    TutorialMgr& tutorial = TutorialMgr::Instance();
    // Frames since the last state change. The steps below compare it for equality, so each happens
    // once per state, provided that Step is called for every frame without a gap. A change made
    // during the game's own frame is dated one frame back and is seen here as 1.
    const long inState = frame - stateSince_;
    switch (battle.battleState) {
      case BattleState::GoIdle:
        // The walk in takes 2 s once the customer exists.
        if (!CustomerMgr::Instance().isCreact && inState == 2 * kFps) battle.ChangeBattleState(BattleState::Idle);
        break;
      case BattleState::Idle:
        // The tutorial moves on half a second in, ahead of the step to the bed at one second.
        if (inState == kFps / 2 && tutorial.IsEqualsTutorial(TutorialType::IdleMoveTrigger)) tutorial.NextTutorial();
        if (inState == kFps) battle.SwitchGoBed();
        break;
      case BattleState::GoBed:
        if (inState == kFps) battle.SwitchTreat();
        break;
      case BattleState::Treat:
        if (inState == kFps / 2 && tutorial.IsEqualsTutorial(TutorialType::IdleTreat)) tutorial.NextTutorial();
        // Paid needles come every 0.75 s and free ones every 200 frames. Both fall together every
        // 1800 frames, and then the paid one goes first.
        if (inState % 45 == 0) needles.AddNeedle(false);
        if (inState % 200 == 0) needles.AddNeedle(true);  // the free needle of an ad
        // Tries a merge three times a second, but only when the manager lists needles to merge. A
        // tutorial waiting for the merge is advanced before it.
        if (inState % 20 == 0 && !needles.GetMergeNeedle().empty()) {
          if (tutorial.IsEqualsTutorial(TutorialType::IdleMergerNeedle)) tutorial.NextTutorial();
          needles.MergeNeedle(false);
        }
        if (inState % 300 == 0) battle.GetCurrentBattleInfo().UpgradeUpgradeIcome(false);
        if (inState % 97 == 0) AdMgr::Instance().StartClickDouble();
        break;
      case BattleState::GoDownBed:
        if (inState == kFps) battle.SwitchGoDownBed();
        break;
      case BattleState::TreatEnd:
        // Tied to the first frame of the state so that the bonus is paid once per customer.
        if (inState == 1) CurrencyMgr::Instance().AddMoney(needles.currentNeedleSpeed * 30);  // the happy bonus
        if (inState == 2 * kFps) {
          battle.ChangeBattleState(BattleState::GoIdle);
          Send::SendMsg(SendType::DeleCustomerIdle);
        }
        break;
    }
    // Frame 5400, a minute and a half in, whatever state the treatment is in.
    if (frame == 90 * kFps) AdMgr::Instance().StartDoubleSpeed();
    // A big reward, then the second clinic, while no treatment runs.
    if (frame >= 4 * 60 * kFps && !switched_ &&
        (battle.battleState == BattleState::GoIdle || battle.battleState == BattleState::Idle)) {
      // From frame 14400 on, the switch waits for a state without treatment, hence the flag
      // instead of an exact frame. It keeps the switch to one per run and is also read at the end
      // as proof that it happened.
      switched_ = true;
      // The list is indexed from zero, so entry 1 goes with the clinic that ChangeBattle is given
      // as 2. The unlock price is paid in before the unlock.
      BattleInfo& two = *battle.GetIsChangerBattleInfo()[1];
      CurrencyMgr::Instance().AddMoney(two.unlcokMoney);
      two.UnlockScene();
      battle.ChangeBattle(2);
      Send::SendMsg(SendType::DeleCustomerIdle);  // the views clear the waiting customer
    }
  }

  int merges = 0, flyAds = 0;
  bool switched_ = false;

 private:
  // The delay counts from the last frame Step has seen. A message sent while the game computes
  // frame 100 finds frame_ at 99, so a delay of 20 falls due at frame 119.
  void Later(long frames, std::function<void()> f) { due_.push_back({frame_ + frames, std::move(f)}); }
  // Runs due actions in the order they were queued.
  void RunDue(long frame) {
    frame_ = frame;
    for (std::size_t i = 0; i < due_.size();) {
      if (due_[i].first <= frame) {
        // The action is moved out and erased before it is called, because it may queue another and
        // so reallocate the list. The index stays put after the erase, since the next entry has
        // slid into its place.
        auto f = std::move(due_[i].second);
        due_.erase(due_.begin() + static_cast<long>(i));
        f();
      } else {
        ++i;
      }
    }
  }
  void OnAddNeedle(const Payload& p) {
    auto slot = PayloadAt<std::shared_ptr<NeedleInfo>>(p, 0);
    const bool isNew = PayloadAt<bool>(p, 1);
    // Stands in for the needle's flight: after 20 frames it starts to earn, and a new one also
    // drives the treatment. The lambda holds a shared pointer, so the needle stays alive until
    // then even if the manager has let go of it.
    Later(20, [slot, isNew] {
      slot->isGetMoney = true;
      if (isNew) BattleMgr::Instance().TreatController();
    });
  }
  void OnMergeNeedle(const Payload& p) {
    ++merges;
    // The message carries the function that completes the merge. It is called 45 frames later, as
    // a view would after its animation.
    Later(45, PayloadAt<std::function<void()>>(p, 1));
  }
  void OnShowFlyAd(const Payload&) {
    ++flyAds;
    // The flying ad stays for 180 frames and is then stopped without being taken.
    Later(3 * kFps, [] { AdMgr::Instance().StopFlyAd(); });
  }
  void OnState(const Payload&) { stateSince_ = frame_; }

  // Pairs of the frame at which an action falls due and the action itself.
  std::vector<std::pair<long, std::function<void()>>> due_;
  long frame_ = 0;
  long stateSince_ = 0;
};

struct Session {
  std::vector<Snapshot> snapshots;  // one a game minute, and the last frame
  std::vector<SendType> messages;
  int merges = 0, flyAds = 0, customers = 0;
  bool switched = false;
};

class Determinism : public ::testing::Test {
 protected:
  static void ResetWorld() { plat::ResetWorldForTests(); }
  // Resetting on both sides keeps state from other tests out of these runs and theirs out of the
  // next test.
  void SetUp() override { ResetWorld(); }
  void TearDown() override { ResetWorld(); }

  // A fresh installation played for kMinutes with this seed.
  static Session Play(std::uint64_t seed) {
    // Declared before the game and so destroyed after it: the folder exists for as long as the
    // game may write its save. A new folder per run also means that no run starts from another's
    // progress.
    TempDir dir;
    Game game;
    CliOptions o;
    o.headless = true;
    o.seed = seed;
    o.savePath = dir.File("save.db");
    o.logLevel = plat::LogLevel::Off;
    game.Boot(o);
    Session run;
    {
      // The inner block ends the Player first and the recorder after it, both before the game
      // quits and the world is reset, so the Player unregisters while the bus it registered with
      // still stands.
      BusRecorder bus;
      std::unique_ptr<Player> player;
      for (long frame = 1; frame <= kFrames; ++frame) {
        // A constant step instead of the clock, so the speed of the machine has no influence on
        // the result.
        game.Frame(1.0f / kFps);
        // The bus is fresh once the boot has initialised the managers.
        if (!player && GameStateMgr::Instance().curState == GameState::Main) {
          bus.Attach();
          player = std::make_unique<Player>();
        }
        if (player) player->Step(frame);
        // The last frame, 21600, is also a full minute. One condition covers both, which gives six
        // snapshots and not seven.
        if (frame % (60 * kFps) == 0 || frame == kFrames) run.snapshots.push_back(Capture(frame));
      }
      run.messages = bus.Types();
      run.customers = bus.Count(SendType::CreactCustomerIdle);
      // Relies on the game having reached its main state during the run; before that there is no
      // Player to ask.
      run.merges = player->merges;
      run.flyAds = player->flyAds;
      run.switched = player->switched_;
    }
    game.Quit();
    // SetUp runs once per test, but a test plays several sessions, so each has to clean up for the
    // next.
    ResetWorld();
    return run;
  }

  // Names the first member that differs, with the minute it differs in.
  static void ExpectSame(const Session& a, const Session& b) {
    // Sizes and names are compared before values because the two lists are walked by index. A
    // fatal assertion leaves at the first difference, the earliest one, as later ones usually
    // follow from it.
    ASSERT_EQ(a.snapshots.size(), b.snapshots.size());
    for (std::size_t i = 0; i < a.snapshots.size(); ++i) {
      const Snapshot& x = a.snapshots[i];
      const Snapshot& y = b.snapshots[i];
      ASSERT_EQ(x.size(), y.size()) << "snapshot " << i << " has other members";
      for (std::size_t m = 0; m < x.size(); ++m) {
        ASSERT_EQ(x[m].first, y[m].first) << "snapshot " << i;
        ASSERT_EQ(x[m].second, y[m].second) << x[m].first << " differs in snapshot " << i << " (" << x[0].second
                                            << " frames)";
      }
    }
    EXPECT_EQ(a.messages, b.messages) << "the bus carried other messages";
  }
};

}  // namespace

TEST_F(Determinism, TheSameSeedAndStepsGiveTheSameStateMemberForMember) {
  const Session first = Play(7);
  const Session second = Play(7);
  // The session went through what the game has to offer, or the comparison proves little.
  EXPECT_GE(first.customers, 3);
  // These minimums guard the comparison: two runs that got stuck early would agree as well.
  EXPECT_GE(first.merges, 5);
  EXPECT_GE(first.flyAds, 3);
  EXPECT_TRUE(first.switched);
  ExpectSame(first, second);

  // And the comparison sees the random draws: another seed gives other customers.
  const Session other = Play(8);
  bool differs = false;
  // A single differing snapshot is enough, and the shorter run limits the walk. Without this
  // check, a capture that missed the random draws would pass unnoticed.
  for (std::size_t i = 0; i < other.snapshots.size() && i < first.snapshots.size(); ++i)
    differs = differs || other.snapshots[i] != first.snapshots[i];
  EXPECT_TRUE(differs);
}
