/*
 * Checks lazily created single instances, a plain one and one that lives as a component on a scene
 * object, then the bookkeeping of a game state switch. The plain kind is reached by reference and
 * goes away on a reset, while the component kind is reached by pointer and goes away with its
 * object. The state test installs hooks that record what is closed and opened, so it can compare
 * those calls without real windows.
 */
#include <gtest/gtest.h>

#include "frame/boot/GameStateMgr.h"
#include "frame/bus/Singleton.h"
#include "frame/bus/SingletonComponent.h"
#include "platform/log/Log.h"
#include "support/FreshWorld.h"

namespace {
struct Counter : Singleton<Counter> {
  int value = 0;
};

struct Solo : SingletonComponent<Solo> {
  static constexpr const char* kTypeName = "Solo";
};

struct SingletonFixture : FreshWorldTest {};
}  // namespace

TEST_F(SingletonFixture, PlainSingletonIsCreatedOnceAndResetForTests) {
  Counter::Instance().value = 7;
  EXPECT_EQ(&Counter::Instance(), &Counter::Instance());
  EXPECT_EQ(Counter::Instance().value, 7);
  ResetAllSingletonsForTests();
  EXPECT_FALSE(Counter::HasInstance());
  EXPECT_EQ(Counter::Instance().value, 0);
}

TEST_F(SingletonFixture, ComponentInstanceIsCreatedOnItsOwnObjectAndFoundAgain) {
  Solo* s = Solo::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->sceneObject().name(), "Solo");
  EXPECT_EQ(Solo::Instance(), s);
  plat::SceneObject::Destroy(&s->sceneObject());
  EXPECT_FALSE(Solo::HasInstance());
  Solo* again = Solo::Instance();
  EXPECT_NE(again, nullptr);
  EXPECT_TRUE(again->IsAlive());
}

TEST_F(SingletonFixture, ASecondComponentDestroysItselfAndItsObject) {
  plat::LogCapture cap;
  Solo* first = plat::SceneObject::Create("Holder")->AddComponent<Solo>();
  EXPECT_EQ(Solo::Instance(), first);
  plat::SceneObject* other = plat::SceneObject::Create("Other");
  // AddComponent destroys this object before it returns, which leaves `other` dangling, so the
  // handle has to be taken first.
  auto h = other->handle();
  other->AddComponent<Solo>();
  EXPECT_FALSE(h.IsAlive());
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Warning, "has instance destory Solo"));
  EXPECT_EQ(Solo::Instance(), first);
}

TEST_F(SingletonFixture, StateSwitchKeepsBookkeepingAndRefusesTheSameState) {
  plat::LogCapture cap;
  auto& gs = GameStateMgr::Instance();
  std::vector<std::string> opened;
  std::vector<int> closed;
  GameStateMgr::InstallWindowHooks({[&](int g) { closed.push_back(g); }, [&](const std::string& w) { opened.push_back(w); }});
  gs.SwitchState(GameState::Loading);
  EXPECT_EQ(gs.preState, GameState::None);
  gs.SwitchState(GameState::Main);
  EXPECT_EQ(gs.preState, GameState::Loading);
  EXPECT_EQ(opened, (std::vector<std::string>{"LoadingWindow", "MainWindow"}));
  // Each accepted switch passes 0 to 4 to the close hook in order, so two switches leave ten
  // entries.
  EXPECT_EQ(closed, (std::vector<int>{0, 1, 2, 3, 4, 0, 1, 2, 3, 4}));
  gs.SwitchState(GameState::Main);
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Error, "The Same State, Please Check Code"));
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_EQ(closed.size(), 10u);
  EXPECT_EQ(gs.preState, GameState::Loading);
}
