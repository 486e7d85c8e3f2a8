#pragma once
#include <functional>

#include <glm/vec2.hpp>

// Where a front end's pointer, touches and wheel go: drawable pixels, origin at the bottom-left,
// touch ids small and reused. The names follow the platform input's feeding calls one to one.
class InputSink {
 public:
  virtual ~InputSink() = default;
  virtual void SetScreenSize(int width, int height) = 0;
  virtual void PointerDown(glm::vec2 at) = 0;
  virtual void PointerMove(glm::vec2 at) = 0;
  virtual void PointerUp(glm::vec2 at) = 0;
  virtual void TouchBegin(int id, glm::vec2 at) = 0;
  virtual void TouchMove(int id, glm::vec2 at) = 0;
  virtual void TouchEnd(int id, glm::vec2 at) = 0;
  virtual void TouchCancel(int id) = 0;
  // Mouse wheel notches, positive away from the player: one zoom step each (desktops have no pinch).
  virtual void ZoomSteps(int notches) = 0;
};

// The sink that feeds the platform's input state (plat::Input); wheel notches go to the zoom hook.
InputSink& PlatformInputSink();
// Who takes the wheel's zoom steps (the camera view, during a treatment); none: they are dropped.
void SetWheelZoomHook(std::function<void(int notches)> hook);
