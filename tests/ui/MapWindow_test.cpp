/*
 * Drives the scene map on top of a live HUD: each test sets money, tutorial step, battle state or
 * unlock record directly, opens the map, taps or calls an entry's handlers, then reads back the
 * shown group, the money, the sent messages and the scene id. Scene 1 starts as the current one
 * and scene 2 starts locked, so most checks are made on the second entry. Opening, closing and the
 * mask take time, so Run has to pass enough seconds before their results are read.
 */
#include <gtest/gtest.h>

#include <string>

#include "frame/util/ToolMgr.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"
#include "ui/DialogTestWorld.h"
#include "ui/MainWindow.h"
#include "ui/MapWindow.h"

namespace {

class MapTest : public DialogTest {
 protected:
  // The HUD comes first because its mask covers the scene change, and the step is End because a
  // switch is refused during the tutorial.
  MapTest() {
    TutorialMgr::Instance().SetTutorialProgress(static_cast<int>(TutorialType::End));
    WindowMgr::Instance().OpenWindow<MainWindow>();
    Run(0.5f);
  }
  // Needs OpenMap first. The instance outlives a close, which the close button test relies on.
  static MapWindow& Map() { return *MapWindow::Instance(); }
  static MapBtnProxy& Entry(int i) { return *Map().mapBtns.at(static_cast<std::size_t>(i)); }
  static void OpenMap() {
    WindowMgr::Instance().OpenWindow<MapWindow>();
    Run(0.4f);
  }
  static BattleInfo& Scene2() { return BattleMgr::Instance().GetBattleInfo(2); }
  static glm::vec4 Hex(const char* hex) { return ToolMgr::Instance().HexToColor(hex); }
  // What the entry offers now: "unlock", "current" or "switch" (one group shown).
  static std::string Shows(const MapBtnProxy& e) {
    // The bools add up as integers: a locked entry gives 1 + 0 + 0 = 1, while no group (0) or two
    // groups (2) give "mixed". Matching one name therefore also proves the other two groups
    // hidden.
    const bool u = e.objUnlock->activeSelf(), c = e.objSelect->activeSelf(), s = e.objNoSelect->activeSelf();
    if (u + c + s != 1) return "mixed";
    return u ? "unlock" : c ? "current" : "switch";
  }
};

TEST_F(MapTest, EntriesShowBothScenesInOrder) {
  OpenMap();
  ASSERT_EQ(Map().mapBtns.size(), 2u);
  EXPECT_EQ(Entry(0).battleInfo->id, 1);
  EXPECT_EQ(Entry(1).battleInfo->id, 2);
  EXPECT_EQ(Entry(0).txtTitle->text(), "Back");
  EXPECT_EQ(Entry(1).txtTitle->text(), "Face");
  for (const char* icon : {"Back_Icon", "Face_Icon"}) {
    const plat::ui::Image* img = (icon[0] == 'B' ? Entry(0) : Entry(1)).imgIcon;
    const bool shown = img->sprite() && img->sprite()->name == icon;
    // Passes with the picture loaded or with its absence logged, so the test does not depend on
    // the atlas having it.
    EXPECT_TRUE(shown || log.Contains(std::string("Sprite is null UI/") + icon)) << icon << " was never asked for";
  }
  EXPECT_EQ(Shows(Entry(0)), "current");
  EXPECT_EQ(Shows(Entry(1)), "unlock");
  EXPECT_EQ(Entry(1).txtUnlockMoney->text(), "30K");
}

TEST_F(MapTest, UnlockFaceTurnsBlueAtExactlyThePriceAndFollowsTheMoney) {
  struct Case {
    double money;
    bool yes;
  };
  OpenMap();
  // Equal money is enough here, unlike the HUD's income face. The final 0 checks that the face
  // also turns back when money drops.
  for (const Case& c : {Case{29999, false}, Case{30000, true}, Case{30001, true}, Case{0, false}}) {
    SCOPED_TRACE(c.money);
    SetMoney(c.money);  // MoneyChange refreshes the open map
    EXPECT_EQ(Entry(1).imgUnlock->color, Hex(c.yes ? MapBtnProxy::Btn_Yes_Color : MapBtnProxy::Btn_No_Color));
    EXPECT_EQ(Entry(1).shaUnlock->color, Hex(c.yes ? MapBtnProxy::Sha_Yes_Color : MapBtnProxy::Sha_No_Color));
  }
}

TEST_F(MapTest, UnlockWithExactlyThePriceKeepsTheMapOpenAndTurnsTheEntryIntoASwitch) {
  SetMoney(29999);
  OpenMap();
  Tap(Entry(1).btnUnlock);  // short by one: nothing
  EXPECT_FALSE(Scene2().IsUnlock());
  EXPECT_EQ(Money(), 29999);

  SetMoney(30000);
  Tap(Entry(1).btnUnlock);
  EXPECT_TRUE(Scene2().IsUnlock());
  EXPECT_EQ(Money(), 0);
  EXPECT_EQ(bus.Count(SendType::UnlockScene), 1);
  EXPECT_TRUE(IsOpen("MapWindow"));
  EXPECT_EQ(Shows(Entry(1)), "switch");
}

TEST_F(MapTest, OpeningAgainReadsTheRecordsAfreshAndAddsNoSecondListener) {
  OpenMap();
  // A listener added at each opening would make the counts 4 here, one for the first opening and
  // three for the reopenings.
  for (int i = 0; i < 3; ++i) {
    WindowMgr::Instance().CloseWindow<MapWindow>();
    Run(0.4f);
    OpenMap();
  }
  EXPECT_EQ(Entry(1).btnUnlock->listenerCount(), 1u);
  EXPECT_EQ(Entry(1).btnSelect->listenerCount(), 1u);
  EXPECT_EQ(Map().btnClear->listenerCount(), 1u);

  WindowMgr::Instance().CloseWindow<MapWindow>();
  Run(0.4f);
  // Changed while the map is closed, so the next opening has to pick it up.
  Scene2().SetIsUnlock(true);
  OpenMap();
  EXPECT_EQ(Shows(Entry(1)), "switch");
}

// The switch closes the map, slides the HUD's mask in, changes the scene behind it and slides the
// mask out; only between treatments and after the tutorial.
TEST_F(MapTest, SwitchChangesTheSceneBehindTheMaskOnlyBetweenTreatmentsAfterTheTutorial) {
  struct Case {
    BattleState state;
    TutorialType step;
    bool switches;
  };
  // The last row has a state that permits switching, so only the tutorial step can refuse it.
  const Case cases[] = {
      {BattleState::Idle, TutorialType::End, true},
      {BattleState::GoIdle, TutorialType::End, true},
      {BattleState::Treat, TutorialType::End, false},
      {BattleState::TreatEnd, TutorialType::End, false},
      {BattleState::GoBed, TutorialType::End, false},
      {BattleState::Idle, TutorialType::ClickAddNeedle, false},
  };
  Scene2().SetIsUnlock(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(EnumToString(c.state)) + " at step " + EnumToString(c.step));
    // Rows that switch leave scene 2 current, so each row starts again from scene 1.
    BattleMgr::Instance().ChangeBattle(1);
    Run(2.5f);
    // Cleared after the run, so that messages from the return to scene 1 are not counted below.
    bus.Clear();
    TutorialMgr::Instance().SetTutorialProgress(static_cast<int>(c.step));
    BattleMgr::Instance().battleState = c.state;  // as it stands, without the HUD's sequences
    OpenMap();
    Tap(Entry(1).btnSelect);
    Run(1.1f);  // the mask has covered the screen
    EXPECT_EQ(BattleMgr::Instance().SceneId(), c.switches ? 2 : 1);
    EXPECT_EQ(bus.Count(SendType::ChangeScnen), c.switches ? 1 : 0);
    EXPECT_EQ(IsOpen("MapWindow"), !c.switches);
    Run(1.1f);
    EXPECT_FALSE(MainWindow::Instance()->traMask->sceneObject().activeSelf()) << "the mask has left";
    // A refused switch leaves the map open, so it is closed here before the next row.
    WindowMgr::Instance().CloseWindow<MapWindow>();
    Run(0.4f);
  }
}

