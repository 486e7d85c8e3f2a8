// Every asset the game can ask for, loaded from the shipped assets/ as the views load them: a
// broken asset fails here, not in a player's session. Set CLINIC_TEST_ASSETS to check another
// asset folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "frame/pool/ObjectPool.h"
#include "frame/tables/RefDataMgr.h"
#include "frame/tables/RefScene.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/fx/Effects.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/fx/WorldText.h"
#include "platform/log/Log.h"
#include "platform/model/Model.h"
#include "platform/render/Camera.h"
#include "platform/resources/ComponentRegistry.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Scene.h"
#include "presentation/CameraViewMgr.h"
#include "presentation/CustomerDataProxy.h"
#include "presentation/CustomerIdleAnimatorEventProxy.h"
#include "presentation/CustomerViewMgr.h"
#include "presentation/PresentationComponents.h"
#include "simulation/CustomerInfo.h"
#include "support/FreshWorld.h"

namespace {

// Path from a lying model's root to its head, handed to Find as one string. Each name on the way
// is part of the lookup, so renaming one of those objects in a model makes the head check fail.
constexpr const char* kHead = "ROOT/TP/TP Pelvis/TP Spine/TP Spine1/TP Spine2/TP Neck/TP Head";
// Placements one treatment can need beyond the slots: needles added into slots freed by merges.
constexpr int kExtraPins = 20;
// Models a needle holder must have, one per level. ExpectLevelModels accepts neither fewer nor
// more, so a new level needs this number and the assets changed together.
constexpr int kNeedleLevels = 9;

// A variable that is set but empty counts as unset, because of the test on *dir; otherwise the
// root would become an empty path. CLINIC_ASSETS_DIR is a macro, so the default folder is fixed
// when the test is built.
std::string AssetRoot() {
  if (const char* dir = std::getenv("CLINIC_TEST_ASSETS"); dir && *dir) return dir;
  return CLINIC_ASSETS_DIR;
}

// Gives 2 sexes * 2 clothings * 7 hairstyles = 28 looks. The hairstyles are cast from 0 to 6, so a
// style numbered above 6 is not covered until the loop bound grows.
std::vector<CustomerInfo> AllLooks() {
  std::vector<CustomerInfo> looks;
  for (SexState s : {SexState::Man, SexState::Women})
    for (Clothing c : {Clothing::A, Clothing::B})
      for (int h = 0; h < 7; ++h) looks.emplace_back(s, static_cast<Hairstyle>(h), c);
  return looks;
}

// The direct children whose names contain `part`, in child order.
std::vector<plat::SceneObject*> ChildrenNamed(const plat::SceneObject* obj, const std::string& part) {
  // The match is by substring and one level deep: grandchildren are not searched. Keeping child
  // order matters to ExpectLevelModels, which compares each position with the number in the name.
  std::vector<plat::SceneObject*> out;
  for (std::size_t i = 0; i < obj->childCount(); ++i)
    if (obj->child(i)->name().find(part) != std::string::npos) out.push_back(obj->child(i));
  return out;
}

// Nine level models in level order: the i-th name ends with i + 1.
void ExpectLevelModels(const plat::SceneObject* holder, const std::string& part, const std::string& where) {
  SCOPED_TRACE(where);
  // A failed ASSERT returns from this helper alone; the calling test goes on to its next check.
  ASSERT_NE(holder, nullptr) << "missing";
  const auto models = ChildrenNamed(holder, part);
  ASSERT_EQ(models.size(), static_cast<std::size_t>(kNeedleLevels));
  for (std::size_t i = 0; i < models.size(); ++i) {
    const std::string& name = models[i]->name();
    const std::string level = std::to_string(i + 1);
    // Compares the tail of the name with the level. For a name such as Needle_L3 at i = 2, level
    // is "3" and the compare starts at 9 - 1 = 8. The size test comes first because the unsigned
    // subtraction would wrap on a name shorter than the number.
    EXPECT_TRUE(name.size() >= level.size() && name.compare(name.size() - level.size(), level.size(), level) == 0)
        << name << " at position " << i;
  }
}

// A negative index means the controller has no such parameter. The type is compared too, so a Bool
// that was turned into a Trigger under the same name also fails.
bool HasParam(const plat::AnimatorController& c, const char* name, plat::AnimatorParamType type) {
  const int i = c.FindParameter(name);
  return i >= 0 && c.parameters()[static_cast<std::size_t>(i)].type == type;
}

// Points the resource system at the asset folder under test, registers the component types the
// prefabs may hold, and reads the scene table that the tests loop over. Besides the checks in each
// test, TearDown turns the captured log into failures.
class GameAssetsTest : public FreshWorldTest {
 protected:
  void SetUp() override {
    // The root comes first: the scene table and the prefabs are loaded after it and have to come
    // from this folder. The components are registered before the pool loads a prefab that uses
    // them.
    plat::Resources::SetRoot(AssetRoot());
    plat::ComponentRegistry& registry = plat::ComponentRegistry::Main();
    plat::RegisterModelComponents(registry);
    plat::RegisterAnimatorComponents(registry);
    plat::RegisterEffectComponents(registry);
    plat::RegisterCameraComponent(registry);
    RegisterPresentationComponents(registry);
    ObjectPool::Instance().Init();
    RefDataMgr::LoadGeneric(RefScene::cacheMap);
    // An empty table would let the loops over its rows pass without checking a thing. A fatal
    // failure in SetUp makes gtest skip the test body.
    ASSERT_FALSE(RefScene::cacheMap.empty());
  }
  // Runs after a failed test body too, so the log lines show up beside the failed check. A single
  // line above Info is enough to fail a test whose own checks all passed.
  void TearDown() override {
    for (const auto& line : log.Lines())
      if (line.level != plat::LogLevel::Info) ADD_FAILURE() << "log: " << line.text;
  }

