/*
 * Drives the animator's state machine step by step and checks states, events, poses and log lines.
 * A controller parsed from JSON names the states, a fake clip source on the same object supplies
 * the clips they play, and a receiver records the events that fire. Advancing moves the play time,
 * which fires the events passed, poses the bone and lets transitions read the parameters. Clips
 * have to be on the object before the animator is added, because it binds to them then; a later
 * change to the list needs a Rebind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationClipSource.h"
#include "platform/anim/AnimationEventReceiver.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Time.h"
#include "platform/log/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "support/TempAssetRoot.h"

using plat::AnimationClip;
using plat::Animator;
using plat::AnimatorController;
using plat::LogLevel;
using plat::SceneObject;

namespace {

// Clips made in code, offered the way a model offers its own.
class FakeClips : public plat::Component, public plat::AnimationClipSource {
 public:
  std::vector<std::shared_ptr<const AnimationClip>> clips;
  // Returns the first clip with the name, or null, which the animator reports as a missing clip
  // when it binds.
  std::shared_ptr<const AnimationClip> FindClip(std::string_view name) const override {
    for (const auto& c : clips)
      if (c->name == name) return c;
    return nullptr;
  }
  // The clips are there from the start, so the animator has no loading to wait for.
  bool clipsLoaded() const override { return true; }
  std::string clipSourceName() const override { return "fake.glb"; }
};

// Builds a clip with one track. An event is a time in seconds and a name; a time equal to the
// length fires as the clip ends or, in a loop, once a round.
std::shared_ptr<AnimationClip> Clip(const std::string& name, float length, bool loop,
                                    std::vector<plat::AnimationEvent> events = {}) {
  auto c = std::make_shared<AnimationClip>();
  c->name = name;
  c->length = length;
  c->loop = loop;
  c->events = std::move(events);
  // Moves "Bone" along x from 0 to the clip's length.
  plat::AnimationTrack t;
  t.path = "Bone";
  t.times = {0.0f, length};
  // The value runs from 0 to the length over the same number of seconds, so the bone's x reads
  // directly as the clip time: 0.5 s into a 1 s clip gives x = 0.5.
  t.values = {glm::vec4(0.0f), glm::vec4(length, 0, 0, 0)};
  c->tracks.push_back(std::move(t));
  return c;
}

// Records events; destroys its object on "Vanish"; rebinds on "Rebind".
class Hooks : public plat::AnimationEventReceiver {
 public:
  std::vector<std::string> calls;
  // The name is recorded before anything else happens, so a call that destroys or rebinds still
  // counts. The result says whether the event was handled; false for "Unheard" brings out the
  // animator's warning.
  bool OnAnimationEvent(std::string_view fn) override {
    calls.emplace_back(fn);
    if (fn == "Vanish") SceneObject::Destroy(&sceneObject());
    if (fn == "Rebind") sceneObject().GetComponent<Animator>()->Rebind();
    return fn != "Unheard";
  }
};

// The standing customer: walk while "IsMove"; else happy (by "Random") while "IsHappy"; else
// unhappy, then the idle loop. A hit trigger from any state.
constexpr const char* kCustomer = R"({
  "parameters": [{"name": "IsMove", "type": "bool"}, {"name": "IsHappy", "type": "bool"},
                 {"name": "Random", "type": "int", "default": 0}, {"name": "Tite", "type": "trigger"}],
  "entry": "Sad",
  "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Walk", "clip": "Walk"}, {"name": "Sad", "clip": "Sad"},
             {"name": "Happy", "clip": "Happy"}, {"name": "Happy2", "clip": "Happy", "speed": 2},
             {"name": "Hit", "clip": "Hit"}],
  "transitions": [
    {"from": "*", "to": "Walk", "conditions": [{"param": "IsMove", "mode": "true"}]},
    {"from": "Walk", "to": "Idle", "conditions": [{"param": "IsMove", "mode": "false"}]},
    {"from": "*", "to": "Hit", "conditions": [{"param": "Tite", "mode": "trigger"}]},
    {"from": "Hit", "to": "Idle", "exitTime": 1.0},
    {"from": "Idle", "to": "Happy", "conditions": [{"param": "IsHappy", "mode": "true"},
                                                   {"param": "Random", "mode": "equals", "value": 0}]},
    {"from": "Idle", "to": "Happy2", "conditions": [{"param": "IsHappy", "mode": "true"},
                                                    {"param": "Random", "mode": "greater", "value": 0}]},
    {"from": "Sad", "to": "Idle", "exitTime": 1.0}
  ]})";

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One test changes the time scale, which is shared state, so it is put back before the next
    // one.
    plat::Time::ResetForTests();
    std::string error;
    controller = AnimatorController::Parse(kCustomer, "anim/Customer.json", error);
    ASSERT_TRUE(controller) << error;
    obj = SceneObject::Create("Customer");
    bone = SceneObject::Create("Bone", obj);
    // A y of 5 that no clip contains shows whether an animation replaces the whole position or
    // only x.
    bone->transform().SetLocalPosition({0, 5, 0});
    auto* clips = obj->AddComponent<FakeClips>();
    // Some tests replace entries by index, so the order matters: 0 is Idle and 2 is Sad.
    clips->clips = {Clip("Idle", 1.0f, true, {{1.0f, "IdleEnd"}}), Clip("Walk", 0.5f, true),
                    Clip("Sad", 1.0f, false, {{0.0f, "SadStart"}, {1.0f, "SadEnd"}}),
                    Clip("Happy", 2.0f, false, {{2.0f, "HappyEnd"}}), Clip("Hit", 0.25f, false)};
    hooks = obj->AddComponent<Hooks>();
    // Comes after the clips, since adding the animator binds it and logs an error for a state
    // whose clip is not found.
    animator = obj->AddComponent<Animator>(controller);
  }
  void TearDown() override { plat::Scene::Current().Clear(); }

  void Run(float seconds, float step = 0.0625f) {  // exact in binary: no drift at clip ends
    // Takes whole steps and so rounds the time up: Run(0.05) is one step of 0.0625 s and Run(0.1)
    // is two, 0.125 s. The small tolerance keeps rounding from adding a step at the end.
    for (float t = 0; t < seconds - 1e-6f; t += step) animator->Advance(step);
  }
  int Calls(const std::string& fn) const {
    return static_cast<int>(std::count(hooks->calls.begin(), hooks->calls.end(), fn));
  }

  std::shared_ptr<const AnimatorController> controller;
  SceneObject* obj = nullptr;
  SceneObject* bone = nullptr;
  Hooks* hooks = nullptr;
  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, TransitionsFollowTheParametersInFileOrder) {
  struct Step {
    const char* what;
    std::function<void(Animator&)> set;
    float seconds;
    const char* state;
  };
  // A row carries on from the state and time the row before left, so rows cannot be reordered. The
  // first three take 1, 13 and 4 steps: Sad stands at 0.0625 s, then 0.875 s, and passes its end
  // at 1 s on the way to 1.125 s.
  const std::vector<Step> steps = {
      {"starts in the entry state", [](Animator&) {}, 0.05f, "Sad"},
      {"exit time not reached", [](Animator&) {}, 0.8f, "Sad"},
      {"the sad clip ends", [](Animator&) {}, 0.2f, "Idle"},
      {"walks while moving", [](Animator& a) { a.SetBool("IsMove", true); }, 0.05f, "Walk"},
      {"\"*\" never re-enters the state it is in", [](Animator&) {}, 1.0f, "Walk"},
      {"stops walking", [](Animator& a) { a.SetBool("IsMove", false); }, 0.05f, "Idle"},
      {"happy, Random 1: the second happy", [](Animator& a) { a.SetBool("IsHappy", true); a.SetInteger("Random", 1); },
       0.05f, "Happy2"},
      {"walking wins over everything", [](Animator& a) { a.SetBool("IsMove", true); }, 0.05f, "Walk"},
      {"back to idle, then happy with Random 0", [](Animator& a) { a.SetBool("IsMove", false); a.SetInteger("Random", 0); },
       0.1f, "Happy"},
  };
  for (const Step& s : steps) {
    s.set(*animator);
    Run(s.seconds);
    EXPECT_EQ(animator->currentStateName(), s.state) << s.what;
  }
  EXPECT_TRUE(animator->GetBool("IsHappy"));
  EXPECT_EQ(animator->GetInteger("Random"), 0);
}

TEST_F(AnimatorTest, TriggersAreConsumedByTheTransitionThatTakesThem) {
  // 17 steps make 1.0625 s, just past the 1 s Sad clip, so the state is Idle.
  Run(1.05f);
  ASSERT_TRUE(animator->IsInState("Idle"));
  animator->SetTrigger("Tite");
  EXPECT_TRUE(animator->GetBool("Tite"));
  animator->Advance(0.01f);
  EXPECT_TRUE(animator->IsInState("Hit"));
  EXPECT_FALSE(animator->GetBool("Tite")) << "consumed";
  // A hit during the hit waits: "*" does not re-enter Hit, so the trigger stays set.
  animator->SetTrigger("Tite");
  // Three steps bring the hit to about 0.19 s of its 0.25 s, so it is still playing when the
  // second trigger is checked.
  Run(0.15f);
  EXPECT_TRUE(animator->IsInState("Hit"));
  EXPECT_TRUE(animator->GetBool("Tite"));
  Run(0.1f);  // the hit ends, back in Idle, and the waiting trigger takes it at once
  EXPECT_TRUE(animator->IsInState("Hit"));
  EXPECT_FALSE(animator->GetBool("Tite"));
  // The trigger is already used up, so nothing is left waiting. The second hit then runs out
  // within five steps, 0.3125 s, and Idle holds.
  animator->ResetTrigger("Tite");
  Run(0.3f);
  EXPECT_TRUE(animator->IsInState("Idle"));
}

TEST_F(AnimatorTest, EventsFireOncePerPlayAndOncePerLoop) {
  Run(0.05f);
  EXPECT_EQ(Calls("SadStart"), 1) << "an event at 0 fires on the first step";
  Run(5.0f);  // Sad ends (its end event once), then 4.0625 s of the Idle loop
  EXPECT_EQ(Calls("SadStart"), 1);
  EXPECT_EQ(Calls("SadEnd"), 1);
  EXPECT_EQ(Calls("IdleEnd"), 4) << "once per completed loop";
  // A step longer than a loop still fires each loop's event.
  animator->Advance(2.0f);
  EXPECT_EQ(Calls("IdleEnd"), 6);

  // The happy clip's end event, then nothing more while the state holds.
  animator->SetBool("IsHappy", true);
  animator->Advance(0.01f);
  ASSERT_TRUE(animator->IsInState("Happy"));
  // Twice the length of the 2 s clip. The clip does not loop and no transition leaves Happy under
  // these parameters, so the state holds after its end.
  Run(4.0f);
  EXPECT_EQ(Calls("HappyEnd"), 1);
}

TEST_F(AnimatorTest, ThePoseFollowsTheClipAndRebindRestoresEverything) {
  // Eight steps of 0.0625 s land exactly on 0.5 s, half way through Sad.
  Run(0.5f);
  EXPECT_NEAR(bone->transform().localPosition().x, 0.5f, 1e-4f);
  EXPECT_NEAR(bone->transform().localPosition().y, 0.0f, 1e-4f) << "the clip drives the whole translation";
  animator->SetBool("IsMove", true);
  animator->SetInteger("Random", 7);
  Run(0.3f);
  ASSERT_TRUE(animator->IsInState("Walk"));
  // Rebind has three things to undo here: the state (Walk), the parameters (IsMove, and Random at
  // 7) and the bone's pose.
  animator->Rebind();
  EXPECT_TRUE(animator->IsInState("Sad"));
  EXPECT_FALSE(animator->GetBool("IsMove"));
  EXPECT_EQ(animator->GetInteger("Random"), 0);
  EXPECT_EQ(animator->stateTime(), 0.0);
  // The pose is the entry clip's first frame over the pose from before any animation.
  EXPECT_NEAR(bone->transform().localPosition().x, 0.0f, 1e-4f);
  // Rebind itself does not fire the event at 0; the first step after it does. That makes two, one
  // for each play of Sad.
  animator->Advance(0.05f);
  EXPECT_EQ(Calls("SadStart"), 2) << "a rebound state plays from its start again";
}

TEST_F(AnimatorTest, GoingInactiveStartsOverFromTheEntryState) {
  animator->SetBool("IsMove", true);
  Run(0.1f);
  ASSERT_TRUE(animator->IsInState("Walk"));
  // Nothing advances between the two calls, so the restart and the cleared parameter come from the
  // switch alone.
  obj->SetActive(false);
  obj->SetActive(true);
  EXPECT_TRUE(animator->IsInState("Sad"));
  EXPECT_FALSE(animator->GetBool("IsMove"));
}

TEST_F(AnimatorTest, TheFramePhaseUsesScaledTimeUnlessAsked) {
  plat::Time::SetTimeScale(2.0f);
  // A frame of 0.1 s at scale 2 moves the state by 0.2 s. The second frame, unscaled, adds only
  // 0.1 s, which makes 0.3 s.
  plat::Time::BeginFrame(0.1f);
  plat::AdvanceAnimators();
  EXPECT_NEAR(animator->stateTime(), 0.2, 1e-6);
  animator->useUnscaledTime = true;
  plat::Time::BeginFrame(0.1f);
  plat::AdvanceAnimators();
  EXPECT_NEAR(animator->stateTime(), 0.3, 1e-6);
  obj->SetActive(false);
  plat::AdvanceAnimators();
  plat::AdvanceAnimators();
  // The time still stands at 0.3 s, so going inactive stops the state where it is.
  EXPECT_NEAR(animator->stateTime(), 0.3, 1e-6) << "inactive: not advanced";
}

// An event handler can pull the object or the play out from under the animator in the middle of a
// step. Both animators take one step of 0.5 s that passes two events, and the first event's
// handler makes the second one void.
TEST_F(AnimatorTest, HandlersMayDestroyOrRebindMidEvent) {
  auto clips = obj->GetComponent<FakeClips>();
  auto sad = Clip("Sad", 1.0f, false, {{0.2f, "Rebind"}, {0.4f, "Later"}});
  // Index 2 is the Sad clip, the one the entry state plays. The animator keeps the clip it bound
  // earlier until the Rebind below.
  clips->clips[2] = sad;
  SceneObject* other = SceneObject::Create("Other");
  SceneObject::Create("Bone", other);
  // All the clip names the controller uses are present, so binding this second animator has
  // nothing to report.
  other->AddComponent<FakeClips>()->clips = {Clip("Sad", 1.0f, false, {{0.1f, "Vanish"}, {0.2f, "Later"}}),
                                             Clip("Idle", 1, true), Clip("Walk", 1, true), Clip("Happy", 1, false),
                                             Clip("Hit", 1, false)};
  auto* otherHooks = other->AddComponent<Hooks>();
  auto* otherAnimator = other->AddComponent<Animator>(controller);
  animator->Rebind();  // bind to the changed clip list
  otherAnimator->Advance(0.5f);
  EXPECT_FALSE(other->IsAlive());
  EXPECT_EQ(otherHooks->calls, std::vector<std::string>{"Vanish"}) << "no event after the object went";
  animator->Advance(0.5f);
  EXPECT_EQ(Calls("Rebind"), 1);
  EXPECT_EQ(Calls("Later"), 0) << "a rebind drops the rest of the old play";
  // The rest of the 0.5 s step is dropped too: the handler rebinds at 0.2 s, and the remaining 0.3
  // s is not played on the new start.
  EXPECT_EQ(animator->stateTime(), 0.0);
  // Stays last, because the checks above still read the destroyed object and its hooks.
  plat::Scene::Current().FlushDestroyed();
}

TEST_F(AnimatorTest, UnknownNamesAndUnheardEventsWarnOncePerName) {
  plat::LogCapture log;
  animator->SetBool("Nope", true);
  animator->SetBool("Nope", true);
  // A parameter of another type is refused with a warning and keeps its value. With the single
  // warning for "Nope", set twice, that makes two.
  animator->SetInteger("IsMove", 3);  // a bool, not an int
  EXPECT_FALSE(animator->GetBool("IsMove"));
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);
  EXPECT_TRUE(log.Contains("no parameter \"Nope\""));
  EXPECT_TRUE(log.Contains("\"IsMove\" is a bool, not an int"));

  // Index 0 is the Idle clip. At 0.5 s a loop, the 2 s run below ends it four times.
  obj->GetComponent<FakeClips>()->clips[0] = Clip("Idle", 0.5f, true, {{0.5f, "Unheard"}});
  animator->Rebind();
  // Drops whatever was logged so far, so that the count below covers only the event warnings.
  log.Clear();
  Run(1.0f);  // Sad ends
  Run(2.0f);  // four loops of Idle
  EXPECT_EQ(Calls("Unheard"), 4);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains("\"Unheard\""));
}

TEST_F(AnimatorTest, AStateWhoseClipIsMissingIsAnErrorAtBinding) {
  SceneObject* o = SceneObject::Create("Partial");
  // Only Sad and Idle get clips, which leaves four of the six states without one.
  o->AddComponent<FakeClips>()->clips = {Clip("Sad", 1.0f, false), Clip("Idle", 1, true)};
  plat::LogCapture log;
  auto* a = o->AddComponent<Animator>(controller);
  // Counted before any step is taken, so the errors come from binding and not from entering a
  // state. They go by state, not by clip, which is why "Happy" counts twice.
  EXPECT_EQ(log.Count(LogLevel::Error), 4);  // Walk, Happy, Happy2 (which also plays "Happy"), Hit
  EXPECT_TRUE(log.Contains(LogLevel::Error, "anim/Customer.json: state \"Walk\": no clip \"Walk\" in fake.glb"));
  // The state machine still runs; a state without its clip is over at once.
  a->SetBool("IsMove", true);
  a->Advance(0.1f);
  EXPECT_TRUE(a->IsInState("Walk"));
  a->SetBool("IsMove", false);
  a->Advance(0.1f);
  EXPECT_TRUE(a->IsInState("Idle"));
  a->Rebind();
  EXPECT_EQ(log.Count(LogLevel::Error), 4) << "said once, not at every rebind";

  // No clip source at all.
  SceneObject* bare = SceneObject::Create("Bare");
  log.Clear();
  auto* b = bare->AddComponent<Animator>(controller);
  b->Advance(0.1f);
  b->Advance(0.1f);
  // Two steps, yet a single error: having no clip source is said once and not again at each step.
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains("no model on \"Bare\""));
}

TEST(AnimatorControllerTest, LoadsOncePerFileAndNamesWhatIsWrong) {
  TempAssetRoot root;
  root.Write("anim/Good.json", kCustomer);
  auto a = AnimatorController::Load("anim/Good");
  auto b = AnimatorController::Load("anim/Good");
  ASSERT_TRUE(a);
  // The same pointer both times: the second Load hands out the controller that the first one
  // parsed. The path is given without ".json".
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->states().size(), 6u);
  // The entry is an index into the states in file order: Idle is 0, Walk 1 and Sad 2.
  EXPECT_EQ(a->entry(), 2);
  EXPECT_EQ(a->transitions()[0].from, AnimatorController::kAnyState);

  struct Bad {
    const char* json;
    const char* fragment;
  } cases[] = {
      {"{", "syntax error"},
      {R"({"states": []})", "states: no states"},
      {R"({"parameters": [{"name": "A", "type": "float"}], "states": [{"name": "S", "clip": "C"}]})",
       "parameters[0].type"},
      {R"({"parameters": [{"name": "A", "type": "bool"}, {"name": "A", "type": "int"}], "states": [{"name": "S", "clip": "C"}]})",
       "a second parameter \"A\""},
      {R"({"states": [{"name": "S", "clip": "C"}], "entry": "T"})", "entry: no state \"T\""},
      {R"({"states": [{"name": "S", "clip": "C", "sped": 1}]})", "states[0]: unknown key \"sped\""},
      {R"({"states": [{"name": "S", "clip": "C"}], "transitions": [{"from": "S", "to": "X"}]})", "transitions[0].to"},
      {R"({"parameters": [{"name": "A", "type": "bool"}], "states": [{"name": "S", "clip": "C"}],
          "transitions": [{"from": "*", "to": "S", "conditions": [{"param": "A", "mode": "equals", "value": 1}]}]})",
       "does not fit the parameter \"A\""},
      {R"({"parameters": [{"name": "A", "type": "int"}], "states": [{"name": "S", "clip": "C"}],
          "transitions": [{"from": "*", "to": "S", "conditions": [{"param": "A", "mode": "less"}]}]})",
       "conditions[0].value"},
      {R"({"states": [{"name": "S", "clip": "C"}], "transitions": [{"from": "S", "to": "S", "exitTime": -1}]})",
       "exitTime"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.json);
    // The cases all use one file name, so a failed load must not be remembered, or a later case
    // would not be read at all.
    root.Write("anim/Bad.json", c.json);
    plat::LogCapture log;
    EXPECT_FALSE(AnimatorController::Load("anim/Bad"));
    // A load stops at one error, whose text gives the file and the place in it.
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("anim/Bad.json: ")) << log.Lines()[0].text;
    EXPECT_TRUE(log.Contains(c.fragment)) << log.Lines()[0].text;
  }
  plat::LogCapture log;
  EXPECT_FALSE(AnimatorController::Load("anim/Missing"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "anim/Missing.json: animator controller not found"));
  // The cache outlives the temporary folder, so what was loaded from it is dropped before other
  // tests run.
  AnimatorController::ClearCache();
}

}  // namespace
