#pragma once
// A simulated world with small customer and room assets written by the test itself: the two
// scene rows of SimFixture get rooms "Clinic_1" (Back) and "Clinic_2" (Face), every look gets a
// standing model, and the lying models build their bone tree late, as the glTF model does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "frame/pool/ObjectPool.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationClipSource.h"
#include "platform/anim/Animator.h"
#include "platform/fx/Effects.h"
#include "platform/loop/FrameLoop.h"
#include "platform/resources/ComponentRegistry.h"
#include "platform/resources/Prefab.h"
#include "platform/resources/Resources.h"
#include "presentation/BattleViewMgr.h"
#include "presentation/CustomerViewMgr.h"
#include "presentation/PresentationComponents.h"
#include "services/AdLayer.h"
#include "simulation/CustomerMgr.h"
#include "support/SimFixture.h"
#include "support/TempAssetRoot.h"

namespace cvw {

using json = nlohmann::json;

// Clips of any name, one second long, moving nothing: the animators get their parameters and
// states without a model file.
class TestClips final : public plat::Component, public plat::AnimationClipSource {
 public:
  std::shared_ptr<const plat::AnimationClip> FindClip(std::string_view name) const override {
    auto clip = std::make_shared<plat::AnimationClip>();
    clip->name = std::string(name);
    clip->length = 1.0f;
    return clip;
  }
  bool clipsLoaded() const override { return true; }
  std::string clipSourceName() const override { return "test clips"; }
  std::string TypeName() const override { return "TestClips"; }
};

// Builds the asset "prefab" under its object when it wakes, like the model component does with
// its node tree: components listed before it see no children yet.
class TestTree final : public plat::Component {
 public:
  explicit TestTree(std::string prefab) : prefab_(std::move(prefab)) {}
  void Awake() override {
    if (auto tree = plat::Resources::LoadPrefab(prefab_)) plat::Instantiate(*tree, &sceneObject());
  }
  std::string TypeName() const override { return "TestTree"; }

 private:
  std::string prefab_;
};

// Counts interstitial requests; no rewarded ads.
class CountingAds final : public AdLayer {
 public:
  explicit CountingAds(int* interstitials) : interstitials_(interstitials) {}
  bool IsRewardADReady() const override { return false; }
  void ShowRewardAD(const std::string&, Callback, Callback) override {}
  void ShowInterstitialAD() override { ++*interstitials_; }
  bool IsInterstitialADReady() const override { return true; }
  bool IsPlayingAD() const override { return false; }
  void Update() override {}

