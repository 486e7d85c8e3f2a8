#include <gtest/gtest.h>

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
  void Frame(float step = 0.1f) {
    Time::BeginFrame(step);
    host.Resume();
  }
};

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
  Frame(0.2f);
  Frame(0.2f);  // 0.2 scaled seconds
  EXPECT_EQ(log.size(), 2u);
  Frame(0.2f);
  EXPECT_EQ(log.back(), "step3");
  Time::SetTimeScale(1.0f);
}

TEST_F(RoutineFixture, WaitingOnAFinishedRoutineResumesNextFrameNotInside) {
  host.Start(WaitsFor(host, log));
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