  // Reports a failed load without stopping the test and still returns the null pointer, so callers
  // need their own ASSERT before they use the result.
  static plat::SceneObject* Get(const std::string& folder, const std::string& name) {
    plat::SceneObject* obj = ObjectPool::Instance().Get(folder, name, false);
    EXPECT_NE(obj, nullptr) << folder << "/" << name << " did not load";
    return obj;
  }
  // Every model component of the object's tree has its file.
  static void ExpectModelsLoaded(const plat::SceneObject* obj) {
    // Looks through the object's own components first, then calls itself on each child. The check
    // is not fatal, so one run lists each model file that is missing in the tree.
    for (const auto& c : obj->components()) {
      if (const auto* m = dynamic_cast<const plat::Model*>(c.get())) {
        EXPECT_NE(m->asset(), nullptr) << m->file();
      }
    }
    for (std::size_t i = 0; i < obj->childCount(); ++i) ExpectModelsLoaded(obj->child(i));
  }
  // The most pin points one treatment can place in a scene of this type.
  static int PlacementsPerTreatment(::SceneType type) {
    // Takes the largest NeeleMaxCount among the rows of this type and adds kExtraPins: a largest
    // count of 12 gives 32. A type without rows gives just the 20 extras.
    int slots = 0;
    for (const auto& [id, row] : RefScene::cacheMap)
      if (row.SceneType == type) slots = std::max(slots, row.NeeleMaxCount);
    return slots + kExtraPins;
  }