 private:
  int* interstitials_;
};

// Children as a vector, so that Node("a", {child}) is a one-element list with every compiler
// (a braced single json would be a copy of the child under clang).
inline json Node(std::string name, std::vector<json> children = {}) {
  json list = json::array();
  for (json& child : children) list.push_back(std::move(child));
  return {{"name", std::move(name)}, {"children", std::move(list)}};
}
inline json Placed(std::string name, glm::vec3 p, glm::vec3 euler) {
  return {{"name", std::move(name)}, {"position", {p.x, p.y, p.z}}, {"rotation", {euler.x, euler.y, euler.z}}};
}
// "Pin point 1" ... in a container, with a decoy whose name lacks the blank.
inline json PinContainer(int first, int count) {
  std::vector<json> points;
  for (int i = 0; i < count; ++i) points.push_back(Node("Pin point " + std::to_string(first + i)));
  points.push_back(Node("Pin pointer"));
  return Node("Pin point", points);
}

struct Anchor {
  glm::vec3 position;
  glm::vec3 euler;
};
struct RoomSpec {
  glm::vec3 origin;
  Anchor creact, standing, end;
};

inline const RoomSpec kRoom1{{0.5f, 0, 0}, {{1, 0, -3}, {0, 0, 0}}, {{1, 0, 1}, {0, 90, 0}}, {{-2, 0, 1}, {0, 270, 0}}};
inline const RoomSpec kRoom2{{0, 0, 0}, {{4, 0, -2}, {0, 0, 0}}, {{4, 0, 2}, {0, 180, 0}}, {{6, 0, 2}, {0, 90, 0}}};

constexpr int kBackPins = 5;   // 2 + 2 + 1 over the three spine containers
constexpr int kFacePins = 12;

inline std::string LookName(SexState s, Clothing c, Hairstyle h) {
  return std::string(EnumToString(s)) + "_" + EnumToString(c) + "_" + EnumToString(h);
}

// Writes the assets; rooms may leave out anchors or be left out.
inline void WriteAssets(const TempAssetRoot& root, const std::vector<std::string>& roomsWithoutEnd = {}) {
  auto room = [&](const std::string& name, const RoomSpec& r) {
    std::vector<json> anchors;
    // Anchors are authored in the room's frame; RoomSpec gives world positions.
    anchors.push_back(Placed("CreactPoint", r.creact.position - r.origin, r.creact.euler));
    anchors.push_back(Placed("StandingPoint", r.standing.position - r.origin, r.standing.euler));
    if (std::find(roomsWithoutEnd.begin(), roomsWithoutEnd.end(), name) == roomsWithoutEnd.end())
      anchors.push_back(Placed("EndPoint", r.end.position - r.origin, r.end.euler));
    json node = Node(name, anchors);
    node["position"] = {r.origin.x, r.origin.y, r.origin.z};
    root.Write("prefabs/Scene/" + name + ".json", node.dump());
  };
  room("Clinic_1", kRoom1);
  room("Clinic_2", kRoom2);

  root.Write("anim/TestStanding.json", R"({"parameters": [{"name": "IsMove", "type": "bool"},
      {"name": "IsHappy", "type": "bool"}, {"name": "Random", "type": "int"}],
      "entry": "Idle", "states": [{"name": "Idle", "clip": "Idle"}]})");
  root.Write("anim/TestLying.json", R"({"parameters": [{"name": "Tite", "type": "trigger"},
      {"name": "Random", "type": "int", "default": -1}, {"name": "SceneType", "type": "int", "default": -1}],
      "entry": "Lie", "states": [{"name": "Lie", "clip": "Lie"}]})");

  const json emojiFx = json::object({{"type", "ParticleEffect"}, {"playOnActive", false}, {"burst", 3}});
  json angry = Node("EmojiAngry");
  angry["active"] = false;
  angry["components"] = json::array({emojiFx});
  json silly = Node("EmojiSilly");
  silly["active"] = false;
  silly["components"] = json::array({emojiFx});
  json dizzy = Node("dizziness");
  dizzy["components"] = json::array(
      {json::object({{"type", "ParticleEffect"}, {"playOnActive", false}, {"loop", true}, {"rate", 5.0}}),
       json::object({{"type", "HoleDizzineProxy"}})});
  json standing = Node("Idle_${look}", json::array({Node("Emoji", json::array({angry, silly})), dizzy}));
  standing["components"] = json::array({json::object({{"type", "TestClips"}}),
                                        json::object({{"type", "Animator"}, {"controller", "anim/TestStanding"}}),
                                        json::object({{"type", "CustomerIdleAnimatorEventProxy"}})});
  root.Write("prefabs/CustomerIdle/_Base.json", standing.dump());

  json lying = Node("${name}");
  lying["components"] = json::array({json::object({{"type", "CustomerDataProxy"}, {"sceneType", "${sceneType}"}}),
                                     json::object({{"type", "TestTree"}, {"prefab", "${tree}"}}),
                                     json::object({{"type", "TestClips"}}),
                                     json::object({{"type", "Animator"}, {"controller", "anim/TestLying"}})});
  root.Write("prefabs/CustomerSleep/_Base.json", lying.dump());

  std::vector<json> hair;
  for (const char* h : {"HairA", "HairB", "HairC", "HairD", "HairE", "HairF", "HairG"}) hair.push_back(Node(h));
  hair.push_back(Node("HairC_Fringe"));
  const json head = Node("TP Head", hair);
  const json back = Node("ROOT", {Node("TP", {Node("TP Pelvis", {Node("TP Spine", {PinContainer(1, 2),
      Node("TP Spine1", {PinContainer(3, 2), Node("TP Spine2", {PinContainer(5, 1), Node("TP Neck", {head})})})})})})});
  root.Write("prefabs/Trees/Back.json", back.dump());
  const json face = Node("ROOT", {Node("TP", {Node("TP Pelvis", {Node("TP Spine", {Node("TP Spine1", {Node("TP Spine2",
      {Node("TP Neck", {Node("TP Head", {PinContainer(1, kFacePins)})})})})})})})});
  root.Write("prefabs/Trees/Face.json", face.dump());

  auto instance = [&](const std::string& file, const std::string& base, json with) {
    root.Write(file, json{{"template", base}, {"with", std::move(with)}}.dump());
  };
  for (SexState s : {SexState::Man, SexState::Women}) {
    instance(std::string("prefabs/CustomerSleep/Sleep_Back_") + EnumToString(s) + ".json", "prefabs/CustomerSleep/_Base",
             {{"name", std::string("Sleep_Back_") + EnumToString(s)}, {"sceneType", 0}, {"tree", "prefabs/Trees/Back"}});
    for (Clothing c : {Clothing::A, Clothing::B})
      for (int h = 0; h < 7; ++h) {
        const std::string look = LookName(s, c, static_cast<Hairstyle>(h));
        instance("prefabs/CustomerIdle/Idle_" + look + ".json", "prefabs/CustomerIdle/_Base", {{"look", look}});
        instance("prefabs/CustomerSleep/Sleep_" + look + ".json", "prefabs/CustomerSleep/_Base",
                 {{"name", "Sleep_" + look}, {"sceneType", 1}, {"tree", "prefabs/Trees/Face"}});
      }
  }
}

