#pragma once
#include <glm/vec2.hpp>

#include "platform/scene/Handle.h"

namespace plat::ui {

class Button;

// Routes the primary pointer to the UI of the main root. Whoever owns the pointer (the input
// layer's frame step, a script) calls BeginFrame once per frame, then Press / Move / Release in
// screen pixels, origin bottom-left.
//
// A press goes to the topmost raycast target under it; a press that no raycast target takes
// belongs to the world until its release (the camera drag and the tap boost read that). A button
// clicks when the press that started on it is released on it.
class UiInput {
 public:
  enum class Owner { None, Ui, World };

  static void BeginFrame();
  static void Press(glm::vec2 px);
  static void Press(float x, float y) { Press({x, y}); }
  static void Move(glm::vec2 px);
  static void Release(glm::vec2 px);
  static void Release(float x, float y) { Release({x, y}); }
  // Drops the press without a click (focus lost, a second finger starting a pinch).
  static void Cancel();

  // Who has the pointer that is down now.
  static Owner pointerOwner();
  // The world got a press / a release this frame, and where.
  static bool WorldPressedThisFrame();
  static bool WorldReleasedThisFrame();
  static glm::vec2 worldPressPosition();
  static glm::vec2 worldReleasePosition();
  // A widget took a press this frame.
  static bool UiPressedThisFrame();
  // The button held down now, if any.
  static Button* pressedButton();

  static void ResetForTests();
};

}  // namespace plat::ui