  // Constructed with the fixture, before SetUp runs, so it also holds what loading the table and
  // registering the components logged.
  plat::LogCapture log;
};

TEST_F(GameAssetsTest, EveryRoomHasItsThreeAnchorsAsDirectChildren) {
  // Collects the room names without duplicates. If two rows named the same room, the set would end
  // up smaller than the table, which the last check catches.
  std::set<std::string> rooms;
  for (const auto& [id, row] : RefScene::cacheMap) {
    SCOPED_TRACE(row.SceneName);
    rooms.insert(row.SceneName);
    plat::SceneObject* room = Get("Scene", row.SceneName);
    ASSERT_NE(room, nullptr);
    ExpectModelsLoaded(room);
    for (const char* anchor : {"StandingPoint", "CreactPoint", "EndPoint"}) {
      // Being found is not enough: the parent is compared as well, so an anchor that sits deeper
      // in the room fails.
      const plat::SceneObject* a = room->Find(anchor);
      ASSERT_NE(a, nullptr) << anchor;
      EXPECT_EQ(a->parent(), room) << anchor;
    }
    // The walk in is a straight line of some length.
    EXPECT_GT(glm::distance(room->Find("CreactPoint")->transform().position(),
                            room->Find("StandingPoint")->transform().position()), 0.5f);
  }
  EXPECT_EQ(rooms.size(), RefScene::cacheMap.size()) << "two scenes share a room";
}

// Loads the standing model of each of the 28 looks, checks the parts and animator parameters, then
// advances the animator by hand and counts the callbacks. That way a clip that lost its end event
// fails here, though the model itself loads.
TEST_F(GameAssetsTest, StandingModelsCarryTheirPartsAndTheirClipsCallTheHooks) {
  for (const CustomerInfo& look : AllLooks()) {
    const std::string name = CustomerViewMgr::IdleModelName(look);
    SCOPED_TRACE(name);
    plat::SceneObject* model = Get("CustomerIdle", name);
    ASSERT_NE(model, nullptr);
    ExpectModelsLoaded(model);
    auto* animator = model->GetComponent<plat::Animator>();
    auto* proxy = model->GetComponent<CustomerIdleAnimatorEventProxy>();
    ASSERT_NE(animator, nullptr);
    ASSERT_NE(proxy, nullptr);
    ASSERT_NE(animator->controller(), nullptr);
    const plat::AnimatorController& c = *animator->controller();
    EXPECT_TRUE(HasParam(c, "IsMove", plat::AnimatorParamType::Bool));
    EXPECT_TRUE(HasParam(c, "IsHappy", plat::AnimatorParamType::Bool));
    EXPECT_TRUE(HasParam(c, "Random", plat::AnimatorParamType::Int));
    EXPECT_NE(model->Find("Emoji"), nullptr);
    for (const char* fx : {"Emoji/EmojiAngry", "Emoji/EmojiSilly", "dizziness"}) {
      const plat::SceneObject* o = model->Find(fx);
      ASSERT_NE(o, nullptr) << fx;
      EXPECT_NE(o->GetComponent<plat::ParticleEffect>(), nullptr) << fx;
    }

    // Played as the view plays it, the clips reach the three hooks.
    std::map<std::string, int> fired;
    // The lambdas refer to the local map, so none of them may run once this pass of the loop is
    // over.
    proxy->animatorSadEndEvent = [&] { ++fired["sad"]; };
    proxy->animatorIdleEndEvent = [&] { ++fired["idle"]; };
    proxy->animatorHappyEndEvent = [&] { ++fired["happy"]; };
    // Advances in steps of 1/30 s, as a running game would, rather than in one jump. The step
    // count is cut to a whole number: 2.2 s gives 66 steps, 8 s gives 240.
    auto play = [&](float seconds) {
      for (int i = 0; i < static_cast<int>(seconds * 30); ++i) animator->Advance(1.0f / 30);
    };
    animator->Rebind();
    animator->SetBool("IsMove", true);
    play(2.2f);
    // This has to come before the first fired["..."] below, since operator[] adds a zero entry for
    // a missing key and the map would no longer be empty.
    EXPECT_TRUE(fired.empty()) << "a hook fired during the walk";
    animator->SetBool("IsMove", false);  // arrived: unhappy, then the idle loop
    animator->SetBool("IsHappy", false);
    play(8.0f);
    // At least once, not exactly once: the idle clip loops and may reach its end several times
    // within the 8 seconds.
    EXPECT_GE(fired["sad"], 1);
    EXPECT_GE(fired["idle"], 1);
    EXPECT_EQ(fired["happy"], 0);
    // Random picks the happy clip, and both values must lead to one that calls the hook. The count
    // is exact here: a second call within the 6 seconds fails as well.
    for (int random : {0, 1}) {
      fired.clear();
      animator->Rebind();  // as when it is shown again after the treatment
      animator->SetBool("IsHappy", true);
      animator->SetInteger("Random", random);
      play(6.0f);
      EXPECT_EQ(fired["happy"], 1) << "Random " << random;
    }
    proxy->Clear();
  }
}

TEST_F(GameAssetsTest, LyingModelsCarryEnoughPinPointsEachWithNineNeedlesAndAFlash) {
  // Back models are asked for with one look per sex, as their hairstyles are children of the head,
  // checked below. Face models are asked for with each look, which makes 2 + 28 = 30 entries.
  std::vector<std::pair<std::string, ::SceneType>> models;
  for (SexState s : {SexState::Man, SexState::Women})
    models.emplace_back(CustomerViewMgr::SleepModelName(CustomerInfo(s, Hairstyle::A, Clothing::A), ::SceneType::Back),
                        ::SceneType::Back);
  for (const CustomerInfo& look : AllLooks())
    models.emplace_back(CustomerViewMgr::SleepModelName(look, ::SceneType::Face), ::SceneType::Face);
  ASSERT_EQ(models.size(), 30u);

  for (const auto& [name, type] : models) {
    SCOPED_TRACE(name);
    plat::SceneObject* model = Get("CustomerSleep", name);
    ASSERT_NE(model, nullptr);
    ExpectModelsLoaded(model);
    auto* animator = model->GetComponent<plat::Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_NE(animator->controller(), nullptr);
    EXPECT_TRUE(HasParam(*animator->controller(), "Tite", plat::AnimatorParamType::Trigger));
    EXPECT_TRUE(HasParam(*animator->controller(), "Random", plat::AnimatorParamType::Int));
    EXPECT_TRUE(HasParam(*animator->controller(), "SceneType", plat::AnimatorParamType::Int));
    auto* proxy = model->GetComponent<CustomerDataProxy>();
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->sceneType, type);

    const plat::SceneObject* head = model->Find(kHead);
    ASSERT_NE(head, nullptr);
    // Face models need the head object too, but the hair checks under it apply to Back models.
    if (type == ::SceneType::Back) {
      // Every head child is a hairstyle (the view hides all others), and each style has one.
      for (std::size_t i = 0; i < head->childCount(); ++i)
        EXPECT_NE(head->child(i)->name().find("Hair"), std::string::npos) << head->child(i)->name();
      // A style may have several children; it fails when it has none. The loop above looks from
      // the other side, for children that belong to no style.
      for (const char* style : {"HairA", "HairB", "HairC", "HairD", "HairE", "HairF", "HairG"})
        EXPECT_FALSE(ChildrenNamed(head, style).empty()) << style;
    }

    const auto& pins = proxy->GetNeedleObjList();
    // Running out of pin points would leave a needle without a place on the body, so the model
    // must have enough for the largest scene of its type plus the extras.
    EXPECT_GE(static_cast<int>(pins.size()), PlacementsPerTreatment(type));
    for (const auto& h : pins) {
      const plat::SceneObject* pin = h.get();
      ASSERT_NE(pin, nullptr);
      // The pin's name goes into the trace, so a failure tells which of the many pin points has
      // the wrong level models.
      ExpectLevelModels(pin->Find("Needle"), "Needle_L", pin->name() + "/Needle");
      const plat::SceneObject* flash = pin->Find("UpIcomFx");
      ASSERT_NE(flash, nullptr) << pin->name();
      EXPECT_NE(flash->GetComponent<plat::ParticleEffect>(), nullptr) << pin->name();
    }
  }
}

