/*
 * Checks how the pool hands out copies of prefabs, takes them back and reuses them. Get first
 * looks for a free object, then for a kept asset, and only then loads a file; Recycle deactivates
 * the object and queues it under its own name. Two maps carry this state: GODic holds loaded
 * assets by plain key, poolDic holds free objects by copy name, as in "Room_1" and
 * "Room_1(Clone)". Init must run before the other calls, as it makes the root object under which
 * copies and recycled objects hang by default.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "frame/pool/ObjectPool.h"
#include "frame/tables/SceneType.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Scene.h"
#include "support/FreshWorld.h"
#include "support/TempAssetRoot.h"

namespace {

using plat::LogLevel;
using plat::SceneObject;

// Compares with a small tolerance, because angles and world positions pass through float
// arithmetic and need not come back exact.
void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// A temp asset folder with a room in "Scene", an effect without folder, and a fresh pool.
class ObjectPoolTest : public FreshWorldTest {
 protected:
  void SetUp() override {
    Write("prefabs/Scene/Room_1.json",
          R"({"name": "Room_1", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
              "children": [{"name": "StandingPoint"}, {"name": "CreactPoint"}, {"name": "EndPoint"}]})");
    Write("prefabs/Coin.json", R"({"name": "Coin", "position": [0, 5, 0]})");
    // In this file and the next, the name inside differs from the file name, so a copy's name
    // tells whether it came from the key or from the asset.
    Write("prefabs/7.json", R"({"name": "Seven"})");
    Write("prefabs/Face.json", R"({"name": "FaceModel"})");
    pool().Init();
  }
  void Write(const std::string& rel, const std::string& text) { assets_.Write(rel, text); }
  static ObjectPool& pool() { return ObjectPool::Instance(); }
  // Reads the root through the pool on each call, so it is only valid after Init.
  static SceneObject* Root() { return &pool().PoolTrans()->sceneObject(); }

  TempAssetRoot assets_;
  // Must follow assets_, whose path it refers to, since members are initialized in declaration
  // order.
  const std::string& dir_ = assets_.path();
};

TEST_F(ObjectPoolTest, InitMakesThePoolRootAtTheTop) {
  ASSERT_TRUE(pool().PoolTrans());
  EXPECT_EQ(pool().PoolTrans(), pool().GetTrans());
  EXPECT_EQ(Root()->name(), "Pool");
  EXPECT_EQ(Root()->parent(), nullptr);
  EXPECT_EQ(plat::Scene::Current().Find("Pool"), Root());
}

TEST_F(ObjectPoolTest, LoadsOnceAndNamesEveryCopyAfterTheKey) {
  // The arguments are folder, name and whether to reset the placement; without a parent argument
  // the copy goes under the pool root.
  SceneObject* a = pool().Get("Scene", "Room_1", false);
  ASSERT_TRUE(a);
  // The file is gone and the loader forgot it: a second copy can only come from the kept asset.
  std::filesystem::remove(dir_ + "/prefabs/Scene/Room_1.json");
  plat::Resources::ClearCache();
  SceneObject* b = pool().Get("Scene", "Room_1", false);
  ASSERT_TRUE(b);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->name(), "Room_1(Clone)");
  EXPECT_EQ(b->name(), "Room_1(Clone)");
  EXPECT_EQ(pool().GODic.size(), 1u);
  EXPECT_TRUE(pool().GODic.count("Room_1"));
  // New copies hang under the pool root at the asset's own placement, active.
  EXPECT_EQ(a->parent(), Root());
  ExpectNear(a->transform().localPosition(), {1, 2, 3});
  ExpectNear(a->transform().localEulerAngles(), {0, 90, 0});
  EXPECT_TRUE(a->activeInHierarchy());
  EXPECT_EQ(a->childCount(), 3u);
}

TEST_F(ObjectPoolTest, FreeObjectsComeBackOldestFirst) {
  SceneObject* a = pool().Get("Scene", "Room_1", false);
  SceneObject* b = pool().Get("Scene", "Room_1", false);
  // Recycle returns the object it was given.
  EXPECT_EQ(pool().Recycle(a), a);
  pool().Recycle(b);
  EXPECT_FALSE(a->activeSelf());
  // Free objects are queued under their full name, suffix included, not under the key used to
  // request them.
  EXPECT_EQ(pool().poolDic["Room_1(Clone)"].size(), 2u);

  EXPECT_EQ(pool().Get("Scene", "Room_1", false), a);
  EXPECT_EQ(pool().Get("Scene", "Room_1", false), b);
  EXPECT_TRUE(a->activeSelf());
  // Both free objects are in use again, so a third request has to make a new copy.
  SceneObject* c = pool().Get("Scene", "Room_1", false);
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
}

TEST_F(ObjectPoolTest, FolderMattersOnlyForTheFirstLoad) {
  SceneObject* a = pool().Get("Scene", "Room_1", false);
  pool().Recycle(a);
  // There is no prefabs/Room_1.json: the request without folder shares the free object...
  EXPECT_EQ(pool().Get("Room_1", false), a);
  // ...and the loaded asset.
  plat::LogCapture cap;
  SceneObject* b = pool().Get("Room_1", false);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->name(), "Room_1(Clone)");
  EXPECT_EQ(cap.Count(LogLevel::Error), 0);
}

TEST_F(ObjectPoolTest, ReuseKeepsWorldPlacementNewCopyTakesAssetPlacement) {
  SceneObject* p1 = SceneObject::Create("P1");
  p1->transform().SetLocalPosition({10, 0, 0});
  SceneObject* p2 = SceneObject::Create("P2");
  p2->transform().SetLocalPosition({0, 0, 20});
  p2->transform().SetLocalEulerAngles({0, 45, 0});

  SceneObject* a = pool().Get("Scene", "Room_1", &p1->transform(), false);
  ASSERT_EQ(a->parent(), p1);
  // The parent's (10, 0, 0) plus the asset's local (1, 2, 3).
  ExpectNear(a->transform().position(), {11, 2, 3});
  a->transform().SetPosition({5, 6, 7});
  pool().Recycle(a);
  EXPECT_EQ(a->parent(), Root());
  // Moving to the pool root keeps the world position: the object stays at (5, 6, 7) although its
  // parent changed.
  ExpectNear(a->transform().position(), {5, 6, 7});

  SceneObject* again = pool().Get("Scene", "Room_1", &p2->transform(), false);
  ASSERT_EQ(again, a);
  EXPECT_EQ(again->parent(), p2);
  // P2 stands elsewhere and is turned by 45 degrees, so staying at the same world point means that
  // the local values were recomputed.
  ExpectNear(again->transform().position(), {5, 6, 7});

  SceneObject* fresh = pool().Get("Scene", "Room_1", &p2->transform(), false);
  // A new copy takes the asset's numbers as local values under P2, so its world placement depends
  // on the parent. This is the difference from a reused object.
  ExpectNear(fresh->transform().localPosition(), {1, 2, 3});
  ExpectNear(fresh->transform().localEulerAngles(), {0, 90, 0});
}

TEST_F(ObjectPoolTest, ResetPosClearsLocalPositionAndRotationButNotScale) {
  SceneObject* p = SceneObject::Create("P");
  p->transform().SetLocalPosition({3, 3, 3});
  SceneObject* fresh = pool().Get("Scene", "Room_1", &p->transform(), true);
  ExpectNear(fresh->transform().localPosition(), {0, 0, 0});
  ExpectNear(fresh->transform().localEulerAngles(), {0, 0, 0});
  // Scale keeps the asset's value of 2; only position and rotation are cleared.
  ExpectNear(fresh->transform().localScale(), {2, 2, 2});

  // Changes scale and position before recycling. The reused object has its position cleared again
  // but keeps 0.5, so a caller that scales a pooled object leaves that scale to the next user.
  fresh->transform().SetLocalScale({0.5f, 0.5f, 0.5f});
  fresh->transform().SetLocalPosition({9, 9, 9});
  pool().Recycle(fresh);
  SceneObject* reused = pool().Get("Scene", "Room_1", &p->transform(), true);
  ASSERT_EQ(reused, fresh);
  ExpectNear(reused->transform().localPosition(), {0, 0, 0});
  ExpectNear(reused->transform().localEulerAngles(), {0, 0, 0});
  ExpectNear(reused->transform().localScale(), {0.5f, 0.5f, 0.5f});
}

TEST_F(ObjectPoolTest, RecycleWithoutResetParentLeavesItInPlaceInactive) {
  SceneObject* p = SceneObject::Create("P");
  SceneObject* a = pool().Get("Coin", &p->transform(), false);
  // A copy of the value, so the comparison after Recycle is against the old position.
  const glm::vec3 local = a->transform().localPosition();
  pool().Recycle(a, false);
  EXPECT_EQ(a->parent(), p);
  ExpectNear(a->transform().localPosition(), local);
  EXPECT_FALSE(a->activeSelf());
  // The object is found although it still hangs under P, because the lookup goes by name and not
  // by parent. The request names no parent, so it then moves to the pool root.
  EXPECT_EQ(pool().Get("Coin", false), a);
  EXPECT_EQ(a->parent(), Root());
}

TEST_F(ObjectPoolTest, NamesOtherThanTextUseTheirTextForm) {
  // The number becomes "7", which selects prefabs/7.json and names the copy; the name "Seven"
  // inside the file is not used.
  SceneObject* seven = pool().Get(7, false);
  ASSERT_TRUE(seven);
  EXPECT_EQ(seven->name(), "7(Clone)");
  SceneObject* face = pool().Get(SceneType::Face, false);
  ASSERT_TRUE(face);
  EXPECT_EQ(face->name(), "Face(Clone)");
  EXPECT_EQ(pool().Get(std::string("Coin"), false)->name(), "Coin(Clone)");
}

TEST_F(ObjectPoolTest, ObjectsNotFromThePoolArePooledUnderTheirOwnName) {
  SceneObject* loose = SceneObject::Create("Loose");
  pool().Recycle(loose);
  EXPECT_EQ(loose->parent(), Root());
  EXPECT_EQ(pool().poolDic["Loose"].size(), 1u);
  // Only requests for key "Loose(Clone)" would find it; "Loose" asks for that.
  plat::LogCapture cap;
  // With no free object under the matching name, Get falls through to loading a prefab "Loose".
  // There is none, so the result is null although an object of that name lies in the pool.
  EXPECT_EQ(pool().Get("Loose", false), nullptr);
}

TEST_F(ObjectPoolTest, MissingAssetGivesNothingAndIsTriedAgainLater) {
  plat::LogCapture cap;
  EXPECT_EQ(pool().Get("Scene", "Room_9", false), nullptr);
  ASSERT_EQ(cap.Count(LogLevel::Error), 1);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "Failed Load_Prefab from prefabs/Scene/Room_9"));
  // A failed load leaves no entry behind. A stored empty entry would keep the later attempts from
  // reading the file again.
  EXPECT_FALSE(pool().GODic.count("Room_9"));

  // The trailing comma makes this invalid JSON, so this attempt fails in parsing and not for lack
  // of a file.
  Write("prefabs/Scene/Room_9.json", R"({"name": "Room_9", "position": [0, 0, ]})");
  EXPECT_EQ(pool().Get("Scene", "Room_9", false), nullptr);
  // The capture spans both attempts, so 2 means that each failure logged one error.
  EXPECT_EQ(cap.Count(LogLevel::Error), 2);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "prefabs/Scene/Room_9.json: line 1"));
  EXPECT_FALSE(pool().GODic.count("Room_9"));

  Write("prefabs/Scene/Room_9.json", R"({"name": "Room_9"})");
  SceneObject* o = pool().Get("Scene", "Room_9", false);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->name(), "Room_9(Clone)");
}

TEST_F(ObjectPoolTest, FreeObjectDestroyedWithItsParentIsSkipped) {
  SceneObject* p = SceneObject::Create("P");
  SceneObject* a = pool().Get("Coin", &p->transform(), false);
  pool().Recycle(a, false);
  // Destroying the parent takes the inactive child with it, while the pool still lists that child
  // as free.
  SceneObject::Destroy(p);
  SceneObject* b = pool().Get("Coin", false);
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->IsAlive());
  EXPECT_EQ(b->parent(), Root());
  // The dead entry was taken off the queue during the request, so it is not met again.
  EXPECT_TRUE(pool().poolDic["Coin(Clone)"].empty());
}

TEST_F(ObjectPoolTest, ClearForgetsButDestroysNothing) {
  SceneObject* a = pool().Get("Coin", false);
  // A handle can still be asked whether its object lives, which would not be valid through the raw
  // pointer if Clear destroyed it.
  auto h = a->handle();
  pool().Recycle(a);
  pool().Clear();
  EXPECT_TRUE(pool().poolDic.empty());
  EXPECT_TRUE(pool().GODic.empty());
  EXPECT_TRUE(h.IsAlive());
  // The old object is still alive, so the new copy cannot have the same address and the comparison
  // is meaningful.
  EXPECT_NE(pool().Get("Coin", false), a);
}

}  // namespace
