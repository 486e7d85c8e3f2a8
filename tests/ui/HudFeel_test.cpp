// The HUD's answers a player can feel: income per second, money that counts as coins land, the
// bonus banner, cards that answer a tap the money does not cover, and the tutorial's words.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <fmt/format.h>

#include <glm/geometric.hpp>

#include "HudTestFixture.h"
#include "support/HeapCounter.h"
#include "frame/util/ToolMgr.h"
#include "simulation/BattleMgr.h"
#include "simulation/CurrencyMgr.h"
#include "simulation/NeedleMgr.h"
#include "simulation/TutorialMgr.h"

namespace {

class HudFeelTest : public HudTest {
 protected:
  static void Fill(int n, int level) {
    for (int s = 1; s <= n; ++s) Slot(s).SetLevel(level);
    NeedleMgr::Instance().RefData();
    PlaceNeedles();
  }
  // Rec. 601 luma of a colour, 0..1, as a greyscale picture has it.
  static float Luma(glm::vec4 c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }
};

}  // namespace

TEST_F(HudFeelTest, IncomePerSecondShowsUnderTheMoney) {
  ShowPanel(BattleState::Treat);
  Advance(kStep);
  EXPECT_EQ(Label(hud->txtSpeed), "") << "nothing earns yet";
  Fill(2, 3);
  Advance(kStep);
  // The figure is what the money really gains: ten seconds of earning, five income ticks.
  const double before = Money();
  for (int i = 0; i < static_cast<int>(10.0f / kStep + 0.5f); ++i) {
    Advance(kStep);
    NeedleMgr::Instance().Updata(1.0f);
  }
  const std::string speed = ToolMgr::Instance().ACNum((Money() - before) / 10.0, false, 3);
  EXPECT_GT(Money(), before);
  EXPECT_EQ(Label(hud->txtSpeed), "+" + speed + "/s");
}

TEST_F(HudFeelTest, TheMoneyLabelCountsUpAsTheCoinsLandAndTheBonusShowsOverThem) {
  ShowPanel(BattleState::Treat);
  SetMoney(100);
  Advance(0.5f);
  EXPECT_EQ(Label(hud->txtMoney), "100");
  // The treatment's bonus: paid now, brought by 15 coins.
  CurrencyMgr::Instance().AddMoney(1200);
  Send::SendMsg(SendType::ShowFlyMoneyFx, {glm::vec3(0.0f), 15});
  Advance(kStep);
  EXPECT_EQ(Label(hud->txtMoney), "100") << "the label waits for the coins";
  ASSERT_TRUE(Visible(hud->objBonus));
  EXPECT_EQ(Label(hud->txtBonus), "+" + ToolMgr::Instance().ACNum(1200, false, 3));
  // The coins burst, fly home and the label counts while they land.
  Advance(0.3f);
  EXPECT_EQ(Label(hud->txtMoney), "100");
  Advance(3.0f);
  EXPECT_EQ(Label(hud->txtMoney), ToolMgr::Instance().ACNum(1300, false, 3));
  EXPECT_FALSE(Visible(hud->objBonus)) << "the banner stays about a second";
}

TEST_F(HudFeelTest, ACardTheMoneyDoesNotCoverShakesAndFlashesItsPrice) {
  ShowPanel(BattleState::Treat);
  Fill(1, 1);
  Record().UpdataAddNeedleCount();  // the next add costs money
  SetMoney(0);
  plat::SceneObject* face = hud->objAddNeedle->Find("imgBG");
  const glm::vec3 home = face->transform().localPosition();
  Tap(hud->btnAddNeedle);
  EXPECT_EQ(NeedleMgr::Instance().currentNeedleCount, 1) << "refused, as before";
  EXPECT_EQ(hud->txtAddNeedleMoney->color, ToolMgr::Instance().HexToColor(MainWindow::kPriceFlashColor));
  Advance(0.06f);
  EXPECT_GT(glm::distance(face->transform().localPosition(), home), 3.0f) << "the card shakes";
  Advance(0.5f);
  EXPECT_LT(glm::distance(face->transform().localPosition(), home), 0.01f) << "and comes back";
  EXPECT_NE(hud->txtAddNeedleMoney->color, ToolMgr::Instance().HexToColor(MainWindow::kPriceFlashColor));

  // An affordable card does not shake.
  SetMoney(1000);
  Tap(hud->btnUpProfit);
  Advance(0.06f);
  EXPECT_EQ(hud->objUpProfit->Find("imgBG")->transform().localPosition(), home);
}

TEST_F(HudFeelTest, AffordableAndNotDifferByAQuarterOfTheGreyScaleTheAffordableBrighter) {
  ToolMgr& tool = ToolMgr::Instance();
  const float yes = Luma(tool.HexToColor(MainWindow::Btn_Yes_Color));
  const float no = Luma(tool.HexToColor(MainWindow::Btn_No_Color));
  EXPECT_GE(yes - no, 0.25f);
  EXPECT_GE(Luma(tool.HexToColor(MainWindow::Sha_Yes_Color)) - Luma(tool.HexToColor(MainWindow::Sha_No_Color)), 0.1f);
  // The price of a card the money does not cover is muted, not white.
  ShowPanel(BattleState::Treat);
  Fill(1, 1);
  Record().UpdataAddNeedleCount();
  SetMoney(0);
  EXPECT_LT(Luma(hud->txtAddNeedleMoney->color) * hud->txtAddNeedleMoney->color.a, 0.8f);
  SetMoney(1000);
  EXPECT_EQ(hud->txtAddNeedleMoney->color, glm::vec4(1.0f));
}