inline void RegisterComponents() {
  plat::ComponentRegistry& registry = plat::ComponentRegistry::Main();
  plat::RegisterAnimatorComponents(registry);
  plat::RegisterEffectComponents(registry);
  RegisterPresentationComponents(registry);
  registry.Register<TestClips>("TestClips");
  registry.Register("TestTree", [](const json& p, std::string&) -> std::unique_ptr<plat::Component> {
    return std::make_unique<TestTree>(p.value("prefab", ""));
  });
}

inline bool Near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-3f) { return glm::distance(a, b) < eps; }
// Same orientation (either sign of the quaternion).
inline bool SameRotation(const glm::quat& a, const glm::quat& b) { return std::abs(glm::dot(a, b)) > 0.9999f; }

}  // namespace cvw

// The customer views booted on the simulation, with the fixture's assets.
class CustomerViewWorld : public SimFixture {
 protected:
  static constexpr float kStep = 1.0f / 64;  // exact in binary: n frames are n/64 s

  explicit CustomerViewWorld(const std::vector<std::string>& roomsWithoutEnd = {}) {
    cvw::WriteAssets(assets, roomsWithoutEnd);
    cvw::RegisterComponents();
    AdLayer::SetCurrent(std::make_unique<cvw::CountingAds>(&interstitials));
    plat::FrameLoop::AddLatePhase(&plat::SimulateEffects);
  }

  void Boot() {
    ObjectPool::Instance().Init();
    BootSimulation();
    CustomerMgr::Instance().Init();
    BattleViewMgr::Instance().Init();
    CustomerViewMgr::Instance().Init();
  }

  static void Run(float seconds) {
    const int frames = static_cast<int>(seconds * 64 + 0.5f);
    for (int i = 0; i < frames; ++i) plat::FrameLoop::RunFrame(kStep);
  }

  // A customer with this look is announced, as the customer manager does.
  static void Announce(SexState s, Clothing c, Hairstyle h) {
    CustomerMgr::Instance().customerInfo = CustomerInfo(s, h, c);
    CustomerMgr::Instance().isCreact = false;
    Send::SendMsg(SendType::CreactCustomerIdle);
  }

  static CustomerViewMgr& Views() { return CustomerViewMgr::Instance(); }
  static CustomerIdleView& Standing() { return *Views().customerIdleView; }
  static CustomerTreatView& Lying() { return *Views().customerTreatView; }
  static plat::SceneObject* StandingModel() { return Standing().ItemGo.get(); }
  static plat::Animator& StandingAnimator() { return *Standing().animator.get(); }
  static BattleState State() { return BattleMgr::Instance().battleState; }
  int StateMessages(BattleState s) const {
    int n = 0;
    for (const Payload& p : bus.Payloads(SendType::ChangeBattleState)) n += PayloadAt<BattleState>(p, 0) == s;
    return n;
  }
  // How many free objects the pool holds under this object name.
  static std::size_t Pooled(const std::string& cloneName) {
    auto& dic = ObjectPool::Instance().poolDic;
    auto it = dic.find(cloneName);
    return it == dic.end() ? 0 : it->second.size();
  }

  TempAssetRoot assets;
  int interstitials = 0;
};
