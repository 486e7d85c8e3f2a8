// The HUD's start and map buttons around screen changes: a start tapped while its panel still
// slides in, the map during a scene switch, and the locked map button.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/Text.h"
#include "platform/ui/UiRoot.h"
#include "ui/HudTestFixture.h"
#include "ui/HudTips.h"
#include "ui/MapWindow.h"
#include "ui/NimboMsgTipWindow.h"

namespace {

class HudStartAndMap : public HudTest {
 protected:
  static std::string TipText() {
    NimboMsgTipWindow* tip = NimboMsgTipWindow::Instance();
    return tip && IsOpen("NimboMsgTipWindow") && tip->txtTitle ? tip->txtTitle->text() : "";
  }
  static void Step(TutorialType step) { TutorialMgr::Instance().SetTutorialProgress(static_cast<int>(step)); }
  static bool Is(TutorialType step) { return TutorialMgr::Instance().IsEqualsTutorial(step); }
  // What a player's finger at the button's centre would press.
  static plat::ui::Button* PressedAt(const plat::ui::Button* button) {
    plat::ui::UiRoot* root = plat::ui::UiRoot::Main();
    root->Layout();
    plat::ui::UiRect px;
    if (!root->ScreenRect(button->sceneObject(), px)) return nullptr;
    return root->Raycast(px.center()).button;
  }
};

TEST_F(HudStartAndMap, AStartTappedDuringTheFirstSlideInKeepsTheTutorialInStep) {
  ASSERT_TRUE(Is(TutorialType::IdleMoveTrigger));
  BattleMgr::Instance().ChangeBattleState(BattleState::Idle);
  Advance(MainWindow::kSlideTime / 2);  // the start button is on its way in
  Tap(hud->btnStart);
  ASSERT_EQ(BattleMgr::Instance().battleState, BattleState::GoBed);
  // The HUD's bed sequence: panel out, mask in, Treat, mask out, the purchase panel in.
  Advance(4 * MainWindow::kSlideTime + 0.1f);
  ASSERT_EQ(BattleMgr::Instance().battleState, BattleState::Treat);
  EXPECT_TRUE(Is(TutorialType::ClickAddNeedle)) << "step " << TutorialMgr::Instance().TutorialProgress();
  EXPECT_TRUE(Shown(hud->objAddNeedleHand)) << "the first treatment points at the add button";
}

TEST_F(HudStartAndMap, TheMapStaysShutWhileTheSceneSwitchesAndClosesWithIt) {
  Step(TutorialType::End);
  SetMoney(SimScenes::kScene2UnlockMoney);
  BattleMgr::Instance().GetBattleInfo(2).UnlockScene();
  ShowPanel(BattleState::Idle);
  hud->RefreshChangeWord();
  Tap(hud->btnChangeYes);
  ASSERT_TRUE(IsOpen("MapWindow"));
  Advance(0.5f);
  MapWindow& map = *MapWindow::Instance();
  ASSERT_EQ(map.mapBtns.size(), 2u);
  Tap(map.mapBtns[1]->btnSelect);
  EXPECT_FALSE(IsOpen("MapWindow"));

  // Taps on the map button while the mask comes in, and while it goes out again.
  for (float t : {0.3f, 1.0f}) {
    Advance(t);
    ASSERT_TRUE(Shown(hud->objChangeYesBtn));
    Tap(hud->btnChangeYes);
    EXPECT_FALSE(IsOpen("MapWindow")) << t << " s into the switch";
  }
  Advance(MainWindow::kSlideTime + 0.1f);
  ASSERT_EQ(BattleMgr::Instance().SceneId(), 2);
  Tap(hud->btnChangeYes);
  ASSERT_TRUE(IsOpen("MapWindow"));
  Advance(0.5f);
  EXPECT_TRUE(Shown(map.mapBtns[1]->objSelect)) << "scene 2 is the current one";

  // A map still open when the scene changes goes with the scene it showed.
  BattleMgr::Instance().ChangeBattle(1);
  EXPECT_FALSE(IsOpen("MapWindow"));
}

TEST_F(HudStartAndMap, TheLockedMapButtonSaysWhy) {
  struct Case {
    TutorialType step;
    BattleState state;
    const char* tip;
  };
  for (const Case& c : {Case{TutorialType::ClickAddNeedle, BattleState::Idle, HudTips::kMapAfterTutorial},
                        Case{TutorialType::End, BattleState::Treat, HudTips::kMapBetweenTreatments},
                        Case{TutorialType::End, BattleState::TreatEnd, HudTips::kMapBetweenTreatments}}) {
    SCOPED_TRACE(c.tip);
    Step(c.step);
    BattleMgr::Instance().battleState = c.state;
    hud->RefreshChangeWord();
    ASSERT_TRUE(Shown(hud->objChangeNoBtn));
    ASSERT_NE(hud->btnChangeNo, nullptr);
    ASSERT_EQ(PressedAt(hud->btnChangeNo), hud->btnChangeNo) << "the locked face takes the tap";
    Tap(hud->btnChangeNo);
    EXPECT_EQ(TipText(), c.tip);
    EXPECT_FALSE(IsOpen("MapWindow"));
    Advance(3.0f);
  }
}

}  // namespace
