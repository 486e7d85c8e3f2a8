/*
 * Checks tweens from the outside: one is started through Tween, tuned through its TweenHandle, and
 * moves when Tweens::Update runs, which Frame calls after giving Time its step. Callbacks note
 * themselves in the fixture's events list, which tests compare whole, so a missing, extra or
 * misplaced call fails. Linear easing and quarter-second steps give positions that can be worked
 * out by hand. Two rules explain many of the expected numbers: a start value is read when the
 * tween starts, after its delay, and a tween started in a callback waits for the next pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/core/Time.h"
#include "platform/log/Log.h"
#include "platform/scene/Component.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tween.h"
#include "platform/tween/Tweens.h"
#include "support/FreshWorld.h"

using namespace plat;

namespace {
// Derives from both Component and AlphaTarget, so pointers to its two bases can hold different
// addresses; KillEveryTweenOfATarget uses this to check that a tween is found through either.
struct FakeLabel : Component, AlphaTarget {
  float a = 1;
  float alpha() const override { return a; }
  void SetAlpha(float v) override { a = v; }
};

struct FakeCamera : Component, FovTarget {
  float fov = 40;
  float fieldOfView() const override { return fov; }
  void SetFieldOfView(float v) override { fov = v; }
};

::testing::AssertionResult Near(const glm::vec3& a, const glm::vec3& b, float tol = 1e-4f) {
  if (glm::distance(a, b) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                       << b.y << ", " << b.z << ")";
}

struct TweenFixture : FreshWorldTest {
  // Callbacks made by Note write here through this, so they must not run once the fixture is gone.
  std::vector<std::string> events;

  // Binary-exact steps keep loop boundaries exact; Time clamps any step to 1/3 s.
  static void Frame(float step = 0.25f) {
    // Time has to be given the step first, as Update moves the tweens by it.
    Time::BeginFrame(step);
    Tweens::Update();
  }
  static void Frames(int n, float step = 0.25f) {
    for (int i = 0; i < n; ++i) Frame(step);
  }
  std::function<void()> Note(std::string what) {
    // Takes what by value, so the callback owns its text after Note returns.
    return [this, what] { events.push_back(what); };
  }
  static SceneObject* Obj(const char* name = "obj", SceneObject* parent = nullptr) {
    return SceneObject::Create(name, parent);
  }
  static float X(SceneObject* o) { return o->transform().position().x; }
};
}  // namespace

TEST_F(TweenFixture, MoveReachesItsEndAndCallsBackInOrder) {
  SceneObject* o = Obj();
  TweenHandle h = Tween::Move(o, {4, 0, 0}, 1)
                      .SetEase(Ease::Linear)
                      .OnStart(Note("start"))
                      .OnUpdate(Note("update"))
                      .OnComplete(Note("complete"));
  EXPECT_TRUE(h.IsActive());
  EXPECT_TRUE(events.empty());  // nothing runs before the first Update
  Frame();
  // One step is 0.25 of the 1 s duration, so a quarter of the 4 units.
  EXPECT_FLOAT_EQ(X(o), 1.0f);
  Frames(3);
  EXPECT_EQ(o->transform().position(), glm::vec3(4, 0, 0));
  // Four frames give four updates; the last frame notes its update before the completion.
  EXPECT_EQ(events, (std::vector<std::string>{"start", "update", "update", "update", "update", "complete"}));
  EXPECT_FALSE(h.IsActive());
  Frames(2);
  EXPECT_EQ(events.size(), 6u);
  EXPECT_EQ(Tweens::activeCount(), 0u);
}

TEST_F(TweenFixture, DefaultEaseIsOutQuadAndASetting) {
  SceneObject* a = Obj("a");
  Tween::MoveX(a, 4, 1);
  Frames(2);
  EXPECT_FLOAT_EQ(X(a), 3.0f);  // out-quad at half time: 0.75
  Tweens::SetDefaultEase(Ease::Linear);
  SceneObject* b = Obj("b");
  Tween::MoveX(b, 4, 1);
  Frames(2);
  EXPECT_FLOAT_EQ(X(b), 2.0f);
}

TEST_F(TweenFixture, EveryKindLandsOnItsEndValue) {
  struct Case {
    const char* name;
    std::function<TweenHandle(SceneObject*)> start;
    std::function<bool(SceneObject*)> check;
  };
  // Static, so the lambdas below can use them without a capture. Each case sets its own start
  // value before it tweens.
  static float value = 0;
  static glm::vec3 vec{0.0f};
  // World targets are checked in world space and local ones in local space. Moving only world y
  // must leave x at the parent's 10, and moving only local z must leave local x and y at 0. For
  // the rotations, a yaw of 90 degrees turns forward to +x and a pitch of 90 turns it to -y.
  const std::vector<Case> cases = {
      {"move", [](SceneObject* o) { return Tween::Move(o, {1, 2, 3}, 0.5f); },
       [](SceneObject* o) { return Near(o->transform().position(), {1, 2, 3}); }},
      {"move local",
       [](SceneObject* o) { return Tween::MoveLocal(o, {1, 2, 3}, 0.5f); },
       [](SceneObject* o) { return Near(o->transform().localPosition(), {1, 2, 3}); }},
      {"move world y",
       [](SceneObject* o) { return Tween::MoveY(o, 7, 0.5f); },
       [](SceneObject* o) { return Near(o->transform().position(), {10, 7, 0}); }},
      {"move local z",
       [](SceneObject* o) { return Tween::MoveLocalZ(o, 2, 0.5f); },
       [](SceneObject* o) { return Near(o->transform().localPosition(), {0, 0, 2}); }},
      {"rotate world",
       [](SceneObject* o) { return Tween::Rotate(o, {0, 90, 0}, 0.5f); },
       [](SceneObject* o) { return Near(o->transform().forward(), {1, 0, 0}); }},
      {"rotate local",
       [](SceneObject* o) { return Tween::RotateLocal(o, {90, 0, 0}, 0.5f, RotateMode::Beyond360); },
       [](SceneObject* o) { return Near(o->transform().localRotation() * glm::vec3(0, 0, 1), {0, -1, 0}); }},
      {"scale uniform",
       [](SceneObject* o) { return Tween::Scale(o, 3, 0.5f); },
       [](SceneObject* o) { return Near(o->transform().localScale(), {3, 3, 3}); }},
      {"scale vector",
       [](SceneObject* o) { return Tween::Scale(o, glm::vec3{1, 2, 0}, 0.5f); },
       [](SceneObject* o) { return Near(o->transform().localScale(), {1, 2, 0}); }},
      {"fade",
       [](SceneObject* o) { return Tween::Fade(o->AddComponent<FakeLabel>(), 0, 0.5f); },
       [](SceneObject* o) { return o->GetComponent<FakeLabel>()->a == 0.0f; }},
      {"field of view",
       [](SceneObject* o) { return Tween::FieldOfView(o->AddComponent<FakeCamera>(), 25, 0.5f); },
       [](SceneObject* o) { return o->GetComponent<FakeCamera>()->fov == 25.0f; }},
      {"float",
       [](SceneObject*) {
         value = 1;
         return Tween::Float([] { return value; }, [](float v) { value = v; }, -2, 0.5f);
       },
       [](SceneObject*) { return value == -2.0f; }},
      {"vec3",
       [](SceneObject*) {
         vec = {1, 1, 1};
         return Tween::Vec3([] { return vec; }, [](const glm::vec3& v) { vec = v; }, {0, 5, -1}, 0.5f);
       },
       [](SceneObject*) { return vec == glm::vec3(0, 5, -1); }},
  };
  for (const Case& c : cases) {
    Scene::Current().Clear();
    // A moved, turned parent makes world and local space differ.
    SceneObject* parent = Obj("parent");
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetEulerAngles({0, 45, 0});
    SceneObject* o = Obj("child", parent);
    bool completed = false;
    // Out-back overshoots on its way, so these checks also show that the overshoot is gone at the
    // end.
    c.start(o).SetEase(Ease::OutBack).OnComplete([&] { completed = true; });
    Frames(2);
    EXPECT_TRUE(completed) << c.name;
    EXPECT_TRUE(c.check(o)) << c.name;
  }
}

TEST_F(TweenFixture, OneAxisLeavesTheOtherCoordinatesToOtherTweens) {
  SceneObject* o = Obj();
  Tween::MoveY(o, 2, 1).SetEase(Ease::Linear);
  Tween::MoveX(o, 4, 0.5f).SetEase(Ease::Linear);
  Frame();
  // After 0.25 s the x tween is half done and the y tween a quarter done: 2 of 4 and 0.5 of 2.
  EXPECT_TRUE(Near(o->transform().position(), {2, 0.5f, 0}));
  Frames(3);
  // The x tween ended at 0.5 s, and its 4 must survive the later frames of the y tween.
  EXPECT_TRUE(Near(o->transform().position(), {4, 2, 0}));
}

TEST_F(TweenFixture, LaterTweensOverrideEarlierOnesWhateverSlotTheyReuse) {
  SceneObject* o = Obj();
  std::vector<TweenHandle> old;
  for (int i = 0; i < 3; ++i) old.push_back(Tween::MoveX(o, 9, 1));
  for (TweenHandle& h : old) h.Kill();  // frees slots in an order the next tweens reuse backwards
  // Creation order has to decide which tween writes last, not the place each gets in the pool.
  Tween::MoveX(o, 1, 1).SetEase(Ease::Linear).OnComplete(Note("first"));
  Tween::MoveX(o, 2, 1).SetEase(Ease::Linear).OnComplete(Note("second"));
  Frame();
  // The first moves x from 0 to 0.25. The second reads that as its start and adds a quarter of the
  // remaining 1.75, giving 0.6875.
  EXPECT_FLOAT_EQ(X(o), 0.25f + 1.75f * 0.25f);  // the second starts from where the first just put it
  Frames(3);
  EXPECT_FLOAT_EQ(X(o), 2.0f);
  EXPECT_EQ(events, (std::vector<std::string>{"first", "second"}));
}

TEST_F(TweenFixture, PausedTweenOfADestroyedTargetIsReleased) {
  SceneObject* o = Obj();
  // The count shows whether the pool still holds the callback: the lambda's copy keeps it above 1
  // until the tween's record lets go.
  auto token = std::make_shared<int>(0);
  TweenHandle h = Tween::MoveX(o, 1, 1).OnComplete([token] {});
  // A paused tween does not advance, so the pass has to look for a dead target in paused tweens
  // too, or the record would stay.
  h.Pause();
  SceneObject::Destroy(o);
  Frame();
  EXPECT_EQ(Tweens::activeCount(), 0u);
  EXPECT_EQ(token.use_count(), 1);  // the callback and its captures are gone
}

TEST_F(TweenFixture, ZeroDurationCompletesOnTheNextUpdate) {
  SceneObject* o = Obj();
  bool done = false;
  Tween::Move(o, {5, 0, 0}, 0).OnComplete([&] { done = true; });
  EXPECT_FALSE(done);
  EXPECT_FLOAT_EQ(X(o), 0.0f);
  // Elapsed time and duration are both 0 here, so progress cannot come from a plain division.
  Time::BeginFrame(0);  // even a frame without time
  Tweens::Update();
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(X(o), 5.0f);
}

TEST_F(TweenFixture, KillWithAndWithoutCompletion) {
  SceneObject* a = Obj("a");
  SceneObject* b = Obj("b");
  TweenHandle ha = Tween::MoveX(a, 4, 1).SetEase(Ease::Linear).OnComplete(Note("a"));
  TweenHandle hb = Tween::MoveX(b, 4, 1).SetEase(Ease::Linear).OnComplete(Note("b"));
  Frame();
  ha.Kill();
  hb.Kill(true);
  EXPECT_FLOAT_EQ(X(a), 1.0f);  // stays where it was
  EXPECT_FLOAT_EQ(X(b), 4.0f);  // jumps to the end
  EXPECT_EQ(events, std::vector<std::string>{"b"});
  EXPECT_FALSE(ha.IsActive());
  EXPECT_FALSE(hb.IsActive());
  hb.Kill(true);  // a second kill of an ended tween does nothing
  // Had the kill left a's tween in the pool, these frames would carry it on to 4.
  Frames(4);
  EXPECT_EQ(events, std::vector<std::string>{"b"});
  EXPECT_FLOAT_EQ(X(a), 1.0f);
}

TEST_F(TweenFixture, KillWithCompletionDuringTheDelayStartsThenEnds) {
  SceneObject* o = Obj();
  TweenHandle h = Tween::MoveX(o, 3, 1).SetDelay(5).OnStart(Note("start")).OnComplete(Note("complete"));
  Frame();
  // Only 0.25 s of the 5 s delay has passed, so OnStart has not run yet. Completing now has to run
  // it first, so that code which pairs the two callbacks still sees both.
  h.Kill(true);
  EXPECT_FLOAT_EQ(X(o), 3.0f);
  EXPECT_EQ(events, (std::vector<std::string>{"start", "complete"}));
}

TEST_F(TweenFixture, KillEveryTweenOfATarget) {
  SceneObject* a = Obj("a");
  SceneObject* b = Obj("b");
  auto* label = a->AddComponent<FakeLabel>();
  Tween::MoveX(a, 4, 1).OnComplete(Note("a move"));
  Tween::Scale(a, 2, 1).OnComplete(Note("a scale"));
  Tween::Fade(label, 0, 1);
  Tween::MoveX(b, 4, 1).SetEase(Ease::Linear).OnComplete(Note("b move"));
  int counter = 0;
  // A tween of plain getter and setter has no scene object, so the address of counter serves as
  // its key. The setter counts writes, which shows later that the tween was killed before it wrote
  // anything.
  Tween::Float([&] { return 0.0f; }, [&](float) { ++counter; }, 1, 1).SetTarget(&counter);
  EXPECT_TRUE(Tweens::IsTweening(a));
  EXPECT_TRUE(Tweens::IsTweening(&a->transform()));  // a transform is its scene object's key

  EXPECT_EQ(Tweens::Kill(&a->transform(), true), 2);  // the label's fade is not a transform tween
  EXPECT_EQ(events, (std::vector<std::string>{"a move", "a scale"}));
  // False although the label's fade still runs: that tween is filed under the component, not under
  // the object that owns it.
  EXPECT_FALSE(Tweens::IsTweening(a));
  EXPECT_EQ(a->transform().localScale(), glm::vec3(2));
  // A component is one key whichever base it is reached through.
  EXPECT_TRUE(Tweens::IsTweening(label));
  EXPECT_TRUE(Tweens::IsTweening(static_cast<AlphaTarget*>(label)));
  // The third way to the same label, through its other base; the count of 1 shows that the one
  // fade was found.
  EXPECT_EQ(Tweens::Kill(static_cast<Component*>(label)), 1);
  EXPECT_EQ(Tweens::Kill(&counter), 1);
  EXPECT_EQ(Tweens::Kill(&counter), 0);
  // Null matches nothing, even though b's tween is still running.
  EXPECT_EQ(Tweens::Kill(static_cast<const void*>(nullptr)), 0);

  Frame();
  EXPECT_FLOAT_EQ(X(b), 1.0f);
  EXPECT_EQ(counter, 0);
  EXPECT_TRUE(Tweens::IsTweening(b));
}

TEST_F(TweenFixture, IsTweeningCountsPausedOnlyWhenAsked) {
  SceneObject* o = Obj();
  TweenHandle h = Tween::MoveX(o, 4, 1).SetEase(Ease::Linear);
  h.Pause();
  // Half a second passes while paused and must not count: after Play, a single frame brings x to
  // 1, not 3.
  Frames(2);
  EXPECT_FLOAT_EQ(X(o), 0.0f);
  EXPECT_TRUE(h.IsActive());
  EXPECT_FALSE(h.IsPlaying());
  EXPECT_TRUE(Tweens::IsTweening(o));
  // With the second argument set, only tweens that are playing count.
  EXPECT_FALSE(Tweens::IsTweening(o, true));
  h.Play();
  Frame();
  EXPECT_FLOAT_EQ(X(o), 1.0f);
  EXPECT_TRUE(h.IsPlaying());
}

TEST_F(TweenFixture, KillingItselfFromItsOwnUpdate) {
  SceneObject* o = Obj();
  // Declared ahead so the callback can capture it by reference. It is assigned before the first
  // frame, so the callback finds a valid handle.
  TweenHandle h;
  int updates = 0;
  h = Tween::MoveX(o, 4, 1).SetEase(Ease::Linear).OnComplete(Note("complete")).OnUpdate([&] {
    if (++updates == 2) h.Kill();
  });
  Frames(6);
  EXPECT_EQ(updates, 2);
  // Two frames at 1 unit each; the kill in the second leaves the value that frame had already
  // written.
  EXPECT_FLOAT_EQ(X(o), 2.0f);
  EXPECT_TRUE(events.empty());
}

TEST_F(TweenFixture, CompletingItselfFromItsOwnUpdateCompletesOnce) {
  // The hand's return: leaving the view jumps to the home point and runs the next step.
  SceneObject* o = Obj();
  // Both callbacks capture this variable by reference, so it must outlive the tween and be
  // assigned before a frame runs.
  TweenHandle h;
  h = Tween::MoveX(o, 4, 1)
          .SetEase(Ease::Linear)
          .OnUpdate([&] {
            events.push_back("update");
            // x is 1 after the first frame and 2 after the second, so the second update ends the
            // tween. The jump to 4 does not call OnUpdate again, which is why two updates are
            // expected.
            if (X(o) > 1.5f) h.Kill(true);
          })
          .OnComplete([&] {
            events.push_back("complete");
            h.Kill(true);  // re-entrant: no second completion
          });
  Frames(6);
  EXPECT_FLOAT_EQ(X(o), 4.0f);
  EXPECT_EQ(events, (std::vector<std::string>{"update", "update", "complete"}));
}

TEST_F(TweenFixture, KillingOthersFromCallbacksInTheSamePass) {
  SceneObject* a = Obj("a");
  SceneObject* b = Obj("b");
  SceneObject* c = Obj("c");
  TweenHandle hc;
  // a completes first in the pass and kills b (later in the pool) and completes c.
  Tween::MoveX(a, 1, 0.25f).OnComplete([&] {
    events.push_back("a");
    Tweens::Kill(b);
    // hc is captured by reference and gets its tween below, before the first frame.
    hc.Kill(true);
  });
  Tween::MoveX(b, 1, 0.25f).OnUpdate(Note("b update")).OnComplete(Note("b"));
  hc = Tween::MoveX(c, 1, 0.25f).OnUpdate(Note("c update")).OnComplete(Note("c"));
  // Each tween lasts one frame, so all three would have ended in the first pass if a had not
  // stepped in.
  Frames(3);
  // c has no update note because completing through Kill writes the end value and runs OnComplete
  // without OnUpdate.
  EXPECT_EQ(events, (std::vector<std::string>{"a", "c"}));
  // b was killed before its turn in the pass, so its value was not written either.
  EXPECT_FLOAT_EQ(X(b), 0.0f);
  EXPECT_FLOAT_EQ(X(c), 1.0f);
  EXPECT_EQ(Tweens::activeCount(), 0u);
}

TEST_F(TweenFixture, KillAllAndRestartFromACompletion) {
  // The coin pulse: each step kills the icon's tweens and starts the next one.
  SceneObject* icon = Obj("icon");
  SceneObject* other = Obj("other");
  Tween::Scale(icon, 1.2f, 0.25f).OnComplete([&] {
    events.push_back("grow");
    // Runs inside the completion of a tween that is itself still being processed, so the pass has
    // to cope with its current record being killed.
    Tweens::KillAll();
    Tween::Scale(icon, 0.9f, 0.25f).OnComplete([&] {
      events.push_back("shrink");
      Tweens::Kill(icon);
      Tween::Scale(icon, 1.0f, 0.25f).OnComplete(Note("settle"));
    });
  });
  Tween::MoveX(other, 8, 1).SetEase(Ease::Linear).OnComplete(Note("other"));
  Frame();
  EXPECT_EQ(events, std::vector<std::string>{"grow"});
  EXPECT_EQ(icon->transform().localScale(), glm::vec3(1.2f));  // the new tween waits for the next pass
  EXPECT_FLOAT_EQ(X(other), 0.0f);  // killed by KillAll before it advanced
  // Shrink takes the first of these frames and settle the second; the other two must add nothing.
  Frames(4);
  EXPECT_EQ(events, (std::vector<std::string>{"grow", "shrink", "settle"}));
  EXPECT_EQ(icon->transform().localScale(), glm::vec3(1.0f));
  EXPECT_FLOAT_EQ(X(other), 0.0f);
}

TEST_F(TweenFixture, ASequenceOfCompletionsStartsEachStepOnTheNextFrame) {
  SceneObject* o = Obj();
  Tween::MoveX(o, 1, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
    events.push_back("1");
    Tween::MoveX(o, 2, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
      events.push_back("2");
      Tween::MoveX(o, 3, 0.5f).SetEase(Ease::Linear).OnComplete(Note("3"));
    });
  });
  Frames(2);
  EXPECT_EQ(events, std::vector<std::string>{"1"});
  Frame();
  // The second move starts on the third frame at x = 1 and covers half of its one unit in 0.25 of
  // 0.5 s.
  EXPECT_FLOAT_EQ(X(o), 1.5f);
  // The first of these ends the second move; the other two run the third.
  Frames(3);
  EXPECT_EQ(events, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_FLOAT_EQ(X(o), 3.0f);
}

TEST_F(TweenFixture, LoopsRestartFromTheStartValue) {
  SceneObject* o = Obj();
  int completes = 0;
  Tween::MoveX(o, 4, 1).SetEase(Ease::Linear).SetLoops(3).OnComplete([&] { ++completes; });
  Frames(2);
  EXPECT_FLOAT_EQ(X(o), 2.0f);
  Frames(2);  // t = 1: the second loop begins at the start value
  EXPECT_FLOAT_EQ(X(o), 0.0f);
  Frames(3);  // t = 1.75
  EXPECT_FLOAT_EQ(X(o), 3.0f);
  Frame(1.0f / 3);  // crossing into the third loop keeps the rest of the step
  // 1.75 s plus 1/3 s is 1/12 s into the third loop, and at 4 units per second that is 4/12.
  EXPECT_NEAR(X(o), 4.0f / 12, 1e-4f);
  EXPECT_EQ(completes, 0);
  // Brings the total to about 3.08 s, past the third loop. The last loop stops at its end value
  // instead of starting over, and OnComplete runs once for the whole run, not once per loop.
  Frames(4);
  EXPECT_FLOAT_EQ(X(o), 4.0f);
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenFixture, YoyoLoopsPlayEveryOtherLoopBackwards) {
  SceneObject* o = Obj();
  bool done = false;
  Tween::MoveX(o, 4, 1).SetEase(Ease::InQuad).SetLoops(2, LoopType::Yoyo).OnComplete([&] { done = true; });
  Frames(2);
  EXPECT_FLOAT_EQ(X(o), 1.0f);  // in-quad at 0.5
  Frames(4);                    // t = 1.5: halfway back
  // The way back runs the same curve in reverse, so its middle is again 1. Easing afresh from 4 to
  // 0 would give 3.
  EXPECT_FLOAT_EQ(X(o), 1.0f);
  Frames(2);
  EXPECT_TRUE(done);
  // An even number of yoyo loops finishes where the tween began.
  EXPECT_FLOAT_EQ(X(o), 0.0f);
}

TEST_F(TweenFixture, EndlessLoopsNeverCompleteButCanBeCompleted) {
  SceneObject* o = Obj();
  TweenHandle h = Tween::MoveX(o, 1, 0.5f).SetEase(Ease::Linear).SetLoops(-1).OnComplete(Note("complete"));
  // 401 frames make 100.25 s: 200 whole loops of 0.5 s, then 0.25 s, which is half a loop.
  Frames(401);  // 100 s
  EXPECT_TRUE(h.IsActive());
  EXPECT_FLOAT_EQ(X(o), 0.5f);
  // Completing endless loops lands on the end value, not on the place reached within the current
  // loop.
  h.Kill(true);
  EXPECT_FLOAT_EQ(X(o), 1.0f);
  EXPECT_EQ(events, std::vector<std::string>{"complete"});
}

TEST_F(TweenFixture, SpeedBasedDurationIsTheDistanceOverTheSpeedWhenItStarts) {
  SceneObject* o = Obj();
  bool done = false;
  // With SetSpeedBased the third argument is units per second. The real duration can only be
  // worked out once the start value is known, so duration() changes when the delay ends.
  TweenHandle h = Tween::Move(o, {3, 4, 0}, 2.5f).SetSpeedBased().SetEase(Ease::Linear).SetDelay(0.5f).OnComplete([&] {
    done = true;
  });
  Frame();
  EXPECT_FLOAT_EQ(h.duration(), 2.5f);  // still the speed: not started
  o->transform().SetPosition({-3, -4, 0});  // moved before the delay ends: 10 units to go
  Frame();                                  // the delay ends exactly here
  // From (-3, -4) to (3, 4) is 6 and 8 units, so 10 in all; at 2.5 per second that takes 4 s.
  EXPECT_FLOAT_EQ(h.duration(), 4.0f);
  EXPECT_TRUE(Near(o->transform().position(), {-3, -4, 0}));
  Frame();
  // 0.25 s of 4 s is 0.0625 of the way along each axis.
  EXPECT_TRUE(Near(o->transform().position(), {-3 + 6 * 0.0625f, -4 + 8 * 0.0625f, 0}));
  // These bring the move to 15 frames, or 3.75 s; the sixteenth completes it at 4 s.
  Frames(14);
  EXPECT_FALSE(done);
  Frame();
  EXPECT_TRUE(done);
  EXPECT_TRUE(Near(o->transform().position(), {3, 4, 0}, 0));
}

TEST_F(TweenFixture, SpeedBasedRotationAndPathUseDegreesAndArcLength) {
  SceneObject* r = Obj("r");
  SceneObject* p = Obj("p");
  TweenHandle hr = Tween::Rotate(r, {0, 90, 0}, 45).SetSpeedBased();
  TweenHandle hp = Tween::Path(p, {{1, 0, 0}, {2, 0, 0}}, 0.5f).SetSpeedBased();
  // Both durations are known only after the start, hence the frame before reading them.
  Frame();
  EXPECT_NEAR(hr.duration(), 2.0f, 1e-4f);
  // The path includes the leg from the object's own place at the origin, so it is 2 units long,
  // covered at 0.5 per second.
  EXPECT_NEAR(hp.duration(), 4.0f, 1e-4f);
}

TEST_F(TweenFixture, DelayHoldsTheStartAndCarriesTheRestOfTheStep) {
  SceneObject* o = Obj();
  Tween::MoveX(o, 4, 1).SetEase(Ease::Linear).SetDelay(0.5f).OnStart(Note("start"));
  Frame();
  o->transform().SetPosition({2, 0, 0});  // the start value is read when the delay is over
  EXPECT_TRUE(events.empty());
  Frame(0.3125f);  // 0.0625 s past the delay
  EXPECT_EQ(events, std::vector<std::string>{"start"});
  // The move starts at 2 with 2 units to go in 1 s, so 0.0625 s adds 0.125.
  EXPECT_FLOAT_EQ(X(o), 2.125f);
  Frame();
  // 0.3125 s into the move: 2 + 2 * 0.3125.
  EXPECT_FLOAT_EQ(X(o), 2.625f);
}

TEST_F(TweenFixture, PerTweenTimeScaleMayChangeWhileRunning) {
  SceneObject* a = Obj("a");
  SceneObject* b = Obj("b");
  TweenHandle ha = Tween::MoveX(a, 4, 1).SetEase(Ease::Linear).SetTimeScale(2);
  Tween::MoveX(b, 4, 1).SetEase(Ease::Linear).SetTimeScale(0.5f).SetDelay(0.25f);
  Frame();
  // At double speed the 0.25 s step counts as 0.5 s, half of the move.
  EXPECT_FLOAT_EQ(X(a), 2.0f);
  ha.SetTimeScale(0.5f);  // double speed switched off mid-movement
  EXPECT_FLOAT_EQ(ha.timeScale(), 0.5f);
  Frame();
  // The new scale applies only from here on: this step counts as 0.125 s and adds 0.5, and the
  // distance already covered is kept.
  EXPECT_FLOAT_EQ(X(a), 2.5f);
  Frames(2);  // b: the delay too runs at half speed: 0.5 s scaled, 0.25 s into the move
  EXPECT_FLOAT_EQ(X(b), 1.0f);
}

TEST_F(TweenFixture, RealTimeTweensIgnoreTheGlobalTimeScale) {
  SceneObject* game = Obj("game");
  SceneObject* window = Obj("window");
  Tween::MoveX(game, 4, 1).SetEase(Ease::Linear);
  Tween::MoveX(window, 4, 1).SetEase(Ease::Linear).SetRealTime();
  Time::SetTimeScale(0);
  Frame();
  EXPECT_FLOAT_EQ(X(game), 0.0f);
  EXPECT_FLOAT_EQ(X(window), 1.0f);
  Time::SetTimeScale(2);
  Frame();
  // The step counts as 0.5 s for this tween, while the window has had two plain steps of 0.25 s;
  // both stand at 2.
  EXPECT_FLOAT_EQ(X(game), 2.0f);
  EXPECT_FLOAT_EQ(X(window), 2.0f);
}

TEST_F(TweenFixture, DestroyedTargetsEndSilently) {
  SceneObject* a = Obj("a");
  SceneObject* b = Obj("b");
  auto* label = b->AddComponent<FakeLabel>();
  TweenHandle ha = Tween::MoveX(a, 4, 1).OnUpdate(Note("a update")).OnComplete(Note("a complete"));
  TweenHandle hb = Tween::Fade(label, 0, 1).OnUpdate(Note("b update")).OnComplete(Note("b complete"));
  SceneObject::Destroy(a);
  // b itself stays alive: the fade must end because its component is gone, not because of the
  // scene object.
  b->DestroyComponent(label);
  Scene::Current().FlushDestroyed();  // the memory is gone: a tween touching it would fail under ASan
  EXPECT_FALSE(ha.IsActive());
  EXPECT_FALSE(hb.IsActive());
  // Asking for completion on a tween whose target is dead must neither write to the target nor run
  // OnComplete.
  ha.Kill(true);
  Frames(5);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(Tweens::activeCount(), 0u);
}

TEST_F(TweenFixture, TargetDestroyedByItsOwnUpdateGetsNoCompletion) {
  SceneObject* o = Obj();
  // One frame long, so the update that destroys the target falls in the very pass that would
  // complete the tween. The target therefore has to be checked again after OnUpdate, before
  // OnComplete.
  Tween::MoveX(o, 4, 0.25f)
      .OnUpdate([&] {
        events.push_back("update");
        SceneObject::Destroy(o);
      })
      .OnComplete(Note("complete"));
  Frames(2);
  EXPECT_EQ(events, std::vector<std::string>{"update"});
}

TEST_F(TweenFixture, LinkedGenericTweenStopsWithItsOwner) {
  SceneObject* owner = Obj();
  float v = 0;
  // The two lambdas give the tween no object to watch. LinkTo hands it the owner's handle, so it
  // stops when the owner is destroyed.
  Tween::Float([&] { return v; }, [&](float x) { v = x; }, 1, 1).SetEase(Ease::Linear).LinkTo(owner->handle());
  Frame();
  EXPECT_FLOAT_EQ(v, 0.25f);
  SceneObject::Destroy(owner);
  Frame();
  EXPECT_FLOAT_EQ(v, 0.25f);
}

TEST_F(TweenFixture, PathPassesThroughEveryPointAtAnEvenPace) {
  SceneObject* o = Obj();
  o->transform().SetPosition({0, 1, 0});
  const std::vector<glm::vec3> pts = {{1, 1, 0}, {1, 1.5f, 1}, {0, 1, 1}, {0.5f, 0.5f, 0.5f}};
  std::vector<glm::vec3> seen;
  Tween::Path(o, pts, 1).SetEase(Ease::Linear).OnUpdate([&] { seen.push_back(o->transform().position()); });
  // 512 steps of 1/512 s add up to exactly 1 s, so the last sample is the end of the path.
  Frames(512, 1.0f / 512);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), pts.back());
  for (const glm::vec3& p : pts) {
    // The curve goes through each point, but samples fall on either side of it, so the closest one
    // only has to come within 0.01.
    float best = 1e9f;
    for (const glm::vec3& s : seen) best = std::min(best, glm::distance(s, p));
    EXPECT_LT(best, 0.01f) << p.x << "," << p.y << "," << p.z;
  }
  std::vector<float> steps;  // every frame is the same time step
  for (std::size_t i = 1; i < seen.size(); ++i) steps.push_back(glm::distance(seen[i - 1], seen[i]));
  const auto minmax = std::minmax_element(steps.begin(), steps.end());
  // The longest step may be at most 1.35 times the shortest.
  EXPECT_LT(*minmax.second / *minmax.first, 1.35f);
}

TEST_F(TweenFixture, LocalPathFollowsTheParent) {
  SceneObject* parent = Obj("parent");
  parent->transform().SetPosition({5, 0, 0});
  SceneObject* o = Obj("o", parent);
  Tween::Path(o, {{0, 1, 0}, {0, 2, 0}}, 0.5f, Space::Local);
  Frames(2);
  // The tween writes the local position, so the end must match exactly. The world position is
  // derived through the parent and gets a tolerance.
  EXPECT_TRUE(Near(o->transform().localPosition(), {0, 2, 0}, 0));
  EXPECT_TRUE(Near(o->transform().position(), {5, 2, 0}));
}

TEST_F(TweenFixture, RotateShortestWayOrBeyond360) {
  SceneObject* fast = Obj("fast");
  SceneObject* beyond = Obj("beyond");
  SceneObject* spin = Obj("spin");
  // 350 degrees is the same heading as -10, so the default mode turns back 10 degrees instead of
  // going forward 350.
  Tween::Rotate(fast, {0, 350, 0}, 1).SetEase(Ease::Linear);
  Tween::Rotate(beyond, {0, 350, 0}, 1, RotateMode::Beyond360).SetEase(Ease::Linear);
  // 720 degrees in 1 s is two full turns: 360 at half time, 540 after three frames, which points
  // backwards, and 720 at the end.
  Tween::Rotate(spin, {0, 720, 0}, 1, RotateMode::Beyond360).SetEase(Ease::Linear);
  // Forward without rotation is +z, so a yaw of deg degrees points to (sin, 0, cos).
  auto heading = [](float deg) { return glm::vec3(std::sin(glm::radians(deg)), 0, std::cos(glm::radians(deg))); };
  Frames(2);
  EXPECT_TRUE(Near(fast->transform().forward(), heading(-5)));     // turned back 5 degrees
  EXPECT_TRUE(Near(beyond->transform().forward(), heading(175)));  // the long way
  EXPECT_TRUE(Near(spin->transform().forward(), heading(0)));      // one full turn done
  Frame();
  EXPECT_TRUE(Near(fast->transform().forward(), heading(-7.5f)));
  EXPECT_TRUE(Near(spin->transform().forward(), heading(180)));
  Frame();
  EXPECT_TRUE(Near(fast->transform().forward(), heading(-10)));
  EXPECT_TRUE(Near(spin->transform().forward(), heading(0)));
}

TEST_F(TweenFixture, BeyondLoopRestartSpinsTheLight) {
  // The reward light: local z to -359 in 10 s, linear, restarting 9999 times.
  SceneObject* light = Obj();
  TweenHandle h = Tween::RotateLocal(light, {0, 0, -359}, 10, RotateMode::Beyond360).SetEase(Ease::Linear).SetLoops(9999);
  // Watches up because a turn about z leaves forward where it is.
  auto up = [&] { return light->transform().localRotation() * glm::vec3(0, 1, 0); };
  // 5 s of 10 s is half of -359 degrees, turned the long way round.
  const float half = glm::radians(-179.5f);
  Frames(20);  // 5 s
  EXPECT_TRUE(Near(up(), {-std::sin(half), std::cos(half), 0}));
  Frames(60);  // 20 s: two spins done, the third starts over
  EXPECT_TRUE(Near(up(), {0, 1, 0}));
  EXPECT_TRUE(h.IsActive());
}

TEST_F(TweenFixture, OldHandlesDoNotReachANewTweenInTheSameSlot) {
  SceneObject* o = Obj();
  TweenHandle old = Tween::MoveX(o, 1, 0.25f);
  // Completes the first tween, which frees its slot for the next one.
  Frame();
  EXPECT_FALSE(old.IsActive());
  TweenHandle fresh = Tween::MoveX(o, 2, 1);
  // Handles must compare unequal even when they name the same slot, so the slot alone cannot
  // identify a tween.
  EXPECT_FALSE(old == fresh);
  // Calls through the outdated handle have to be ignored; otherwise they would kill or freeze the
  // new tween.
  old.Kill();
  old.SetTimeScale(0);
  EXPECT_TRUE(fresh.IsActive());
  EXPECT_FLOAT_EQ(fresh.timeScale(), 1.0f);
  // A handle that was not given a tween is inactive and takes calls without effect.
  TweenHandle none;
  EXPECT_FALSE(none.IsActive());
  none.Kill(true);
}

TEST_F(TweenFixture, MissingTargetsAreErrorsNotCrashes) {
  LogCapture cap;
  // A start that fails still returns a handle, so chained settings such as OnComplete must work on
  // it and do nothing.
  EXPECT_FALSE(Tween::Move(static_cast<SceneObject*>(nullptr), {1, 0, 0}, 1).OnComplete(Note("x")).IsActive());
  EXPECT_FALSE(Tween::Fade(nullptr, 0, 1).IsActive());
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "Tween.Move: no scene object to move"));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "Tween.Fade: no target"));
  SceneObject* o = Obj();
  // An empty path is only a warning, and the object must stay where it is.
  Tween::Path(o, {}, 1);
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "Tween.Path: no points"));
  Frames(5);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(o->transform().position(), glm::vec3(0));
}

TEST_F(TweenFixture, ManyTweensStartedAndEndedFromCallbacksStaySound) {
  // Growing the pool from inside callbacks must not move the running records.
  SceneObject* o = Obj();
  int completed = 0;
  // A std::function so that the lambda can call itself by name. It is captured by reference and
  // has to outlive the tweens.
  std::function<void(int)> spawn = [&](int depth) {
    for (int i = 0; i < 300; ++i) {
      // depth is captured by value because the parameter is gone by the time the callback runs.
      Tween::Scale(o, 1.0f + i, 0.25f).OnComplete([&, depth] {
        ++completed;
        // True when completed reaches 100, 200 and 300 in the first pass, each time adding 300
        // tweens from inside a callback. Those have depth 1, so the hundreds they reach later
        // spawn nothing.
        if (depth == 0 && completed % 100 == 0) spawn(1);
      });
    }
  };
  spawn(0);
  Frames(4);
  // 300 from the first round and 900 from the second, 1200 in all; a lost or repeated completion
  // would change the sum.
  EXPECT_EQ(completed, 300 + 3 * 300);
  EXPECT_EQ(Tweens::activeCount(), 0u);
}
