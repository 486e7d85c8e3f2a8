#pragma once
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "app/front/InputSink.h"

union SDL_Event;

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