TEST_F(GameAssetsTest, SceneEffectsHaveTheChildrenTheViewsUse) {
  plat::SceneObject* hand = Get("SceneFx", "hand");
  ASSERT_NE(hand, nullptr);
  ExpectModelsLoaded(hand);
  ExpectLevelModels(hand->Find("Needle"), "Needle_L", "hand/Needle");

  plat::SceneObject* fly = Get("SceneFx", "FlyMoney");
  ASSERT_NE(fly, nullptr);
  const plat::SceneObject* text = fly->Find("Text");
  ASSERT_NE(text, nullptr);
  EXPECT_NE(text->GetComponent<plat::WorldText>(), nullptr);
  // The text object faces the camera with its +z, so the label is turned round to read right.
  EXPECT_GT(std::abs(glm::dot(text->transform().localRotation(), plat::QuatFromEuler({0, 180, 0}))), 0.9999f);

  // Here the level models are direct children of the prefab itself, unlike the hand and the pin
  // points, which keep them under a child named Needle.
  plat::SceneObject* needle = Get("SceneFx", "Needle");
  ASSERT_NE(needle, nullptr);
  ExpectModelsLoaded(needle);
  ExpectLevelModels(needle, "Needle_", "SceneFx/Needle");

  plat::SceneObject* merge = Get("SceneFx", "MergeFx");
  ASSERT_NE(merge, nullptr);
  // Searches the children as well, so the burst may sit anywhere in the prefab; the ring below is
  // looked up by its own name.
  const auto* burst = merge->GetComponentInChildren<plat::ParticleEffect>();
  ASSERT_NE(burst, nullptr);
  EXPECT_TRUE(burst->settings().playOnActive);
  const plat::SceneObject* ring = merge->Find("Ring");
  ASSERT_NE(ring, nullptr);
  const auto* ringFx = ring->GetComponent<plat::ParticleEffect>();
  ASSERT_NE(ringFx, nullptr);
  EXPECT_EQ(ringFx->settings().shape, plat::EmitShape::Ring);
  EXPECT_TRUE(ringFx->settings().playOnActive);
  EXPECT_LT(ringFx->settings().colorEnd.a, ringFx->settings().colorStart.a) << "the ring fades as it grows";
  // "FxFly", the flying coin, is a UI image of the HUD: the window tests load it.
}

// Adds the camera rig to the asset fixture. The camera manager is a singleton, so the tests reach
// its transforms through Cam() and move them directly.
class CameraRigTest : public GameAssetsTest {
 protected:
  void SetUp() override {
    GameAssetsTest::SetUp();
    // A skip in the base SetUp returns from that call alone, so it has to be looked at again
    // before the rig is built.
    if (IsSkipped()) return;
    CameraViewMgr::Instance().Init();
  }
  static CameraViewMgr& Cam() { return CameraViewMgr::Instance(); }
};

