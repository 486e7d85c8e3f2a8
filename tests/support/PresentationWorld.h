#pragma once
// The clinic's simulation and views on small assets written by the caller: two rooms, a standing
// and a lying model for every look, the "SceneFx" objects and the camera rig, with the child
// paths the views look up. Clips come from code, with the events the views rely on. A ticker
// component runs the managers' frame tick in the boot's order, and the HUD's steps of a treatment
// are plain functions here, so view tests, the determinism test and the benchmark share one world.
//
// No test framework here: the benchmark includes it too.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "frame/boot/CoDelegator.h"
#include "frame/bus/Send.h"
#include "frame/pool/ObjectPool.h"
#include "frame/tables/RefScene.h"
#include "frame/util/EnumNames.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationClipSource.h"
#include "platform/anim/Animator.h"
#include "platform/fx/Effects.h"
#include "platform/loop/FrameLoop.h"
#include "platform/render/Camera.h"
#include "platform/resources/ComponentRegistry.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "presentation/BattleViewMgr.h"
#include "presentation/CameraViewMgr.h"
#include "presentation/CustomerViewMgr.h"
#include "presentation/NeedleViewMgr.h"
#include "presentation/PresentationComponents.h"
#include "simulation/AdMgr.h"
#include "simulation/BattleMgr.h"
#include "simulation/CurrencyMgr.h"
#include "simulation/CustomerMgr.h"
#include "simulation/NeedleMgr.h"
#include "simulation/SimulationHooks.h"
#include "simulation/TutorialMgr.h"

namespace pw {

using json = nlohmann::json;
using Writer = std::function<void(const std::string& rel, const std::string& text)>;

// Where the lying customers lie: the rooms' bed.
inline constexpr float kBedX = 0.0f, kBedY = 0.75f, kBedZ = 0.3f;

// Clips by name from code: the standing clips carry the hooks the customer views listen to.
class Clips final : public plat::Component, public plat::AnimationClipSource {
 public:
  std::shared_ptr<const plat::AnimationClip> FindClip(std::string_view name) const override {
    static const auto idle = Make("Idle", 2.0f, true, "AnimatorIdleEndEvent");
    static const auto sad = Make("Sad", 2.0f, false, "AnimatorSadEndEvent");
    static const auto happy = Make("Happy", 2.0f, false, "AnimatorHappyEndEvent");
    static const auto walk = Make("Walk", 1.0f, true, "");
    static const auto lie = Make("Lie", 1.0f, true, "");
    static const auto hit = Make("Hit", 0.3f, false, "");
    for (const auto& c : {idle, sad, happy, walk, lie, hit})
      if (c->name == name) return c;
    return nullptr;
  }
  bool clipsLoaded() const override { return true; }
  std::string clipSourceName() const override { return "code clips"; }
  std::string TypeName() const override { return "Clips"; }