TEST_F(HudFeelTest, TheTutorialSaysWhatToDoAndNeverPointsAtWhatCannotBeBought) {
  TutorialMgr& tutorial = TutorialMgr::Instance();
  tutorial.SetTutorialProgress(static_cast<int>(TutorialType::ClickStart));
  ShowPanel(BattleState::Idle);
  Advance(kStep);
  EXPECT_TRUE(Visible(hud->objTutorialLine));
  EXPECT_EQ(Label(hud->txtTutorialLine), "Tap START to treat the patient");

  ShowPanel(BattleState::Treat);
  tutorial.SetTutorialProgress(static_cast<int>(TutorialType::ClickAddNeedle));
  Fill(1, 1);
  Record().UpdataAddNeedleCount();  // the second needle costs 5
  SetMoney(0);
  hud->RefreshAddNeedle();
  Advance(kStep);
  EXPECT_FALSE(Shown(hud->objAddNeedleHand)) << "no hand on a card the money does not cover";
  EXPECT_EQ(Label(hud->txtTutorialLine), "Earn 5 coins");
  SetMoney(5);
  Advance(kStep);
  EXPECT_TRUE(Shown(hud->objAddNeedleHand));
  EXPECT_EQ(Label(hud->txtTutorialLine), "Add a needle");

  tutorial.SetTutorialProgress(static_cast<int>(TutorialType::ClickMergerNeedle));
  Fill(3, 1);
  hud->RefreshMergeNeedle();
  Advance(kStep);
  EXPECT_EQ(Label(hud->txtTutorialLine), "3 alike \u2192 1 stronger: Merge!");

  tutorial.SetTutorialProgress(static_cast<int>(TutorialType::End));
  Advance(kStep);
  EXPECT_FALSE(Visible(hud->objTutorialLine));
}

TEST_F(HudFeelTest, TheIncomeCardSaysWhatTheNextUpgradeGives) {
  ShowPanel(BattleState::Treat);
  Advance(kStep);
  EXPECT_EQ(Label(hud->txtUpProfitTitle), "Income") << "nothing earns: nothing to multiply";
  Fill(2, 1);
  Advance(kStep);
  const auto expected = [](double ratio) { return "Income \u00d7" + MainWindow::RatioText(ratio); };
  // Late upgrades add little: the card says so in two decimals.
  for (const auto& [ratio, text] : {std::pair{4.0, "4"}, {1.5, "1.5"}, {61.0 / 60.0, "1.02"}, {1.004, "1"}})
    EXPECT_EQ(MainWindow::RatioText(ratio), text);
  // The card's promise is what the upgrade then does to the income per second.
  const double before = NeedleMgr::Instance().currentPaidSpeed;
  const std::string promised = Label(hud->txtUpProfitTitle);
  SetMoney(1e9);
  Tap(hud->btnUpProfit);
  Advance(kStep);
  const double after = NeedleMgr::Instance().currentPaidSpeed;
  ASSERT_GT(before, 0);
  EXPECT_EQ(promised, expected(after / before));
  EXPECT_EQ(promised, expected(2.0)) << "the first upgrade doubles what every needle pays";
  EXPECT_EQ(Label(hud->txtUpProfitTitle), expected(1.5));
}

// The tutorial's words are asked for every frame: in each step, once shown, a frame of the HUD
// allocates nothing.
TEST_F(HudFeelTest, TheTutorialLineCostsNoAllocationAFrame) {
  TutorialMgr& tutorial = TutorialMgr::Instance();
  struct Step {
    TutorialType step;
    BattleState panel;
    int needles;
    double money;
    const char* line;
  };
  const Step steps[] = {
      {TutorialType::ClickStart, BattleState::Idle, 0, 0, "Tap START to treat the patient"},
      {TutorialType::ClickAddNeedle, BattleState::Treat, 1, 0, "Earn 5 coins"},
      {TutorialType::ClickAddNeedle, BattleState::Treat, 1, 5, "Add a needle"},
      {TutorialType::ClickMergerNeedle, BattleState::Treat, 3, 0, "3 alike \u2192 1 stronger: Merge!"},
  };
  for (const Step& s : steps) {
    ShowPanel(s.panel);
    tutorial.SetTutorialProgress(static_cast<int>(s.step));
    if (s.needles) Fill(s.needles, 1);
    if (s.step == TutorialType::ClickAddNeedle && s.money == 0) Record().UpdataAddNeedleCount();  // costs 5
    SetMoney(s.money);
    hud->RefreshAddNeedle();
    hud->RefreshMergeNeedle();
    Advance(kStep * 2);
    ASSERT_EQ(Label(hud->txtTutorialLine), s.line);
    const heap_counter::Since since;
    Advance(kStep * 3);
    EXPECT_EQ(since.allocations(), 0) << s.line;
  }
}
