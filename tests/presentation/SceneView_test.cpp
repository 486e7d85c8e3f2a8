// The room of the current scene and its anchors.
#include "presentation/CustomerViewWorld.h"

namespace {

class SceneViewTest : public CustomerViewWorld {
 protected:
  // Booting here puts the first room in place before a test body starts.
  SceneViewTest() { Boot(); }
  static BattleViewMgr& View() { return BattleViewMgr::Instance(); }
  // A failed ASSERT leaves only this helper, so the calling test goes on. Being alive is checked
  // first because the next line follows the handle.
  static void ExpectAnchorsIn(const plat::SceneObject* room) {
    for (const auto* anchor : {&View().traCustomerIdlePoint, &View().traCustomerCreactPoint, &View().traCustomerEndPoint}) {
      ASSERT_TRUE(anchor->IsAlive());
      EXPECT_EQ(anchor->get()->parent(), room);
    }
  }
};

TEST_F(SceneViewTest, ShowsTheCurrentScenesRoomAndReusesItsInstanceAfterASwitch) {
  plat::SceneObject* room1 = View().objScene.get();
  ASSERT_NE(room1, nullptr);
  EXPECT_EQ(room1->name(), "Clinic_1(Clone)");
  EXPECT_TRUE(room1->activeSelf());
  // None is waiting in the pool, since the only instance is the one on show.
  EXPECT_EQ(Pooled("Clinic_1(Clone)"), 0u);
  ExpectAnchorsIn(room1);
  EXPECT_TRUE(cvw::Near(View().IdlePointPosition(), cvw::kRoom1.standing.position));
  EXPECT_TRUE(cvw::Near(View().CreactPointPosition(), cvw::kRoom1.creact.position));
  EXPECT_TRUE(cvw::SameRotation(View().EndPointRotation(), plat::QuatFromEuler(cvw::kRoom1.end.euler)));

  BattleMgr::Instance().ChangeBattle(2);
  plat::SceneObject* room2 = View().objScene.get();
  EXPECT_EQ(room2->name(), "Clinic_2(Clone)");
  // room1 can still be read here because the room left behind is switched off, not destroyed.
  EXPECT_FALSE(room1->activeSelf());
  ExpectAnchorsIn(room2);

  BattleMgr::Instance().ChangeBattle(1);
  // The same address shows that the old instance came back rather than a second clone.
  EXPECT_EQ(View().objScene.get(), room1);
  EXPECT_TRUE(room1->activeSelf());
  EXPECT_FALSE(room2->activeSelf());
  ExpectAnchorsIn(room1);

  // The payload is not read: the room is always the current scene's.
  Send::SendMsg(SendType::ChangeScnen, {2});
  // The message said 2 while scene 1 is current, so the first room must stay.
  EXPECT_EQ(View().objScene.get(), room1);
  EXPECT_TRUE(room1->activeSelf());
  EXPECT_EQ(log.Count(plat::LogLevel::Error), 0);
}

}  // namespace