 private:
  static std::shared_ptr<const plat::AnimationClip> Make(const char* name, float length, bool loop, const char* event) {
    auto c = std::make_shared<plat::AnimationClip>();
    c->name = name;
    c->length = length;
    c->loop = loop;
    if (*event) c->events.push_back({length, event});
    return c;
  }
};

// Children as a vector, so that Node("a", {child}) is a one-element list with every compiler
// (a braced single json would be a copy of the child under clang).
inline json Node(std::string name, std::vector<json> children = {}) {
  json list = json::array();
  for (json& child : children) list.push_back(std::move(child));
  return {{"name", std::move(name)}, {"children", std::move(list)}};
}
inline json At(json node, float x, float y, float z) {
  node["position"] = {x, y, z};
  return node;
}
inline json With(json node, json components) {
  node["components"] = std::move(components);
  return node;
}
inline json Hidden(json node) {
  node["active"] = false;
  return node;
}
inline json Effect(bool playOnActive) {
  return {{"type", "ParticleEffect"}, {"playOnActive", playOnActive}, {"burst", 4}, {"duration", 0.5}};
}
// Nine level models named prefix + 1 ... 9 under one object.
inline json Levels(const std::string& name, const std::string& prefix) {
  std::vector<json> models;
  for (int level = 1; level <= 9; ++level) models.push_back(Hidden(Node(prefix + std::to_string(level))));
  return Node(name, models);
}
// A pin point as the lying models carry them: the level models and the income upgrade flash.
inline json PinPoint(int number, float x, float z) {
  return At(Node("Pin point " + std::to_string(number),
                 {Levels("Needle", "Needle_L"), With(Node("UpIcomFx"), json::array({Effect(false)}))}),
            x, 0.02f, z);
}
// `count` pin points from `first` on, spread over the back or the face.
inline json PinContainer(int first, int count) {
  std::vector<json> points;
  for (int i = 0; i < count; ++i) {
    const int k = first + i - 1;
    points.push_back(PinPoint(first + i, -0.12f + 0.08f * static_cast<float>(k % 4), -0.2f + 0.04f * static_cast<float>(k / 4)));
  }
  points.push_back(Node("Pin pointer"));  // no blank after "point": not a pin point
  return Node("Pin point", points);
}

struct Options {
  int pins = 32;  // per lying model: a treatment's slots and more
};

inline void WriteAssets(const Writer& write, const Options& o = {}) {
  for (const char* room : {"Clinic_1", "Clinic_2"}) {
    std::vector<json> anchors({At(Node("CreactPoint"), 1, 0, -3), At(Node("StandingPoint"), 1, 0, 1),
                                At(Node("EndPoint"), -2, 0, 1)});
    anchors[1]["rotation"] = {0, 90, 0};
    anchors[2]["rotation"] = {0, 270, 0};
    write(std::string("prefabs/Scene/") + room + ".json", Node(room, anchors).dump());
  }

  write("anim/PwStanding.json", R"({"parameters": [{"name": "IsMove", "type": "bool"},
      {"name": "IsHappy", "type": "bool"}, {"name": "Random", "type": "int"}],
      "entry": "Idle",
      "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Walk", "clip": "Walk"},
                 {"name": "Happy", "clip": "Happy"}, {"name": "Sad", "clip": "Sad"}],
      "transitions": [{"from": "*", "to": "Walk", "conditions": [{"param": "IsMove", "mode": "true"}]},
                      {"from": "Walk", "to": "Idle", "conditions": [{"param": "IsMove", "mode": "false"}]},
                      {"from": "Idle", "to": "Happy", "conditions": [{"param": "IsHappy", "mode": "true"}]}]})");
  write("anim/PwLying.json", R"({"parameters": [{"name": "Tite", "type": "trigger"},
      {"name": "Random", "type": "int"}, {"name": "SceneType", "type": "int"}],
      "entry": "Lie",
      "states": [{"name": "Lie", "clip": "Lie"}, {"name": "Hit", "clip": "Hit"}],
      "transitions": [{"from": "*", "to": "Hit", "conditions": [{"param": "Tite", "mode": "trigger"}]},
                      {"from": "Hit", "to": "Lie", "exitTime": 1.0}]})");

  json emoji = Node("Emoji", {Hidden(With(Node("EmojiAngry"), json::array({Effect(false)}))),
                              Hidden(With(Node("EmojiSilly"), json::array({Effect(false)})))});
  json dizzy = With(Node("dizziness"), json::array({Effect(false), json{{"type", "HoleDizzineProxy"}}}));
  json standing = With(Node("Idle_${look}", {At(emoji, 0, 2, 0), At(dizzy, 0, 1.9f, 0)}),
                       json::array({json{{"type", "Clips"}}, json{{"type", "Animator"}, {"controller", "anim/PwStanding"}},
                                    json{{"type", "CustomerIdleAnimatorEventProxy"}}}));
  write("prefabs/CustomerIdle/_Base.json", standing.dump());

  json lying = At(With(Node("${name}", {"${tree}"}),
                       json::array({json{{"type", "CustomerDataProxy"}, {"sceneType", "${sceneType}"}},
                                    json{{"type", "Clips"}}, json{{"type", "Animator"}, {"controller", "anim/PwLying"}}})),
                  kBedX, kBedY, kBedZ);
  write("prefabs/CustomerSleep/_Base.json", lying.dump());

  std::vector<json> hair;
  for (const char* h : {"HairA", "HairB", "HairC", "HairD", "HairE", "HairF", "HairG"}) hair.push_back(Node(h));
  const int a = o.pins / 3, b = o.pins / 3, c = o.pins - 2 * (o.pins / 3);
  const json back = Node("ROOT", {Node("TP", {Node("TP Pelvis", {Node("TP Spine", {PinContainer(1, a),
      Node("TP Spine1", {PinContainer(a + 1, b), Node("TP Spine2", {PinContainer(a + b + 1, c),
      Node("TP Neck", {Node("TP Head", hair)})})})})})})});
  const json face = Node("ROOT", {Node("TP", {Node("TP Pelvis", {Node("TP Spine", {Node("TP Spine1", {Node("TP Spine2",
      {Node("TP Neck", {Node("TP Head", {PinContainer(1, o.pins)})})})})})})})});

  auto instance = [&](const std::string& file, const std::string& base, json with) {
    write(file, json{{"template", base}, {"with", std::move(with)}}.dump());
  };
  for (SexState s : {SexState::Man, SexState::Women}) {
    const std::string sex = EnumToString(s);
    instance("prefabs/CustomerSleep/Sleep_Back_" + sex + ".json", "prefabs/CustomerSleep/_Base",
             {{"name", "Sleep_Back_" + sex}, {"sceneType", 0}, {"tree", back}});
    for (Clothing cl : {Clothing::A, Clothing::B})
      for (int h = 0; h < 7; ++h) {
        const std::string look = sex + "_" + EnumToString(cl) + "_" + EnumToString(static_cast<Hairstyle>(h));
        instance("prefabs/CustomerIdle/Idle_" + look + ".json", "prefabs/CustomerIdle/_Base", {{"look", look}});
        instance("prefabs/CustomerSleep/Sleep_" + look + ".json", "prefabs/CustomerSleep/_Base",
                 {{"name", "Sleep_" + look}, {"sceneType", 1}, {"tree", face}});
      }
  }

  write("prefabs/SceneFx/hand.json", Node("hand", {Levels("Needle", "Needle_L")}).dump());
  write("prefabs/SceneFx/Needle.json", Levels("Needle", "Needle_").dump());
  write("prefabs/SceneFx/FlyMoney.json",
        Node("FlyMoney", {With(Node("Text"), json::array({json{{"type", "WorldText"}, {"text", "+0"}}}))}).dump());
  write("prefabs/SceneFx/MergeFx.json", With(Node("MergeFx"), json::array({Effect(true)})).dump());

  json rig = Node("CameraRig", {With(Node("Main Camera"), json::array({json{{"type", "Camera"}, {"fieldOfView", 40}}})),
                                At(Node("MaxPoint"), -0.15f, 0.15f, 0), At(Node("MinPoint"), 0.15f, -0.15f, 0)});
  write("prefabs/Main/CameraRig.json", rig.dump());
}

