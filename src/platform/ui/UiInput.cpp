#include "platform/ui/UiInput.h"

#include <glm/geometric.hpp>

#include "platform/ui/Button.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UiRoot.h"

namespace plat::ui {

namespace {
struct State {
  UiInput::Owner owner = UiInput::Owner::None;
  Handle<Button> pressed;
  bool worldPressed = false;
  bool worldReleased = false;
  bool uiPressed = false;
  glm::vec2 worldPressPos{0.0f};
  glm::vec2 worldReleasePos{0.0f};
  glm::vec2 uiPressPos{0.0f};
};

// A finger that barely moved taps what it pressed, even if that moved away meanwhile (a button
// flying across the screen): canvas units, so every screen size behaves alike.
constexpr float kTapSlopUnits = 40.0f;

State& S() {
  static State s;
  return s;
}

void Unpress() {
  if (Button* b = S().pressed.get()) b->SetPressed(false);
  S().pressed.Reset();
}
}  // namespace

void UiInput::BeginFrame() {
  State& s = S();
  s.worldPressed = false;
  s.worldReleased = false;
  s.uiPressed = false;
}

void UiInput::Press(glm::vec2 px) {
  State& s = S();
  if (s.owner != Owner::None) return;  // one pointer at a time
  UiRoot* root = UiRoot::Main();
  const RaycastHit hit = root ? root->Raycast(px) : RaycastHit{};
  if (!hit) {
    s.owner = Owner::World;
    s.worldPressed = true;
    s.worldPressPos = px;
    return;
  }
  s.owner = Owner::Ui;
  s.uiPressed = true;
  s.uiPressPos = px;
  if (hit.button && hit.interactable) {
    hit.button->SetPressed(true);
    s.pressed = hit.button->HandleAs(hit.button);
  }
}

void UiInput::Move(glm::vec2 px) {
  State& s = S();
  Button* b = s.pressed.get();
  if (s.owner != Owner::Ui || !b) return;
  // The press animation follows whether the pointer is still over the button.
  UiRoot* root = UiRoot::Main();
  const RaycastHit hit = root ? root->Raycast(px) : RaycastHit{};
  b->SetPressed(hit.button == b);
}

void UiInput::Release(glm::vec2 px) {
  State& s = S();
  const Owner owner = s.owner;
  s.owner = Owner::None;
  if (owner == Owner::World) {
    s.worldReleased = true;
    s.worldReleasePos = px;
    return;
  }
  if (owner != Owner::Ui) return;
  Button* b = s.pressed.get();
  Unpress();
  if (!b) return;
  UiRoot* root = UiRoot::Main();
  const RaycastHit hit = root ? root->Raycast(px) : RaycastHit{};
  if (hit.button == b && hit.interactable) {
    b->Click();
    return;
  }
  // Nothing else took the release, the finger stayed put and the button still takes taps.
  const bool still = root && glm::distance(px, s.uiPressPos) <= kTapSlopUnits * root->scaleFactor();
  if (still && (!hit.button || hit.button == b) && b->sceneObject().activeInHierarchy() && b->IsInteractableInHierarchy())
    b->Click();
}

void UiInput::Cancel() {
  Unpress();
  S().owner = Owner::None;
}

UiInput::Owner UiInput::pointerOwner() { return S().owner; }
bool UiInput::WorldPressedThisFrame() { return S().worldPressed; }
bool UiInput::WorldReleasedThisFrame() { return S().worldReleased; }
glm::vec2 UiInput::worldPressPosition() { return S().worldPressPos; }
glm::vec2 UiInput::worldReleasePosition() { return S().worldReleasePos; }
bool UiInput::UiPressedThisFrame() { return S().uiPressed; }
Button* UiInput::pressedButton() { return S().pressed.get(); }

void UiInput::ResetForTests() {
  Unpress();
  S() = State{};
}

}  // namespace plat::ui
