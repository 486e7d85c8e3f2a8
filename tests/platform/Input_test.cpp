/*
 * Drives the static Input state through frames the way a platform layer would: events are fed
 * first, BeginFrame makes them visible, the test reads the result and EndFrame closes the frame.
 * The tests pin down how long a press or release is seen, how touches move through their phases
 * and which finger acts as the pointer. Input's state outlives a single test, so the fixture
 * resets it on both sides.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/input/Input.h"

using plat::Input;
using plat::TouchPhase;

namespace {

// The reset before a test gives known starting values, such as the width of 450 that the screen
// test expects; the one after it leaves nothing held for the next test.
struct InputTest : ::testing::Test {
  void SetUp() override { Input::ResetForTests(); }
  void TearDown() override { Input::ResetForTests(); }
  // One frame: feed, begin, read, end.
  static void Frame(const std::function<void()>& feed = {}) {
    // The events go in before BeginFrame because that call publishes them. EndFrame is left to the
    // caller, which reads the state first or leaves the call out on purpose.
    if (feed) feed();
    Input::BeginFrame();
  }
  // Packs the three flags into one string in the order down, held, up, so a mismatch prints the
  // whole state: "DH-" is a fresh press, "--U" a release.
  static std::string Pointer() {
    return std::string(Input::GetPointerDown() ? "D" : "-") + (Input::GetPointer() ? "H" : "-") +
           (Input::GetPointerUp() ? "U" : "-");
  }
};

TEST_F(InputTest, DownAndUpLastExactlyOneFrame) {
  struct Step {
    std::function<void()> feed;
    const char* state;  // down, held, up
  };
  const std::vector<Step> steps = {
      {[] {}, "---"},
      {[] { Input::PointerDown(10, 20); }, "DH-"},
      {[] {}, "-H-"},
      {[] { Input::PointerMove(30, 40); }, "-H-"},
      {[] { Input::PointerDown(31, 40); }, "-H-"},  // a second down while held is no new press
      {[] { Input::PointerUp(50, 60); }, "--U"},
      {[] {}, "---"},
      {[] { Input::PointerUp(50, 60); }, "---"},  // nothing to release
      {[] { Input::PointerDown(1, 1); Input::PointerUp(2, 2); }, "DHU"},  // a tap inside one frame
      {[] {}, "---"},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    Frame(steps[i].feed);
    EXPECT_EQ(Pointer(), steps[i].state) << "frame " << i;
    Input::EndFrame();
  }
  // The position stays where the last tap was released, through the empty frame after it.
  EXPECT_EQ(Input::pointerPosition(), glm::vec2(2, 2));
}

TEST_F(InputTest, EventsWaitForTheNextFrameAndAMissedEndIsCaughtUp) {
  Frame();
  Input::PointerDown(5, 5);  // arrives mid-frame: the frame keeps what it had
  EXPECT_EQ(Pointer(), "---");
  EXPECT_EQ(Input::pointerPosition(), glm::vec2(0, 0));
  Input::EndFrame();
  Frame();
  EXPECT_EQ(Pointer(), "DH-");
  // No EndFrame: the next BeginFrame ends this frame first, so "down" does not linger.
  Frame();
  EXPECT_EQ(Pointer(), "-H-");
}

TEST_F(InputTest, TouchesGoThroughTheirPhasesAndTheFirstFingerIsThePointer) {
  Frame([] { Input::TouchBegin(7, 100, 200); });
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 7);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Pointer(), "DH-") << "the first finger presses the pointer";
  EXPECT_EQ(Input::pointerPosition(), glm::vec2(100, 200));
  Input::EndFrame();

  Frame([] {
    Input::TouchMove(7, 110, 200);
    Input::TouchMove(7, 120, 205);
    Input::TouchBegin(8, 300, 300);
  });
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  // Two moves arrived in one frame, from (100, 200) over (110, 200) to (120, 205); the delta
  // covers both.
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(20, 5)) << "movement since the last frame";
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
  EXPECT_EQ(Pointer(), "-H-") << "a second finger is no new press";
  EXPECT_EQ(Input::pointerPosition(), glm::vec2(120, 205));
  Input::EndFrame();

  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(0, 0));
  Input::EndFrame();

  Frame([] {
    Input::TouchMove(8, 310, 300);
    Input::TouchEnd(7, 125, 205);
  });
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Moved);
  EXPECT_EQ(Pointer(), "--U") << "the pointer's finger lifted";
  Input::EndFrame();

  Frame();
  ASSERT_EQ(Input::touchCount(), 1) << "an ended touch is seen for one frame";
  EXPECT_EQ(Input::GetTouch(0).fingerId, 8);
  EXPECT_EQ(Pointer(), "---") << "the remaining finger does not take over the press";
  Input::EndFrame();

  Frame([] { Input::TouchCancel(8); });
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  Input::EndFrame();
  Frame([] { Input::TouchMove(8, 0, 0); });  // a finger we no longer know
  EXPECT_EQ(Input::touchCount(), 0);
  // No touch is left, so index 3 is out of range; Began is simply the phase a default touch holds.
  EXPECT_EQ(Input::GetTouch(3).phase, TouchPhase::Began) << "a bad index gives a default touch";
}

TEST_F(InputTest, ScreenSizeIgnoresNonsense) {
  EXPECT_EQ(Input::screenWidth(), 450);
  Input::SetScreenSize(1080, 1920);
  Input::SetScreenSize(0, -5);
  EXPECT_EQ(Input::screenWidth(), 1080);
  EXPECT_EQ(Input::screenHeight(), 1920);
}

}  // namespace