inline void RegisterComponents() {
  plat::ComponentRegistry& registry = plat::ComponentRegistry::Main();
  plat::RegisterAnimatorComponents(registry);
  plat::RegisterEffectComponents(registry);
  plat::RegisterCameraComponent(registry);
  RegisterPresentationComponents(registry);
  registry.Register<Clips>("Clips");
}

// Scene 1 (Back, 12 slots) and scene 2 (Face, 15 slots), as the simulation fixtures have them.
inline void FillScenes() {
  auto row = [](int id, const char* name, SceneType type, int slots, double unlockMoney) {
    RefScene r;
    r.Index = id;
    r.WordId = id;
    r.SceneName = name;
    r.SceneType = type;
    r.NeeleMaxCount = slots;
    r.UnlockMoney = unlockMoney;
    return r;
  };
  RefScene::cacheMap.clear();
  RefScene::cacheMap.emplace(1, row(1, "Clinic_1", SceneType::Back, 12, 0));
  RefScene::cacheMap.emplace(2, row(2, "Clinic_2", SceneType::Face, 15, 30000));
}

// The boot component's frame tick: the managers' Updata in the boot's order. Make it first, so
// it runs before every other component, as the boot component does.
class Ticker final : public plat::Component {
 public:
  explicit Ticker(bool customers) : customers_(customers) {}
  void Update() override {
    const float speed = AdMgr::Instance().IsDoubleSpeed() ? 3.0f : 1.0f;
    AdMgr::Instance().Updata();
    BattleMgr::Instance().Updata(speed);
    if (customers_) CustomerMgr::Instance().Updata(speed);
    BattleViewMgr::Instance().Updata();
    NeedleMgr::Instance().Updata(speed);
    NeedleViewMgr::Instance().Updata();
    CameraViewMgr::Instance().Updata();
  }
  std::string TypeName() const override { return "Ticker"; }

