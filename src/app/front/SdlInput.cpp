/*
 * Turns SDL mouse, wheel and finger events into calls on an InputSink. Handle picks out the event,
 * converts its position to drawable pixels with the origin at the bottom-left, and passes it on.
 * Fingers also go through a table that maps SDL's finger ids to small ids, filled on a down and
 * emptied on an up or a cancel. SetGeometry must have run before positions mean anything, since
 * both conversions use its sizes.
 */
#include "app/front/SdlInput.h"

#include <SDL2/SDL.h>

#include <algorithm>


// Sizes are held at 1 or more, so FromWindow cannot divide by zero when a window reports no size.
void SdlInput::SetGeometry(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
  windowW_ = std::max(windowWidth, 1);
  windowH_ = std::max(windowHeight, 1);
  drawableW_ = std::max(drawableWidth, 1);
  drawableH_ = std::max(drawableHeight, 1);
  sink_.SetScreenSize(drawableW_, drawableH_);
}

// Scales points to pixels and flips y. With a window of 800x600 and a drawable of 1600x1200, the
// point (100, 50) becomes (200, 1200 - 100) = (200, 1100).
glm::vec2 SdlInput::FromWindow(float x, float y) const {
  const float sx = static_cast<float>(drawableW_) / static_cast<float>(windowW_);
  const float sy = static_cast<float>(drawableH_) / static_cast<float>(windowH_);
  return {x * sx, static_cast<float>(drawableH_) - y * sy};
}

// Finger positions run from 0 to 1 with y downwards, so the window size plays no part: y = 0.25 on
// a drawable 1200 high gives 900.
glm::vec2 SdlInput::FromNormalised(float x, float y) const {
  return {x * static_cast<float>(drawableW_), (1.0f - y) * static_cast<float>(drawableH_)};
}

// Returns the finger's id, or -1 if it is unknown and create is false. With ids 0 and 2 in use, a
// new finger gets 1.
int SdlInput::IdFor(std::int64_t finger, bool create) {
  for (const Finger& f : fingers_)
    if (f.sdl == finger) return f.id;
  if (!create) return -1;
  int id = 0;  // the smallest id not in use, as a phone numbers its fingers
  while (std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == id; })) ++id;
  fingers_.push_back({finger, id});
  return id;
}

void SdlInput::Release(std::int64_t finger) {
  fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.sdl == finger; }),
                 fingers_.end());
}

void SdlInput::CancelTouches() {
  for (const Finger& f : fingers_) sink_.TouchCancel(f.id);
  fingers_.clear();
}

bool SdlInput::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      if (e.type == SDL_MOUSEBUTTONDOWN)
        sink_.PointerDown(FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      else
        sink_.PointerUp(FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      return true;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
      sink_.PointerMove(FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      return true;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID || e.wheel.y == 0) return false;
      // A flipped wheel reports the opposite sign, so negating it keeps the sink's meaning of
      // positive the same on both settings.
      const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      sink_.ZoomSteps(notches);
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
      const glm::vec2 at = FromNormalised(e.tfinger.x, e.tfinger.y);
      if (e.type == SDL_FINGERDOWN) {
        // This has to be asked before the creating call below, after which the finger is always in
        // the table.
        const bool known = IdFor(e.tfinger.fingerId, false) >= 0;
        const int id = IdFor(e.tfinger.fingerId, true);
        if (known) sink_.TouchMove(id, at);  // a repeated down: the finger is already there
        else sink_.TouchBegin(id, at);
        return true;
      }
      const int id = IdFor(e.tfinger.fingerId, false);
      if (id < 0) return false;  // its down went to another window
      if (e.type == SDL_FINGERMOTION) {
        sink_.TouchMove(id, at);
      } else {
        sink_.TouchEnd(id, at);
        // The id becomes free only after the sink has been told of the end, so the next finger can
        // take it over.
        Release(e.tfinger.fingerId);
      }
      return true;
    }
    default:
      return false;
  }
}
