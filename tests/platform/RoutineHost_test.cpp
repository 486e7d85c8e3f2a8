/*
 * Steps coroutines through RoutineHost frame by frame and checks in which pass each part of them
 * runs. Start runs a routine up to its first wait; after that, Time::BeginFrame has to set the
 * frame's time before Resume, for one host, or ResumeAll, for all hosts, moves it on. The routines
 * write to a log or a counter, so the entries show which pass ran them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/core/Time.h"
#include "platform/routine/RoutineHost.h"
#include "support/FreshWorld.h"

using namespace plat;

namespace {
struct RoutineFixture : FreshWorldTest {
  RoutineHost host;
  std::vector<std::string> log;
  // Time goes first, so a wait that Resume checks already sees this frame's step.
  void Frame(float step = 0.1f) {
    Time::BeginFrame(step);
    host.Resume();
  }
};

// Keeps log by reference across its waits, so the vector must outlive the routine.
Routine Steps(std::vector<std::string>& log) {
  log.push_back("step1");
  co_await WaitFrame{};
  log.push_back("step2");
  co_await WaitSeconds{0.25f};
  log.push_back("step3");
}

Routine Quick(std::vector<std::string>& log) {
  log.push_back("quick");
  co_return;
}

Routine WaitsFor(RoutineHost& host, std::vector<std::string>& log) {
  RoutineHandle child = host.Start(Quick(log));  // ends inside Start
  co_await child;
  log.push_back("after child");
}
}  // namespace

TEST_F(RoutineFixture, FirstStepRunsInsideStartAndLaterStepsOnTheirFrames) {
  RoutineHandle h = host.Start(Steps(log));
  EXPECT_EQ(log, std::vector<std::string>{"step1"});
  Frame();
  EXPECT_EQ(log.back(), "step2");
  // The wait begins in the frame that ran step2, and that frame's own 0.1 s does not count toward
  // it.
  Frame();  // 0.1 of 0.25 s
  Frame();  // 0.2
  EXPECT_EQ(log.size(), 2u);
  Frame();  // 0.3: wait over
  EXPECT_EQ(log.back(), "step3");
  EXPECT_TRUE(h.IsDone());
  EXPECT_EQ(host.runningCount(), 0u);
}

TEST_F(RoutineFixture, SecondsAreScaledTime) {
  Time::SetTimeScale(0.5f);
  host.Start(Steps(log));
  Frame(0.2f);  // step2
  // At half scale each 0.2 s frame adds 0.1: two frames give 0.2, short of 0.25, where unscaled
  // time would already be at 0.4.
  Frame(0.2f);
  Frame(0.2f);  // 0.2 scaled seconds
  EXPECT_EQ(log.size(), 2u);
  Frame(0.2f);
  EXPECT_EQ(log.back(), "step3");
  Time::SetTimeScale(1.0f);
}

TEST_F(RoutineFixture, WaitingOnAFinishedRoutineResumesNextFrameNotInside) {
  host.Start(WaitsFor(host, log));
  // The child is already done when it is awaited, yet the waiter still suspends, and Start returns
  // before its next step.
  EXPECT_EQ(log, std::vector<std::string>{"quick"});
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"quick", "after child"}));
}

TEST_F(RoutineFixture, StopByHandleAndByName) {
  RoutineHandle a = host.Start(Steps(log), "a");
  host.Start(Steps(log), "b");
  host.Start(Steps(log), "b");
  host.Stop(a);
  host.Stop("b");
  EXPECT_TRUE(a.IsDone());
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"step1", "step1", "step1"}));
  EXPECT_EQ(host.runningCount(), 0u);
}

namespace {
// Takes a pointer to the handle because the handle exists only once Start has returned. The first
// wait keeps the routine from reading it before the test has stored it.
Routine StopsItself(RoutineHost& host, RoutineHandle* self, std::vector<std::string>& log) {
  co_await WaitFrame{};
  host.Stop(*self);
  log.push_back("ran on after stop");  // the step finishes; the routine does not resume again
  co_await WaitFrame{};
  log.push_back("never");
}
}  // namespace

TEST_F(RoutineFixture, StoppingItselfInsideAStepIsSafe) {
  RoutineHandle h;
  h = host.Start(StopsItself(host, &h, log));
  Frame();
  Frame();
  EXPECT_EQ(log, std::vector<std::string>{"ran on after stop"});
  EXPECT_TRUE(h.IsDone());
}

TEST_F(RoutineFixture, RoutineStartedDuringResumeWaitsForTheNextFrame) {
  struct Ctx {
    RoutineHost* host;
    std::vector<std::string>* log;
  } ctx{&host, &log};
  // Captures nothing and takes its context by value: parameters are copied into the coroutine
  // frame, while captures would live in the lambda object.
  auto outer = [](Ctx c) -> Routine {
    co_await WaitFrame{};
    c.host->Start(Steps(*c.log));
  };
  host.Start(outer(ctx));
  Frame();
  EXPECT_EQ(log, std::vector<std::string>{"step1"});
  Frame();
  EXPECT_EQ(log.back(), "step2");
}

namespace {
Routine TwoFrames(std::vector<std::string>& log) {
  co_await WaitFrame{};
  co_await WaitFrame{};
  log.push_back("child end");
}
Routine WaitsForSlowChild(RoutineHost& host, std::vector<std::string>& log) {
  co_await host.Start(TwoFrames(log));
  log.push_back("parent resumed");
}
}  // namespace

TEST_F(RoutineFixture, AWaiterResumesInTheFrameItsRoutineEnds) {
  host.Start(WaitsForSlowChild(host, log));
  Frame();
  EXPECT_TRUE(log.empty());
  Frame();  // the child ends here, after the parent was already looked at in this pass
  EXPECT_EQ(log, (std::vector<std::string>{"child end", "parent resumed"}));
}

#include "support/HeapCounter.h"

namespace {
Routine Forever() {
  for (;;) co_await WaitFrame{};
}
// Outlasts the test: 100 frames of 0.1 s make about 10 s of the million.
Routine Sleeps() { co_await WaitSeconds{1e6f}; }

// Does `action` once, from inside a resume pass.
Routine Once(std::function<void()> action) {
  co_await WaitFrame{};
  action();
}
}  // namespace

TEST_F(RoutineFixture, ASteadyResumePassOfEveryHostAllocatesNothing) {
  RoutineHost other, idle;
  host.Start(Forever());
  other.Start(Sleeps());
  Time::BeginFrame(0.1f);
  RoutineHost::ResumeAll();  // settles whatever a first pass may set up
  // Counts from here, so it must come after the settling pass.
  const heap_counter::Since since;
  for (int i = 0; i < 100; ++i) {
    Time::BeginFrame(0.1f);
    RoutineHost::ResumeAll();
  }
  EXPECT_EQ(since.allocations(), 0);
  EXPECT_EQ(host.runningCount(), 1u);
}

TEST_F(RoutineFixture, HostsMadeOrDestroyedDuringAPassOfAllHosts) {
  auto doomed = std::make_unique<RoutineHost>();
  // Lives outside the lambda, so the new host is still there for the second pass.
  std::unique_ptr<RoutineHost> born;
  int doomedSteps = 0, bornSteps = 0;
  auto counting = [](int& steps) -> Routine {
    for (;;) {
      ++steps;
      co_await WaitFrame{};
    }
  };
  // The first host's step destroys a host later in the list and makes a new one.
  host.Start(Once([&] {
    doomed.reset();
    born = std::make_unique<RoutineHost>();
    born->Start(counting(bornSteps));
  }));
  doomed->Start(counting(doomedSteps));
  Time::BeginFrame(0.1f);
  RoutineHost::ResumeAll();
  EXPECT_EQ(doomedSteps, 1);  // only its first step, inside Start
  EXPECT_EQ(bornSteps, 1);    // started in the pass: waits for the next one
  Time::BeginFrame(0.1f);
  RoutineHost::ResumeAll();
  EXPECT_EQ(bornSteps, 2);
}
