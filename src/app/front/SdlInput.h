#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/vec2.hpp>

union SDL_Event;

// Where the window's pointer, touches and wheel go: drawable pixels, origin at the bottom-left,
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

// Translates SDL events into an input sink. The mouse's left button is the primary pointer;
// fingers become touches; the mouse events SDL makes up from touches (and the touches it makes up
// from the mouse) are dropped, so nothing counts twice. Positions are converted here, once.
class SdlInput {
 public:
  explicit SdlInput(InputSink& sink) : sink_(sink) {}
  // The window in points and its drawable in pixels; they differ on high-density screens.
  void SetGeometry(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
  // True when the event was input and went to the sink.
  bool Handle(const SDL_Event& event);
  // Ends every touch still down (the window lost focus: their ends will never come).
  void CancelTouches();

 private:
  glm::vec2 FromWindow(float x, float y) const;
  glm::vec2 FromNormalised(float x, float y) const;
  int IdFor(std::int64_t finger, bool create);
  void Release(std::int64_t finger);

  InputSink& sink_;
  int windowW_ = 1, windowH_ = 1, drawableW_ = 1, drawableH_ = 1;
  struct Finger {
    std::int64_t sdl;
    int id;
  };
  std::vector<Finger> fingers_;
};
