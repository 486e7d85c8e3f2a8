#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/bus/Send.h"
#include "support/FreshWorld.h"

namespace {
// A handler target that records its calls and can act on the bus while being called.
struct Listener {
  std::string name;
  std::vector<std::string>* log;
  std::function<void()> action;
  void On(const Payload&) {
    log->push_back(name);
    if (action) action();
  }
  BroadcastCallBack cb() { return BroadcastCallBack::Bind<&Listener::On>(this); }
};

struct BusFixture : FreshWorldTest {
  std::vector<std::string> log;
  Listener a{"A", &log, {}}, b{"B", &log, {}}, c{"C", &log, {}}, d{"D", &log, {}};
  void RegisterABC() {
    Send::RegisterMsg(SendType::MoneyChange, a.cb());
    Send::RegisterMsg(SendType::MoneyChange, b.cb());
    Send::RegisterMsg(SendType::MoneyChange, c.cb());
  }
  std::vector<std::string> Dispatch() {
    log.clear();
    Send::SendMsg(SendType::MoneyChange);
    return log;
  }
};
using Names = std::vector<std::string>;
}  // namespace

TEST_F(BusFixture, HandlersMadeSeparatelyFromTheSameTargetAndMethodAreEqual) {
  Send::RegisterMsg(SendType::MoneyChange, a.cb());
  Send::RegisterMsg(SendType::MoneyChange, a.cb());
  EXPECT_EQ(Send::Instance().HandlerCount(SendType::MoneyChange), 1u);
  EXPECT_FALSE(a.cb() == b.cb());
  Send::UnregisterMsg(SendType::MoneyChange, a.cb());
  EXPECT_EQ(Send::Instance().HandlerCount(SendType::MoneyChange), 0u);
  EXPECT_TRUE(Send::Instance().HasList(SendType::MoneyChange));  // the emptied list stays
  EXPECT_EQ(Dispatch(), Names{});
  Send::UnregisterMsg(SendType::AddNeedle, a.cb());  // nothing registered: no effect
  Send::SendMsg(SendType::AddNeedle);
}

TEST_F(BusFixture, DispatchRunsInRegistrationOrderAndPassesThePayload) {
  RegisterABC();
  EXPECT_EQ(Dispatch(), (Names{"A", "B", "C"}));
  struct Reader {
    int got = 0;
    float f = 0;
    void On(const Payload& p) {
      got = PayloadAt<int>(p, 0);
      f = PayloadAt<float>(p, 1);
    }
  } reader;
  Send::RegisterMsg(SendType::ChangeScnen, BroadcastCallBack::Bind<&Reader::On>(&reader));
  Send::SendMsg(SendType::ChangeScnen, {2, 0.5f});
  EXPECT_EQ(reader.got, 2);
  EXPECT_FLOAT_EQ(reader.f, 0.5f);
}

TEST_F(BusFixture, SelfRemovalSkipsTheNextHandlerOnlyInThatDispatch) {
  RegisterABC();
  b.action = [&] { Send::UnregisterMsg(SendType::MoneyChange, b.cb()); };
  EXPECT_EQ(Dispatch(), (Names{"A", "B"}));
  EXPECT_EQ(Dispatch(), (Names{"A", "C"}));
}

TEST_F(BusFixture, RegistrationDuringDispatchRunsLaterInTheSameDispatch) {
  RegisterABC();
  a.action = [&] { Send::RegisterMsg(SendType::MoneyChange, d.cb()); };
  EXPECT_EQ(Dispatch(), (Names{"A", "B", "C", "D"}));
}

TEST_F(BusFixture, RemovingAHandlerBehindTheRunningOneMeansItIsNotCalled) {
  RegisterABC();
  a.action = [&] { Send::UnregisterMsg(SendType::MoneyChange, c.cb()); };
  EXPECT_EQ(Dispatch(), (Names{"A", "B"}));
}

TEST_F(BusFixture, AListThatShrinksBelowTheRunningPositionEndsTheWalk) {
  RegisterABC();
  // The last handler clears everything, as a window closing itself from its own handler does.
  c.action = [&] {
    Send::UnregisterMsg(SendType::MoneyChange, a.cb());
    Send::UnregisterMsg(SendType::MoneyChange, b.cb());
    Send::UnregisterMsg(SendType::MoneyChange, c.cb());
  };
  EXPECT_EQ(Dispatch(), (Names{"A", "B", "C"}));
  EXPECT_EQ(Dispatch(), Names{});
}

