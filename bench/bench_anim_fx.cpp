// The animation and effect phases of one frame: 60 animated customers and 10 effects of 64
// particles, then collecting the effect draws. Reports the heap allocations per frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationClipSource.h"
#include "platform/anim/AnimationEventReceiver.h"
#include "platform/anim/Animator.h"
#include "platform/core/Time.h"
#include "platform/fx/Effects.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/render/DrawList.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

#include "../tests/support/HeapCounter.h"

using namespace plat;

namespace {

// A parent's path must stand before those of its children, because BuildWorld creates the objects
// in this order and looks each parent up by its path. The same strings serve as track paths in
// MakeClip, so tracks and objects name the same bones.
constexpr const char* kBones[] = {"ROOT", "ROOT/TP", "ROOT/TP/TP Pelvis", "ROOT/TP/TP Pelvis/TP Spine",
                                  "ROOT/TP/TP Pelvis/TP Spine/TP Spine1", "ROOT/TP/TP Pelvis/TP Spine/TP Spine1/TP Neck",
                                  "ROOT/TP/TP Pelvis/TP Spine/TP Spine1/TP Neck/TP Head",
                                  "ROOT/TP/TP Pelvis/L Arm", "ROOT/TP/TP Pelvis/R Arm", "ROOT/TP/TP Pelvis/L Leg",
                                  "ROOT/TP/TP Pelvis/R Leg"};

// A customer-sized clip: every bone turns through 6 keys, the root also moves.
std::shared_ptr<AnimationClip> MakeClip(const std::string& name, float length, bool loop, const char* event) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = name;
  clip->length = length;
  clip->loop = loop;
  for (const char* bone : kBones) {
    AnimationTrack rot;
    rot.path = bone;
    rot.property = TrackProperty::Rotation;
    for (int k = 0; k < 6; ++k) {
      // Dividing by 5 puts the first of the 6 keys at 0 and the last exactly at the clip's end:
      // for a length of 0.8 they lie at 0, 0.16, 0.32, 0.48, 0.64 and 0.8.
      const float t = length * static_cast<float>(k) / 5.0f;
      // The angles run 0, 0.2, 0.4, 0, 0.2, 0.4 radians about z, so neighbouring keys differ and
      // there is a turn to blend between them.
      const glm::quat q = glm::angleAxis(0.2f * static_cast<float>(k % 3), glm::vec3(0, 0, 1));
      rot.times.push_back(t);
      // Stored as x, y, z, w, with the scalar part last.
      rot.values.emplace_back(q.x, q.y, q.z, q.w);
    }
    clip->tracks.push_back(rot);
  }
  AnimationTrack move;
  move.path = "ROOT";
  move.times = {0, length * 0.5f, length};
  // The root rises 0.05 by the middle and is back at its start at the end, so the move joins up
  // when the clip loops.
  move.values = {glm::vec4(0), glm::vec4(0, 0.05f, 0, 0), glm::vec4(0)};
  clip->tracks.push_back(move);
  // The event sits at the very end of the clip. A null name, as Walk passes, leaves the clip
  // without events.
  if (event) clip->events.push_back({length, event});
  return clip;
}

// Gives a customer its clips from memory, by exact name. The vector holds shared pointers, so all
// 60 customers use the same four clips rather than copies.
class Clips : public Component, public AnimationClipSource {
 public:
  std::vector<std::shared_ptr<const AnimationClip>> clips;
  std::shared_ptr<const AnimationClip> FindClip(std::string_view name) const override {
    for (const auto& c : clips)
      if (c->name == name) return c;
    return nullptr;
  }
  bool clipsLoaded() const override { return true; }
  std::string clipSourceName() const override { return "bench"; }
};

// Returns true for every event name and only counts the call, so the handler itself adds almost
// nothing to the frame.
class Proxy : public AnimationEventReceiver {
 public:
  int calls = 0;
  bool OnAnimationEvent(std::string_view) override {
    ++calls;
    return true;
  }
};

// The state names match the clip names given to MakeClip, and "IsMove" must match the SetBool call
// in BuildWorld. The benchmark sets no other parameter.
constexpr const char* kController = R"({
  "parameters": [{"name": "IsMove", "type": "bool"}, {"name": "IsHappy", "type": "bool"},
                 {"name": "Random", "type": "int"}, {"name": "Tite", "type": "trigger"}],
  "entry": "Idle",
  "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Walk", "clip": "Walk"}, {"name": "Sad", "clip": "Sad"},
             {"name": "Happy", "clip": "Happy"}],
  "transitions": [
    {"from": "*", "to": "Walk", "conditions": [{"param": "IsMove", "mode": "true"}]},
    {"from": "Walk", "to": "Idle", "conditions": [{"param": "IsMove", "mode": "false"}]},
    {"from": "Idle", "to": "Happy", "conditions": [{"param": "IsHappy", "mode": "true"},
                                                   {"param": "Random", "mode": "equals", "value": 1}]},
    {"from": "Sad", "to": "Idle", "exitTime": 1.0}]})";

