/*
 * Starts and ends the input side of a frame: Input begins first, then a changed screen size
 * reaches the UI and the camera, and only then does the pointer go to UiInput, so a press is
 * routed against the current size.
 */
#include "app/InputBridge.h"

#include <glm/vec2.hpp>

#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiRoot.h"

void BeginInputFrame() {
  using plat::Input;
  using plat::ui::UiInput;
  Input::BeginFrame();
  const glm::ivec2 screen{Input::screenWidth(), Input::screenHeight()};
  if (screen != plat::ui::UiRoot::ScreenSize() && screen.x > 0 && screen.y > 0) {
    plat::ui::UiRoot::SetScreenSize(screen);
    plat::Camera::SetScreenAspect(static_cast<float>(screen.x) / static_cast<float>(screen.y));
  }
  UiInput::BeginFrame();
  // A second finger turns the gesture into a pinch: the press it started is no tap.
  if (Input::touchCount() >= 2) {
    UiInput::Cancel();
    return;
  }
  const glm::vec2 at = Input::pointerPosition();
  // The release has its own test, so a press and release in one frame both go out, press first.
  if (Input::GetPointerDown()) UiInput::Press(at);
  else if (Input::GetPointer()) UiInput::Move(at);
  if (Input::GetPointerUp()) UiInput::Release(at);
}

void EndInputFrame() { plat::Input::EndFrame(); }
