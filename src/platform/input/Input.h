#pragma once
#include <vector>

#include <glm/vec2.hpp>

namespace plat {

enum class TouchPhase : unsigned char { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  glm::vec2 position{0.0f};  // screen pixels, origin bottom-left, y up
  glm::vec2 deltaPosition{0.0f};  // movement since the last frame
};

// The pointer and touch state the game reads during a frame. Front ends (and tests) feed events
// at any time; BeginFrame applies them, so the state holds still for the whole frame, and
// EndFrame retires what lasts one frame: "down" and "up" are true in exactly one frame, and an
// ended or cancelled touch is seen for one frame and then gone.
//
// The primary pointer is the mouse's left button, or the first finger on a touch screen: a touch
// that begins while no other finger is down drives it (a front end feeds touches only, never
// the system's mouse copies of them).
class Input {
 public:
  // --- reading, during a frame ---
  static bool GetPointerDown();  // went down this frame
  static bool GetPointer();      // held (also on the frame it went down)
  static bool GetPointerUp();    // released this frame
  static glm::vec2 pointerPosition();
  static int touchCount();
  // Touch i (0-based) in the order the fingers went down; a default touch for a bad index.
  static Touch GetTouch(int index);
  static int screenWidth();
  static int screenHeight();

  // --- feeding, from a front end or a test; positions in screen pixels, bottom-left origin ---
  static void PointerDown(float x, float y);
  static void PointerMove(float x, float y);
  static void PointerUp(float x, float y);
  static void TouchBegin(int id, float x, float y);
  static void TouchMove(int id, float x, float y);
  static void TouchEnd(int id, float x, float y);
  static void TouchCancel(int id);
  static void SetScreenSize(int width, int height);

  // --- the frame ---
  // Applies what was fed since the last frame (ends the last frame first if nobody did).
  static void BeginFrame();
  // Retires the one-frame states: down, up, ended touches; began and moved touches become
  // stationary and their movement zero.
  static void EndFrame();

  // No pointer, no touches, nothing pending, a 450 x 800 screen.
  static void ResetForTests();
};

}  // namespace plat