// A treatment that begins while the mask slides in (a customer came, start was tapped) keeps the
// scene: the map asks again when the mask covers the screen.
TEST_F(MapTest, TreatmentBegunUnderTheMaskKeepsTheScene) {
  Scene2().SetIsUnlock(true);
  BattleMgr::Instance().battleState = BattleState::Idle;
  OpenMap();
  Tap(Entry(1).btnSelect);
  Run(0.5f);
  BattleMgr::Instance().battleState = BattleState::GoBed;
  // 0.5 + 0.7 = 1.2 s after the tap, later than the 1.1 s at which an allowed switch has already
  // happened.
  Run(0.7f);
  EXPECT_EQ(BattleMgr::Instance().SceneId(), 1);
  EXPECT_EQ(bus.Count(SendType::ChangeScnen), 0);
}

TEST_F(MapTest, CurrentSceneAndEntriesWithoutASceneDoNothing) {
  Scene2().SetIsUnlock(true);
  OpenMap();
  Entry(0).OnClickSelect();  // the current scene
  EXPECT_TRUE(IsOpen("MapWindow"));

  // An entry the simulation offers no scene for keeps its layout and ignores its buttons.
  MapBtnProxy& spare = Entry(1);
  // From here the open map holds an entry with a null scene, and the money change below must cope
  // with it too.
  spare.battleInfo = nullptr;
  // Far above the 30000 price, so a lack of money cannot be why the unlock does nothing.
  SetMoney(1e9);
  spare.txtTitle->SetText("spare");
  spare.Refresh();
  spare.OnClickSelect();
  spare.OnClickUnlock();
  EXPECT_EQ(spare.txtTitle->text(), "spare");
  EXPECT_TRUE(IsOpen("MapWindow"));
  EXPECT_EQ(BattleMgr::Instance().SceneId(), 1);
  EXPECT_EQ(Money(), 1e9);
}

TEST_F(MapTest, CloseButtonClosesTheMap) {
  OpenMap();
  Tap(Map().btnClear);
  Run(0.4f);
  EXPECT_FALSE(IsOpen("MapWindow"));
  EXPECT_FALSE(Map().sceneObject().activeSelf());
}

}  // namespace