// Clears the scene and the clock first, so every run starts from the same world. The controller
// and the clips are made once and shared by all customers.
void BuildWorld() {
  Scene::Current().Clear();
  Time::ResetForTests();
  std::string error;
  auto controller = AnimatorController::Parse(kController, "anim/Bench.json", error);
  const std::vector<std::shared_ptr<const AnimationClip>> clips = {
      MakeClip("Idle", 1.3f, true, "AnimatorIdleEndEvent"), MakeClip("Walk", 0.8f, true, nullptr),
      MakeClip("Sad", 2.0f, false, "AnimatorSadEndEvent"), MakeClip("Happy", 2.0f, false, "AnimatorHappyEndEvent")};
  for (int i = 0; i < 60; ++i) {
    SceneObject* root = SceneObject::Create("Customer");
    for (const char* path : kBones) {
      std::string p = path;
      const auto slash = p.find_last_of('/');
      // For "ROOT/TP/TP Pelvis" the parent is found at "ROOT/TP" and the new object is named "TP
      // Pelvis". "ROOT" has no slash and goes straight under the customer.
      SceneObject* parent = slash == std::string::npos ? root : root->Find(p.substr(0, slash));
      SceneObject::Create(slash == std::string::npos ? p : p.substr(slash + 1), parent);
    }
    // The clips are in place before the Animator is added, however early it asks for them.
    root->AddComponent<Clips>()->clips = clips;
    root->AddComponent<Proxy>();
    auto* a = root->AddComponent<Animator>(controller);
    if (i % 3 == 1) a->SetBool("IsMove", true);  // a third walk
  }
  for (int i = 0; i < 10; ++i) {
    ParticleSettings s;
    s.loop = true;
    s.burst = 32;
    s.rate = 64;  // keeps the buffer full
    s.lifetime = {0.8f, 1.2f};
    // Lives of 0.8 to 1.2 s average 1 s, so 64 new particles a second keep about 64 alive, which
    // is this cap.
    s.maxParticles = 64;
    s.gravity = -2.0f;
    s.shape = i % 2 ? EmitShape::Cone : EmitShape::Sphere;
    SceneObject* fx = SceneObject::Create("Fx");
    fx->transform().SetPosition({static_cast<float>(i), 1, 0});
    fx->AddComponent<ParticleEffect>(s);
  }
}

// Bit flags, tested with & in RunFrames: kBoth is 1 | 2.
enum Phases { kAnimators = 1, kEffects = 2, kBoth = 3 };

// Builds a new world, warms it up, then times whole frames of the chosen phases. The setup and the
// warm-up stay outside both the timing and the allocation count.
void RunFrames(benchmark::State& state, int phases) {
  BuildWorld();
  DrawList list;
  auto frame = [&list, phases] {
    // The clock moves on before the phases run, by a fixed 1/60 s, so the animated time does not
    // depend on the machine's speed.
    Time::BeginFrame(1.0f / 60);
    if (phases & kAnimators) AdvanceAnimators();
    if (phases & kEffects) {
      SimulateEffects();
      list.Clear();
      CollectEffectDraws(Scene::Current(), list);
    }
  };
  // 240 frames are 4 s, longer than the longest clip (2 s) and the longest particle life (1.2 s).
  for (int i = 0; i < 240; ++i) frame();  // warm up: buffers at their steady size, every clip bound
  const long long before = heap_counter::allocations.load();
  long long frames = 0;
  for (auto _ : state) {
    frame();
    benchmark::DoNotOptimize(list.billboards.data());
    ++frames;
  }
  // The mean over the timed frames; the check avoids a division by zero when no frame ran.
  state.counters["allocs/frame"] =
      frames ? static_cast<double>(heap_counter::allocations.load() - before) / static_cast<double>(frames) : 0.0;
  // The draws of the last frame only. It stays 0 when just the animators run, since nothing is
  // collected then.
  state.counters["billboards"] = static_cast<double>(list.billboards.size());
  Scene::Current().Clear();
}

// The whole load: 60 animators of 12 bones and 10 effects of 64 particles, with their draws.
void BM_AnimatorsAndEffectsFrame(benchmark::State& state) { RunFrames(state, kBoth); }
BENCHMARK(BM_AnimatorsAndEffectsFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
// Its two halves, to see where the time goes.
void BM_Animators60(benchmark::State& state) { RunFrames(state, kAnimators); }
BENCHMARK(BM_Animators60)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
void BM_Effects10x64(benchmark::State& state) { RunFrames(state, kEffects); }
BENCHMARK(BM_Effects10x64)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