TEST_F(BusFixture, MessagesSentInsideAHandlerAreDispatchedAtOnce) {
  RegisterABC();
  Send::RegisterMsg(SendType::AddNeedle, d.cb());
  a.action = [] { Send::SendMsg(SendType::AddNeedle); };
  EXPECT_EQ(Dispatch(), (Names{"A", "D", "B", "C"}));
}

TEST_F(BusFixture, RegisteringAnotherIdDuringDispatchKeepsTheWalkValid) {
  RegisterABC();
  std::vector<Listener> many;
  many.reserve(64);
  a.action = [&] {
    for (int i = 0; i < 64; ++i) {
      many.push_back({"x", &log, {}});
      Send::RegisterMsg(static_cast<SendType>(1 + i % 39), many.back().cb());
    }
  };
  EXPECT_EQ(Dispatch().size(), 5u);  // A, B, C and the two of the 64 that landed on MoneyChange
}

namespace {
// The shape of a window: the base registers in its own method, the derived class removes in its
// own, and `this` has a different static type (and, past the first base, address) in each.
struct Counter {
  int calls = 0;
  void On(const Payload&) { ++calls; }
  void RegisterHere() { Send::RegisterMsg(SendType::MoneyChange, BroadcastCallBack::Bind<&Counter::On>(this)); }
  void UnregisterHere() { Send::UnregisterMsg(SendType::MoneyChange, BroadcastCallBack::Bind<&Counter::On>(this)); }
};
struct Padding {
  virtual ~Padding() = default;
  long pad[3] = {};
};
struct Single : Counter {
  void RegisterHere() { Send::RegisterMsg(SendType::MoneyChange, BroadcastCallBack::Bind<&Single::On>(this)); }
  void UnregisterHere() { Send::UnregisterMsg(SendType::MoneyChange, BroadcastCallBack::Bind<&Single::On>(this)); }
};
// Counter is the second base, so a Multiple* and its Counter* are different addresses.
struct Multiple : Padding, Counter {
  void RegisterHere() { Send::RegisterMsg(SendType::MoneyChange, BroadcastCallBack::Bind<&Multiple::On>(this)); }
  void UnregisterHere() { Send::UnregisterMsg(SendType::MoneyChange, BroadcastCallBack::Bind<&Multiple::On>(this)); }
};

template <class D>
void ExpectBaseAndDerivedHandlersMatch() {
  ResetAllSingletonsForTests();
  D d;
  Counter& base = d;
  // Registered by the base, removed by the derived class.
  base.RegisterHere();
  d.RegisterHere();  // the same handler: no second entry
  EXPECT_EQ(Send::Instance().HandlerCount(SendType::MoneyChange), 1u);
  Send::SendMsg(SendType::MoneyChange);
  EXPECT_EQ(d.calls, 1);  // called on the right object, `this` adjusted
  d.UnregisterHere();
  EXPECT_EQ(Send::Instance().HandlerCount(SendType::MoneyChange), 0u);
  // And the other way round.
  d.RegisterHere();
  base.RegisterHere();
  EXPECT_EQ(Send::Instance().HandlerCount(SendType::MoneyChange), 1u);
  Send::SendMsg(SendType::MoneyChange);
  EXPECT_EQ(d.calls, 2);
  base.UnregisterHere();
  EXPECT_EQ(Send::Instance().HandlerCount(SendType::MoneyChange), 0u);
  EXPECT_TRUE(BroadcastCallBack::Bind<&D::On>(&d) == BroadcastCallBack::Bind<&Counter::On>(&base));
}
}  // namespace

TEST_F(BusFixture, AHandlerMadeInABaseMethodEqualsOneMadeInADerivedMethod) {
  ExpectBaseAndDerivedHandlersMatch<Single>();
  ExpectBaseAndDerivedHandlersMatch<Multiple>();
  // Two objects of one class stay distinct, including through a second base.
  Multiple m1, m2;
  EXPECT_FALSE(BroadcastCallBack::Bind<&Multiple::On>(&m1) == BroadcastCallBack::Bind<&Multiple::On>(&m2));
}
