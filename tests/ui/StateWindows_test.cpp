// The game states open and close their windows through the window manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/boot/GameStateMgr.h"
#include "platform/ui/FadeGroup.h"
#include "ui/BattleWindow.h"
#include "ui/GameOverWindow.h"
#include "ui/HudTestFixture.h"
#include "ui/LoadingWindow.h"
#include "ui/UIRootTwoD.h"

namespace {

class StateWindowsTest : public HudTest {
 protected:
  StateWindowsTest() {
    // The HUD of the fixture goes: the states open their own.
    WindowMgr::Instance().CloseWindow<MainWindow>();
    InstallWindowMgrHooks();
  }
  static GameStateMgr& States() { return GameStateMgr::Instance(); }
  static std::vector<std::string> Open() { return WindowMgr::Instance().openList; }
  // Real time: the window tweens do not follow the game's time scale.
  static void Wait(float seconds) {
    plat::Time::SetTimeScale(0.0f);
    Advance(seconds);
    plat::Time::SetTimeScale(1.0f);
  }
};

TEST_F(StateWindowsTest, LoadingThenMainAsTheBootSwitchesThem) {
  const std::size_t recorder = Send::Instance().HandlerCount(SendType::LoadingProgress);
  States().SwitchState(GameState::Loading);
  EXPECT_EQ(Open(), std::vector<std::string>{"LoadingWindow"});
  LoadingWindow* loading = LoadingWindow::Instance();
  ASSERT_NE(loading, nullptr);
  // Above everything, so its fade uncovers the HUD opened under it.
  EXPECT_EQ(&loading->sceneObject().parent()->transform(), UIRootTwoD::Instance()->systemCanvas());
  EXPECT_EQ(Send::Instance().HandlerCount(SendType::LoadingProgress), recorder + 1);
  Send::SendMsg(SendType::LoadingProgress);  // heard, and nothing changes

  States().SwitchState(GameState::Main);
  EXPECT_EQ(Open(), std::vector<std::string>{"MainWindow"});
  EXPECT_EQ(Send::Instance().HandlerCount(SendType::LoadingProgress), recorder);
  EXPECT_TRUE(loading->sceneObject().activeSelf());  // fading out
  Wait(0.2f);
  EXPECT_LT(loading->canvasGroup->alpha(), 1.0f);
  Wait(0.3f);
  EXPECT_FALSE(loading->sceneObject().activeSelf());
  EXPECT_TRUE(MainWindow::Instance()->sceneObject().activeSelf());

  // The same state again changes nothing.
  States().SwitchState(GameState::Main);
  EXPECT_TRUE(log.Contains(plat::LogLevel::Error, "The Same State, Please Check Code"));
  EXPECT_EQ(Open(), std::vector<std::string>{"MainWindow"});
}

TEST_F(StateWindowsTest, EveryStateHasItsWindowAndClosesTheOthers) {
  struct Case {
    GameState state;
    const char* window;
  };
  for (const Case c : {Case{GameState::Main, "MainWindow"}, Case{GameState::Battle, "BattleWindow"},
                       Case{GameState::GameOver, "GameOverWindow"}, Case{GameState::Loading, "LoadingWindow"}}) {
    States().SwitchState(c.state);
    Wait(0.5f);
    EXPECT_EQ(Open(), std::vector<std::string>{c.window});
  }
  EXPECT_NE(BattleWindow::Instance(), nullptr);
  ASSERT_NE(GameOverWindow::Instance(), nullptr);
  EXPECT_TRUE(GameOverWindow::Instance()->windowInfo()->mask);
  States().SwitchState(GameState::None);
  Wait(0.5f);
  EXPECT_TRUE(Open().empty());
  for (const auto& l : log.Lines()) {
    if (l.level == plat::LogLevel::Error) {
      EXPECT_NE(l.text.find("Sprite"), std::string::npos) << l.text;
    }
  }
}

}  // namespace