 private:
  bool customers_;
};

// The seams the app's wiring fills for the views.
inline void InstallHooks() {
  SimulationHooks::Get().isHandBusy = [] { return NeedleViewMgr::Instance().handView.isAnimatioHand; };
  plat::FrameLoop::ClearLatePhases();
  plat::FrameLoop::AddLatePhase(&plat::AdvanceAnimators);
  plat::FrameLoop::AddLatePhase(&plat::SimulateEffects);
}

// The ticker, then the managers in the boot's order. With `customers` the customer manager
// ticks too and customers come by themselves.
inline void Boot(bool customers) {
  plat::SceneObject::Create("Boot")->AddComponent<Ticker>(customers);
  CoDelegator::Instance();  // the routine host lives from the start, as on the boot object
  InstallHooks();
  ObjectPool::Instance().Init();
  BattleMgr::Instance().Init();
  CurrencyMgr::Instance().Init();
  TutorialMgr::Instance().Init();
  AdMgr::Instance().Init();
  BattleMgr::Instance().Init();
  CustomerMgr::Instance().Init();
  NeedleMgr::Instance().Init();
  BattleViewMgr::Instance().Init();
  CustomerViewMgr::Instance().Init();
  NeedleViewMgr::Instance().Init();
  CameraViewMgr::Instance().Init();
}

inline constexpr float kStep = 1.0f / 64;  // exact in binary: n frames are n/64 s
inline void Run(float seconds) {
  const int frames = static_cast<int>(seconds * 64 + 0.5f);
  for (int i = 0; i < frames; ++i) plat::FrameLoop::RunFrame(kStep);
}

// The HUD's steps, without its animations. From GoBed: the customer lies down, the camera moves
// over the bed, the treatment begins.
inline void LieDown() {
  Send::SendMsg(SendType::ChangeCustomerTreat);
  CameraViewMgr::Instance().ChangeCameraTreat();
  BattleMgr::Instance().SwitchTreat();
}
// From GoDownBed: the needle views are cleared, the customer gets up, the camera goes back.
inline void GetUp() {
  NeedleViewMgr::Instance().Clear();
  Send::SendMsg(SendType::DeleCustomerTreat);
  CameraViewMgr::Instance().ChangeCameraIdle();
  BattleMgr::Instance().SwitchGoDownBed();
}
// A customer of this look lies down for a treatment, as after the start button.
inline void StartTreatment(const CustomerInfo& look) {
  CustomerMgr::Instance().customerInfo = look;
  BattleMgr::Instance().ChangeBattleState(BattleState::GoBed);
  LieDown();
}

}  // namespace pw