TEST_F(CameraRigTest, TheRigStartsAtTheWaitingRoomPoseWithBoundsThatFormARange) {
  ASSERT_NE(Cam().mainCamera, nullptr);
  ASSERT_NE(Cam().traCameraParent, nullptr);
  ASSERT_NE(Cam().traMaxPoint, nullptr);
  ASSERT_NE(Cam().traMinPoint, nullptr);
  // On x the bounds run the other way round from their names: traMaxPoint holds the smaller value
  // and traMinPoint the larger one. On y the names fit.
  EXPECT_LE(Cam().traMaxPoint->localPosition().x, Cam().traMinPoint->localPosition().x);
  EXPECT_LE(Cam().traMinPoint->localPosition().y, Cam().traMaxPoint->localPosition().y);
  const auto& idle = CameraViewMgr::kIdlePose;
  EXPECT_LT(glm::distance(Cam().traCameraParent->position(), idle.position), 1e-4f);
  // A quaternion and its negative are the same rotation, so the absolute value of the dot product
  // is compared with 1.
  EXPECT_GT(std::abs(glm::dot(Cam().traCameraParent->rotation(), plat::QuatFromEuler({idle.pitch, idle.yaw, 0}))),
            0.99999f);
  EXPECT_EQ(Cam().traCamera->localPosition(), glm::vec3(0.0f));
  EXPECT_FLOAT_EQ(Cam().mainCamera->fieldOfView(), CameraViewMgr::kIdleFov);
}

// The hand starts and ends at (+-0.8, 1, 0.25) and vanishes as soon as it leaves the viewport, so
// those points must lie outside it from every pose, zoom and drag of a treatment, on portrait
// screens from tall phones to tablets. (The waiting-room pose looks across the bed; the hand is
// hidden there, and only moves during a treatment.)
TEST_F(CameraRigTest, TheHandsHomePointsAreOffScreenInEveryCameraPose) {
  ASSERT_NE(Cam().traMaxPoint, nullptr);
  const glm::vec3 max = Cam().traMaxPoint->localPosition();
  const glm::vec3 min = Cam().traMinPoint->localPosition();
  // The rest position and the four corners of the drag range.
  const std::vector<glm::vec3> drags = {
      {0, 0, 0}, {max.x, min.y, 0}, {max.x, max.y, 0}, {min.x, min.y, 0}, {min.x, max.y, 0}};
  // 2 scene types * 5 poses = 10 poses. With 3 aspects, 3 fields of view, 5 drags and 2 home
  // points the loops below make 900 checks.
  std::vector<std::pair<std::string, CameraViewMgr::Pose>> poses;
  for (::SceneType type : {::SceneType::Back, ::SceneType::Face})
    for (int k = 1; k <= 5; ++k)
      poses.emplace_back(std::string(EnumToString(type)) + " " + std::to_string(k), CameraViewMgr::TreatPose(type, k));

  plat::Camera& camera = *Cam().mainCamera;
  for (float aspect : {450.0f / 800.0f, 9.0f / 19.5f, 3.0f / 4.0f}) {
    plat::Camera::SetScreenAspect(aspect);
    for (const auto& [label, pose] : poses)
      for (float fov : {CameraViewMgr::kMinFov, CameraViewMgr::kTreatFov, CameraViewMgr::kMaxFov})
        for (const glm::vec3& drag : drags) {
          // The pose goes on the parent and the drag on the camera as a local offset, so the drag
          // follows the axes of the turned rig. The local position is set anew for each drag and
          // nothing adds up.
          Cam().traCameraParent->SetPosition(pose.position);
          Cam().traCameraParent->SetEulerAngles({pose.pitch, pose.yaw, 0});
          Cam().traCamera->SetLocalPosition(drag);
          camera.SetFieldOfView(fov);
          for (float x : {-0.8f, 0.8f}) {
            const glm::vec3 v = camera.WorldToViewportPoint({x, 1.0f, 0.25f});
            // The viewport runs from 0 to 1 on both axes, and being outside on one of them is
            // enough to hide the point.
            const bool outside = v.x < 0 || v.x > 1 || v.y < 0 || v.y > 1;
            EXPECT_TRUE(outside) << label << ", aspect " << aspect << ", fov " << fov << ", drag (" << drag.x << ", "
                                 << drag.y << "): home (" << x << ", 1, 0.25) is at viewport (" << v.x << ", " << v.y
                                 << ", " << v.z << ")";
          }
        }
  }
}

}  // namespace
