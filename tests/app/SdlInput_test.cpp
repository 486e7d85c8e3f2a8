/*
 * Feeds hand-built SDL events to SdlInput and compares, as ordered lines of text, the calls that
 * come out on the sink. The fixture sets a geometry with two pixels to a point, so one expected
 * list checks scaling, the flipped y axis and the order of calls together. Where Handle is
 * expected to return false, the event must also leave no line in the list.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "app/front/SdlInput.h"

namespace {
// Writes down every call as a line, positions rounded to whole pixels.
struct Recorder final : InputSink {
  std::vector<std::string> calls;
  void Put(const std::string& what, glm::vec2 p) {
    // The cast drops the fraction, so a position just under a whole pixel would be written one
    // lower. The events expected to get through use coordinates that land on whole pixels.
    calls.push_back(what + " " + std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)));
  }
  void SetScreenSize(int w, int h) override { calls.push_back("size " + std::to_string(w) + "x" + std::to_string(h)); }
  void PointerDown(glm::vec2 p) override { Put("down", p); }
  void PointerMove(glm::vec2 p) override { Put("move", p); }
  void PointerUp(glm::vec2 p) override { Put("up", p); }
  void TouchBegin(int id, glm::vec2 p) override { Put("begin" + std::to_string(id), p); }
  void TouchMove(int id, glm::vec2 p) override { Put("touch" + std::to_string(id), p); }
  void TouchEnd(int id, glm::vec2 p) override { Put("end" + std::to_string(id), p); }
  void TouchCancel(int id) override { calls.push_back("cancel" + std::to_string(id)); }
  void ZoomSteps(int n) override { calls.push_back("zoom " + std::to_string(n)); }
};

SDL_Event Button(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// SDL gives finger positions as fractions of the window, 0 to 1 from the top left, unlike the
// mouse's points. The default device only has to differ from SDL_MOUSE_TOUCHID.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID device = 7) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

struct Translation : ::testing::Test {
  Recorder sink;
  SdlInput input{sink};
  // A high-density screen: 450 x 800 points drawn on 900 x 1600 pixels.
  void SetUp() override {
    input.SetGeometry(450, 800, 900, 1600);
    // Drops whatever SetGeometry reported, so each expected list starts with the test's own first
    // event.
    sink.calls.clear();
  }
};
}  // namespace

TEST_F(Translation, TheLeftMouseButtonIsThePointerInDrawablePixelsFromTheBottomLeft) {
  EXPECT_TRUE(input.Handle(Button(SDL_MOUSEBUTTONDOWN, 10, 20)));
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 225;
  move.motion.y = 400;
  input.Handle(move);
  input.Handle(Button(SDL_MOUSEBUTTONUP, 450, 0));
  EXPECT_FALSE(input.Handle(Button(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_RIGHT)));
  // For the first press, x is 10 * 2 = 20 and y is 1600 - 20 * 2 = 1560. The right button adds no
  // line.
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"down 20,1560", "move 450,800", "up 900,1600"}));
}

TEST_F(Translation, FingersBecomeTouchesAndNothingCountsTwice) {
  input.Handle(Finger(SDL_FINGERDOWN, 100, 0.5f, 0.25f));
  // SDL's mouse copy of that touch, and a touch it made up from the mouse: both dropped.
  EXPECT_FALSE(input.Handle(Button(SDL_MOUSEBUTTONDOWN, 225, 200, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)));
  EXPECT_FALSE(input.Handle(Finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f, SDL_MOUSE_TOUCHID)));
  input.Handle(Finger(SDL_FINGERDOWN, 200, 0.0f, 1.0f));  // a second finger: a pinch can start
  input.Handle(Finger(SDL_FINGERMOTION, 100, 0.5f, 0.5f));
  input.Handle(Finger(SDL_FINGERUP, 100, 0.5f, 0.5f));
  input.Handle(Finger(SDL_FINGERDOWN, 300, 1.0f, 0.0f));  // takes the free id 0 again
  EXPECT_FALSE(input.Handle(Finger(SDL_FINGERUP, 999, 0.5f, 0.5f))) << "an end without a start";
  // Fingers 200 (id 1) and 300 (id 0) are still down here. The list pins id 1 as cancelled first,
  // which is also the order they landed in.
  input.CancelTouches();
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"begin0 450,1200", "begin1 0,0", "touch0 450,800", "end0 450,800",
                                                  "begin0 900,1600", "cancel1", "cancel0"}));
}

TEST_F(Translation, EachWheelNotchIsOneZoomStep) {
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 2;
  input.Handle(wheel);
  // Only the direction changes: y is still 2, and the flipped flag alone must turn it into -2.
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  input.Handle(wheel);
  wheel.wheel.y = 0;
  wheel.wheel.x = 3;
  EXPECT_FALSE(input.Handle(wheel)) << "sideways scrolling zooms nothing";
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"zoom 2", "zoom -2"}));
}
