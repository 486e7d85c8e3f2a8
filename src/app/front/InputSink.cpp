/*
 * Passes pointer, touch and screen-size calls straight to plat::Input, while zoom notches go to a
 * single replaceable hook.
 */
#include "app/front/InputSink.h"

#include "platform/input/Input.h"

namespace {
// A function-local static is built on first use, so a hook can be set at any point of start-up.
std::function<void(int)>& ZoomHook() {
  static std::function<void(int)> hook;
  return hook;
}

class PlatformSink final : public InputSink {
 public:
  void SetScreenSize(int w, int h) override { plat::Input::SetScreenSize(w, h); }
  void PointerDown(glm::vec2 p) override { plat::Input::PointerDown(p.x, p.y); }
  void PointerMove(glm::vec2 p) override { plat::Input::PointerMove(p.x, p.y); }
  void PointerUp(glm::vec2 p) override { plat::Input::PointerUp(p.x, p.y); }
  void TouchBegin(int id, glm::vec2 p) override { plat::Input::TouchBegin(id, p.x, p.y); }
  void TouchMove(int id, glm::vec2 p) override { plat::Input::TouchMove(id, p.x, p.y); }
  void TouchEnd(int id, glm::vec2 p) override { plat::Input::TouchEnd(id, p.x, p.y); }
  void TouchCancel(int id) override { plat::Input::TouchCancel(id); }
  void ZoomSteps(int notches) override {
    // Notches are dropped while no hook is set; calling an empty std::function would throw.
    if (ZoomHook()) ZoomHook()(notches);
  }
};
}  // namespace

InputSink& PlatformInputSink() {
  static PlatformSink sink;
  return sink;
}

void SetWheelZoomHook(std::function<void(int notches)> hook) { ZoomHook() = std::move(hook); }
