#pragma once
// A fresh simulation world per test: plat::ResetWorldForTests() (which leaves an empty in-memory
// store; a test may open a file in a temp dir), scene rows 1 and 2, recorded bus messages, window
// hooks and analytics events.
//
// Header-only on purpose: every test program links tests/support/*.cpp, also the platform ones
// that have no frame or simulation library to resolve these against.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frame/bus/Send.h"
#include "frame/bus/Singleton.h"
#include "frame/tables/RefScene.h"
#include "platform/core/Time.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "simulation/BattleMgr.h"
#include "simulation/CurrencyMgr.h"
#include "simulation/NeedleMgr.h"
#include "simulation/SimulationHooks.h"
#include "simulation/TutorialMgr.h"
#include "support/FreshWorld.h"
#include "support/TempDir.h"

struct BusRecord {
  SendType type;
  Payload payload;
};

// Every message of every id, in send order, from construction until destruction.
class BusRecorder {
 public:
  BusRecorder() { Attach(); }
  ~BusRecorder() {
    if (Send::HasInstance()) ForAll<false>(std::make_integer_sequence<int, kLastId + 1>{});
  }
  BusRecorder(const BusRecorder&) = delete;
  BusRecorder& operator=(const BusRecorder&) = delete;

  // Registers on the bus as it is now (again after the singletons were reset) and forgets the past.
  void Attach() {
    records_.clear();
    ForAll<true>(std::make_integer_sequence<int, kLastId + 1>{});
  }

  const std::vector<BusRecord>& Records() const { return records_; }
  void Clear() { records_.clear(); }

  // Ids in send order; with a filter, only those ids.
  std::vector<SendType> Types(std::initializer_list<SendType> only = {}) const {
    std::vector<SendType> out;
    for (const auto& r : records_)
      if (only.size() == 0 || Contains(only, r.type)) out.push_back(r.type);
    return out;
  }
  int Count(SendType type) const {
    int n = 0;
    for (const auto& r : records_) n += r.type == type;
    return n;
  }
  std::vector<Payload> Payloads(SendType type) const {
    std::vector<Payload> out;
    for (const auto& r : records_)
      if (r.type == type) out.push_back(r.payload);
    return out;
  }
  // The payload of the latest message of this id; a test failure and an empty payload if none.
  Payload Last(SendType type) const {
    for (auto it = records_.rbegin(); it != records_.rend(); ++it)
      if (it->type == type) return it->payload;
    ADD_FAILURE() << "no message " << ToString(type) << " was sent";
    return {};
  }

  template <SendType T>
  void On(const Payload& objs) {
    records_.push_back({T, objs});
  }

 private:
  static constexpr int kLastId = static_cast<int>(SendType::RefLessNeedle);

  static bool Contains(std::initializer_list<SendType> list, SendType t) {
    for (SendType s : list)
      if (s == t) return true;
    return false;
  }
  template <bool Register, int... Ids>
  void ForAll(std::integer_sequence<int, Ids...>) {
    (Apply<Register, static_cast<SendType>(Ids)>(), ...);
  }
  template <bool Register, SendType T>
  void Apply() {
    if constexpr (static_cast<int>(T) >= 1) {
      const auto cb = BroadcastCallBack::Bind<&BusRecorder::On<T>>(this);
      if (Register) Send::RegisterMsg(T, cb);
      else Send::UnregisterMsg(T, cb);
    }
  }

  std::vector<BusRecord> records_;
};

// Scene rows the fixture installs: scene 1 (Back) and scene 2 (Face) with different slot counts,
// so a test mixing them up shows it.
struct SimScenes {
  static constexpr int kScene1Slots = 12;
  static constexpr int kScene2Slots = 15;
  static constexpr double kScene2UnlockMoney = 30000;

  static RefScene Row(int id, const char* name, SceneType type, int slots, double unlockMoney) {
    RefScene r;
    r.Index = id;
    r.WordId = id;
    r.SceneName = name;
    r.SceneType = type;
    r.NeeleMaxCount = slots;
    r.UnlockMoney = unlockMoney;
    return r;
  }
  static void Fill() {
    RefScene::cacheMap.clear();
    RefScene::cacheMap.emplace(1, Row(1, "Clinic_1", SceneType::Back, kScene1Slots, 0));
    RefScene::cacheMap.emplace(2, Row(2, "Clinic_2", SceneType::Face, kScene2Slots, kScene2UnlockMoney));
  }
};

// A fresh world holding the two scene rows.
class SimWorld {
 public:
  SimWorld() { SimScenes::Fill(); }

 private:
  FreshWorld fresh_;  // first: the rows go into the fresh world
};

class SimFixture : public ::testing::Test {
 protected:
  SimFixture() {
    SimulationHooks& hooks = SimulationHooks::Get();
    hooks.isHandBusy = [this] { return handBusy; };
    hooks.showNewNeedleWindow = [this](int level) { newNeedleWindows.push_back(level); };
    hooks.showRateWindow = [this] { ++rateWindows; };
  }

  // Switches the store to a file (loading what it holds); the in-memory store is dropped.
  static bool OpenStoreFile(const std::string& path) { return plat::PreferenceStore::Main().Open(path); }

  // The managers of this layer in their boot order, BattleMgr twice as the boot does.
  static void BootSimulation() {
    BattleMgr::Instance().Init();
    CurrencyMgr::Instance().Init();
    TutorialMgr::Instance().Init();
    BattleMgr::Instance().Init();
    NeedleMgr::Instance().Init();
  }

  // A process restart on the same store: fresh managers, the recorder on the new bus, booted.
  void Restart() {
    ResetAllSingletonsForTests();
    bus.Attach();
    BootSimulation();
  }

  static void StartTreat() { BattleMgr::Instance().ChangeBattleState(BattleState::Treat); }
  // What the needle views do when they finish placing: every filled slot starts to earn.
  static void PlaceNeedles() {
    for (auto& [slot, info] : NeedleMgr::Instance().currentNeedleInfoDic)
      if (info->Level() > 0) info->isGetMoney = true;
  }
  static NeedleInfo& Slot(int slot) { return *NeedleMgr::Instance().currentNeedleInfoDic.at(slot); }
  static std::vector<int> SlotLevels() {
    std::vector<int> levels;
    for (auto& [slot, info] : NeedleMgr::Instance().currentNeedleInfoDic) levels.push_back(info->Level());
    return levels;
  }
  static double Money() { return CurrencyMgr::Instance().Money(); }
  static void SetMoney(double money) { CurrencyMgr::Instance().SetMoney(money); }
  static BattleInfo& Record() { return BattleMgr::Instance().GetCurrentBattleInfo(); }

  // One frame of `step` seconds: the clock, then the needle manager's tick.
  static void Frame(float step, float speed = 1) {
    plat::Time::BeginFrame(step);
    NeedleMgr::Instance().Updata(speed);
  }

  // Analytics identifiers ("UnlockScene:1") in the order they were tracked.
  std::vector<std::string> AnalyticsEvents() const {
    static constexpr std::string_view prefix = "Analytics event ";
    std::vector<std::string> out;
    for (const auto& line : log.Lines())
      if (line.text.rfind(prefix, 0) == 0) out.push_back(line.text.substr(prefix.size()));
    return out;
  }
  int AnalyticsCount(const std::string& id) const {
    int n = 0;
    for (const auto& e : AnalyticsEvents()) n += e == id;
    return n;
  }

  SimWorld world;  // first: the members below start in the fresh world
  plat::LogCapture log;
  BusRecorder bus;
  bool handBusy = false;
  std::vector<int> newNeedleWindows;
  int rateWindows = 0;
};
