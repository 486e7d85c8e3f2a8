// The HUD on a full board: the merge card offers the pair, and a full house says once per
// treatment that the treatment goes on by itself.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/Text.h"
#include "ui/HudTestFixture.h"
#include "ui/HudTips.h"
#include "ui/NimboMsgTipWindow.h"

namespace {

class HudFullBoard : public HudTest {
 protected:
  static void Board(const std::vector<int>& levels) {
    for (std::size_t i = 0; i < levels.size(); ++i) Slot(static_cast<int>(i) + 1).SetLevel(levels[i]);
    NeedleMgr::Instance().RefData();
    PlaceNeedles();
  }
  static std::string TipText() {
    NimboMsgTipWindow* tip = NimboMsgTipWindow::Instance();
    return tip && tip->txtTitle ? tip->txtTitle->text() : "";
  }
};

TEST_F(HudFullBoard, TheMergeCardOffersAPairAndItsTapMergesIt) {
  Board({7, 5, 5, 3, 7, 3, 6, 2, 2, 1, 6, 1});
  ShowPanel(BattleState::Treat);
  hud->RefreshMergeNeedle();
  ASSERT_TRUE(Shown(hud->objMergeNeedle));
  SetMoney(1e6);
  Tap(hud->btnMergeNeedle);
  EXPECT_EQ(Record().MergeNeedleCount(), 1);
  EXPECT_FALSE(Slot(10).isGetMoney);
  EXPECT_FALSE(Slot(12).isGetMoney);
}

TEST_F(HudFullBoard, AFullHouseTipsOncePerTreatment) {
  Board({9, 1, 9, 2, 3, 9, 4, 5, 6, 9, 7, 8});
  ShowPanel(BattleState::Treat);
  BattleMgr::Instance().TreatController();
  EXPECT_TRUE(IsOpen("NimboMsgTipWindow"));
  EXPECT_EQ(TipText(), HudTips::kFullHouse);
  Advance(3.0f);
  ASSERT_FALSE(IsOpen("NimboMsgTipWindow"));
  BattleMgr::Instance().TreatController();
  EXPECT_FALSE(IsOpen("NimboMsgTipWindow")) << "once per treatment";

  // The next treatment says it again.
  Record().SetTreatCount(Record().TreatCount() + 1);
  BattleMgr::Instance().TreatController();
  EXPECT_TRUE(IsOpen("NimboMsgTipWindow"));
  Advance(3.0f);

  // A board with a pair to merge goes on by purchases: no tip.
  Board({9, 1, 9, 2, 3, 9, 4, 5, 6, 9, 7, 7});
  Record().SetTreatCount(Record().TreatCount() + 1);
  BattleMgr::Instance().TreatController();
  EXPECT_FALSE(IsOpen("NimboMsgTipWindow"));
}

}  // namespace
